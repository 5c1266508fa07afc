// The library's own reader of Exif photographs: byte streams, the TIFF
// structure with typed tags, the baseline JPEG decoder and the assembly of
// the primary image and the thumbnail into RGB. Every operation returns a
// result code (0 success; see the EXIF_ constants).
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

enum {
  EXIF_OK = 0,
  EXIF_E_FILE = 999,
  EXIF_E_ARG = 1000,
  EXIF_E_STATE = 1001,
  EXIF_E_MEMORY = 1002,
  EXIF_E_UNSUPPORTED = 1003,
  EXIF_E_COEFF = 1004,
  EXIF_E_THUMB_SIZE = 1007,
  EXIF_E_NOT_EXIF = 1100,
  EXIF_E_VERSION = 1101,
  EXIF_E_TIFF = 1200,
  EXIF_E_PHOTOMETRIC = 1201,
  EXIF_E_VALUE = 1202,
  EXIF_E_MISSING = 1203,
  EXIF_E_TYPE = 1205,
  EXIF_E_COUNT = 1206,
  EXIF_E_NOT_BASELINE = 1300,
  EXIF_E_SEGMENT = 1301,
  EXIF_E_HUFFCODE = 1302,
  EXIF_E_HUFFTABLE = 1303,
  EXIF_E_RESTART = 1304,
};

// ---- streams ----
class CExifStream {
public:
  virtual ~CExifStream() {}
  virtual int Read(DWORD count, void* buf) = 0;
  virtual int Write(DWORD count, const void* buf) = 0;
  virtual DWORD Tell() = 0;
  virtual int Seek(DWORD pos) = 0;
  virtual DWORD Size() = 0;
  virtual int SeekEnd() = 0;
};

class CExifFileStream : public CExifStream {
public:
  CExifFileStream();
  ~CExifFileStream() override;
  int Open(const char* path);
  int Close();
  int Read(DWORD count, void* buf) override;
  int Write(DWORD count, const void* buf) override;
  DWORD Tell() override;
  int Seek(DWORD pos) override;
  DWORD Size() override;
  int SeekEnd() override;
  HANDLE m_hFile;
};

class CExifMemStream : public CExifStream {
public:
  CExifMemStream();
  ~CExifMemStream() override;
  int Alloc(DWORD capacity);
  int Assign(DWORD count, const void* bytes);
  void Free();
  int Read(DWORD count, void* buf) override;
  int Write(DWORD count, const void* buf) override;
  DWORD Tell() override { return m_pos; }
  int Seek(DWORD pos) override { m_pos = pos; return EXIF_OK; }
  DWORD Size() override { return m_size; }
  int SeekEnd() override { m_pos = m_size; return EXIF_OK; }
  std::vector<BYTE> m_buf;
  DWORD m_pos, m_size;
};

class CExifWindowStream : public CExifStream {
public:
  CExifWindowStream(CExifStream* base, DWORD origin) : m_base(base), m_origin(origin) {}
  int Read(DWORD count, void* buf) override { return m_base->Read(count, buf); }
  int Write(DWORD count, const void* buf) override { return m_base->Write(count, buf); }
  DWORD Tell() override { return m_base->Tell() - m_origin; }
  int Seek(DWORD pos) override { return m_base->Seek(pos + m_origin); }
  DWORD Size() override { return m_base->Size() - m_origin; }
  int SeekEnd() override { return m_base->SeekEnd(); }
  CExifStream* m_base;
  DWORD m_origin;
};

// ---- TIFF structure ----
class CTiffReader {
public:
  explicit CTiffReader(CExifStream* s) : m_stream(s), m_order(0), m_ifd0(0) {}
  int ReadHeader();
  int ReadBytes(DWORD count, BYTE* buf);
  int ReadShorts(DWORD count, WORD* buf);
  int ReadLongs(DWORD count, DWORD* buf);
  int ReadRationals(DWORD count, DWORD* buf);
  int Seek(DWORD offset) { return m_stream->Seek(offset); }
  DWORD Size() { return m_stream->Size(); }
  CExifStream* m_stream;
  WORD m_order;
  DWORD m_ifd0;
};

