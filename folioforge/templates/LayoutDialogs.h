// Small layout dialogs: which division of the selected pages a layout
// change is for, the confirmation of the automatic layout's release with a
// picture of its template, and the preview control that draws a template.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "DialogHeader.h"
#include "LayoutPreview.h"
#include "LayoutSettings.h"
#include "TemplateFile.h"
#include "widgets/ResizingDialog.h"

class CCardObject;
class CPageListObject;

// Draws a template file's card scaled into the control.
class CTemplatePreview : public CStatic {
 public:
  // Shows the file's card from the next painting on; a refused file shows
  // nothing.
  void ShowTemplate(const char* path);
  void DrawTemplateCard(CDC* dc, CCardObject* pCard, int columns, int rows);
  void Clear();

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  CTemplateFile m_file;
  CString m_path;
};

// The divisions (columns x rows) of the selected pages; closes by itself
// with OK when they share one.
class CLayoutPageSelDlg : public CDialog {
 public:
  enum { IDD = 342 };
  explicit CLayoutPageSelDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  // 1-based page numbers and the pages they are of, set before DoModal.
  const std::list<int>* m_pPageNumbers = nullptr;
  const CPageListObject* m_pPages = nullptr;
  int m_columns = 0, m_rows = 0;
  // The distinct divisions in the order of the page numbers.
  static std::vector<std::pair<int, int>> CollectDivisions(const std::list<int>& pages,
                                                           const CPageListObject& list);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDblClk() { OnOK(); }
  DECLARE_MESSAGE_MAP()

  std::vector<std::pair<int, int>> m_divisions;
  CDialogHeader m_header;
};

// Asks whether to switch the automatic layout off, showing its template.
class CLayoutReleaseDlg : public CResizingDialog {
 public:
  enum { IDD = 349 };
  explicit CLayoutReleaseDlg(CWnd* pParent = nullptr) : CResizingDialog(IDD, pParent) {}
  CString GetTemplatePath() const { return m_path; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CTemplatePreview m_preview;
  CString m_path;
  CDialogHeader m_header;
};

// What a page layout picture shows; the dialog's layout preview control
// (subclassed over the picture's placeholder) paints it.
struct LayoutPreviewValues {
  int columns = 1;
  int rows = 3;
  int direction = 1;  // 1 portrait
  BOOL sunken = FALSE;
};

// Any division of a page from 1 x 1 to 5 x 5 and the paper direction.
class CPageSplitDlg : public CDialog {
 public:
  enum { IDD = 348 };
  explicit CPageSplitDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  UINT m_iconId = 346;
  BOOL m_paperChangeable = TRUE;
  int m_columns = 1, m_rows = 3, m_direction = 1;
  const LayoutPreviewValues& Preview() const { return m_preview; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDivisionChange();
  afx_msg void OnDirectionChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  void UpdateCount();
  void ShowPreview();

  LayoutPreviewValues m_preview;
  CLayoutPreview m_picture;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
};

// The division of a new album's pages: three recommended ones, whether to
// take registered templates, and whether to ask again next time.
class CLayoutSelectDlg : public CDialog {
 public:
  enum { IDD = 368 };
  explicit CLayoutSelectDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  int m_columns = 1, m_rows = 3;
  BOOL m_dontShowAgain = FALSE;
  BOOL m_useTemplates = FALSE;
  // Receives the program's "ShowSelectLayout" when the dialog closes.
  std::function<void(BOOL bShow)> m_setShowSelectLayout;
  const LayoutPreviewValues& Preview(int i) const { return m_previews[i]; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRadio(UINT nID);
  DECLARE_MESSAGE_MAP()
  void Choose(int index);

  LayoutPreviewValues m_previews[3];
  CLayoutPreview m_pictures[3];
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
};

// What the user chose for the pages of a new album.
struct NewAlbumLayout {
  int columns = 1, rows = 3;
  BOOL useTemplate = FALSE;
  // The registered template (with useTemplate), else the automatic layout's
  // settings and photo position.
  CString templatePath;
  AutoLayoutSettings autoSettings;
  int position = 0;
  int group = 1;
  BOOL automatic = FALSE;
};

// The steps of a new album: the division (dialog 368), then the registered
// template (373) or the automatic layout (129) in their detail mode; going
// back from the second step shows the first again. The paper is portrait
// while they run; FALSE (cancelled) sets the previous paper back and
// leaves in `out` only the division the first dialog showed.
BOOL RunNewAlbumLayout(CWnd* pParent, const CStringArray& itemNames, NewAlbumLayout& out,
                       const std::function<void(BOOL bShow)>& setShowSelectLayout);
