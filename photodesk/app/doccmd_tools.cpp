// Programs started from the document: a second window on the construction,
// the document management program, the outside image program, the file
// manager, the home page, the manuals and the tool dialogs that start
// user-chosen programs.
#include "DocCommands.h"
#include "DocPrograms.h"

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <Construction.h>
#include <DlgOpenCon.h>
#include <LanchChk.h>
#include <XRegKey.h>
#include <shell/shell.h>
#include <shlobj.h>

using namespace doccmd;

namespace {
CString Number(long n)
{
    CString s;
    s.Format("%ld", n);
    return s;
}
}  // namespace

// A second photo management window on the same construction.
void CQvDBMainDoc::OnSecondWindow()
{
    if (!GetConstruction()) return;
    pdprog::StartProgram("PhotoDesk", {"-e:" + Number(m_nEnt), "-c:" + Number(m_nCon)}, AfxGetMainWnd());
}

void CQvDBMainDoc::StartDocDesk(int bInputCheck)
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CString code = con->GetCriterionName();
    // Removes a lock file of the document data left by a user who is gone.
    char holder[260] = "";
    CDlgOpenCon::IsValidDlvLockFile((int)con->ID(), holder, sizeof holder);
    m_nDocDeskCon = (int)con->ID();
    // The standard code travels as one argument, whatever it holds.
    std::vector<CString> args = {"-c:" + Number(con->ID()), "-k:" + code};
    if (bInputCheck) args.push_back("-n");
    pdprog::StartProgram("DocDesk.exe", args, AfxGetMainWnd());
}

// "図書管理ツールの起動(&D)..."
void CQvDBMainDoc::OnDocDesk()
{
    StartDocDesk();
}

// The outside image program, from the program folder.
void CQvDBMainDoc::OnNxImage()
{
    pdprog::StartProgram("NxImage", {}, AfxGetMainWnd());
}

// "エクスプローラの起動(&X)...": the desktop's file manager on the documents folder.
void CQvDBMainDoc::OnExplorer()
{
    std::string folder;
    if (!shell::SpecialFolder(CSIDL_PERSONAL, true, folder)) folder = ".";
    CWnd* main = AfxGetMainWnd();
    shell::Open(main ? main->GetSafeHwnd() : NULL, "open", folder.c_str());
}

// "製品ホームページを開く(&P)..."
void CQvDBMainDoc::OnHomePage()
{
    CWnd* main = AfxGetMainWnd();
    shell::Open(main ? main->GetSafeHwnd() : NULL, NULL, pdprog::kHomePage);
}

void CQvDBMainDoc::OnManual(UINT nID)
{
    pdprog::OpenManual(nID, AfxGetMainWnd());
}

void CQvDBMainDoc::OnVirusCheck()
{
    if (g_toolDialogs.VirusCheck) g_toolDialogs.VirusCheck(AfxGetMainWnd());
}

void CQvDBMainDoc::OnUpdateVirusCheck(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.VirusCheck != NULL);
}

void CQvDBMainDoc::OnCdrWriter()
{
    if (g_toolDialogs.CdrWriter) g_toolDialogs.CdrWriter(AfxGetMainWnd());
}

void CQvDBMainDoc::OnUpdateCdrWriter(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.CdrWriter != NULL);
}

// "CD-Rラベルの印刷(&L)..."
void CQvDBMainDoc::OnCdLabel()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CXRegKey key;
    if (key.OpenPath(HKEY_LOCAL_MACHINE, "SOFTWARE/CASIO/DISC DESIGNER for CALS") != ERROR_SUCCESS) {
        AfxMessageBox("「CD-Rラベルの印刷」を行うには、CASIO DISC DESIGNER for CALS/ECがインストールされている必要があります。\n"
                      "CASIO DISC DESIGNER for CALS/ECはカシオ　ディスクタイトルプリンタ　CW-100専用の公共工事の電子納品要領に"
                      "準拠したタイトル印刷用のソフトウェアです。",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!CheckExplore(5, 5)) {
        AfxMessageBox("CD-Rラベルの印刷にはIE5.5以上がインストールされている必要があります。", MB_OK);
        return;
    }
    if (!g_toolDialogs.CdLabel) return;
    CString format = m_strCdLabelFormat;
    if (g_toolDialogs.CdLabel(AfxGetMainWnd(), con, format) == IDOK) m_strCdLabelFormat = format;
}

void CQvDBMainDoc::OnUpdateCdLabel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && g_toolDialogs.CdLabel != NULL);
}