struct TIFFENTRY {
  WORD tag, type;
  DWORD count;
  BYTE value[4];
};

class CTiffIfd {
public:
  CTiffIfd() : m_offset(0), m_next(0) {}
  int Load(CTiffReader& r, DWORD offset);
  const TIFFENTRY* Find(WORD tag) const;
  WORD GetType(WORD tag) const;
  DWORD GetCount(WORD tag) const;
  int GetValue(CTiffReader& r, WORD tag, void* buf, DWORD capacityBytes) const;
  int GetLongs(CTiffReader& r, WORD tag, DWORD* buf, DWORD capacity) const;
  void Clear();
  DWORD m_offset;
  std::vector<TIFFENTRY> m_entries;
  DWORD m_next;
};

struct TAGDEF {
  WORD tag;
  WORD type;  // low 14 bits the type number, 0 = SHORT or LONG
  DWORD count;
  const void* def;  // null when required
};

int TiffTypeSize(WORD type);
int ReadTag(const TAGDEF* table, WORD tag, void* buf, const CTiffIfd* ifd, CTiffReader& r);
int ReadTagArray(const TAGDEF* table, WORD tag, void* buf, DWORD capacity, const CTiffIfd* ifd, CTiffReader& r);
extern const TAGDEF g_exifTagDefs[];

// ---- images ----
class CRgbImage {
public:
  CRgbImage() : m_width(0), m_height(0), m_stride(0) {}
  int Create(LONG width, LONG height);
  CRgbImage* Rotate(int turn) const;
  LONG m_width, m_height;
  std::vector<BYTE> m_pixels;  // rows top first, R G B
  DWORD m_stride;
};

class CYccPlanes {
public:
  CYccPlanes(int h, int v) : m_h(h), m_v(v), m_width(0), m_height(0), m_cwidth(0), m_cheight(0), m_positioning(2) {
    m_coef[0] = 299; m_coef[1] = 1000; m_coef[2] = 587; m_coef[3] = 1000; m_coef[4] = 114; m_coef[5] = 1000;
  }
  int Allocate(LONG width, LONG height);
  int SetCoefficients(const DWORD rationals[6]);
  CRgbImage* ToRgb() const;
  BYTE* Y() { return m_data.data(); }
  BYTE* Cb() { return m_data.data() + (size_t)m_width * m_height; }
  BYTE* Cr() { return Cb() + (size_t)m_cwidth * m_cheight; }
  int m_h, m_v;
  LONG m_width, m_height, m_cwidth, m_cheight;
  int m_positioning;
  DWORD m_coef[6];
  std::vector<BYTE> m_data;
};

// Converts planes, band by band, into a rectangle of an RGB image. With
// co-sited vertical subsampling the last odd row of a band waits for the next
// band's first chroma row (it lies between the two).
class CYccToRgb {
public:
  static CYccToRgb* Create();
  // 1000 unless the rectangle lies inside the image.
  int SetTarget(CRgbImage* image, LONG x, LONG y, LONG width, LONG height);
  // Converts the band rows that the target still needs.
  int ConvertBand(const CYccPlanes& band);
  // Converts a row still waiting for a following band with its own chroma.
  void Finish();

private:
  struct Fixed {
    int64_t red = 0, green = 0, blue = 0;
  };
  void ConvertRow(const BYTE* y, const BYTE* cb0, const BYTE* cr0, const BYTE* cb1, const BYTE* cr1, LONG cwidth,
                  LONG row, int h, int positioning, const Fixed& f);

