// The library's own Exif reader: TIFF structure and tags, the baseline JPEG
// decoder against libjpeg, and the primary images of Exif JPEG and TIFF files.
#include <exifread.h>
#include <imgcodec.h>
#include <imgdib.h>
#include <imgfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <tiffio.h>

#define XMD_H
extern "C" {
#include <jpeglib.h>
}

#include "fixtures.h"

#include <gtest/gtest.h>

namespace {
// libjpeg's own decoding without fancy upsampling, as top-down RGB rows.
std::vector<uint8_t> LibjpegRgb(const std::string& path, int& w, int& h) {
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  FILE* f = std::fopen(path.c_str(), "rb");
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  c.do_fancy_upsampling = FALSE;
  c.dct_method = JDCT_ISLOW;
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  w = (int)c.output_width;
  h = (int)c.output_height;
  std::vector<uint8_t> out((size_t)w * h * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW r = out.data() + (size_t)c.output_scanline * w * 3;
    jpeg_read_scanlines(&c, &r, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return out;
}

// Little-endian TIFF bytes with a 0th IFD, an Exif IFD and the given version.
struct TiffBuilder {
  std::vector<uint8_t> b;
  void u16(uint16_t v) { b.push_back((uint8_t)v); b.push_back((uint8_t)(v >> 8)); }
  void u32(uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i))); }
  void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) { u16(tag); u16(type); u32(count); u32(value); }
};

std::vector<uint8_t> ExifTiff(const char* version, int extraEntries, bool badType) {
  TiffBuilder t;
  t.b = {'I', 'I'};
  t.u16(42);
  t.u32(8);
  uint16_t n = (uint16_t)(2 + extraEntries + (badType ? 1 : 0));
  uint32_t exifAt = 8 + 2 + 12u * n + 4;
  t.u16(n);
  t.entry(274, 3, 1, 6);
  if (badType) t.entry(300, 13, 1, 0);
  for (int i = 0; i < extraEntries; ++i) t.entry((uint16_t)(40000 + i), 3, 1, 1);
  t.entry(34665, 4, 1, exifAt);
  t.u32(0);
  t.u16(1);
  uint32_t ver;
  std::memcpy(&ver, version, 4);
  t.entry(36864, 7, 4, ver);
  t.u32(0);
  return t.b;
}

int ParseMem(const std::vector<uint8_t>& bytes, WORD* orientation = nullptr) {
  CExifMemStream m;
  m.Alloc((DWORD)bytes.size());
  m.Assign((DWORD)bytes.size(), bytes.data());
  CExifTiffFile f(&m);
  int rc = f.Parse();
  if (!rc && orientation) ReadTag(g_exifTagDefs, 274, orientation, f.m_ifd0, *f.m_reader);
  return rc;
}
}

TEST(ExifStructure, DirectoriesAndVersionsAreChecked) {
  WORD o = 0;
  EXPECT_EQ(EXIF_OK, ParseMem(ExifTiff("0220", 0, false), &o));
  EXPECT_EQ(6, o);
  EXPECT_EQ(EXIF_OK, ParseMem(ExifTiff("02zz", 0, false)));
  EXPECT_EQ(EXIF_E_VERSION, ParseMem(ExifTiff("0300", 0, false)));
  // An entry of an unknown type is dropped and the entries after it still read.
  o = 0;
  EXPECT_EQ(EXIF_OK, ParseMem(ExifTiff("0210", 0, true), &o));
  EXPECT_EQ(6, o);
  EXPECT_EQ(EXIF_OK, ParseMem(ExifTiff("0220", 2046, false)));
  EXPECT_EQ(EXIF_E_TIFF, ParseMem(ExifTiff("0220", 2047, false)));
  std::vector<uint8_t> noExif = ExifTiff("0220", 0, false);
  noExif[8 + 2 + 12 + 1] = 0x88;  // the pointer's tag becomes 34696
  EXPECT_EQ(EXIF_E_NOT_EXIF, ParseMem(noExif));
  std::vector<uint8_t> cut = ExifTiff("0220", 0, false);
  cut.resize(7);
  EXPECT_EQ(EXIF_E_TIFF, ParseMem(cut));
}

