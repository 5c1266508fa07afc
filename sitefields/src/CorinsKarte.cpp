// CORINS record files: reading, choosing one record, and finding the file.
#include "SiteFieldsDlgs.h"

#include <afxdlgs.h>

#include "DlgUtil.h"
#include "SiteFieldsRes.h"

namespace {

const char kNoRecord[] = "工事カルテレコードがありません。";

// Fields separated by ",", no quoting; empty fields are kept and a field
// beyond the end of the line is empty.
class Fields {
public:
    // An empty line still yields one empty field, and "a,,b" yields "a", "" and "b".
    explicit Fields(const CString& line)
    {
        int start = 0;
        for (;;) {
            int comma = line.Find(',', start);
            if (comma < 0) {
                m_fields.Add(line.Mid(start));
                break;
            }
            m_fields.Add(line.Mid(start, comma - start));
            start = comma + 1;
        }
    }
    CString operator[](int i) const { return i >= 0 && i < m_fields.GetSize() ? m_fields[i] : CString(); }

private:
    CStringArray m_fields;
};

// End of file gives FALSE, while a blank line gives TRUE with empty text, so the caller can tell
// the two apart. Read errors come out as CFileException.
BOOL ReadLine(CStdioFile& file, CString& line)
{
    if (!file.ReadString(line)) return FALSE;
    line.TrimRight("\r\n");
    return TRUE;
}

// Builds a record of 28 strings that are known only by position: version at 0, the title field
// f[2] used by the list at 1, the order code at 4. Without a master the names are added as empty
// strings, so later positions never shift. The caller owns the returned array.
CStringArray* MakeRecord(const Fields& f, const CString& version, CCorinsMst* mst)
{
    auto* r = new CStringArray;
    r->Add(version);
    r->Add(f[2]);
    r->Add(f[3]);
    r->Add(f[4]);
    // An order code "10203004" splits into "1", "02", "03" and "004", the sequence in which
    // CDlgCorinsHatyu::OnOK joins its codes.
    CString order = f[5];
    r->Add(order);
    // Category (1), major (2), middle (2), minor (3); a short code gives
    // whatever characters it has.
    CString cat = order.Mid(0, 1), dai = order.Mid(1, 2), cyu = order.Mid(3, 2), sho = order.Mid(5, 3);
    r->Add(mst ? mst->GetDaiName(cat, dai) : CString());
    r->Add(mst ? mst->GetCyuName(cat, dai, cyu) : CString());
    r->Add(mst ? mst->GetShoName(cat, dai, cyu, sho) : CString());
    r->Add(f[8]);
    r->Add(f[17]);
    r->Add(mst ? mst->GetBunName(f[21]) : CString());
    r->Add(mst ? mst->GetGyoName(f[23]) : CString());
    // Five pairs land at positions 12 to 21; both names of a pair come from the same field, so
    // f[25] fills 12 and 13.
    for (int i = 25; i <= 29; ++i) {
        r->Add(mst ? mst->GetKouNameFromKeiCode(f[i]) : CString());
        r->Add(mst ? mst->GetKeiName(NULL, f[i]) : CString());
    }
    for (int i = 30; i <= 33; ++i) r->Add(f[i]);
    r->Add(f[57]);
    r->Add(f[58]);
    return r;
}

}  // namespace

// Appends to records without clearing it, and the caller must delete the added arrays. The result
// is 0 when the file cannot be opened or ends before its second line; 1 does not promise that
// there is a record.
int ReadCorinsFile(const char* path, CCorinsMst* pMst, CString& version, CArray<CStringArray*, CStringArray*>& records)
{
    CStdioFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText)) return 0;
    try {
        CString line;
        if (!ReadLine(file, line)) return 0;
        version = Fields(line)[2];
        // Codes of another data version are looked up in the 5.0 tables.
        if (!version.IsEmpty() && version != "6.0.0" && pMst) pMst->SetCorinsVer("50");
        // The second line is read only to step over it; records begin on the third.
        if (!ReadLine(file, line)) return 0;
        while (ReadLine(file, line) && !line.IsEmpty()) {
            records.Add(MakeRecord(Fields(line), version, pMst));
            CString skipped;
            int n = 0;
            while (n < 5 && ReadLine(file, skipped)) ++n;
            // The file ended among the skipped lines; the record added just before stays.
            if (n < 5) break;
        }
    } catch (CFileException* e) {
        // What was read before the error stays.
        e->Delete();
    }
    return 1;
}

