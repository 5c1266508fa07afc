// The resizable dialog base of the photo database library: a size grip of
// 13 by 13 pixels in the lower right corner of the client area, kept there
// while the dialog changes size. Exported for the programs' own resizable
// dialogs.
#pragma once
#include <afxwin.h>

#include "FieldInfo.h"

// The grip: a size-grip scroll bar that shows the diagonal sizing cursor.
class PHOTOBASE_API CSizingCtrl : public CScrollBar {
public:
    CSizingCtrl();
    ~CSizingCtrl() override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class PHOTOBASE_API CSizingDlg : public CDialog {
public:
    enum { kGripId = 100, kGripSize = 13 };

    CSizingDlg();
    CSizingDlg(UINT nIDTemplate, CWnd* pParent);
    ~CSizingDlg() override;

    CSizingCtrl m_wndSizing;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceGrip();
};
