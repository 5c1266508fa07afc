// The title of a new reference drawing made from a photo.
#pragma once
#include <afxwin.h>

#include <DialogHeader.h>

class CDlgDraTitle : public CDialog {
public:
    enum { IDD = 234 };
    explicit CDlgDraTitle(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    CString m_strTitle;   // empty: the drawing takes the file name
    CString m_strNote;    // shown under the title

    // Leading half-width and full-width spaces removed.
    static CString TrimLeadingSpaces(const CString& text);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    CDialogHeader m_header;
};
