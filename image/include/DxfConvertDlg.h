// The DXF conversion dialog: scale and background of a drawing, rendered into
// a temporary bitmap and previewed before it is stored as a JPEG picture.
#pragma once
#include <afxcmn.h>

#include "DialogHeader.h"
#include "ImageWnd.h"
#include "SizingDlg.h"

class CDib;
class DxfBitmapServer;

class CDxfConvertDlg : public CSizingDlg {
public:
  enum { IDD = 1039 };
  explicit CDxfConvertDlg(CWnd* parent);
  ~CDxfConvertDlg() override;

  CSpinButtonCtrl m_spin;
  CEdit m_scaleEdit;
  CStatic m_sizeText;
  CStatic m_scaleText;
  CButton m_sameSettings;
  CImage m_viewer;
  CStatic m_nameText;
  CStatic m_drawingSize;
  CString m_drawingPath;
  CString m_bmpPath;
  CDialogHeader m_header;
  DxfBitmapServer* m_server;
  CDib* m_pDib;
  int m_scale;
  int m_background;
  CRect m_startRect;
  double m_shownScale;
  WINDOWPLACEMENT m_placement;
  bool m_rendering;

  void Render();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnConvert();
  afx_msg void OnScaleUpdate();
  afx_msg void OnWhite();
  afx_msg void OnBlack();
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// Runs the dialog on a drawing and converts its rendering into the output
// file (JPEG); 1 or 0.
int RunDxfConversion(CString& drawing, CString& output, int quality, int mode);
