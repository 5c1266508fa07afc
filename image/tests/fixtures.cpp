/*
 * Writes the JPEG and TIFF files that tests read, using libjpeg and libtiff, and changes bytes or
 * Exif tags in finished ones. Pixels are computed from their coordinates, so a test can work out
 * the expected colours without a stored picture. Paths lie in one scratch folder per process,
 * created when a path is first asked for and deleted at normal exit. The Exif functions rewrite an
 * existing file, so they have to run after a writer has closed it.
 */
#include "fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>
#include <unistd.h>

#define XMD_H
extern "C" {
#include <jpeglib.h>
}
#include <tiffio.h>

namespace {
struct Scratch {
  std::string dir;
  Scratch() {
    // mkdtemp replaces the X's in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/imgtest.XXXXXX";
    dir = mkdtemp(tmpl);
    // The library's temporary files go into the scratch folder as well, so
    // that the tests can look at them and nothing is left elsewhere.
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
};
// The folder is made and TMPDIR redirected on the first call, so code that runs before any path is
// requested still sees the old TMPDIR.
Scratch& S() {
  static Scratch s;
  return s;
}
}

std::string TempDir() { return S().dir; }
std::string TempPath(const std::string& name) { return S().dir + "/" + name; }

// Each channel wraps at 256, which gives sharp edges: on row 0 red is 222 at x = 6 and 3 at x = 7
// (259 & 0xFF).
COLORREF Pattern(int x, int y) { return RGB((x * 37 + y * 11) & 0xFF, (x * 5 + y * 23) & 0xFF, (x * y + 60) & 0xFF); }

void FillPattern(DibCon& con) {
  for (int y = 0; y < con.m_pDib->biHeight; ++y)
    for (int x = 0; x < con.m_pDib->biWidth; ++x) {
      COLORREF c = Pattern(x, y);
      // COLORREF holds red in its low byte, while the pixel value here has blue lowest, so the
      // channels are repacked.
      DibSetPixel(con.m_pDib, con.m_pBits, x, y, GetBValue(c) | GetGValue(c) << 8 | (DWORD)GetRValue(c) << 16);
    }
}

// Returns the largest difference in a single channel, or -1 when either picture is not 24-bit or
// the sizes differ. Callers must also check for a result of at least 0, since -1 would pass an
// upper limit alone.
int MaxDiff(const void* a, const BYTE* aBits, const void* b, const BYTE* bBits) {
  if (DibBitCount(a) != 24 || DibBitCount(b) != 24 || DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b)) return -1;
  int worst = 0;
  for (int y = 0; y < DibHeight(a); ++y)
    for (int x = 0; x < DibWidth(a); ++x) {
      DWORD p = DibGetPixel(a, aBits, x, y), q = DibGetPixel(b, bBits, x, y);
      for (int c = 0; c < 3; ++c) {
        int d = std::abs((int)((p >> (8 * c)) & 0xFF) - (int)((q >> (8 * c)) & 0xFF));
        if (d > worst) worst = d;
      }
    }
  return worst;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
struct JpegSettings {
  int comps = 3;
  bool ycc = false, progressive = false;
  int quality = 95, hSampling = 2, vSampling = 2, restartRows = 0;
};

void WriteJpeg(const std::string& path, int w, int h, const JpegSettings& js,
               const std::function<void(int, int, uint8_t*)>& pixel) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = js.comps;
  c.in_color_space = js.comps == 1 ? JCS_GRAYSCALE : js.ycc ? JCS_YCbCr : JCS_RGB;
  // The defaults depend on in_color_space and reset the sampling factors, so the colour space is
  // set before this call and quality, progression and sampling after it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, js.quality, TRUE);
  if (js.progressive) jpeg_simple_progression(&c);
  if (js.comps == 3) {
    // Only the first component's factors change; chroma keeps the default 1 x 1, so 2 x 2 here
    // means chroma at half width and half height.
    c.comp_info[0].h_samp_factor = js.hSampling;
    c.comp_info[0].v_samp_factor = js.vSampling;
  }
  // Counts rows of MCUs, not pixel rows: at 2 x 2 sampling one row is 16 lines, so a 32-line
  // picture with the value 1 gets a single restart marker. Zero writes none.
  c.restart_in_rows = js.restartRows;
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row((size_t)w * js.comps);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixel(x, y, &row[(size_t)x * js.comps]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}
}

