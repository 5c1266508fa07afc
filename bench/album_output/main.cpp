// Times the page images and the web output of a 200-page album of 600
// photos, beside the libjpeg tools doing the comparable work on the same
// data in the same run: djpeg -scale 1/4 of the 600 photo files and
// cjpeg -quality 80 of 200 page bitmaps of the same size. Prints the ratios,
// what the page images' steps cost (the photos decoded at the size they are
// drawn, the pages written as JPEG, the drawing as the rest), and the time of
// merging ten 20-page album files.
#include <afxwin.h>
#include <imgcodec.h>
#include <imgdib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlbumAppender.h"
#include "AlbumFile.h"
#include "AlbumObjects.h"
#include "AlbumPhotos.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"
#include "WebOutput.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool Run(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* f = freopen(out.c_str(), "wb", stdout);
    (void)f;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  const int kPages = bench::kAlbumPages, kDpi = 150, kQualityIndex = 1;
  char tmpl[] = "/tmp/bench_album_output.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/photos");
  fs::create_directories(dir + "/pages");
  fs::create_directories(dir + "/ref");
  AlbumState& st = GetAlbumState();
  st.paperDirection = 1;
  st.UpdatePaperSize();

  // The album benchmarks' 600 photo files: 100 pictures of 12 megapixels.
  std::vector<std::string> photos = bench::MakeAlbumPhotos(dir + "/photos");
  if ((int)photos.size() != bench::kAlbumPhotos) return 1;
  // 200 pages of three cards, one photo and one text each.
  CPageListObject pages;
  for (int pg = 0; pg < kPages; ++pg) {
    pages.AppendPage(1, 3);
    for (int c = 0; c < 3; ++c) {
      CCardObject* card = pages.GetCard(pg, c);
      auto* p = new CPictureObject(0);
      p->m_pos = CInchRect(0.4, 0.3, 4.4, 3.3);
      p->m_path = win::ToWindowsPath(photos[pg * 3 + c]).c_str();
      card->AddObject(p);
      auto* t = new CCaptionObject(1);
      t->m_pos = CInchRect(4.6, 0.3, 7.9, 3.0);
      t->m_text.Format("page %d card %d", pg + 1, c + 1);
      card->AddObject(t);
    }
  }
  CSize size = PageImageSize(kDpi);

  // The reference: the tools, run one after another.
  double t0 = Now();
  for (const std::string& p : photos)
    if (!Run({"djpeg", "-scale", "1/4", "-outfile", "/dev/null", p})) return 2;
  // Page bitmaps of the page size.
  std::string ppm = dir + "/ref/page.ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << size.cx << " " << size.cy << "\n255\n";
    std::string row((size_t)size.cx * 3, '\xF0');
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; x += 97) row[(size_t)x * 3] = (char)(y & 0xFF);
      out << row;
    }
  }
  double t1 = Now();
  for (int i = 0; i < kPages; ++i)
    if (!Run({"cjpeg", "-quality", "80", "-outfile", dir + "/ref/out.jpg", ppm})) return 3;
  double tRef = (Now() - t1) + (t1 - t0);

  // The page images.
  double t2 = Now();
  if (SavePageImages(pages, win::ToWindowsPath(dir + "/pages/").c_str(), 0, kPages - 1, kQualityIndex, 0, kDpi) != 1)
    return 4;
  double tPages = Now() - t2;

  // The web output of the same pages.
  double t3 = Now();
  if (SaveWebPages(pages, win::ToWindowsPath(dir + "/album.htm").c_str(), 0, kPages - 1, kQualityIndex, kDpi) != 1)
    return 5;
  double tWeb = Now() - t3;

  // The steps of the page images: each photo decoded at the size a page
  // draws it (the card's photo rectangle at the page resolution), and each
  // page's bitmap written as a JPEG file.
  double t5 = Now();
  const int photoW = (int)(4.0 * kDpi), photoH = (int)(3.0 * kDpi);
  for (const std::string& p : photos) {
    BITMAPINFOHEADER* h = nullptr;
    BYTE* bits = nullptr;
    if (JpegReadScaled(win::ToWindowsPath(p).c_str(), &h, &bits, 0, photoW, photoH) != 0) return 8;
    DibFree(h);
  }
  double tDecode = Now() - t5;
  double tEncode = 0;
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    std::vector<BYTE> page((size_t)((size.cx * 3 + 3) & ~3) * size.cy, 0xF0);
    DibCon con;
    if (!con.SetDib(&info, page.data())) return 9;
    std::string out = win::ToWindowsPath(dir + "/ref/encoded.jpg");
    double t6 = Now();
    for (int i = 0; i < kPages; ++i)
      if (!con.SaveFile(out.c_str(), JpegQualityOf(kQualityIndex))) return 10;
    tEncode = Now() - t6;
  }

  // Ten album files of 20 pages joined at file level.
  std::vector<std::string> albums;
  for (int i = 0; i < 10; ++i) {
    std::string p = win::ToWindowsPath(dir + "/a" + std::to_string(i) + ".hlx");
    if (!WriteAlbumPages(p.c_str(), pages, i * 20, 20, 0, 1, 0)) return 6;
    albums.push_back(p);
  }
  double t4 = Now();
  std::string merged = win::ToWindowsPath(dir + "/merged.hlx");
  CopyFile(albums[0].c_str(), merged.c_str(), FALSE);
  CAlbumAppender app;
  for (int i = 1; i < 10; ++i)
    if (!app.AppendAlbumFile(merged.c_str(), albums[i].c_str())) return 7;
  double tMerge = Now() - t4;

  std::printf("album of %d pages, %zu photos, page images %ld x %ld at %d dpi, quality 80\n", kPages, photos.size(),
              (long)size.cx, (long)size.cy, kDpi);
  std::printf("reference (djpeg -scale 1/4 x %zu + cjpeg -quality 80 x %d): %.2f s\n", photos.size(), kPages, tRef);
  std::printf("page images: %.2f s  ratio %.2f (goal <= 1.5)\n", tPages, tPages / tRef);
  std::printf("  steps: decoding the photos %.2f s, writing the pages %.2f s, drawing the pages %.2f s\n", tDecode,
              tEncode, tPages - tDecode - tEncode);
  std::printf("web output:  %.2f s  ratio %.2f (goal <= 1.5)\n", tWeb, tWeb / tRef);
  std::printf("  steps: the same page images, then an HTML file a page and the frame and menu files\n");
  std::printf("merging ten 20-page albums: %.3f s\n", tMerge);
  fs::remove_all(dir);
  return 0;
}
