// Registers the option sheet, the version dialog and the office tools with
// the document's command table.
#include <Construction.h>

#include "CsvOut.h"
#include "DlgAbout.h"
#include "DocCommands.h"
#include "NetUser.h"
#include "OfficeTools.h"
#include "PicOut.h"
#include "PshOption.h"
#include "QvDBMainApp.h"

namespace {

// Connects the tool dialogs to the function table g_toolDialogs, through which they are then
// started. InstallOptionTools fills the entries and has to run before they lead here. The wrappers
// run a dialog modally and return its result, apart from RunOption, which hands over to
// ShowOption; the three CSV wrappers take the document from MainDoc, which is null without an
// application object.
CQvDBMainDoc* MainDoc() { return QvApp() ? QvApp()->GetMainDoc() : nullptr; }

int RunOption(CWnd*) { return ShowOption(nullptr); }

int RunAbout(CWnd* parent) {
  CDlgAbout dlg(parent);
  return (int)dlg.DoModal();
}

int RunPicOut(CWnd* parent, CConstruction* con, CArray<long, long&>& ids, int mode) {
  CDlgPicOut dlg(parent);
  dlg.m_nMode = mode;
  dlg.m_pCon = con;
  for (INT_PTR i = 0; i < ids.GetSize(); i++) dlg.m_aryIds.Add((DWORD)ids[i]);
  return (int)dlg.DoModal();
}

// Empty texts are passed as null, and the null box makes the dialog look up recipients by user id.
// The result is IDCANCEL, 100 with the failed user's name in quitName, or IDOK.
int RunNetUser(CWnd* parent, const char* to, const char* text, CString* quitName) {
  CDlgNetUser dlg(to && *to ? to : nullptr, text && *text ? text : nullptr, nullptr, parent);
  if (dlg.DoModal() != IDOK) return IDCANCEL;
  if (dlg.m_nSendResult == 100) {
    if (quitName) *quitName = dlg.m_strFailedUser;
    return 100;
  }
  return IDOK;
}

// dataPath is written only after IDOK; otherwise the caller's value stays.
int RunCdLabel(CWnd* parent, CConstruction* con, CString& dataPath) {
  CDlgCdLabel dlg(con, parent);
  int result = (int)dlg.DoModal();
  if (result == IDOK) dataPath = dlg.m_strDataPath;
  return result;
}

int RunVirusCheck(CWnd* parent) {
  CDlgVirusCheck dlg(parent);
  return (int)dlg.DoModal();
}

int RunCdrWriter(CWnd* parent) {
  CDlgCdWriter dlg(parent);
  return (int)dlg.DoModal();
}

int RunCabCsv(CWnd* parent, CConstruction*) {
  CDlgCabCsvOut dlg(MainDoc(), parent);
  return (int)dlg.DoModal();
}

int RunConCsv(CWnd* parent, CConstruction*) {
  CDlgConCsvOut dlg(MainDoc(), parent);
  return (int)dlg.DoModal();
}

int RunPicCsv(CWnd* parent, CConstruction*) {
  CDlgPicCsvOut dlg(MainDoc(), parent);
  return (int)dlg.DoModal();
}

}  // namespace

void InstallOptionTools() {
  g_toolDialogs.ShowOption = RunOption;
  g_toolDialogs.About = RunAbout;
  g_toolDialogs.PicOut = RunPicOut;
  g_toolDialogs.NetUser = RunNetUser;
  g_toolDialogs.CdLabel = RunCdLabel;
  g_toolDialogs.VirusCheck = RunVirusCheck;
  g_toolDialogs.CdrWriter = RunCdrWriter;
  g_toolDialogs.CabCsvOut = RunCabCsv;
  g_toolDialogs.ConCsvOut = RunConCsv;
  g_toolDialogs.PicCsvOut = RunPicCsv;
}
