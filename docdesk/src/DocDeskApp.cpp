// The application object: its members, the command line and the commands
// it answers itself.
#include "DocDeskApp.h"

#include <ApiConnect.h>
#include <ApiKijyun.h>
#include <DLLwrapper.h>

#include <cerrno>
#include <cstdlib>

#include "VersionInfoDlg.h"

namespace docdesk {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "c:" numbers are decimal; anything else after the digits makes the
// switch count as absent.
bool ParseNumber(const CString& text, long& value) {
  if (text.IsEmpty()) return false;
  const char* s = text;
  char* end = nullptr;
  errno = 0;
  long v = strtol(s, &end, 10);
  if (end == s || *end != '\0' || errno == ERANGE) return false;
  value = v;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const char* line) {
  CommandLine cmd;
  CString text(line ? line : "");
  text.Trim();
  // A line quoted as a whole is read without its quotes.
  if (!text.IsEmpty() && text[0] == '"') text = text.Mid(1);
  if (!text.IsEmpty() && text[text.GetLength() - 1] == '"') text = text.Left(text.GetLength() - 1);

  int pos = 0;
  const int len = text.GetLength();
  while (pos < len) {
    while (pos < len && IsBlank(text[pos])) ++pos;
    int start = pos;
    while (pos < len && !IsBlank(text[pos])) ++pos;
    if (pos == start) continue;
    CString word = text.Mid(start, pos - start);
    if (word.GetLength() < 2 || (word[0] != '-' && word[0] != '/')) continue;
    char letter = word[1];
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    bool colon = word.GetLength() >= 3 && word[2] == ':';
    switch (letter) {
      case 'c': {
        long number = 0;
        if (colon && ParseNumber(word.Mid(3), number)) {
          cmd.hasConNumber = true;
          cmd.conNumber = number;
        }
        break;
      }
      case 'k':
        if (colon) {
          cmd.hasCriterion = true;
          cmd.criterion = word.Mid(3);
        }
        break;
      case 'd':
        cmd.noLogin = true;
        break;
      case 'n':
        cmd.inputCheck = true;
        break;
      default:
        break;
    }
  }
  return cmd;
}

}  // namespace docdesk

CDocDeskApp::CDocDeskApp()
    : m_pDLLwrapper(nullptr),
      m_nDLLCount(0),
      m_nSelDLL(-1),
      m_lConNumber(0),
      m_bLockedByOther(0),
      m_bKeepPhotoWindows(0),
      m_bAskLogin(1),
      m_pLockFile(nullptr),
      m_bDBInit(0) {
  m_LanchChk.SetAppName("DOCDESK");
  m_UtilChk.SetAppName("NXUTL");
  m_RunningChk.SetAppName("DOCDESK_RUNNING");
}

CDocDeskApp::~CDocDeskApp() {
  // At process end the construction's lock goes with us, unless it is
  // another user's.
  if (!m_bLockedByOther && !m_strDlvFilePath.IsEmpty()) ReleaseLockFile(m_strDlvFilePath);
  delete m_pLockFile;
  m_pLockFile = nullptr;
  delete[] m_pDLLwrapper;
  m_pDLLwrapper = nullptr;
  // The system's list is the shell's, never ours to destroy.
  if (m_SysImageList.GetSafeHandle()) m_SysImageList.Detach();
  if (m_bDBInit) ::DB3Exit();
  m_LanchChk.LetAnotherInstanceRun();
}

void CDocDeskApp::ReadCommandLine() { ReadCommandLine(m_lpCmdLine); }

void CDocDeskApp::ReadCommandLine(const char* line) {
  docdesk::CommandLine cmd = docdesk::ParseCommandLine(line);
  if (cmd.hasConNumber) {
    m_lConNumber = cmd.conNumber;
    m_strEnterName = ::GetEnterName(m_lConNumber);
  }
  if (cmd.hasCriterion) m_strCriterion = cmd.criterion;
  if (cmd.noLogin) m_bAskLogin = 0;
  if (cmd.inputCheck) m_bStartInputCheck = 1;
}

void CDocDeskApp::OnAppAbout() {
  CVersionInfoDlg dlg;
  dlg.DoModal();
}
