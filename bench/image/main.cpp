// Times the image codecs on a 12-megapixel photo made here, beside djpeg and
// cjpeg on the same data, and prints the ratios.
#include <imgcodec.h>
#include <imgdib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F>
double Best(int runs, F f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    double t = Now();
    f();
    double d = Now() - t;
    if (d < best) best = d;
  }
  return best;
}

// Runs a tool by full path with an argument list, its output to /dev/null.
bool Run(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}

int main() {
  const int W = 4000, H = 3000, kQuality = 80, kRuns = 3;
  char dirTemplate[] = "/tmp/bench_image.XXXXXX";
  std::string dir = mkdtemp(dirTemplate);
  std::string jpg = dir + "/photo.jpg", ppm = dir + "/photo.ppm", out = dir + "/out.jpg";

  DibCon photo;
  if (!photo.Create(W, H, 24, 0)) return 1;
  for (int y = 0; y < H; ++y) {
    BYTE* row = photo.m_pBits + (size_t)(H - 1 - y) * DibStride(photo.m_pDib);
    for (int x = 0; x < W; ++x) {
      row[x * 3] = (BYTE)((x / 7 + y / 5) & 0xFF);
      row[x * 3 + 1] = (BYTE)((x * y / 997) & 0xFF);
      row[x * 3 + 2] = (BYTE)(128 + 100 * ((x / 40 + y / 40) % 2) - ((x ^ y) & 15));
    }
  }
  if (!JpegFileWrite(photo.m_pDib, photo.m_pBits, jpg.c_str(), kQuality)) return 1;
  {
    FILE* f = std::fopen(ppm.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", W, H);
    std::vector<BYTE> line((size_t)W * 3);
    for (int y = 0; y < H; ++y) {
      const BYTE* row = photo.m_pBits + (size_t)(H - 1 - y) * DibStride(photo.m_pDib);
      for (int x = 0; x < W; ++x) {
        line[x * 3] = row[x * 3 + 2];
        line[x * 3 + 1] = row[x * 3 + 1];
        line[x * 3 + 2] = row[x * 3];
      }
      std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
  }

  double thumb = Best(kRuns, [&] { DibFree(JpegDecodeScaled(jpg.c_str(), 160, 160)); });
  double djpegThumb = Best(kRuns, [&] { Run({"/usr/bin/djpeg", "-scale", "1/8", "-outfile", "/dev/null", jpg}); });
  // A run that fails returns at once; its time would read as a win.
  bool failed = false;
  double decode = Best(kRuns, [&] {
    DibCon con;
    BITMAPINFOHEADER info;
    JpegFileReadInfo(&info, jpg.c_str());
    if (!con.Create(info.biWidth, info.biHeight, 24, 0) || !JpegFileRead(con.m_pDib, con.m_pBits, jpg.c_str()))
      failed = true;
  });
  // The same decode into a picture whose memory is already in use: the
  // difference is the cost of taking a fresh 36 MB block.
  DibCon reused;
  reused.Create(W, H, 24, 0);
  double decodeReused = Best(kRuns, [&] {
    if (!JpegFileRead(reused.m_pDib, reused.m_pBits, jpg.c_str())) failed = true;
  });
  double loaderFull = Best(kRuns, [&] {
    void* dib = JpegDecodeScaled(jpg.c_str(), 0, 0);
    if (!dib) failed = true;
    DibFree(dib);
  });
  double djpegFull = Best(kRuns, [&] { Run({"/usr/bin/djpeg", "-outfile", "/dev/null", jpg}); });
  double encode = Best(kRuns, [&] { JpegFileWrite(photo.m_pDib, photo.m_pBits, out.c_str(), kQuality); });
  double cjpeg = Best(kRuns, [&] { Run({"/usr/bin/cjpeg", "-quality", std::to_string(kQuality), "-outfile", out, ppm}); });
  DibCon small;
  small.Create(640, 480, 24, 0);
  double resize = Best(kRuns, [&] { DibResizeSmooth(photo.m_pDib, photo.m_pBits, small.m_pDib, small.m_pBits, nullptr, nullptr); });

  std::printf("image bench: %dx%d JPEG, quality %d, best of %d\n", W, H, kQuality, kRuns);
  std::printf("thumbnail (1/8 scaled decode): %8.1f ms   djpeg -scale 1/8: %8.1f ms   ratio %.2f\n", thumb * 1e3,
              djpegThumb * 1e3, thumb / djpegThumb);
  std::printf("full decode (container):       %8.1f ms   djpeg:            %8.1f ms   ratio %.2f\n", decode * 1e3,
              djpegFull * 1e3, decode / djpegFull);
  std::printf("  of which decoding into a reused picture: %8.1f ms   ratio %.2f\n", decodeReused * 1e3,
              decodeReused / djpegFull);
  std::printf("full decode (picture loader):  %8.1f ms   djpeg:            %8.1f ms   ratio %.2f\n", loaderFull * 1e3,
              djpegFull * 1e3, loaderFull / djpegFull);
  std::printf("encode:                        %8.1f ms   cjpeg:            %8.1f ms   ratio %.2f\n", encode * 1e3,
              cjpeg * 1e3, encode / cjpeg);
  std::printf("halftone resize to 640x480:    %8.1f ms\n", resize * 1e3);
  Run({"/bin/rm", "-rf", dir});
  if (failed) {
    std::printf("a full decode failed: its figures above are not valid\n");
    return 1;
  }
  return 0;
}
