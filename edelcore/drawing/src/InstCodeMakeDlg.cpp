// The facility code builder and its export for other libraries.
#include "InstCodeMakeDlg.h"

#include <StrChk.h>

#include <cstring>

namespace {

// The byte before the hyphen goes into the code. SplitCode selects these entries by index, so
// their order must stay 1, 2, 3.
const char* const kMajorClasses[] = {"1-河川系", "2-道路系", "3-その他"};
// Looked up by first letter, so the order is free except for the last entry, which SplitCode uses
// for an unknown letter.
const char* const kMinorClasses[] = {"D-ダム用水門施設", "G-河川用水門施設",   "P-揚排水ポンプ施設",
                                     "T-トンネル換気施設", "E-トンネル非常用施設", "S-消融雪施設",
                                     "B-道路排水ポンプ施設", "K-共同溝付帯施設", "R-遠隔施設",
                                     "X-その他"};

// The first byte of the selected entry (empty without a selection).
CString SelectedLetter(CComboBox& box)
{
    int sel = box.GetCurSel();
    if (sel == CB_ERR) return CString();
    CString text;
    box.GetLBText(sel, text);
    // The class character is a single byte ahead of the hyphen, so "D-ダム用水門施設" gives "D".
    return text.Left(1);
}

CString Text(CWnd& wnd)
{
    CString s;
    wnd.GetWindowText(s);
    return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CInstCodeMakeDlg, CDialog)
    ON_BN_CLICKED(IDC_ORDERER_INPUT, OnOrdererInput)
    ON_EN_UPDATE(IDC_NUMBER4, OnPartChanged)
    ON_EN_UPDATE(IDC_NUMBER3, OnPartChanged)
    ON_CBN_SELENDOK(IDC_MAJOR, OnPartChanged)
    ON_CBN_SELENDOK(IDC_MINOR, OnPartChanged)
    ON_EN_KILLFOCUS(IDC_NUMBER4, OnNumber4KillFocus)
    ON_EN_KILLFOCUS(IDC_NUMBER3, OnNumber3KillFocus)
END_MESSAGE_MAP()

CInstCodeMakeDlg::CInstCodeMakeDlg(CString code, CWnd* pParent) : CDialog(IDD, pParent), m_strCode(code) {}

CInstCodeMakeDlg::~CInstCodeMakeDlg() {}

void CInstCodeMakeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ORDERER, m_edtOrderer);
    DDX_Control(pDX, IDC_MAJOR, m_cmbMajor);
    DDX_Control(pDX, IDC_NUMBER4, m_edtNumber4);
    DDX_Control(pDX, IDC_MINOR, m_cmbMinor);
    DDX_Control(pDX, IDC_NUMBER3, m_edtNumber3);
    DDX_Control(pDX, IDC_CODE, m_edtCode);
}

BOOL CInstCodeMakeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The lists must be filled before SplitCode, which selects entries in them.
    FillClassLists();
    SplitCode();
    return TRUE;
}

void CInstCodeMakeDlg::FillClassLists()
{
    // The limits match the part lengths BuildCode demands. They restrict typing, not text set by
    // the program.
    m_edtNumber4.LimitText(4);
    m_edtNumber3.LimitText(3);
    for (const char* entry : kMajorClasses) m_cmbMajor.AddString(entry);
    for (const char* entry : kMinorClasses) m_cmbMinor.AddString(entry);
}

// Spreads a complete code over the fields by position: 8 characters orderer, 1 major class, 4
// number, 1 minor class, 3 number. "ABCD123420015P007" gives "ABCD1234", the entry "2", "0015",
// the entry "P" and "007". A preset of any other length leaves the fields empty.
void CInstCodeMakeDlg::SplitCode()
{
    if (m_strCode.GetLength() != kCodeLength) return;
    CString code = m_strCode;
    code.MakeUpper();
    m_edtOrderer.SetWindowText(code.Left(8));
    char major = code[8];
    // Any character other than 1 or 2 selects the third entry, so the rebuilt code then has 3 in
    // this place.
    m_cmbMajor.SetCurSel(major == '1' ? 0 : major == '2' ? 1 : 2);
    m_edtNumber4.SetWindowText(code.Mid(9, 4));
    // Starts at the last entry, which stays selected if no entry begins with the code's letter.
    int minor = m_cmbMinor.GetCount() - 1;
    for (int i = 0; i < m_cmbMinor.GetCount(); ++i) {
        CString entry;
        m_cmbMinor.GetLBText(i, entry);
        if (entry[0] == code[13]) {
            minor = i;
            break;
        }
    }
    m_cmbMinor.SetCurSel(minor);
    m_edtNumber3.SetWindowText(code.Mid(14, 3));
    // SetCurSel sends no notification, so the display is refreshed explicitly once all parts are
    // set.
    ShowCode();
}