namespace {
// Little-endian TIFF bytes as cameras write them: the Exif IFD's version
// (tag 36864) of the given type and count, or none, and optionally a GPS IFD
// pointer without a value.
std::vector<uint8_t> CameraTiff(const char* version, uint16_t type, uint32_t count, bool emptyGps) {
  TiffBuilder t;
  t.b = {'I', 'I'};
  t.u16(42);
  t.u32(8);
  uint16_t n0 = emptyGps ? 3 : 2;
  uint32_t exifAt = 8 + 2 + 12u * n0 + 4;
  t.u16(n0);
  t.entry(274, 3, 1, 1);
  t.entry(34665, 4, 1, exifAt);
  if (emptyGps) t.entry(34853, 4, 0, 0);
  t.u32(0);
  uint16_t n1 = version ? 2 : 1;
  uint32_t valuesAt = exifAt + 2 + 12u * n1 + 4;
  t.u16(n1);
  if (version) {
    uint32_t v = 0;
    if (count <= 4) std::memcpy(&v, version, count);
    t.entry(36864, type, count, count <= 4 ? v : valuesAt);
  }
  t.entry(37121, 7, 4, 0x00030201);
  t.u32(0);
  if (version && count > 4) t.b.insert(t.b.end(), version, version + count);
  return t.b;
}
}

TEST(ExifStructure, CameraFilesAreReadWhateverTheirVersionTagHolds) {
  struct Case {
    const char* name;
    const char* version;
    uint16_t type;
    uint32_t count;
    bool emptyGps;
    int expect;
  } cases[] = {
      {"undefined", "0220", 7, 4, false, EXIF_OK},
      {"no version", nullptr, 0, 0, false, EXIF_OK},
      {"ascii", "0221", 2, 4, false, EXIF_OK},
      {"ascii with its zero", "0230\0", 2, 5, false, EXIF_OK},
      {"ascii, other major", "0300\0", 2, 5, false, EXIF_E_VERSION},
      {"gps pointer without a value", "0220", 7, 4, true, EXIF_OK},
      {"gps pointer, no version", nullptr, 0, 0, true, EXIF_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = CameraTiff(c.version, c.type, c.count, c.emptyGps);
    CExifMemStream m;
    m.Alloc((DWORD)bytes.size());
    m.Assign((DWORD)bytes.size(), bytes.data());
    CExifTiffFile f(&m);
    EXPECT_EQ(c.expect, f.Parse());
    if (c.expect == EXIF_OK) {
      EXPECT_NE(nullptr, f.m_exif);
      EXPECT_EQ(nullptr, f.m_gps);
    }
  }
}

TEST(ExifStructure, BigEndianFilesReadTheSameValues) {
  std::string le = TempPath("le.tif"), be = TempPath("be.tif");
  WriteTiffRaw(le, 6, 4, COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 0);
  TIFF* t = TIFFOpen(be.c_str(), "wb");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 6);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::vector<uint8_t> row(18);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      COLORREF p = Pattern(x, y);
      row[x * 3] = GetRValue(p);
      row[x * 3 + 1] = GetGValue(p);
      row[x * 3 + 2] = GetBValue(p);
    }
    TIFFWriteScanline(t, row.data(), (uint32_t)y, 0);
  }
  TIFFClose(t);
  for (const std::string& path : {le, be}) {
    SCOPED_TRACE(path);
    AddExif(path, "2018:03:04 05:06:07", 8);
    // Exiv2 writes resolution tags only when asked.
    // The primary image of an RGB Exif TIFF is read from its strips.
    CExifFileStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    CExifTiffFile f(&s);
    ASSERT_EQ(EXIF_OK, f.Parse());
    WORD o = 0;
    EXPECT_EQ(EXIF_OK, ReadTag(g_exifTagDefs, 274, &o, f.m_ifd0, *f.m_reader));
    EXPECT_EQ(8, o);
    BYTE version[4];
    EXPECT_EQ(EXIF_OK, ReadTag(g_exifTagDefs, 36864, version, f.m_exif, *f.m_reader));
    EXPECT_EQ(0, std::memcmp(version, "0221", 4));
    EXPECT_TRUE(f.IsRgb());
  }
}

namespace {
// A 4:4:4 JPEG written from YCbCr samples as they are, 8 x 8 blocks of one
// colour each, many of them outside what RGB can show (red or blue beyond 0
// to 255), as cameras produce on saturated subjects.
void WriteSaturatedJpeg(const std::string& path, int w, int h) {
  static const BYTE colours[][3] = {{200, 128, 255}, {90, 40, 250}, {150, 255, 20}, {60, 250, 120}, {230, 10, 240},
                                    {30, 20, 30},    {128, 0, 0},   {240, 255, 255}, {76, 85, 255}, {29, 255, 107}};
  WriteJpegPixels(path, w, h, true, 100, 1, 1,
                  [](int x, int y, uint8_t* out) { std::memcpy(out, colours[(x / 8 + y / 8 * 3) % 10], 3); });
}

// Parses a JPEG file with the own decoder and decodes it whole: the parse's
// result code when it fails, else the decoding's (-1 when the file does not
// open, -2 when the planes do not match the result).
int DecodeOwn(const std::string& path) {
  CExifFileStream s;
  if (!s.Open(path.c_str())) return -1;
  CJpegDecoder dec(&s);
  int rc = dec.Parse();
  if (rc) return rc;
  CYccPlanes* planes = nullptr;
  rc = dec.ReadImage(&planes);
  bool consistent = (rc == EXIF_OK) == (planes != nullptr);
  delete planes;
  return consistent ? rc : -2;
}
}