  CRgbImage* m_target = nullptr;
  LONG m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  LONG m_rowsLeft = 0;
  // The pending odd row of the last band.
  bool m_pending = false;
  LONG m_pendingRow = 0;
  int m_pendingH = 0, m_pendingV = 0, m_pendingPositioning = 0;
  Fixed m_pendingFixed;
  std::vector<BYTE> m_pendingY, m_pendingCb, m_pendingCr;
};

// One uncompressed image of a directory, read strip by strip as RGB or as
// YCbCr planes.
class CTiffStripImage {
public:
  CTiffStripImage(const CTiffIfd* ifd, CTiffReader& reader);
  int OpenRgb();
  int ReadRgb(CRgbImage** out);
  // The tags that must be present (0-terminated) and the tag definitions.
  int OpenYcc(const WORD* required, const TAGDEF* defs);
  int ReadYccPlanes(CYccPlanes** out);
  // The next rows (a multiple of the vertical factor) as planes.
  int ReadYccBand(LONG rows, CYccPlanes** out);
  // All rows converted to RGB in 16-row bands.
  int ReadYccRgb(CRgbImage** out);

private:
  int OpenBasic(WORD photometric, const TAGDEF* defs);
  int LoadStrip(DWORD index, DWORD bytes);

  const CTiffIfd* m_ifd;
  CTiffReader& m_reader;
  DWORD m_width = 0, m_height = 0, m_rowsPerStrip = 0;
  WORD m_photometric = 0, m_planar = 1;
  std::vector<DWORD> m_offsets, m_counts;
  std::vector<BYTE> m_strip;
  DWORD m_loaded = 0xFFFFFFFF;
  DWORD m_coef[6] = {299, 1000, 587, 1000, 114, 1000};
  int m_subH = 2, m_subV = 2, m_positioning = 1;
  DWORD m_rowsDone = 0;
};

// ---- files ----
class CExifTiffFile {
public:
  explicit CExifTiffFile(CExifStream* s);
  virtual ~CExifTiffFile();
  int LoadStructure(CTiffReader* reader);
  int Parse();
  bool IsRgb();
  bool IsYcc();
  int ReadPrimaryRgb(CRgbImage** out);
  int ReadPrimaryPlanes(CYccPlanes** out);
  virtual int ReadThumbnail(CRgbImage** out);
  void FreeIfds();

  CExifStream* m_stream;
  CTiffReader* m_reader;      // the reader directories are read through
  CTiffReader* m_ownReader;   // the reader over the file itself
  CTiffIfd* m_ifd0;
  CTiffIfd* m_ifd1;
  CTiffIfd* m_exif;
  CTiffIfd* m_gps;
  CTiffIfd* m_exif1;
  CTiffIfd* m_gps1;
  DWORD m_thumbOffsetBase;  // added to JPEGInterchangeFormat to reach file bytes
};

class CJpegDecoder {
public:
  explicit CJpegDecoder(CExifStream* s);
  ~CJpegDecoder();
  void Reset();
  int CheckBaseline();
  int ReadMarker(WORD& marker);
  int HandleSegment(WORD marker);
  int CheckQuantTables();
  int SetPlaneOrder(const int* planes);
  int Parse();
  int StartScan();
  void EndScan();
  int ReadImage(CYccPlanes** out);
  int ReadBand(LONG rows, CYccPlanes** out);
  int Width() const;
  int Height() const;

  struct Impl;
  Impl* d;
};

class CExifJpegFile : public CExifTiffFile {
public:
  explicit CExifJpegFile(CExifStream* s);
  ~CExifJpegFile() override;
  int Parse();
  int ReadPrimaryImage(CRgbImage** out);
  int ReadThumbnail(CRgbImage** out) override;
  CJpegDecoder m_decoder;
  CExifWindowStream* m_window;
  CTiffReader* m_windowReader;
  int m_positioning;
  DWORD m_coef[6];
  std::vector<std::pair<DWORD, DWORD>> m_app2;
};

void InverseDct8x8(int* block);
