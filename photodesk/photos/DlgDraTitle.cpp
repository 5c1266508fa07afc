#include "DlgDraTitle.h"

#include <StrExt.h>

CString CDlgDraTitle::TrimLeadingSpaces(const CString& text)
{
    CString s = text;
    for (;;) {
        if (s.Left(1) == " ") s = s.Mid(1);
        else if (s.Left(2) == "　") s = s.Mid(2);
        else break;
    }
    return s;
}

void CDlgDraTitle::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1231, m_strTitle);
    DDV_MaxChars(pDX, m_strTitle, 80);
    DDX_Text(pDX, 1329, m_strNote);
    m_strTitle = TrimLeadingSpaces(m_strTitle);
}

BOOL CDlgDraTitle::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_header.SetTitleText("参考図タイトル入力");
    m_header.SetDescText("参考図タイトルを入力してください。\n（未入力の場合はファイル名が参考図タイトルに設定されます。");
    m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(371) : nullptr);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    if (CEdit* edit = (CEdit*)GetDlgItem(1231)) {
        edit->LimitText(80);
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    return FALSE;
}

void CDlgDraTitle::OnOK()
{
    if (!UpdateData(TRUE)) return;
    CStrExt::ConvStdString(m_strTitle);
    EndDialog(IDOK);
}
