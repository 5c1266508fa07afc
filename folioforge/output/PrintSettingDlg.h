// The print settings dialog: print position correction, binding margin and
// side, header and footer items and font, page start number, smoothing and
// card frames, with a preview of the page on its paper. Changes go straight
// into the live record; Cancel puts the record back as it was.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "AlbumHelpers.h"
#include "DialogHeader.h"
#include "PrintSetup.h"

class CPrintSettingDlg : public CDialog {
 public:
  enum { IDD = 1547 };
  // image: the current page drawn for the preview (may be null), at
  // resolution pixels per inch; paper in inches.
  CPrintSettingDlg(CWnd* parent, CDC* image, const CRect& imageRect, PRINTSETUPINFO* info, double resolution,
                   double paperWidthIn, double paperHeightIn);
  ~CPrintSettingDlg() override;

  int m_startNumber = 1;
  // The preview's paper and page image rectangles in the frame's client
  // coordinates, as last drawn.
  CRect m_previewPaper, m_previewImage;
  void ComputePreview(const CRect& frame, CRect& paper, CRect& image) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  void ReadEdit(UINT id, int lo, int hi, int& value);
  // Redraws the preview after a change; PaintPreview draws it into the
  // frame's device context.
  void DrawPreview();
  void PaintPreview(CDC* dc);
  CPaintedStatic m_frame;
  CDC* m_image;
  CRect m_imageRect;
  PRINTSETUPINFO* m_info;
  PRINTSETUPINFO m_saved;
  double m_resolution;
  double m_paperW, m_paperH;
  BOOL m_filling = FALSE;
  CFontNameCombo m_faces;
  CFontSizeCombo m_sizes;
  CToolTipCtrl m_tips;
  CDialogHeader m_header;
};
