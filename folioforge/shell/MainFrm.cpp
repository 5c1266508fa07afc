#include "MainFrm.h"

#include "AlbumApp.h"
#include "AlbumDoc.h"
#include "ConfigSheet.h"
#include "JpegOutputDlg.h"
#include "OutputRun.h"
#include "WebOutputDlg.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_DESTROY()
  ON_COMMAND(ID_FILE_JPEG_OUTPUT, OnJpegOutput)
  ON_COMMAND(ID_FILE_WEB_OUTPUT, OnWebOutput)
  ON_COMMAND(ID_TOOL_SETTINGS, OnSettings)
END_MESSAGE_MAP()

void CMainFrame::OnJpegOutput() {
  CQVDoc* doc = DYNAMIC_DOWNCAST(CQVDoc, GetActiveDocument());
  if (!doc) return;
  // Declining to write into an existing image folder opens the dialog again
  // with the settings just stored.
  for (;;) {
    CJpegOutputDlg dlg(this, doc->Pages().GetCount(), "JPEGファイルとして保存");
    if (dlg.DoModal() != IDOK) return;
    OutputRunResult r = RunJpegOutput(doc->Pages(), doc->GetAlbumName(), dlg.GetFolder(), dlg.GetStartPage(),
                                      dlg.GetEndPage(), dlg.GetQuality(), dlg.GetResolution(), dlg.m_openFolder);
    if (r != OUTPUT_ASK_AGAIN) return;
  }
}

void CMainFrame::OnDestroy() {
  // The photo management program looks for this property to know that an
  // album is open.
  RemoveProp("DorozOdadu");
  CFrameWnd::OnDestroy();
}

void CMainFrame::OnWebOutput() {
  CQVDoc* doc = DYNAMIC_DOWNCAST(CQVDoc, GetActiveDocument());
  if (!doc) return;
  // Declining to replace an existing page opens the dialog again.
  for (;;) {
    CWebOutputDlg dlg(this, doc->Pages().GetCount(), "Webページとして保存", doc->GetAlbumName());
    if (dlg.DoModal() != IDOK) return;
    OutputRunResult r = RunWebOutput(doc->Pages(), dlg.m_path, dlg.GetStartPage(), dlg.GetEndPage(), dlg.GetQuality(),
                                     dlg.GetResolution(), dlg.m_open);
    if (r != OUTPUT_ASK_AGAIN) return;
  }
}

void CMainFrame::OnSettings() {
  CConfigSheet sheet("各種設定", nullptr, 0);
  if (sheet.DoModal() != IDOK) return;
  // A changed always-on-top option takes effect at once.
  if (CAlbumApp* app = GetAlbumApp()) ApplyAlwaysOnTop(this, app->m_alwaysOnTop);
}
