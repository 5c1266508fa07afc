// The machine code builder.
#include "DeviceCodeMakeDlg.h"

#include <StrChk.h>

#include <cstring>

namespace {

// The first two bytes of the selected entry of a list (empty without a
// selection).
CString SelectedSymbol(CComboBox& box)
{
    int sel = box.GetCurSel();
    if (sel == CB_ERR) return CString();
    CString text;
    box.GetLBText(sel, text);
    return text.Left(2);
}

// Returns the whole entry in the "symbol-name" form that Fill builds. Callers cut the name out
// with Mid(3), which relies on a symbol of exactly two bytes and one dash.
CString SelectedText(CComboBox& box)
{
    int sel = box.GetCurSel();
    if (sel == CB_ERR) return CString();
    CString text;
    box.GetLBText(sel, text);
    return text;
}

void Fill(CComboBox& box, const CStringArray& names, const CStringArray& symbols)
{
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CString entry;
        // A name without a symbol at the same index becomes "-name", so its first two bytes are no
        // symbol. SelectedSymbol and SelectSymbol both read the symbol back from these first two
        // bytes.
        entry.Format("%s-%s", (LPCTSTR)(i < symbols.GetSize() ? symbols[i] : CString()), (LPCTSTR)names[i]);
        box.AddString(entry);
    }
}

// Selects the first entry whose first two bytes are the symbol.
void SelectSymbol(CComboBox& box, const CString& symbol)
{
    // Without a match the selection stays as it was, which is none in a list that has just been
    // refilled.
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        if (text.Left(2) == symbol) {
            box.SetCurSel(i);
            return;
        }
    }
}

}  // namespace

// An edit sends EN_UPDATE before EN_CHANGE, so a keystroke first rebuilds the shown code and then
// has its text checked. The ranges hold one id each and are used because their handlers receive
// the id, which lets one handler serve all three number boxes. The list notifications come from
// the user's choice, not from SetCurSel, so SplitCode has to load the dependent lists itself.
BEGIN_MESSAGE_MAP(CDeviceCodeMakeDlg, CDialog)
    ON_WM_DESTROY()
    ON_CBN_SELENDOK(IDC_WORKS_KIND, OnWorksKind)
    ON_CBN_SELENDOK(IDC_MAJOR, OnMajor)
    ON_CBN_SELENDOK(IDC_MACHINE, OnMachine)
    ON_CBN_SELENDOK(IDC_MINOR, OnMinorOrDetail)
    ON_CBN_SELENDOK(IDC_DETAIL, OnMinorOrDetail)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_EQUIP_NO, IDC_EQUIP_NO, OnNumberChange)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_MACHINE_NO, IDC_MACHINE_NO, OnNumberChange)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_DETAIL_NO, IDC_DETAIL_NO, OnNumberChange)
    ON_CONTROL_RANGE(EN_UPDATE, IDC_EQUIP_NO, IDC_EQUIP_NO, OnNumberUpdate)
    ON_CONTROL_RANGE(EN_UPDATE, IDC_MACHINE_NO, IDC_MACHINE_NO, OnNumberUpdate)
    ON_CONTROL_RANGE(EN_UPDATE, IDC_DETAIL_NO, IDC_DETAIL_NO, OnNumberUpdate)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_EQUIP_NO, IDC_EQUIP_NO, OnNumberKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_MACHINE_NO, IDC_MACHINE_NO, OnNumberKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DETAIL_NO, IDC_DETAIL_NO, OnNumberKillFocus)
END_MESSAGE_MAP()

CDeviceCodeMakeDlg::CDeviceCodeMakeDlg(CString code, CWnd* pParent) : CDialog(IDD, pParent), m_strCode(code) {}

CDeviceCodeMakeDlg::~CDeviceCodeMakeDlg() {}

void CDeviceCodeMakeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WORKS_KIND, m_cmbWorksKind);
    DDX_Control(pDX, IDC_MAJOR, m_cmbMajor);
    DDX_Control(pDX, IDC_MACHINE, m_cmbMachine);
    DDX_Control(pDX, IDC_DETAIL, m_cmbDetail);
    DDX_Control(pDX, IDC_EQUIP_NO, m_edtEquipNo);
    DDX_Control(pDX, IDC_MACHINE_NO, m_edtMachineNo);
    DDX_Control(pDX, IDC_DETAIL_NO, m_edtDetailNo);
    DDX_Control(pDX, IDC_CODE, m_edtCode);
    DDX_Control(pDX, IDC_MINOR, m_cmbMinor);
}

BOOL CDeviceCodeMakeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The lists read from the open database, so this comes before any loading. If it cannot be
    // opened, the getters return 0 and the lists stay empty.
    m_mst.Init();
    LoadWorksKinds();
    // The works kinds must already be in their list, because SplitCode looks up the preset's kind
    // there.
    SplitCode();
    // A master without symbols builds no code: the code is typed whole
    // then, as the owner's code table gives it.
    if (m_cmbWorksKind.GetCount() == 0) {
        m_edtCode.SetReadOnly(FALSE);
        m_edtCode.LimitText(14);
        // The lists stay empty: the picker says why and what to type.
        CRect rc(7, 114, 253, 136);
        // The rectangle is in dialog units; this turns it into pixels for the dialog's font, as
        // Create expects.
        MapDialogRect(&rc);
        if (m_note.Create("機器コード表のマスターが同梱されていないため、一覧は空です。"
                          "機器コード（14文字：英数字、区分番号は数字2桁）を直接入力してください。",
                          WS_CHILD | WS_VISIBLE | SS_LEFT, rc, this))
            m_note.SetFont(GetFont());
        m_edtCode.SetFocus();
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // first control.
        return FALSE;
    }
    return TRUE;
}

