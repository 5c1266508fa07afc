// Times the page manager's thumbnails of a 200-page album of 1 x 3 pages
// (600 photos from 100 pictures of 4000 x 3000) against djpeg -scale 1/8
// of the same 600 files, ten processes at a time, in the same run.
#include <afxwin.h>
#include <imgcodec.h>
#include <imgdib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageHost.h"
#include "PageList.h"
#include "PageManageDlg.h"
#include "PageThumbnail.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("ページ管理ベンチ") {}
};
BenchApp theApp;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

pid_t Start(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* f = freopen("/dev/null", "wb", stdout);
    (void)f;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// A picture of 4000 x 3000 whose pattern depends on the seed.
bool MakePhoto(const std::string& path, int seed) {
  const int W = 4000, H = 3000;
  DibCon photo;
  if (!photo.Create(W, H, 24, 0)) return false;
  for (int y = 0; y < H; ++y) {
    BYTE* row = photo.m_pBits + (size_t)y * DibStride(photo.m_pDib);
    for (int x = 0; x < W; ++x) {
      row[x * 3] = (BYTE)((x / 9 + y / 7 + seed * 13) & 0xFF);
      row[x * 3 + 1] = (BYTE)((x * (y + seed) / 1999) & 0xFF);
      row[x * 3 + 2] = (BYTE)(128 + 100 * ((x / 60 + y / 60) % 2) - ((x ^ y) & 15));
    }
  }
  return photo.SaveFile(win::ToWindowsPath(path).c_str(), 85) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!AfxWinInit(argc, argv)) return 9;
  const int kPages = 200;
  char tmpl[] = "/tmp/bench_album_thumbs.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/photos");
  AlbumState& st = GetAlbumState();
  st.paperDirection = 1;
  st.UpdatePaperSize();

  std::vector<std::string> photos;
  const int kCount = getenv("BENCH_DEBUG") ? 0 : 600;
  for (int i = 0; i < kCount; ++i) {
    std::string p = dir + "/photos/p" + std::to_string(i) + ".jpg";
    if (i < 100) {
      if (!MakePhoto(p, i)) return 1;
    } else {
      fs::copy_file(photos[i % 100], p);
    }
    photos.push_back(p);
  }
  CQVDoc doc;
  for (int pg = 0; pg < kPages; ++pg) {
    doc.Pages().AppendPage(1, 3);
    for (int c = 0; c < 3; ++c) {
      CCardObject* card = doc.Pages().GetCard(pg, c);
      auto* p = new CPictureObject(0);
      p->m_pos = CInchRect(0.4, 0.3, 4.4, 3.3);
      if (!photos.empty()) p->m_path = win::ToWindowsPath(photos[pg * 3 + c]).c_str();
      card->AddObject(p);
      auto* t = new CCaptionObject(1);
      t->m_pos = CInchRect(4.6, 0.3, 7.9, 3.0);
      t->m_text.Format("page %d card %d", pg + 1, c + 1);
      card->AddObject(t);
    }
  }

  // The reference: djpeg -scale 1/8 of the 600 files, ten at a time.
  double t0 = Now();
  std::vector<pid_t> running;
  for (const std::string& p : photos) {
    if (running.size() == 10) {
      int status = 0;
      pid_t done = wait(&status);
      running.erase(std::find(running.begin(), running.end(), done));
    }
    running.push_back(Start({"djpeg", "-scale", "1/8", "-outfile", "/dev/null", p}));
  }
  for (pid_t p : running) waitpid(p, nullptr, 0);
  double tRef = Now() - t0;

  // The page manager with every cell visible: small cells, 20 columns.
  CFrameWnd* frame = new CFrameWnd;
  frame->Create(nullptr, "bench");
  frame->MoveWindow(0, 0, 1400, 1000);
  frame->ShowWindow(SW_SHOW);
  theApp.WriteProfileInt("Env", "ThumbSize", 0);
  CDocPageHost host(&doc);
  CPageManageDlg dlg(&host);
  dlg.CreateIn(frame);
  dlg.MoveWindow(0, 0, 1340, 900);
  dlg.ShowWindow(SW_SHOW);
  if (getenv("BENCH_DEBUG")) {
    CRect r;
    dlg.GetClientRect(&r);
    std::printf("visible %d entries-before %d client %ld x %ld pages %d\n", (int)dlg.IsWindowVisible(),
                dlg.GetEntryCount(), (long)r.Width(), (long)r.Height(), host.GetPageCount());
  }
  double t1 = Now();
  dlg.RebuildAll();
  if (getenv("BENCH_DEBUG")) {
    std::printf("entries %d running0 %d max %d\n", dlg.GetEntryCount(),
                dlg.GetEntryCount() ? (int)dlg.GetEntry(0)->IsRunning() : -1, dlg.GetScrollMax());
    return 0;
  }
  for (;;) {
    bool busy = false;
    for (int i = 0; i < dlg.GetEntryCount(); ++i) busy = busy || dlg.GetEntry(i)->IsRunning();
    if (!busy) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double tThumbs = Now() - t1;
  int ready = 0;
  for (int i = 0; i < dlg.GetEntryCount(); ++i) ready += dlg.GetEntry(i)->m_ready ? 1 : 0;
  dlg.DestroyWindow();
  frame->DestroyWindow();

  std::printf("album of %d pages, %zu photos of 4000 x 3000 (100 distinct)\n", kPages, photos.size());
  std::printf("reference (djpeg -scale 1/8 x %zu, ten at a time): %.2f s\n", photos.size(), tRef);
  std::printf("page thumbnails (%d of %d ready): %.2f s  ratio %.2f (goal <= 1.5)\n", ready, kPages, tThumbs,
              tThumbs / tRef);
  fs::remove_all(dir);
  return ready == kPages ? 0 : 8;
}