TEST(BaselineDecoder, MatchesLibjpegWithinTwoLevels) {
  struct Case {
    const char* name;
    int w, h, comps, hs, vs, restart;
    bool saturated;
  } cases[] = {
      {"b444.jpg", 37, 21, 3, 1, 1, 0, false},
      {"b420.jpg", 37, 21, 3, 2, 2, 0, false},
      {"b422.jpg", 40, 16, 3, 2, 1, 1, false},
      {"bgrey.jpg", 17, 9, 1, 1, 1, 0, false},
      // Red or blue beyond 0 to 255 in most pixels: green must come from
      // them before they are clipped.
      {"saturated.jpg", 80, 32, 3, 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(c.name);
    if (c.saturated) WriteSaturatedJpeg(path, c.w, c.h);
    else WriteJpegRaw(path, c.w, c.h, c.comps, false, 90, c.hs, c.vs, c.restart, true);
    int lw, lh;
    std::vector<uint8_t> ref = LibjpegRgb(path, lw, lh);
    ASSERT_EQ(c.w, lw);
    CExifFileStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    CJpegDecoder dec(&s);
    ASSERT_EQ(EXIF_OK, dec.Parse());
    CYccPlanes* planes = nullptr;
    ASSERT_EQ(EXIF_OK, dec.ReadImage(&planes));
    std::unique_ptr<CYccPlanes> holdPlanes(planes);
    planes->m_positioning = 1;  // centred: each chroma sample serves its block, as libjpeg's plain upsampling
    std::unique_ptr<CRgbImage> rgb(planes->ToRgb());
    ASSERT_TRUE(rgb);
    int worst[3] = {0, 0, 0}, clipped = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          int ours = rgb->m_pixels[(size_t)y * rgb->m_stride + x * 3 + ch], theirs = ref[((size_t)y * c.w + x) * 3 + ch];
          worst[ch] = std::max(worst[ch], std::abs(ours - theirs));
          if (ch != 1 && (theirs == 0 || theirs == 255)) ++clipped;
        }
    EXPECT_LE(worst[0], 2);
    EXPECT_LE(worst[1], 2);
    EXPECT_LE(worst[2], 2);
    if (c.saturated) {
      EXPECT_GT(clipped, c.w * c.h / 2);
    }
    if (c.comps == 1) {
      EXPECT_EQ(128, planes->Cb()[0]);
    }
  }
}

TEST(BaselineDecoder, RefusesWhatItDoesNotDecode) {
  WriteJpegRaw(TempPath("p.jpg"), 16, 16, 3, true);
  WriteJpegRaw(TempPath("dht.jpg"), 16, 16, 3, false);
  WriteJpegRaw(TempPath("rst.jpg"), 64, 32, 3, false, 90, 2, 2, 1);
  WriteJpegRaw(TempPath("cut.jpg"), 64, 64, 3, false, 90);
  auto patch = [](const std::string& from, const std::string& to, const std::function<void(std::vector<uint8_t>&)>& f) {
    auto bytes = ReadBytes(TempPath(from));
    f(bytes);
    WriteBytes(TempPath(to), bytes);
  };
  auto marker = [](std::vector<uint8_t>& b, uint8_t m) {
    for (size_t i = 0; i + 4 < b.size(); ++i)
      if (b[i] == 0xFF && b[i + 1] == m) return i;
    return b.size();
  };
  // A Huffman table numbered 2 is a malformed segment.
  patch("dht.jpg", "dht2.jpg", [&](std::vector<uint8_t>& b) { b[marker(b, 0xC4) + 4] = 0x02; });
  // A restart marker out of sequence.
  patch("rst.jpg", "rst3.jpg", [&](std::vector<uint8_t>& b) { b[marker(b, 0xD0) + 1] = 0xD3; });
  // A scan cut off is reported, not decoded from nothing; a frame larger than
  // its scan could ever hold is refused at once.
  patch("cut.jpg", "cut23.jpg", [](std::vector<uint8_t>& b) { b.resize(b.size() * 2 / 3); });
  patch("cut.jpg", "huge.jpg", [](std::vector<uint8_t>& b) { SetJpegFrameSize(b, 4000, 4000); });
  struct Case {
    const char* name;
    int expect;
  } cases[] = {{"p.jpg", EXIF_E_NOT_BASELINE}, {"dht2.jpg", EXIF_E_SEGMENT}, {"rst3.jpg", EXIF_E_RESTART},
               {"cut23.jpg", EXIF_E_FILE},     {"huge.jpg", EXIF_E_SEGMENT}, {"cut.jpg", EXIF_OK}};
  for (const Case& c : cases) EXPECT_EQ(c.expect, DecodeOwn(TempPath(c.name))) << c.name;
}

