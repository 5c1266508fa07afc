// The effect dialog: colour balance, contrast, vividness, edge correction and
// brightness of one photo on sliders, with before and after previews.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

class DibCon;

class CEffectDialog : public CDialog {
public:
  enum { IDD = 130 };
  CEffectDialog(CWnd* parent, LPCTSTR path);
  ~CEffectDialog() override;

  // The adjusted full-size picture after OK (owned by the dialog), or null.
  BITMAPINFO* GetBitmapInfo();
  int CreateEffectDib(DibCon* con);

  struct Slider {
    int id;
    int rangeMax;
    int offset;
    int lastPos;
  };

  CString m_path;
  CSliderCtrl m_slider[7];
  DibCon* m_pResult;
  DibCon* m_pPicture;
  int m_step;
  int m_min;
  CRect m_preview;
  Slider m_table[7];
  HINSTANCE m_hSavedResource;

  int Value(int id);
  void ApplyChain(DibCon* source, DibCon* target);
  void DrawPreview(DibCon* con, int frameId);
  void ResetSliders();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnReset();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

// The largest rectangle of the picture's aspect inside (w, h), centred where
// there is room to spare; a fitted side of 0 becomes 2.
CRect FitRectToPicture(const CRect& area, LONG picWidth, LONG picHeight);
