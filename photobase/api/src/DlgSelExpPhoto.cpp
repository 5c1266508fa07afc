// Dialog 1046: which photos of a construction count for a delivery or a
// check. OK writes the construction class's delivery filter text.
#include "DlgSelExpPhoto.h"

#include "ApiResources.h"
#include "Construction.h"
#include "XRegKey.h"

namespace {

enum {
    IDC_EXP_NOTE = 1078,
    IDC_EXP_GROUP = 1077,
    IDC_EXP_DELIVERY = 1005,
    IDC_EXP_KEYPHOTO = 1006,
    IDC_EXP_ALBUM = 1083,
    IDC_EXP_DELIVERY_LEGEND = 1071,
    IDC_EXP_KEYPHOTO_ICON = 1070,
    IDC_EXP_KEYPHOTO_LEGEND = 1072,
    IDC_EXP_ALBUM_LEGEND = 1073,
    IDC_EXP_DELIVERY_COLOR = 1074,
    IDC_EXP_ALBUM_COLOR = 1075,
    IDC_EXP_DELIVERY_ALBUM_COLOR = 1076,
};

const char kOptionsKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";
const COLORREF kDeliveryDefault = 0xBEFFFF;
const COLORREF kAlbumDefault = 0x80A9FF;

// A thumbnail colour of the photo management program's settings; only a
// number value counts, anything else leaves the default.
COLORREF ReadColor(const char* name, COLORREF fallback)
{
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, kOptionsKey) != ERROR_SUCCESS) return fallback;
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key.m_hKey, name, NULL, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return fallback;
    if (type == REG_DWORD) return value;
    if (type == REG_DWORD_BIG_ENDIAN)
        return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
    return fallback;
}

void Recolor(CInfoStatic& swatch, COLORREF color)
{
    if (swatch.GetColor() != color) swatch.SetColor(color);
}

void MoveBy(CWnd* dlg, int id, int dy)
{
    CWnd* w = dlg->GetDlgItem(id);
    if (!w) return;
    CRect r;
    w->GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    r.OffsetRect(0, dy);
    w->MoveWindow(&r);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSelExpPhoto, CDialog)
END_MESSAGE_MAP()

CDlgSelExpPhoto::CDlgSelExpPhoto(CConstruction* con, int mode, CWnd* pParent)
    : CDialog(IDD_SELEXPPHOTO, pParent), m_pConstruction(con), m_nMode(mode)
{
}

CDlgSelExpPhoto::~CDlgSelExpPhoto() {}

int CDlgSelExpPhoto::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

BOOL CDlgSelExpPhoto::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_EXP_DELIVERY, IDC_EXP_ALBUM, IDC_EXP_DELIVERY);
    CheckDlgButton(IDC_EXP_KEYPHOTO, BST_UNCHECKED);
    CheckDlgButton(IDC_EXP_ALBUM, BST_UNCHECKED);

    m_stcExpColor.SubclassDlgItem(IDC_EXP_DELIVERY_COLOR, this);
    m_stcExpAlbColor.SubclassDlgItem(IDC_EXP_DELIVERY_ALBUM_COLOR, this);
    m_stcAlbColor.SubclassDlgItem(IDC_EXP_ALBUM_COLOR, this);
    const COLORREF delivery = ReadColor("COLOR_EXP_THUMB1", kDeliveryDefault);
    const COLORREF album = ReadColor("COLOR_ALB_THUMB1", kAlbumDefault);
    Recolor(m_stcExpColor, delivery);
    Recolor(m_stcExpAlbColor, album);
    Recolor(m_stcAlbColor, album);

    const int kbn = m_pConstruction ? m_pConstruction->GetEnterKbn() : 0;
    if (kbn == 8 || kbn == 9 || kbn == 10) {
        GetDlgItem(IDC_EXP_KEYPHOTO)->EnableWindow(TRUE);
        GetDlgItem(IDC_EXP_KEYPHOTO)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_EXP_KEYPHOTO_ICON)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_EXP_KEYPHOTO_LEGEND)->ShowWindow(SW_SHOW);
    } else {
        // Without the key photo row the other two rows close up around
        // the middle of the group.
        GetDlgItem(IDC_EXP_KEYPHOTO)->EnableWindow(FALSE);
        GetDlgItem(IDC_EXP_KEYPHOTO)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_EXP_KEYPHOTO_ICON)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_EXP_KEYPHOTO_LEGEND)->ShowWindow(SW_HIDE);
        CRect radio;
        GetDlgItem(IDC_EXP_DELIVERY)->GetWindowRect(&radio);
        const int step = radio.Height() / 3;
        for (int id : {IDC_EXP_DELIVERY, IDC_EXP_DELIVERY_LEGEND, IDC_EXP_DELIVERY_COLOR, IDC_EXP_DELIVERY_ALBUM_COLOR})
            MoveBy(this, id, step);
        for (int id : {IDC_EXP_ALBUM, IDC_EXP_ALBUM_LEGEND, IDC_EXP_ALBUM_COLOR}) MoveBy(this, id, -step);
    }
    if (m_nMode) {
        SetWindowText("チェック対象写真の選択");
        SetDlgItemText(IDC_EXP_NOTE, "チェック対象となる写真の種類を選択してOKボタンを押してください。");
        SetDlgItemText(IDC_EXP_GROUP, "チェック対象");
    }
    return TRUE;
}

void CDlgSelExpPhoto::OnOK()
{
    CString& filter = CConstruction::m_XmlExpFilter;
    if (IsDlgButtonChecked(IDC_EXP_DELIVERY))
        filter.Format("%s IN ('0', '1')", "写真整理フラグ");
    else if (IsDlgButtonChecked(IDC_EXP_ALBUM))
        filter.Format("%s IN ('1')", "写真整理フラグ");
    else
        filter.Format("%s IN ('1')", "代表写真");
    EndDialog(IDOK);
}