// Accepts "ABCD12EF01GH02", whose digits stand at 4-5, 8-9 and 12-13, and refuses "ABCD1XEF01GH02"
// for the X at index 5. Double-byte text fails too, since a lead byte lies outside all three
// ranges. Lower case passes here, and OnOK raises it afterwards.
BOOL CDeviceCodeMakeDlg::IsTypedCode(const CString& code)
{
    // Seven pairs: major and minor class, equipment number, machine, its
    // number, detail, its number; the numbers are digits.
    if (code.GetLength() != 14) return FALSE;
    for (int i = 0; i < 14; ++i) {
        char c = code[i];
        bool digit = c >= '0' && c <= '9';
        bool number = i == 4 || i == 5 || i == 8 || i == 9 || i == 12 || i == 13;
        if (number ? !digit : !(digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return FALSE;
    }
    return TRUE;
}

// Adds to the list without emptying it, so it is meant to run once per dialog window. The limit of
// two keeps each number to the one pair that BuildCode takes.
void CDeviceCodeMakeDlg::LoadWorksKinds()
{
    CStringArray kinds;
    m_mst.GetSetubiList(kinds);
    for (INT_PTR i = 0; i < kinds.GetSize(); ++i) m_cmbWorksKind.AddString(kinds[i]);
    m_edtEquipNo.LimitText(2);
    m_edtMachineNo.LimitText(2);
    m_edtDetailNo.LimitText(2);
}

void CDeviceCodeMakeDlg::LoadMajorClasses()
{
    // Machines and details depend on the major class, so entries of the former works kind must not
    // survive here. They are filled again once a major class is chosen.
    m_cmbMajor.ResetContent();
    m_cmbMachine.ResetContent();
    m_cmbDetail.ResetContent();
    CStringArray names, symbols;
    m_mst.GetShisetuDai(SelectedText(m_cmbWorksKind), names, symbols);
    Fill(m_cmbMajor, names, symbols);
    LoadMinorClasses();
}

// Minor classes depend on the works kind alone, so choosing a major class does not reload them.
void CDeviceCodeMakeDlg::LoadMinorClasses()
{
    m_cmbMinor.ResetContent();
    CStringArray names, symbols;
    m_mst.GetSetubiShouList(SelectedText(m_cmbWorksKind), names, symbols);
    Fill(m_cmbMinor, names, symbols);
}

void CDeviceCodeMakeDlg::LoadMachineNames()
{
    m_cmbMachine.ResetContent();
    m_cmbDetail.ResetContent();
    CStringArray names, symbols;
    // Mid(3) turns "12-Pump" into "Pump", the bare name that the master filters on.
    m_mst.GetDeviceName(SelectedText(m_cmbWorksKind), SelectedText(m_cmbMajor).Mid(3), names, symbols);
    Fill(m_cmbMachine, names, symbols);
}

// Needs both the major class and the machine selected, since the master narrows the details by
// both names. It therefore runs after LoadMachineNames, which empties this list.
void CDeviceCodeMakeDlg::LoadDetails()
{
    m_cmbDetail.ResetContent();
    CStringArray names, symbols;
    m_mst.GetSyousai(SelectedText(m_cmbWorksKind), SelectedText(m_cmbMajor).Mid(3), SelectedText(m_cmbMachine).Mid(3),
                     names, symbols);
    Fill(m_cmbDetail, names, symbols);
}

// Joins seven pairs in the fixed order of the code: AB, CD, 01, EF, 02, GH and 03 give
// "ABCD01EF02GH03". SplitCode cuts at the same places, so the two must change together.
CString CDeviceCodeMakeDlg::BuildCode()
{
    CString parts[7];
    parts[0] = SelectedSymbol(m_cmbMajor);
    parts[1] = SelectedSymbol(m_cmbMinor);
    m_edtEquipNo.GetWindowText(parts[2]);
    parts[3] = SelectedSymbol(m_cmbMachine);
    m_edtMachineNo.GetWindowText(parts[4]);
    parts[5] = SelectedSymbol(m_cmbDetail);
    m_edtDetailNo.GetWindowText(parts[6]);
    CString code;
    for (const CString& p : parts) {
        // One missing selection or a single-digit number empties the whole result. OnOK takes the
        // empty string as "not complete".
        if (p.GetLength() != 2) return CString();
        code += p;
    }
    return code;
}

void CDeviceCodeMakeDlg::ShowCode() { m_edtCode.SetWindowText(BuildCode()); }

void CDeviceCodeMakeDlg::SplitCode()
{
    // Any other length is no code, and the dialog then opens without a preset.
    if (m_strCode.GetLength() != 14) return;
    m_edtCode.SetWindowText(m_strCode);
    CString kind, major;
    // The master also returns 1 when no works kind has the symbol, so the kind itself must be
    // checked for being empty.
    if (m_mst.GetSetubishuruiSetubidai(m_strCode, kind, major) && !kind.IsEmpty()) {
        // A kind that is not in the list gives -1, and SetCurSel(-1) simply clears the selection.
        int k = m_cmbWorksKind.FindStringExact(-1, kind);
        m_cmbWorksKind.SetCurSel(k);
        LoadMajorClasses();
        // The master returns the major class as "symbol-name", the same form as the entries, so an
        // exact search finds it.
        m_cmbMajor.SetCurSel(m_cmbMajor.FindStringExact(-1, major));
    }
    // Also needed when no works kind was found, because the minor classes can be read without one.
    // After LoadMajorClasses it only refills the same list.
    LoadMinorClasses();
    SelectSymbol(m_cmbMinor, m_strCode.Mid(2, 2));
    m_edtEquipNo.SetWindowText(m_strCode.Mid(4, 2));
    // From here each list must be loaded after the selection above it is made, as the queries read
    // the selected texts: machine by major class, detail by machine.
    LoadMachineNames();
    SelectSymbol(m_cmbMachine, m_strCode.Mid(6, 2));
    m_edtMachineNo.SetWindowText(m_strCode.Mid(8, 2));
    LoadDetails();
    SelectSymbol(m_cmbDetail, m_strCode.Mid(10, 2));
    m_edtDetailNo.SetWindowText(m_strCode.Mid(12, 2));
}

void CDeviceCodeMakeDlg::OnWorksKind() { LoadMajorClasses(); }

void CDeviceCodeMakeDlg::OnMajor()
{
    LoadMachineNames();
    ShowCode();
}

void CDeviceCodeMakeDlg::OnMachine()
{
    LoadDetails();
    ShowCode();
}

void CDeviceCodeMakeDlg::OnMinorOrDetail() { ShowCode(); }

void CDeviceCodeMakeDlg::OnNumberChange(UINT id)
{
    CWnd* edit = GetDlgItem(id);
    if (!edit) return;
    CString text;
    edit->GetWindowText(text);
    // Any text that fails the digit check is dropped whole. SetWindowText brings the handler back
    // once more, and the test for an empty text ends that round.
    if (!text.IsEmpty() && !CStrChk::ChkHankakuAllNumber(text)) edit->SetWindowText("");
}

void CDeviceCodeMakeDlg::OnNumberUpdate(UINT) { ShowCode(); }

void CDeviceCodeMakeDlg::OnNumberKillFocus(UINT id)
{
    CWnd* edit = GetDlgItem(id);
    if (!edit) return;
    CString text;
    edit->GetWindowText(text);
    // Only a single character is extended, since BuildCode refuses parts that are not two bytes
    // long. An empty box stays empty and so keeps the code incomplete.
    if (text.GetLength() == 1) {
        CStrChk::CorrectNumLen(text, 2);
        edit->SetWindowText(text);
    }
}

void CDeviceCodeMakeDlg::OnOK()
{
    CString code = BuildCode();
    // The typed code counts only when the master gave no works kinds. With a master, the code must
    // come from the lists and number boxes.
    if (code.IsEmpty() && m_cmbWorksKind.GetCount() == 0) {
        m_edtCode.GetWindowText(code);
        code.TrimLeft();
        code.TrimRight();
        if (!IsTypedCode(code)) {
            CString title;
            GetWindowText(title);
            MessageBox("機器コードの記号表がないため、機器コードを半角英数字14文字で入力してください。", title,
                       MB_ICONINFORMATION);
            return;
        }
        code.MakeUpper();
    }
    // Returning without EndDialog keeps the dialog open with its entries. A typed code cannot get
    // here empty, as IsTypedCode demands 14 characters.
    if (code.IsEmpty()) {
        CString title;
        GetWindowText(title);
        MessageBox("すべての項目に入力してください。", title, MB_ICONINFORMATION);
        return;
    }
    m_strCode = code;
    EndDialog(IDOK);
}

void CDeviceCodeMakeDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // Closes the master with the window, so that each DoModal opens it afresh in OnInitDialog. The
    // master's destructor calls Exit again, which does nothing once closed.
    m_mst.Exit();
}

// The buffer holds the preset on entry and needs 15 bytes for the result. Returns 1 when the code
// was copied, 2 when the user cancelled and the buffer is unchanged, and -1 for a null buffer or a
// failure.
extern "C" int GetDeviceCode(CWnd* pParent, char* code)
{
    if (!code) return -1;
    try {
        // The builder's template lives in the resource library.
        HINSTANCE previous = AfxGetResourceHandle();
        // Looks for the loaded library first, since every LoadLibrary call would add another
        // reference.
        HMODULE res = GetModuleHandle("EdelRes.dll");
        if (!res) res = LoadLibrary("EdelRes.dll");  // from the program folder; stays loaded
        if (res) AfxSetResourceHandle(res);
        // The caller's buffer holds 15 bytes: a preset without its terminator
        // among them is longer than a code and opens the builder empty.
        CString preset(code, int(strnlen(code, 15)));
        CDeviceCodeMakeDlg dlg(preset, pParent);
        INT_PTR result = dlg.DoModal();
        AfxSetResourceHandle(previous);
        if (result == IDOK) {
            CString built = dlg.GetCode();
            // At most 14 bytes are copied, so the terminator below lands on the last byte of the
            // buffer at the latest.
            size_t n = size_t(built.GetLength()) < 14 ? size_t(built.GetLength()) : 14;
            memcpy(code, (LPCTSTR)built, n);
            code[n] = 0;
        }
        // DoModal gives -1 or 0 when the dialog could not be run; both become -1.
        return result == IDOK || result == IDCANCEL ? int(result) : -1;
    } catch (...) {
        // No exception may leave through the C interface.
        return -1;
    }
}
