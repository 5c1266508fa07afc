/*
 * Wraps an add-on library that sits in the program's own folder, and holds a small dialog for
 * choosing between two buttons. CAssetLedger loads the library in its constructor, looks up its
 * entry points by name and forwards calls to them, adding m_nStandard as the last argument. Each
 * object owns one reference on the module and gives it back in the destructor. Without the library
 * or an entry, a call returns a fixed value instead. The dialog reports the choice through its
 * EndDialog code.
 */
#include "AssetLedger.h"

#include <win/module.h>
#include <win/pathmap.h>

#include <sys/stat.h>

namespace {
template <typename T>
T Entry(HMODULE hLib, const char* pszName) {
  return hLib ? reinterpret_cast<T>(::GetProcAddress(hLib, pszName)) : nullptr;
}
}  // namespace

CString CAssetLedger::LibraryPath() {
  std::string folder = win::ProgramFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return win::ToWindowsPath(folder + "libAssetLedger.so").c_str();
}

CAssetLedger::CAssetLedger()
    : m_hLib(nullptr),
      m_pfnGetDLInformation(nullptr),
      m_pfnDLEdit(nullptr),
      m_pfnImportDLXML(nullptr),
      m_pfnValidateDLXML(nullptr),
      m_nStandard(0) {
  // Only the program folder's own file: never a library found by a search.
  CString strPath = LibraryPath();
  std::string linux = win::ToLinuxPath(strPath);
  struct stat st;
  if (!linux.empty() && stat(linux.c_str(), &st) == 0 && S_ISREG(st.st_mode)) m_hLib = ::LoadLibrary(strPath);
  if (!m_hLib) {
    AfxMessageBox("error : AssetLedger.dllが見つかりません。", MB_OK);
    // The object can still be called: its pointers stay null, so the forwarding methods return
    // their fixed values.
    return;
  }
  m_pfnGetDLInformation = Entry<PFN_GetDLInformation>(m_hLib, "GetDLInformation");
  m_pfnDLEdit = Entry<PFN_DLEdit>(m_hLib, "DLEdit");
  m_pfnImportDLXML = Entry<PFN_ImportDLXML>(m_hLib, "ImportDLXML");
  m_pfnValidateDLXML = Entry<PFN_ValidateDLXML>(m_hLib, "ValidateDLXML");
}

// The handle must be null before the assignment runs, because operator= frees whatever m_hLib
// holds.
CAssetLedger::CAssetLedger(const CAssetLedger& o)
    : m_hLib(nullptr),
      m_pfnGetDLInformation(nullptr),
      m_pfnDLEdit(nullptr),
      m_pfnImportDLXML(nullptr),
      m_pfnValidateDLXML(nullptr),
      m_nStandard(o.m_nStandard) {
  *this = o;
}

CAssetLedger& CAssetLedger::operator=(const CAssetLedger& o) {
  if (this == &o) return *this;
  // The copy's own reference, taken before this one's is dropped.
  HINSTANCE hNew = nullptr;
  if (o.m_hLib) {
    char szFile[MAX_PATH] = {0};
    ::GetModuleFileName(o.m_hLib, szFile, MAX_PATH);
    // Loading the same file again returns the same module with its count raised, so the entry
    // addresses copied below hold for this object too.
    hNew = ::LoadLibrary(szFile);
  }
  if (m_hLib) ::FreeLibrary(m_hLib);
  m_hLib = hNew;
  bool bKeep = hNew != nullptr;
  m_pfnGetDLInformation = bKeep ? o.m_pfnGetDLInformation : nullptr;
  m_pfnDLEdit = bKeep ? o.m_pfnDLEdit : nullptr;
  m_pfnImportDLXML = bKeep ? o.m_pfnImportDLXML : nullptr;
  m_pfnValidateDLXML = bKeep ? o.m_pfnValidateDLXML : nullptr;
  m_nStandard = o.m_nStandard;
  return *this;
}

CAssetLedger::~CAssetLedger() {
  if (m_hLib) ::FreeLibrary(m_hLib);
}

int CAssetLedger::GetDLInformation(const char* pszPath, DL_INFO* pInfo) {
  // A missing entry gives -1 here and in DLEdit, but 0 in the two XML methods.
  return m_pfnGetDLInformation ? m_pfnGetDLInformation(pszPath, pInfo, m_nStandard) : -1;
}

int CAssetLedger::DLEdit(long lOwner, const char* pszPath, int nKind) {
  return m_pfnDLEdit ? m_pfnDLEdit(lOwner, pszPath, nKind, m_nStandard) : -1;
}

int CAssetLedger::ImportDLXML(const char* pszPath, const char* pszSecond) {
  return m_pfnImportDLXML ? m_pfnImportDLXML(pszPath, pszSecond, m_nStandard) : 0;
}

int CAssetLedger::ValidateDLXML(const char* pszPath, char* pszMessage) {
  return m_pfnValidateDLXML ? m_pfnValidateDLXML(pszPath, pszMessage, m_nStandard) : 0;
}

// ---------------------------------------------------------------------------
// CLdrSelectDlg

BEGIN_MESSAGE_MAP(CLdrSelectDlg, CDialog)
  ON_BN_CLICKED(CLdrSelectDlg::IDC_FACILITY, OnFacility)
  ON_BN_CLICKED(CLdrSelectDlg::IDC_DEVICE, OnDevice)
END_MESSAGE_MAP()

CLdrSelectDlg::CLdrSelectDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CLdrSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_font.CreateFont(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  // SetFont does not copy the font, so m_font is a member and lives as long as the buttons.
  for (UINT nID : {static_cast<UINT>(IDC_FACILITY), static_cast<UINT>(IDC_DEVICE), static_cast<UINT>(IDCANCEL)})
    if (CWnd* pButton = GetDlgItem(nID)) pButton->SetFont(&m_font);
  return TRUE;
}

void CLdrSelectDlg::OnFacility() { EndDialog(IDOK); }

// The device choice ends with IDCANCEL (2), so a caller must not read that code as a cancelled
// dialog; that is 0.
void CLdrSelectDlg::OnDevice() { EndDialog(IDCANCEL); }

// The Cancel button and Escape: nothing chosen.
void CLdrSelectDlg::OnCancel() { EndDialog(0); }