TEST(ExifImages, ExifJpegPrimaryImageIsDecodedByTheOwnReader) {
  std::string path = TempPath("exifprimary.jpg");
  WriteJpegRaw(path, 45, 35, 3, false, 92, 2, 2, 0, true);
  AddExif(path, "2022:02:02 02:02:02", 1);
  BITMAPINFOHEADER info;
  // Without YCbCrPositioning the own reader refuses and the container uses libjpeg.
  EXPECT_FALSE(ExifReadInfo(&info, path.c_str()));
  AddImageTags(path, 1);
  ASSERT_TRUE(ExifReadInfo(&info, path.c_str()));
  EXPECT_EQ(45, info.biWidth);
  EXPECT_EQ(35, info.biHeight);
  DibCon own, viaLibjpeg;
  ASSERT_TRUE(own.LoadFile(path.c_str()));
  ASSERT_TRUE(viaLibjpeg.Create(45, 35, 24, 0));
  ASSERT_TRUE(JpegFileRead(viaLibjpeg.m_pDib, viaLibjpeg.m_pBits, path.c_str()));
  // libjpeg smooths chroma when enlarging it; the pictures still agree closely.
  int d = MaxDiff(own.m_pDib, own.m_pBits, viaLibjpeg.m_pDib, viaLibjpeg.m_pBits);
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 6);
  // A ".tif" that is not an Exif file is left to the TIFF reader.
  std::string tif = TempPath("plain_exif.tif");
  WriteTiffRaw(tif, 5, 5, COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 0);
  EXPECT_FALSE(ExifReadInfo(&info, tif.c_str()));
}

TEST(ExifImages, ThumbnailWrittenWithTheCarryOverIsReadBack) {
  std::string src = TempPath("thumbsrc.jpg");
  WriteJpegRaw(src, 300, 200, 3, false, 90, 2, 2, 0, true);
  AddExif(src, "2021:01:01 01:01:01", 1);
  char dst[MAX_PATH];
  std::strcpy(dst, TempPath("thumbdst.jpg").c_str());
  SIZE box = {150, 100};
  ASSERT_TRUE(ResizeCopy(src.c_str(), dst, 0, 80, &box));
  CExifFileStream s;
  ASSERT_TRUE(s.Open(dst));
  CExifJpegFile f(&s);
  ASSERT_EQ(EXIF_OK, f.Parse());
  CRgbImage* thumb = nullptr;
  ASSERT_EQ(EXIF_OK, f.ReadThumbnail(&thumb));
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(160, thumb->m_width);
  EXPECT_EQ(120, thumb->m_height);
  // The picture fills the top rows; the rest of the thumbnail is black.
  const BYTE* top = &thumb->m_pixels[0];
  const BYTE* bottom = &thumb->m_pixels[(size_t)119 * thumb->m_stride];
  EXPECT_GT(top[0] + top[1] + top[2], 60);
  EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 30);
  delete thumb;
}

