// Viewer timings, offscreen. A 10,000-photo delivery is written here; opening
// it (reading the set and building the photo box tree, as File > Open does) is
// timed beside `xmllint --noout` over its photo XML and index XML. Then every
// page of its 1,000-photo box is shown in the large display mode (two by two,
// pictures the size of the pane) and in the medium one (the thumbnail size
// nearest an eighth of the photo), beside `djpeg -scale 1/8` of the same
// files. The ratios are printed, by wall clock and by processor time; the
// opening's goal is 1.5 x xmllint by processor time.
// Arguments: "open" or "thumbs" runs that part alone.
#include <afxtesthook.h>
#include <afxwin.h>

#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <BenchSupport.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "App.h"
#include "DeliveryFixture.h"
#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "resource.h"

namespace {

const int kPhotos = 10000, kBoxPhotos = 1000, kRuns = 5;
const int kWidth = 1280, kHeight = 960;

using bench::Now;

// Processor time of this process and of its finished children: on a busy
// machine it varies less than the wall clock.
double Cpu() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  rusage ru;
  getrusage(RUSAGE_CHILDREN, &ru);
  return ts.tv_sec + ts.tv_nsec * 1e-9 + ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec +
         ru.ru_stime.tv_usec * 1e-6;
}

// The best wall-clock and processor times of some runs.
struct Timing {
  double wall = 1e9, cpu = 1e9;
  void Take(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

template <class F>
Timing Best(int runs, F f) {
  Timing best;
  for (int i = 0; i < runs; ++i) {
    double t = Now(), c = Cpu();
    f();
    best.Take(Now() - t, Cpu() - c);
  }
  return best;
}

// Runs a tool by full path, its output to /dev/null; false when it failed.
bool Run(const std::vector<std::string>& args) { return bench::Run(args) == 0; }

std::string Numbered(const char* prefix, int n, int width) {
  std::string digits = std::to_string(n);
  return prefix + std::string(width > (int)digits.size() ? width - digits.size() : 0, '0') + digits;
}

// The delivery: the first 1,000 photos in one box, the rest over 30 x 3 x 3
// boxes. Every photo file is a link to one 1280 x 960 JPEG.
fixture::Delivery WriteDelivery(const std::string& dir, std::vector<std::string>& boxFiles) {
  fixture::Delivery d;
  d.root = dir + "/delivery";
  std::vector<fixture::Photo> photos(kPhotos);
  for (int i = 0; i < kPhotos; ++i) {
    fixture::Photo& p = photos[i];
    p.file = Numbered("P", i + 1, 7) + ".JPG";
    p.title = Numbered("写真", i + 1, 5);
    p.writeFile = false;
    p.location = "No." + std::to_string(i % 40);
    if (i >= kBoxPhotos) {
      int k = i - kBoxPhotos;
      p.koshu = Numbered("工種", k % 30, 2);
      p.shubetsu = Numbered("種別", k / 30 % 3, 1);
      p.saibetsu = Numbered("細別", k / 90 % 3, 1);
    }
  }
  fixture::Write(d, photos);
  std::string source = dir + "/source.jpg";
  fixture::WriteJpeg(source, kWidth, kHeight, 90, 140, 60);
  for (int i = 0; i < kPhotos; ++i) {
    std::string path = d.photoFolder + "/PIC/" + photos[i].file;
    if (link(source.c_str(), path.c_str()) != 0) return fixture::Delivery();
    if (i < kBoxPhotos) boxFiles.push_back(path);
  }
  return d;
}

CScopeFrame* Frame() { return dynamic_cast<CScopeFrame*>(AfxGetApp()->m_pMainWnd); }

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string only = argc > 1 ? argv[1] : "";
  char dirTemplate[] = "/tmp/bench_viewer.XXXXXX";
  std::string dir = mkdtemp(dirTemplate);
  // The viewer's settings stay in the benchmark's folder.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);

  std::vector<std::string> boxFiles;
  double t0 = Now();
  fixture::Delivery d = WriteDelivery(dir, boxFiles);
  fixture::Delivery small;
  small.root = dir + "/small";
  fixture::Photo one;
  one.file = "P0000001.JPG";
  fixture::Write(small, {one});
  if (d.photoXml.empty()) {
    std::printf("could not write the delivery\n");
    return 1;
  }
  std::printf("viewer bench: %d photos (%dx%d JPEG), written in %.1f s; box of %d; best of %d (opening) and 3"
              " (thumbnails)\n",
              kPhotos, kWidth, kHeight, Now() - t0, kBoxPhotos, kRuns);

  bool failed = false;
  Timing xmllint = Best(only == "thumbs" ? 0 : kRuns, [&] {
    if (!Run({"/usr/bin/xmllint", "--noout", d.photoXml, d.root + "/INDEX_C.XML"})) failed = true;
  });

  AfxTestHook hook;
  CDb3XmlApp app;
  std::string self = "PhotoScope";
  std::vector<char*> args = {&self[0], &d.photoXml[0]};
  AfxWinInit((int)args.size(), args.data());
  CThumbnail::RegisterWindowClass();
  CExGridCtrl::RegisterWindowClass();
  CRecMoveCtrl::RegisterClass();
  if (!app.InitInstance() || !Frame()) {
    std::printf("the viewer did not start\n");
    return 1;
  }
  CScopeFrame* frame = Frame();
  frame->MoveWindow(0, 0, 1280, 960);
  Pump();
  CDb3XmlView* view = frame->GetThumbView();
  CScopeTabView* left = frame->GetLeftView();
  CDb3XmlDoc* doc = view->GetDocument();

  // File > Open on the delivery while a one-photo delivery is shown: reading
  // the set and building the tree.
  auto openFile = [&](const std::string& path) {
    AfxFileAnswer answer;
    answer.paths = {path};
    hook.AnswerFileDialog(answer);
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  };
  int placed = kPhotos;
  Timing open;
  for (int r = 0; r < (only == "thumbs" ? 0 : kRuns); ++r) {
    openFile(small.photoXml);
    double t = Now(), c = Cpu();
    openFile(d.photoXml);
    open.Take(Now() - t, Cpu() - c);
    placed = (int)Model().photos.size();
  }
  if (placed != kPhotos) failed = true;

  HTREEITEM box = left->FindBoxPath(doc->BareName(left->m_tree.GetRootItem()) + "\\道路土工\\掘削工\\土砂掘削");
  if (!box) {
    std::printf("the big box is not in the tree\n");
    return 1;
  }
  // Every page of the box in one display mode, from a fresh start of that mode.
  int loaded = kBoxPhotos, pages = 0, thumbRuns = only == "open" ? 0 : 3;
  auto pageThrough = [&](UINT modeCommand) {
    frame->SendMessage(WM_COMMAND, modeCommand == ID_VIEW_SMALL ? ID_VIEW_MEDIUM : ID_VIEW_SMALL, 0);
    left->SelectBox(left->m_tree.GetRootItem());
    frame->SendMessage(WM_COMMAND, modeCommand, 0);
    left->SelectBox(box);
    CThumbnail& t = view->m_thumb;
    int perPage = std::max(1, t.GetVisibleCols() * t.GetVisibleRows());
    pages = 0;
    loaded = 0;
    for (int top = 0; top < t.GetListCount(); top += perPage, ++pages) {
      t.SetTopIndex(top);
      t.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      // The page shows its pictures.
      for (int i = top; i < std::min(top + perPage, t.GetListCount()); ++i)
        if (!t.GetIsReqImage(i)) ++loaded;
    }
    if (loaded != kBoxPhotos) failed = true;
  };
  Timing large = Best(thumbRuns, [&] { pageThrough(ID_VIEW_LARGE); });
  int largePages = pages, largeSize = view->m_cache.m_nDecodeSize;
  Timing medium = Best(thumbRuns, [&] { pageThrough(ID_VIEW_MEDIUM); });
  int mediumPages = pages, mediumSize = view->m_cache.m_nDecodeSize;

  Timing djpeg = Best(thumbRuns, [&] {
    for (const std::string& f : boxFiles)
      if (!Run({"/usr/bin/djpeg", "-scale", "1/8", "-outfile", "/dev/null", f})) failed = true;
  });

  auto line = [](const char* what, const Timing& ours, const char* tool, const Timing& theirs, double goal = 0) {
    std::printf("%-38s %8.1f ms   %-28s %8.1f ms   ratio %.2f (processor time %.2f)", what, ours.wall * 1e3, tool,
                theirs.wall * 1e3, ours.wall / theirs.wall, ours.cpu / theirs.cpu);
    if (goal > 0) std::printf("  (goal <= %.1f)%s", goal, ours.cpu / theirs.cpu <= goal ? "" : "  MISSED");
    std::printf("\n");
  };
  // The viewer parses the same files and adds its own layer (the records,
  // the box tree) over the parse.
  if (only != "thumbs") line("open delivery + box tree:", open, "xmllint --noout (2 files):", xmllint, 1.5);
  if (only != "open") {
    std::string l =
        "large thumbnails (" + std::to_string(largeSize) + " px), " + std::to_string(largePages) + " pages:";
    std::string m = "medium thumbnails (" + std::to_string(mediumSize) + " px), " + std::to_string(mediumPages) +
                    " pages:";
    line(l.c_str(), large, "djpeg -scale 1/8 (each):", djpeg);
    line(m.c_str(), medium, "djpeg -scale 1/8 (each):", djpeg);
  }
  frame->SendMessage(WM_CLOSE, 0, 0);
  app.ExitInstance();
  Run({"/bin/rm", "-rf", dir});
  if (failed) {
    std::printf("a step failed (photos placed %d, thumbnails loaded %d): the figures are not valid\n", placed, loaded);
    return 1;
  }
  return 0;
}
