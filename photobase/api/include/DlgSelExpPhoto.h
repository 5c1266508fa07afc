// Dialog 1046: which photos of a construction are delivered or checked.
// OK writes the construction's delivery filter text.
#pragma once
#include <afxwin.h>

#include "FieldInfo.h"
#include "InfoStatic.h"

class CConstruction;

#define IDD_SELEXPPHOTO 1046

class PHOTOBASE_API CDlgSelExpPhoto : public CDialog {
public:
    CDlgSelExpPhoto(CConstruction* con, int mode, CWnd* pParent = NULL);
    ~CDlgSelExpPhoto() override;
    int DoModal() override;

    CConstruction* m_pConstruction;
    int m_nMode;
    // Colour swatches of the legends: the delivery colour and the album
    // colour on the delivery row, the album colour on the album row.
    CInfoStatic m_stcExpColor;
    CInfoStatic m_stcExpAlbColor;
    CInfoStatic m_stcAlbColor;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
typedef CDlgSelExpPhoto CDlgXmlExpFilter;