// Co-sited 2 x 2 chroma: the last odd row of a band lies between the band's
// last chroma row and the next band's first, so converting band by band must
// give the same picture as converting all rows at once.
TEST(ExifImages, CoSitedRowsAreAveragedAcrossBandBoundaries) {
  const LONG w = 6, bandRows = 16;
  CYccPlanes whole(2, 2);
  ASSERT_EQ(0, whole.Allocate(w, 2 * bandRows));
  for (LONG i = 0; i < w * 2 * bandRows; ++i) whole.Y()[i] = (BYTE)(40 + i % 150);
  for (LONG i = 0; i < whole.m_cwidth * whole.m_cheight; ++i) {
    whole.Cb()[i] = (BYTE)(20 + 13 * i % 200);  // chroma rows differ from each other
    whole.Cr()[i] = (BYTE)(230 - 11 * i % 200);
  }
  std::unique_ptr<CRgbImage> expected(whole.ToRgb());
  ASSERT_TRUE(expected);

  CRgbImage banded;
  ASSERT_EQ(0, banded.Create(w, 2 * bandRows));
  std::unique_ptr<CYccToRgb> conv(CYccToRgb::Create());
  ASSERT_EQ(0, conv->SetTarget(&banded, 0, 0, w, 2 * bandRows));
  for (int b = 0; b < 2; ++b) {
    CYccPlanes band(2, 2);
    ASSERT_EQ(0, band.Allocate(w, bandRows));
    std::memcpy(band.Y(), whole.Y() + b * w * bandRows, (size_t)w * bandRows);
    size_t chroma = (size_t)band.m_cwidth * band.m_cheight;
    std::memcpy(band.Cb(), whole.Cb() + b * chroma, chroma);
    std::memcpy(band.Cr(), whole.Cr() + b * chroma, chroma);
    ASSERT_EQ(0, conv->ConvertBand(band));
  }
  conv->Finish();
  EXPECT_EQ(expected->m_pixels, banded.m_pixels);
  // The boundary row really mixes two chroma rows (differs from its own row's colours).
  CRgbImage own;
  ASSERT_EQ(0, own.Create(w, bandRows));
  CYccPlanes first(2, 2);
  ASSERT_EQ(0, first.Allocate(w, bandRows));
  std::memcpy(first.Y(), whole.Y(), (size_t)w * bandRows);
  std::memcpy(first.Cb(), whole.Cb(), (size_t)first.m_cwidth * first.m_cheight);
  std::memcpy(first.Cr(), whole.Cr(), (size_t)first.m_cwidth * first.m_cheight);
  std::unique_ptr<CRgbImage> alone(first.ToRgb());
  ASSERT_TRUE(alone);
  size_t row = (size_t)(bandRows - 1) * alone->m_stride;
  EXPECT_NE(0, std::memcmp(&alone->m_pixels[row], &banded.m_pixels[row], (size_t)w * 3));
  // A target outside the image is refused.
  EXPECT_EQ(1000, conv->SetTarget(&banded, 2, 0, w, 1));
}

// Uncompressed YCbCr strips (2 x 2 units) read band by band: the luma of
// every unit lands in its place across strip and band boundaries.
TEST(ExifImages, YccStripsAreReadAcrossStripAndBandBoundaries) {
  const int w = 6, h = 36, rowsPerStrip = 10;
  std::string path = TempPath("ycc.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(nullptr, t);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
  TIFFSetField(t, TIFFTAG_YCBCRPOSITIONING, YCBCRPOSITION_COSITED);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0);
  auto luma = [](int x, int y) { return (BYTE)(20 + x * 7 + y * 5); };
  for (int s = 0; s * rowsPerStrip < h; ++s) {
    std::vector<BYTE> strip;
    int first = s * rowsPerStrip, rows = std::min(rowsPerStrip, h - first);
    for (int uy = first; uy < first + rows; uy += 2)
      for (int ux = 0; ux < w; ux += 2) {
        BYTE unit[6] = {luma(ux, uy), luma(ux + 1, uy), luma(ux, uy + 1), luma(ux + 1, uy + 1), 128, 128};
        strip.insert(strip.end(), unit, unit + 6);
      }
    ASSERT_EQ((tmsize_t)strip.size(), TIFFWriteRawStrip(t, (uint32_t)s, strip.data(), (tmsize_t)strip.size()));
  }
  TIFFClose(t);
  AddExif(path, "2020:02:02 02:02:02", 1);

  CExifFileStream s;
  ASSERT_TRUE(s.Open(path.c_str()));
  CExifTiffFile f(&s);
  ASSERT_EQ(EXIF_OK, f.Parse());
  ASSERT_TRUE(f.IsYcc());
  CRgbImage* img = nullptr;
  ASSERT_EQ(EXIF_OK, f.ReadPrimaryRgb(&img));
  std::unique_ptr<CRgbImage> hold(img);
  ASSERT_EQ(w, img->m_width);
  ASSERT_EQ(h, img->m_height);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE* p = &img->m_pixels[(size_t)y * img->m_stride + x * 3];
      BYTE want = luma(x, y);  // neutral chroma: grey of the luma
      if (std::abs(p[0] - want) > 1 || std::abs(p[1] - want) > 1 || std::abs(p[2] - want) > 1) ++wrong;
    }
  EXPECT_EQ(0, wrong);
  CYccPlanes* planes = nullptr;
  ASSERT_EQ(EXIF_OK, f.ReadPrimaryPlanes(&planes));
  std::unique_ptr<CYccPlanes> holdPlanes(planes);
  EXPECT_EQ(2, planes->m_positioning);
  EXPECT_EQ(luma(5, 35), planes->Y()[35 * w + 5]);
}
