// The album window with its document and view: an album of the older
// program opened from the menu for reference only, and the print settings
// of its page.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <afxdocview_.h>

#include "AlbumApp.h"
#include "AlbumDoc.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "MainFrm.h"
#include "PageList.h"
#include "resource.h"
#include "win/pathmap.h"

extern CAlbumApp theApp;

namespace {

// A "NorvixVer1.00" album of pages with one photo each.
std::vector<unsigned char> OldAlbum(int pages) {
  std::vector<unsigned char> b;
  auto raw = [&](const void* p, size_t n) { b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n); };
  auto zeros = [&](size_t n) { b.insert(b.end(), n, 0); };
  auto i16 = [&](int x) {
    int16_t v = (int16_t)x;
    raw(&v, 2);
  };
  auto i32 = [&](int x) {
    int32_t v = x;
    raw(&v, 4);
  };
  auto str = [&](const std::string& s) {
    b.push_back((unsigned char)s.size());
    raw(s.data(), s.size());
  };
  auto rect = [&](int l, int t, int r, int bt) {
    i32(l);
    i32(t);
    i32(r);
    i32(bt);
  };
  str("NorvixVer1.00");
  str("title");
  i32(0);
  i32(1);
  zeros(16);
  i32(pages);
  zeros(8);
  zeros(8 + 64 + 60 + 2 + 8);
  str("");
  zeros(2);
  for (int p = 0; p < pages; ++p) {
    i32(0);
    i16(1);
    i32(0);
    str("a");
    str("b");
    i16(7);
    i32(0x0000FF);
    str("");
    str("p.jpg");
    i16(1);
    i16(2);
    i16(0);
    zeros(8);
    rect(68, 137, 205, 274);
    rect(68, 137, 205, 274);
    str("");
  }
  return b;
}

TEST(AlbumWindow, AnOlderAlbumOpensForReferenceOnly) {
  AfxWinInit();
  theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  std::string file = win::ProgramFolder() + "/oldsite.hlx";
  std::vector<unsigned char> bytes = OldAlbum(2);
  FILE* fp = std::fopen(file.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);

  AlbumState saved = GetAlbumState();
  GetAlbumState().constructionNo = -1;
  theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CQVView)));
  theApp.OnFileNew();
  CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, theApp.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  CQVDoc* doc = DYNAMIC_DOWNCAST(CQVDoc, frame->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  {
    AfxTestHook hook;
    AfxFileAnswer answer;
    answer.paths.push_back(file);
    hook.AnswerFileDialog(answer);
    hook.AnswerMessageBox(IDNO);  // should the new album ask to be saved
    frame->SendMessage(WM_COMMAND, ID_FILE_OLD_ALBUM, 0);
  }
  EXPECT_EQ(doc->Pages().GetCount(), 2);
  EXPECT_EQ(std::string((LPCSTR)doc->GetTitle()), "[ oldsite ]");
  EXPECT_TRUE(theApp.IsEditLocked());
  EXPECT_TRUE(doc->m_referenceMode);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(GetAlbumState().constructionNo, -1);
  // Reference only: the edit lock cannot be switched off.
  frame->SendMessage(WM_COMMAND, ID_EDIT_LOCK, 0);
  EXPECT_TRUE(theApp.IsEditLocked());
  EXPECT_EQ(std::string((LPCSTR)theApp.GetProfileString("Env", "OldAlbName")), file);

  // Print settings on the page shown: OK keeps the edits and the start
  // number, and closing the window stores them.
  {
    AfxTestHook hook;
    hook.AnswerDialog(1547, [](CDialog* d) {
      AfxTestHook::SetText(d, 1112, "12");
      AfxTestHook::SetText(d, 1178, "4");
      return AfxTestHook::Click(d, IDOK);
    });
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETTINGS, 0);
  }
  EXPECT_EQ(theApp.m_printSetup.bindingWidth, 12);
  EXPECT_EQ(theApp.m_printStartNumber, 4);

  doc->SetModifiedFlag(FALSE);
  frame->DestroyWindow();
  EXPECT_EQ(theApp.GetProfileInt("Env", "PrtStartPageNum", 0), 4u);
  EXPECT_EQ(std::string((LPCSTR)theApp.GetProfileString("Env", "PrintSetupInfo")).substr(16, 8), "0c000000");
  theApp.m_pMainWnd = nullptr;
  GetAlbumState() = saved;
  std::remove(file.c_str());
}

}  // namespace
