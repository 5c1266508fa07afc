// Dialog 1046: which photos of a construction count for a delivery or a
// check. OK writes the construction class's delivery filter text.
#include "DlgSelExpPhoto.h"

#include "ApiResources.h"
#include "Construction.h"
#include "XRegKey.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// The two radio ids 1005 and 1083 are also the ends of the range given to CheckRadioButton, so
// every id between them falls inside that range, the key photo button 1006 included.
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
// A COLORREF holds blue, green and red from high byte to low, so 0xBEFFFF is red FF, green FF,
// blue BE, a pale yellow, and 0x80A9FF is red FF, green A9, blue 80, an orange.
const COLORREF kDeliveryDefault = 0xBEFFFF;
const COLORREF kAlbumDefault = 0x80A9FF;

// A thumbnail colour of the photo management program's settings; only a
// number value counts, anything else leaves the default.
COLORREF ReadColor(const char* name, COLORREF fallback)
{
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, kOptionsKey) != ERROR_SUCCESS) return fallback;
    // The size goes in as four bytes and must come back as four; a shorter value would fill only
    // part of the number, and a longer one makes the query fail.
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key.m_hKey, name, NULL, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return fallback;
    if (type == REG_DWORD) return value;
    // The four bytes are turned round. Stored as 00 BE FF FF they are read here as 0xFFFFBE00 and
    // come out as 0x00BEFFFF.
    if (type == REG_DWORD_BIG_ENDIAN)
        return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
    return fallback;
}

void Recolor(CInfoStatic& swatch, COLORREF color)
{
    if (swatch.GetColor() != color) swatch.SetColor(color);
}

// A positive dy moves the control down. GetWindowRect answers in screen coordinates while
// MoveWindow takes a child's place in its parent's client area, hence the conversion between them.
// An id the dialog lacks is passed over.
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

// A legend leaves a run of blanks after its opening bracket for the
// swatches or the icon of its row. The width of a blank depends on the
// font (proportional fonts have narrow ones), so the marks are placed by
// the legend's painted text: centred in the blanks, and swatches narrowed
// when the blanks are shorter than the group, so no mark covers a letter.
void FitIntoBlank(CWnd* dlg, int legendId, std::initializer_list<int> ids, bool narrow)
{
    CWnd* legend = dlg->GetDlgItem(legendId);
    if (!legend) return;
    CString text;
    legend->GetWindowText(text);
    // With a legend such as "A (    )" the bracket is at index 2 and end stops at 7, behind the
    // four blanks. A legend without a bracket, or without a blank after it, keeps its marks where
    // the template put them.
    const int open = text.Find('(');
    if (open < 0) return;
    int end = open + 1;
    while (end < text.GetLength() && text[end] == ' ') ++end;
    if (end == open + 1) return;
    int from, to;
    {
        CClientDC dc(legend);
        // A fresh device context carries the system font, so the legend's own font must be
        // selected before measuring, and the old one put back before the context is released.
        CFont* old = dc.SelectObject(legend->GetFont());
        from = dc.GetTextExtent(text.Left(open + 1)).cx;
        to = dc.GetTextExtent(text.Left(end)).cx;
        dc.SelectObject(old);
    }
    CRect lr;
    legend->GetWindowRect(&lr);
    dlg->ScreenToClient(&lr);
    const int margin = 2;
    // The margin is kept free on both sides: blanks painted from 40 to 80 give a left edge of 42
    // and a room of 36.
    const int left = lr.left + from + margin, room = to - from - 2 * margin;
    if (room <= 0) return;

    // All rectangles are collected before any mark moves, because the outer edges of the whole
    // group decide the scale and the start.
    std::vector<std::pair<CWnd*, CRect>> marks;
    int first = INT_MAX, last = INT_MIN;
    for (int id : ids) {
        CWnd* w = dlg->GetDlgItem(id);
        if (!w) continue;
        CRect r;
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
        marks.emplace_back(w, r);
        first = std::min(first, (int)r.left);
        last = std::max(last, (int)r.right);
    }
    if (marks.empty()) return;
    const int span = last - first;
    const bool shrink = narrow && span > room;
    // Marks that are not shrunk keep their size and are centred; a group wider than the room then
    // sticks out equally at both ends.
    const int start = shrink ? left : left + (room - span) / 2;
    for (auto& m : marks) {
        CRect r = m.second;
        int x = r.left - first, w = r.Width();
        if (shrink) {
            // Offset and width shrink by the same ratio. Two swatches 20 wide with a gap of 4 span
            // 44; in a room of 36 the second starts at 24 * 36 / 44 = 19 and is 16 wide, so it
            // ends at 35. The division is sound because shrink implies that span exceeds a
            // positive room.
            x = x * room / span;
            w = std::max(1, w * room / span);
        }
        m.first->MoveWindow(start + x, r.top, w, r.Height());
    }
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
    // The delivery row shows two swatches, the second in the album colour, because its filter
    // takes in flag '1' as well, the value the album filter asks for.
    Recolor(m_stcExpAlbColor, album);
    Recolor(m_stcAlbColor, album);

    // A dialog without a construction gets category 0 and so has no key photo row.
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
        // A third of the radio button's height, taken once before anything moves: at a height of
        // 30 the delivery row goes down by 10 and the album row up by 10.
        const int step = radio.Height() / 3;
        for (int id : {IDC_EXP_DELIVERY, IDC_EXP_DELIVERY_LEGEND, IDC_EXP_DELIVERY_COLOR, IDC_EXP_DELIVERY_ALBUM_COLOR})
            MoveBy(this, id, step);
        for (int id : {IDC_EXP_ALBUM, IDC_EXP_ALBUM_LEGEND, IDC_EXP_ALBUM_COLOR}) MoveBy(this, id, -step);
    }
    FitIntoBlank(this, IDC_EXP_DELIVERY_LEGEND, {IDC_EXP_DELIVERY_COLOR, IDC_EXP_DELIVERY_ALBUM_COLOR}, true);
    FitIntoBlank(this, IDC_EXP_KEYPHOTO_LEGEND, {IDC_EXP_KEYPHOTO_ICON}, false);
    FitIntoBlank(this, IDC_EXP_ALBUM_LEGEND, {IDC_EXP_ALBUM_COLOR}, true);
    // A nonzero mode changes only the wording to that of a check; the choices and the filter
    // written by OnOK are the same.
    if (m_nMode) {
        SetWindowText("チェック対象写真の選択");
        SetDlgItemText(IDC_EXP_NOTE, "チェック対象となる写真の種類を選択してOKボタンを押してください。");
        SetDlgItemText(IDC_EXP_GROUP, "チェック対象");
    }
    return TRUE;
}

void CDlgSelExpPhoto::OnOK()
{
    // The filter is a static member of the class, so the choice holds for all constructions until
    // it is written again. Cancel leaves the former text in place.
    CString& filter = CConstruction::m_XmlExpFilter;
    if (IsDlgButtonChecked(IDC_EXP_DELIVERY))
        filter.Format("%s IN ('0', '1')", "写真整理フラグ");
    else if (IsDlgButtonChecked(IDC_EXP_ALBUM))
        filter.Format("%s IN ('1')", "写真整理フラグ");
    else
        filter.Format("%s IN ('1')", "代表写真");
    EndDialog(IDOK);
}
