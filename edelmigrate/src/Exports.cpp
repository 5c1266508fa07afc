/*
 * Lets a host program start the two criterion dialogs, either through plain C functions or through
 * the class CCngCriterion. The C functions turn their arguments into strings, fill in a dialog,
 * run it modally and stop any exception at the library's edge. The class keeps the same settings
 * between calls and owns the trees it holds; Init must come before StartChange, which works from
 * the stored settings.
 */
#include "EdelMigrate.h"

#include <afxwin.h>

#include "ChangeCriterionDlg.h"
#include "NodeOb.h"
#include "OldToNewCriterionDlg.h"
#include "ReadXml.h"

namespace {

// Callers may pass null for whatever they leave out; the dialog then sees an empty string.
CString Text(const char* psz) { return psz ? CString(psz) : CString(); }

// No exception leaves the library: a conversion that throws did not write.
int RunOldToNew(const char* pszPath, const char* pszTargetCode, const char* pszSrcName, const char* pszTargetName) {
  try {
    COldToNewCriterionDlg dlg(Text(pszPath));
    dlg.m_strTargetCode = Text(pszTargetCode);
    dlg.m_strSrcName = Text(pszSrcName);
    dlg.m_strTargetName = Text(pszTargetName);
    dlg.DoModal();
    // The dialog's own result, set when it writes the file, and not the button code DoModal
    // returns.
    return dlg.m_nResult;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

int DLLChangeCriterion(const char* pszPath, const char* pszSecond, const char* pszTargetCode, const char* pszSrcName,
                       const char* pszTargetName) {
  try {
    CChangeCriterionDlg dlg;
    dlg.m_strDataPath = Text(pszPath);
    dlg.m_strSecond = Text(pszSecond);
    dlg.m_strTargetCode = Text(pszTargetCode);
    dlg.m_strSrcName = Text(pszSrcName);
    dlg.m_strTargetName = Text(pszTargetName);
    dlg.DoModal();
  } catch (...) {
  }
  return 0;
}

// With no names or target code given, the dialog reads the source code from the file and takes the
// rest from the conversion table.
int DLLOldToNewCriterion(const char* pszPath) { return RunOldToNew(pszPath, nullptr, nullptr, nullptr); }

int DLLOldToNewCriterionEx(const char* pszPath, const char* pszTargetCode, const char* pszSrcName,
                           const char* pszTargetName) {
  return RunOldToNew(pszPath, pszTargetCode, pszSrcName, pszTargetName);
}

// Not bound to AQUOR: the criterion found in the file decides the conversion, just as in
// DLLOldToNewCriterion.
int DLLAquorToTerrak(const char* pszPath) { return RunOldToNew(pszPath, nullptr, nullptr, nullptr); }

int DLLHarboToTerrak(const char* pszPath) { return RunOldToNew(pszPath, nullptr, nullptr, nullptr); }

}  // extern "C"

// ---- CCngCriterion --------------------------------------------------------------

CCngCriterion::CCngCriterion() = default;

// Copies the settings but not the trees. The destructor deletes both trees, so two objects sharing
// one would delete it twice.
CCngCriterion::CCngCriterion(const CCngCriterion& other)
    : m_strPath(other.m_strPath),
      m_strSecond(other.m_strSecond),
      m_strTargetCode(other.m_strTargetCode),
      m_strSrcName(other.m_strSrcName),
      m_strTargetName(other.m_strTargetName) {}

// The object keeps its own trees, so its source tree still belongs to the earlier path until
// ReadSrcDlv succeeds again.
CCngCriterion& CCngCriterion::operator=(const CCngCriterion& other) {
  if (this == &other) return *this;
  m_strPath = other.m_strPath;
  m_strSecond = other.m_strSecond;
  m_strTargetCode = other.m_strTargetCode;
  m_strSrcName = other.m_strSrcName;
  m_strTargetName = other.m_strTargetName;
  return *this;
}

CCngCriterion::~CCngCriterion() {
  delete m_pSrcTree;
  delete m_pDstTree;
}

int CCngCriterion::Init(CString strPath, CString strSecond, CString strTargetCode, CString strSrcName,
                        CString strTargetName) {
  m_strPath = strPath;
  m_strSecond = strSecond;
  m_strTargetCode = strTargetCode;
  m_strSrcName = strSrcName;
  m_strTargetName = strTargetName;
  return 1;
}

int CCngCriterion::ReadSrcDlv() {
  CReadXml reader(0);
  if (!reader.ReadFileSax(m_strPath, false)) return 0;
  // Deleted only after the new file was read, so a failed read leaves the earlier tree in place.
  delete m_pSrcTree;
  m_pSrcTree = reader.GetObTree();
  reader.m_pObTree = nullptr;
  return 1;
}

int CCngCriterion::StartChange() {
  ReadSrcDlv();
  // The preview is given the data file and the target code as well, so that
  // it lists what the change would drop.
  CChangeCriterionDlg dlg;
  dlg.m_strDataPath = m_strPath;
  dlg.m_strTargetCode = m_strTargetCode;
  dlg.m_strSrcName = m_strSrcName;
  dlg.m_strTargetName = m_strTargetName;
  dlg.DoModal();
  return 1;
}
