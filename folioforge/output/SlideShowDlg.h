// The slide show window: the album's pictures one at a time on the whole
// screen, on black, stepped by a timer, keys, the mouse and a pop-up menu;
// and the small dialog that sets the show up.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>

#include "DialogHeader.h"
#include "SlideShow.h"

class CPageListObject;

class CSlideShowSettingDlg : public CDialog {
 public:
  enum { IDD = 303 };
  explicit CSlideShowSettingDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  BOOL m_repeat = FALSE;
  int m_interval = 5;
  int m_mode = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnIntervalChange();
  DECLARE_MESSAGE_MAP()
  CDialogHeader m_header;
  BOOL m_filling = FALSE;
};

class CSlideShowDlg : public CDialog {
 public:
  enum { IDD = 301 };
  CSlideShowDlg(const CPageListObject& pages, CWnd* parent = nullptr);
  ~CSlideShowDlg() override;

  // Started from one picture: the show begins there, manual, with repeat,
  // and reads or writes no settings.
  void SetStartPicture(int page, int card, int object);
  // Makes the entry's page and card current in the album ("写真のページを表示").
  std::function<void(const SLIDEENTRY&)> showPicturePage;

  CAlbumSlideShow m_show;
  // The picture on show (null when it could not be loaded).
  void* m_pDib = nullptr;
  int m_timerMs = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnMenuCommand(UINT id);
  afx_msg void OnDestroy();
  // Paints the picture on show, fitted and centred on black.
  void Draw(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  void Load(const SLIDEENTRY& e);
  void SaveSettings();
  void StepOrEnd(CAlbumSlideShow::Action a);
  void StartTimer();
  const CPageListObject& m_pages;
  int m_startPage = 0, m_startCard = 0, m_startObject = 0;
  BOOL m_hasStart = FALSE;
  BOOL m_settingsTaken = FALSE;
};