// Joins the five parts, or returns an empty string as soon as one has the wrong length; a list
// without a selection counts as length 0. Only lengths are checked, 8+1+4+1+3 = 17, not which
// characters the parts hold.
CString CInstCodeMakeDlg::BuildCode()
{
    const CString parts[] = {Text(m_edtOrderer), SelectedLetter(m_cmbMajor), Text(m_edtNumber4),
                             SelectedLetter(m_cmbMinor), Text(m_edtNumber3)};
    const int lengths[] = {8, 1, 4, 1, 3};
    CString code;
    for (int i = 0; i < 5; ++i) {
        if (parts[i].GetLength() != lengths[i]) return CString();
        code += parts[i];
    }
    return code;
}

// While a part is incomplete, BuildCode returns an empty string and the code field goes blank.
void CInstCodeMakeDlg::ShowCode() { m_edtCode.SetWindowText(BuildCode()); }

// Asks SiteFields.dll for the orderer code, loading the library just for this call. A missing
// export is passed over silently, while a missing library is reported.
void CInstCodeMakeDlg::OnOrdererInput()
{
    HMODULE lib = LoadLibrary("SiteFields.dll");
    if (!lib) {
        AfxMessageBox("error : SiteFields.dllが見つかりません");
    } else {
        typedef int (*PFN_GetCorinsOrderCode)(CWnd*, char*, int);
        auto fn = reinterpret_cast<PFN_GetCorinsOrderCode>(GetProcAddress(lib, "GetCorinsOrderCode"));
        if (fn) {
            char code[12];
            memset(code, 0, sizeof code);
            fn(this, code, int(sizeof code));
            CString orderer(code, int(strnlen(code, sizeof code)));
            // Only an answer of exactly 8 characters is accepted; anything else, such as an empty
            // buffer, leaves the orderer field unchanged.
            if (orderer.GetLength() == 8) m_edtOrderer.SetWindowText(orderer);
        }
        FreeLibrary(lib);
    }
    // The message map has no change notification for the orderer field, so the code is refreshed
    // here.
    ShowCode();
}

void CInstCodeMakeDlg::OnPartChanged() { ShowCode(); }

void CInstCodeMakeDlg::OnNumber4KillFocus()
{
    CString text = Text(m_edtNumber4);
    CString padded = text;
    CStrChk::CorrectNumLen(padded, 4);
    // The field is rewritten only if CorrectNumLen changed the text, which avoids a needless
    // update notification.
    if (padded != text) m_edtNumber4.SetWindowText(padded);
    ShowCode();
}

void CInstCodeMakeDlg::OnNumber3KillFocus()
{
    CString text = Text(m_edtNumber3);
    CString padded = text;
    CStrChk::CorrectNumLen(padded, 3);
    if (padded != text) m_edtNumber3.SetWindowText(padded);
    ShowCode();
}

// An incomplete code keeps the dialog open and leaves m_strCode as it was. The message box borrows
// the dialog's own caption.
void CInstCodeMakeDlg::OnOK()
{
    CString code = BuildCode();
    if (code.IsEmpty()) {
        CString title;
        GetWindowText(title);
        MessageBox("すべての項目に入力してください。", title, MB_ICONINFORMATION);
        return;
    }
    m_strCode = code;
    EndDialog(IDOK);
}

// Runs the builder for callers outside C++. code is both input and output: it brings the preset
// and receives the new code after OK, and stays unchanged after Cancel. Returns IDOK, IDCANCEL or
// -1 for a null buffer, a failed dialog or an exception, which must not cross the C interface.
extern "C" int GetInstCode(CWnd* pParent, char* code)
{
    if (!code) return -1;
    try {
        // The builder's template lives in the resource library.
        HINSTANCE previous = AfxGetResourceHandle();
        HMODULE res = GetModuleHandle("EdelRes.dll");
        if (!res) res = LoadLibrary("EdelRes.dll");  // from the program folder; stays loaded
        if (res) AfxSetResourceHandle(res);
        // The caller's buffer holds 18 bytes: a preset without its terminator
        // among them is longer than a code and opens the builder empty.
        CString preset(code, int(strnlen(code, CInstCodeMakeDlg::kCodeLength + 1)));
        CInstCodeMakeDlg dlg(preset, pParent);
        INT_PTR result = dlg.DoModal();
        // The resource handle is module state shared with the caller, so it is put back as soon as
        // the dialog closes.
        AfxSetResourceHandle(previous);
        if (result == IDOK) {
            CString built = dlg.GetCode();
            // At most 17 characters are copied, so the terminator lands at index 17 at the latest,
            // the last of the 18 bytes.
            size_t n = size_t(built.GetLength()) < size_t(CInstCodeMakeDlg::kCodeLength)
                           ? size_t(built.GetLength())
                           : size_t(CInstCodeMakeDlg::kCodeLength);
            memcpy(code, (LPCTSTR)built, n);
            code[n] = 0;
        }
        return result == IDOK || result == IDCANCEL ? int(result) : -1;
    } catch (...) {
        return -1;
    }
}
