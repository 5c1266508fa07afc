/*
 * Edits one sub-folder node: its Japanese name, kept as child text, and its three-character file
 * name, kept as an attribute. The fields are filled from the node when the dialog opens, and the
 * file name is put into upper case while it is typed. OnOK checks both values and writes them to
 * the node only when all checks pass, so cancelling leaves the node as it was.
 */
#include "SubFolderEditDlg.h"

#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "StrChk.h"

namespace {
enum : UINT { IDC_JPNAME = 1340, IDC_FILENAME = 1341, IDI_HEADER = 25138 };
const char kSubFolder[] = "サブフォルダ情報";
const char kJpName[] = "その他サブフォルダ日本語名";
const char kFileAtt[] = "othrs_fname";

CBaseDoc* ActiveDoc() {
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  return pFrame ? pFrame->GetDoc() : nullptr;
}

// Another sub-folder of the same binder with this Japanese name.
CNodeOb* FindSibling(CNodeOb* pSubFolder, const CString& strName) {
  // A folder without a parent has no siblings, so the name counts as free. Without an open
  // document the binder's children are searched directly, leaving out the folder itself so that
  // its own unchanged name is no duplicate.
  CNodeOb* pBinder = pSubFolder ? pSubFolder->GetParentPtr() : nullptr;
  if (!pBinder) return nullptr;
  if (CBaseDoc* pDoc = ActiveDoc()) return pDoc->FindSubJpFolder(pBinder, strName, pSubFolder);
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* p = pBinder->GetChild(i);
    CString s;
    if (p && p != pSubFolder && p->EleName() == kSubFolder && p->GetChildText(CString(kJpName), &s) && s == strName)
      return p;
  }
  return nullptr;
}

// Single-byte letters in upper case; double-byte characters stay.
CString UpperHalfWidth(const CString& strText) {
  CString s = strText;
  for (int i = 0; i < s.GetLength(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The second byte of a double-byte character can equal a lower-case letter. In Shift_JIS ッ is
    // 83 62, and 62 is also 'b'; changing it to 42 would turn the character into ィ. Both bytes are
    // therefore stepped over.
    if (strchk::IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') s.SetAt(i, static_cast<char>(c - 'a' + 'A'));
  }
  return s;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSubFolderEditDlg, CDialog)
  ON_NOTIFY(CLRN_CHANGE, IDC_FILENAME, OnChangeFileName)
END_MESSAGE_MAP()

CSubFolderEditDlg::CSubFolderEditDlg(CNodeOb* pSubFolder, CWnd* pParent)
    : CDialog(IDD, pParent), m_pSubFolder(pSubFolder) {}

CSubFolderEditDlg::~CSubFolderEditDlg() = default;

BOOL CSubFolderEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_HEADER) : nullptr, "サブフォルダ情報",
                         "出力したいデータにチェックを入れ、出力ボタンをクリックしてください。");
  m_header.SetHeaderHeight(70);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  m_edJpName.SubclassDlgItem(IDC_JPNAME, this);
  m_edFileName.SubclassDlgItem(IDC_FILENAME, this);
  m_edJpName.SetCtrlName("sub_folder_jpname");
  m_edFileName.SetCtrlName("sub_file_name");
  if (CBaseDoc* pDoc = ActiveDoc()) {
    CNodeOb* pCtrl = pDoc->GetCtrlData(CString("etc"));
    CNodeOb* pExplain = pDoc->GetExplainData(CString("etc"));
    for (CClrEdit* pEdit : {&m_edJpName, &m_edFileName}) {
      pEdit->SetCtrlInfo(pCtrl);
      pEdit->SetExplainData(pExplain);
    }
  }
  // The limit holds for typing only, not for text set by the program, so OnOK checks the length
  // again.
  m_edFileName.SetLimitText(3);
  CString strJp, strFile;
  if (m_pSubFolder) {
    m_pSubFolder->GetChildText(CString(kJpName), &strJp);
    m_pSubFolder->GetAttValue(CString(kFileAtt), &strFile);
  }
  m_edJpName.SetWindowText(strJp);
  m_edFileName.SetWindowText(strFile);
  return TRUE;
}

void CSubFolderEditDlg::OnChangeFileName(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  CString strText;
  m_edFileName.GetWindowText(strText);
  CString strUpper = UpperHalfWidth(strText);
  // Stopping when nothing changes also ends the repeat if setting the text raises the change
  // notice again: "ab" becomes "AB", and the second pass finds "AB" already in upper case.
  if (strUpper == strText) return;
  m_edFileName.SetWindowText(strUpper);
  int n = strUpper.GetLength();
  // Replacing the text moves the caret, so it is put back at the end for the next character.
  m_edFileName.SetSel(n, n);
}

void CSubFolderEditDlg::OnOK() {
  CString strJp, strFile;
  m_edJpName.GetWindowText(strJp);
  m_edFileName.GetWindowText(strFile);
  // Blanks at the ends do not count towards the three characters: " A1" becomes "A1" and is
  // refused.
  strFile.Trim();
  if (FindSibling(m_pSubFolder, strJp)) {
    AfxMessageBox("すでに同じ名前のサブフォルダ名があります。", MB_OK);
    return;
  }
  if (strFile.GetLength() != 3 || !CStrChk::ChkHankakuAlphaNum(strFile)) {
    AfxMessageBox("ファイル名は半角英数字3文字入力してください。", MB_OK);
    return;
  }
  if (strJp.IsEmpty()) {
    AfxMessageBox("サブフォルダ日本語名は1文字以上入力してください。", MB_OK);
    return;
  }
  if (m_pSubFolder) {
    m_pSubFolder->SetChildText(CString(kJpName), strJp);
    m_pSubFolder->DelAtt(CString(kFileAtt), 1);
    m_pSubFolder->AddAtt(CString(kFileAtt), strFile);
  }
  EndDialog(IDOK);
}
