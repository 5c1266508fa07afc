// The named signals the program holds while it runs: "DOCDESK" (one
// instance per desktop), "NXUTL" (only tested: the database utility runs)
// and "DOCDESK_RUNNING" (a construction is open or being opened).
#include "DocDeskApp.h"

namespace {

BOOL CALLBACK FindDocDeskFrame(HWND hWnd, LPARAM lParam) {
  if (::GetProp(hWnd, "DocDesk")) {
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

CString CDocDeskApp::RunningElsewhereMessage(int nPlace, const CString& strCheckText, LPCTSTR pszOtherAccount) {
  if (strCheckText.IsEmpty()) return strCheckText;  // held in this login
  return nPlace == CLanchChk::kHeldOtherAccount ? CString(pszOtherAccount) : strCheckText;
}

int CDocDeskApp::CheckSingleInstance() {
  if (!m_LanchChk.IsAppAlreadyRunning(1)) return 1;
  // Another display, login or account is named with its account and display.
  CString text = RunningElsewhereMessage(m_LanchChk.HolderPlace(), m_LanchChk.RunningElsewhereText("図書管理ツール"),
                                         "他のアカウントで図書管理ツールが稼動中のため、起動できません。");
  if (text.IsEmpty()) {
    // The running instance on this desktop comes to the front instead.
    HWND found = nullptr;
    ::EnumWindows(FindDocDeskFrame, reinterpret_cast<LPARAM>(&found));
    if (CWnd* pFrame = found ? CWnd::FromHandle(found) : nullptr) {
      if (pFrame->IsIconic()) pFrame->ShowWindow(SW_RESTORE);
      CWnd* pPopup = pFrame->GetLastActivePopup();
      (pPopup ? pPopup : pFrame)->SetForegroundWindow();
    }
    m_bKeepPhotoWindows = 1;
  } else {
    AfxMessageBox(text, MB_OK);
  }
  return 0;
}

int CDocDeskApp::CheckUtility() {
  int ok = 1;
  if (m_UtilChk.IsAppAlreadyRunning(1)) {
    CString text = RunningElsewhereMessage(m_UtilChk.HolderPlace(), m_UtilChk.RunningElsewhereText("ユーティリティ"),
                                           "他のアカウントでユーティリティが稼動中のため、起動できません。");
    if (text.IsEmpty())
      AfxMessageBox(61450, MB_OK | MB_ICONERROR);
    else
      AfxMessageBox(text, MB_OK);
    ok = 0;
  }
  // Only a test: the utility may start while we run.
  m_UtilChk.LetAnotherInstanceRun();
  return ok;
}

void CDocDeskApp::HoldRunningSignal() { m_RunningChk.IsAppAlreadyRunning(1); }

void CDocDeskApp::ReleaseRunningSignal() { m_RunningChk.LetAnotherInstanceRun(); }