// ------------------------------------------------------------ record selection

BEGIN_MESSAGE_MAP(CDlgCorinsKarte, CDialog)
ON_LBN_DBLCLK(IDC_SF_LIST2, OnDblclkList)
END_MESSAGE_MAP()

CDlgCorinsKarte::CDlgCorinsKarte(const char* pszPath, CCorinsMst* pMst, CWnd* pParent)
    : CDialog(IDD_SF_CORINSKARTE, pParent), m_strPath(pszPath), m_pMst(pMst), m_nSelect(-1)
{
}

// The dialog owns the records, so whoever needs one must copy it while the dialog object exists.
CDlgCorinsKarte::~CDlgCorinsKarte()
{
    for (INT_PTR i = 0; i < m_aryRecords.GetSize(); ++i) delete m_aryRecords[i];
}

int CDlgCorinsKarte::DoModal()
{
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

BOOL CDlgCorinsKarte::OnInitDialog()
{
    m_list.SubclassDlgItem(IDC_SF_LIST2, this);
    CDialog::OnInitDialog();
    // The names are resolved while reading; a file of an older data version
    // leaves the caller's master switched to that version's codes.
    ReadCorinsFile(m_strPath, m_pMst, m_strVersion, m_aryRecords);
    // OnOK takes the list index as the record index, so the entries must stay in the order they
    // were added.
    for (INT_PTR i = 0; i < m_aryRecords.GetSize(); ++i) m_list.AddString(m_aryRecords[i]->GetAt(1));
    // This also covers a file that could not be read, since the result of ReadCorinsFile is not
    // looked at.
    if (m_aryRecords.GetSize() == 0) {
        AfxMessageBox(kNoRecord, MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_list.SetCurSel(0);
    return TRUE;
}

void CDlgCorinsKarte::OnOK()
{
    m_nSelect = m_list.GetCurSel();
    // Double-clicks arrive here too; without a valid selection the dialog stays open.
    if (m_nSelect < 0 || m_nSelect >= m_aryRecords.GetSize()) return;
    EndDialog(IDOK);
}

void CDlgCorinsKarte::OnDblclkList() { OnOK(); }

// ------------------------------------------------------------ finding the file

int ChooseCorinsRecord(CWnd* pOwner, CCorinsMst* pMst, CStringArray& record)
{
    int answer = AfxMessageBox("CORINSデータをFDから読み込みます。よろしいですか？\n"
                               "（他の場所を指定する場合は「いいえ」をクリックしてください）",
                               MB_YESNOCANCEL);
    if (answer == IDCANCEL) return IDCANCEL;
    CString initial;
    if (answer == IDYES) {
        CFileFind find;
        BOOL more = find.FindFile("A:\\*.*");
        while (more) {
            // FindNextFile must run before the file's details can be read, and its result tells
            // whether another file follows. The last file, for which it returns FALSE, is
            // therefore still examined.
            more = find.FindNextFile();
            if (find.IsDirectory()) continue;
            CString name = find.GetFileName();
            int dot = name.ReverseFind('.');
            CString ext = dot >= 0 ? name.Mid(dot) : CString();
            if (ext == ".cfd" || ext == ".CFD") {
                initial = find.GetFilePath();
                break;
            }
        }
        find.Close();
    }
    // A file found on the drive is only a suggestion here; the user still confirms it or picks
    // another.
    CFileDialog files(TRUE, ".cfd", initial.IsEmpty() ? NULL : (LPCTSTR)initial,
                      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                      "CFDﾌｧｲﾙ(*.cfd)|*.cfd|全てのﾌｧｲﾙ(*.*)|*.*|", pOwner);
    files.m_ofn.lpstrTitle = "CORINSファイルの読込み";
    if (files.DoModal() != IDOK) return IDCANCEL;
    CDlgCorinsKarte dlg(files.GetPathName(), pMst, pOwner);
    if (dlg.DoModal() != IDOK || dlg.m_nSelect < 0) return IDCANCEL;
    // A deep copy is needed because dlg deletes its records on return. On every cancelled path
    // record keeps its old content.
    record.Copy(*dlg.m_aryRecords[dlg.m_nSelect]);
    return IDOK;
}
