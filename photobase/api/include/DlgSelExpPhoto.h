// Dialog 1046: which photos of a construction are delivered or checked.
// OK writes the construction's delivery filter text.
#pragma once
#include <afxwin.h>

#include "FieldInfo.h"

class CConstruction;

#define IDD_SELEXPPHOTO 1046

class PHOTOBASE_API CDlgSelExpPhoto : public CDialog {
public:
    CDlgSelExpPhoto(CConstruction* con, int mode, CWnd* pParent = NULL);
    ~CDlgSelExpPhoto() override;
    int DoModal() override;

    CConstruction* m_pConstruction;
    int m_nMode;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
typedef CDlgSelExpPhoto CDlgXmlExpFilter;