void WriteJpegRaw(const std::string& path, int w, int h, int comps, bool progressive, int quality, int hSampling,
                  int vSampling, int restartRows, bool smooth) {
  JpegSettings js;
  js.comps = comps;
  js.progressive = progressive;
  js.quality = quality;
  js.hSampling = hSampling;
  js.vSampling = vSampling;
  js.restartRows = restartRows;
  WriteJpeg(path, w, h, js, [&](int x, int y, uint8_t* out) {
    if (comps == 1) {
      out[0] = (uint8_t)((x * 8 + y * 3) & 0xFF);
      return;
    }
    // The smooth gradient changes by at most 4 per channel between neighbours while values stay in
    // a byte (red up to x = 65), so chroma subsampling loses little. Grey pictures ignore this
    // flag.
    COLORREF p = smooth ? RGB(60 + x * 3, 80 + y * 4, 160 - x - y) : Pattern(x, y);
    out[0] = GetRValue(p);
    out[1] = GetGValue(p);
    out[2] = GetBValue(p);
  });
}

void WriteJpegPixels(const std::string& path, int w, int h, bool ycc, int quality, int hSampling, int vSampling,
                     const std::function<void(int x, int y, uint8_t* out)>& pixel) {
  JpegSettings js;
  js.ycc = ycc;
  js.quality = quality;
  js.hSampling = hSampling;
  js.vSampling = vSampling;
  WriteJpeg(path, w, h, js, pixel);
}

// Overwrites the big-endian height and width in the first baseline frame header and leaves the
// scan data alone, so header and scan can be made to disagree. A progressive file has another
// marker and stays unchanged.
void SetJpegFrameSize(std::vector<uint8_t>& jpeg, int w, int h) {
  for (size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = (uint8_t)(h >> 8);
      jpeg[i + 6] = (uint8_t)h;
      jpeg[i + 7] = (uint8_t)(w >> 8);
      jpeg[i + 8] = (uint8_t)w;
      return;
    }
}

void WriteTiffRaw(const std::string& path, int w, int h, int compression, int photometric, int bits, int rowsPerStrip) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  int spp = photometric == PHOTOMETRIC_RGB ? 3 : 1;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (rowsPerStrip > 0) TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  if (photometric == PHOTOMETRIC_PALETTE) {
    std::vector<uint16_t> r(1u << bits), g(1u << bits), b(1u << bits);
    for (size_t i = 0; i < r.size(); ++i) {
      r[i] = (uint16_t)(i * 4000);
      g[i] = (uint16_t)(65535 - i * 4000);
      b[i] = (uint16_t)(i * 1000);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
  size_t rowBytes = ((size_t)w * spp * bits + 7) / 8;
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < h; ++y) {
    // The 1-bit and 4-bit branches OR their pixels in, so bits from the previous row must be
    // cleared first.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; ++x) {
      if (spp == 3) {
        COLORREF p = Pattern(x, y);
        row[x * 3] = GetRValue(p);
        row[x * 3 + 1] = GetGValue(p);
        row[x * 3 + 2] = GetBValue(p);
      } else if (bits == 1) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if ((x + y) % 3 == 0) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
      } else if (bits == 4) {
        uint8_t v = (uint8_t)((x + y) & 15);
        row[x / 2] |= (x & 1) ? v : (uint8_t)(v << 4);
      } else {
        row[x] = (uint8_t)(x * 3 + y);
      }
    }
    TIFFWriteScanline(t, row.data(), (uint32_t)y, 0);
  }
  TIFFClose(t);
}

void AddExif(const std::string& path, const char* dateTime, int orientation) {
  Exiv2::Image::AutoPtr img = Exiv2::ImageFactory::open(path);
  img->readMetadata();
  Exiv2::ExifData& ed = img->exifData();
  ed["Exif.Photo.DateTimeOriginal"] = std::string(dateTime);
  ed["Exif.Image.Orientation"] = (uint16_t)orientation;
  // Stored as four bytes of type undefined; assigning a string would create an ASCII value
  // instead.
  Exiv2::DataValue ver(Exiv2::undefined);
  ver.read(reinterpret_cast<const Exiv2::byte*>("0221"), 4, Exiv2::invalidByteOrder);
  ed.add(Exiv2::ExifKey("Exif.Photo.ExifVersion"), &ver);
  img->writeMetadata();
}

void AddImageTags(const std::string& path, int positioning) {
  Exiv2::Image::AutoPtr img = Exiv2::ImageFactory::open(path);
  // Reading first keeps the tags already in the file, such as those from AddExif, when the
  // metadata is written back.
  img->readMetadata();
  Exiv2::ExifData& ed = img->exifData();
  ed["Exif.Image.YCbCrPositioning"] = (uint16_t)positioning;
  Exiv2::DataValue cc(Exiv2::undefined);
  const Exiv2::byte order[4] = {1, 2, 3, 0};
  cc.read(order, 4, Exiv2::invalidByteOrder);
  ed.add(Exiv2::ExifKey("Exif.Photo.ComponentsConfiguration"), &cc);
  img->writeMetadata();
}
