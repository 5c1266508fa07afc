// Exif image assembly: RGB images from the JPEG primary image, from
// uncompressed RGB or YCbCr strips, and from thumbnails; the container's
// Exif readers.
#include "exifread.h"
#include "imgcodec.h"
#include "imgdib.h"

#include <cstring>
#include <memory>

namespace {
// Pictures beyond this many pixels are refused before memory is taken: a
// header can claim far more than the file holds.
const uint64_t kMaxExifPixels = 100ull * 1000 * 1000;
}

int CRgbImage::Create(LONG width, LONG height) {
  if (width < 1 || height < 1) return EXIF_E_ARG;
  if ((uint64_t)width * height > kMaxExifPixels) return EXIF_E_MEMORY;
  try {
    m_pixels.assign((size_t)width * height * 3, 0);
  } catch (...) {
    return EXIF_E_MEMORY;
  }
  m_width = width;
  m_height = height;
  m_stride = (DWORD)width * 3;
  return EXIF_OK;
}

CRgbImage* CRgbImage::Rotate(int turn) const {
  if (turn < 0 || turn > 3) return nullptr;
  std::unique_ptr<CRgbImage> out(new CRgbImage);
  bool swap = turn & 1;
  if (out->Create(swap ? m_height : m_width, swap ? m_width : m_height)) return nullptr;
  for (LONG y = 0; y < m_height; ++y)
    for (LONG x = 0; x < m_width; ++x) {
      LONG tx, ty;
      switch (turn) {
        case 1: tx = m_height - 1 - y; ty = x; break;
        case 2: tx = m_width - 1 - x; ty = m_height - 1 - y; break;
        case 3: tx = y; ty = m_width - 1 - x; break;
        default: tx = x; ty = y; break;
      }
      std::memcpy(&out->m_pixels[(size_t)ty * out->m_stride + tx * 3], &m_pixels[(size_t)y * m_stride + x * 3], 3);
    }
  return out.release();
}

int CYccPlanes::Allocate(LONG width, LONG height) {
  if ((m_h != 1 && m_h != 2) || (m_v != 1 && m_v != 2)) return EXIF_E_UNSUPPORTED;
  if (width < 1 || height < 1 || width % m_h || height % m_v) return EXIF_E_ARG;
  if ((uint64_t)width * height > kMaxExifPixels) return EXIF_E_MEMORY;
  m_width = width;
  m_height = height;
  m_cwidth = width / m_h;
  m_cheight = (height + m_v - 1) / m_v;
  try {
    m_data.assign((size_t)width * height + 2 * (size_t)m_cwidth * m_cheight, 0);
  } catch (...) {
    return EXIF_E_MEMORY;
  }
  return EXIF_OK;
}

int CYccPlanes::SetCoefficients(const DWORD r[6]) {
  if (!r[1] || !r[3] || !r[5]) return EXIF_E_COEFF;
  std::memcpy(m_coef, r, sizeof m_coef);
  return EXIF_OK;
}

namespace {
inline BYTE ToByte(int64_t x) {
  if (x < 0) return 0;
  if (x >= 16711680) return 255;
  return (BYTE)((x + 32767 + ((x >> 16) & 1)) >> 16);
}
inline int Avg2(int a, int b) { return (a + b + ((a + b) / 2 & 1)) / 2; }
inline int Avg4(int s) { return (s + (s / 2 & 3)) / 4; }
}

int YccToRgbRows(const CYccPlanes& p, CRgbImage& out, LONG firstRow, LONG rows) {
  auto fix = [](DWORD n, DWORD d) -> int64_t { return d ? (int64_t)(((uint64_t)n * 65536 * 2 / d + 1) / 2) : 0; };
  int64_t LR = fix(p.m_coef[0], p.m_coef[1]), LG = fix(p.m_coef[2], p.m_coef[3]), LB = fix(p.m_coef[4], p.m_coef[5]);
  if (!LG) return EXIF_E_COEFF;
  const BYTE* Y = p.m_data.data();
  const BYTE* Cb = Y + (size_t)p.m_width * p.m_height;
  const BYTE* Cr = Cb + (size_t)p.m_cwidth * p.m_cheight;
  for (LONG y = 0; y < rows && firstRow + y < out.m_height && y < p.m_height; ++y) {
    BYTE* o = &out.m_pixels[(size_t)(firstRow + y) * out.m_stride];
    LONG cy = y / p.m_v;
    bool between = p.m_positioning == 2 && p.m_v == 2 && (y % 2) == 1;
    LONG cy2 = between && cy + 1 < p.m_cheight ? cy + 1 : cy;
    for (LONG x = 0; x < out.m_width && x < p.m_width; ++x) {
      int yv = Y[(size_t)y * p.m_width + x];
      LONG cx = x / p.m_h;
      int cb, cr;
      bool hBetween = p.m_positioning == 2 && p.m_h == 2 && (x % 2) == 1;
      LONG cx2 = hBetween && cx + 1 < p.m_cwidth ? cx + 1 : cx;
      auto at = [&](const BYTE* pl, LONG px, LONG py) { return (int)pl[(size_t)py * p.m_cwidth + px]; };
      if (p.m_positioning == 2 && (hBetween || between)) {
        if (hBetween && between) {
          cb = Avg4(at(Cb, cx, cy) + at(Cb, cx2, cy) + at(Cb, cx, cy2) + at(Cb, cx2, cy2));
          cr = Avg4(at(Cr, cx, cy) + at(Cr, cx2, cy) + at(Cr, cx, cy2) + at(Cr, cx2, cy2));
        } else if (hBetween) {
          cb = Avg2(at(Cb, cx, cy), at(Cb, cx2, cy));
          cr = Avg2(at(Cr, cx, cy), at(Cr, cx2, cy));
        } else {
          cb = Avg2(at(Cb, cx, cy), at(Cb, cx, cy2));
          cr = Avg2(at(Cr, cx, cy), at(Cr, cx, cy2));
        }
      } else {
        cb = at(Cb, cx, cy);
        cr = at(Cr, cx, cy);
      }
      int64_t Rp = 2 * ((int64_t)yv * 32768 + (int64_t)(cr - 128) * (65536 - LR));
      int64_t Bp = 2 * ((int64_t)yv * 32768 + (int64_t)(cb - 128) * (65536 - LB));
      int R = ToByte(Rp), B = ToByte(Bp);
      int64_t G = ((int64_t)yv * 65536 - R * LR - B * LB + LG / 2) / LG;
      o[x * 3] = (BYTE)R;
      o[x * 3 + 1] = (BYTE)(G < 0 ? 0 : G > 255 ? 255 : G);
      o[x * 3 + 2] = (BYTE)B;
    }
  }
  return EXIF_OK;
}

CRgbImage* CYccPlanes::ToRgb() const {
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  if (img->Create(m_width, m_height) || YccToRgbRows(*this, *img, 0, m_height)) return nullptr;
  return img.release();
}

// ---- uncompressed strips ----
namespace {
const DWORD kMaxStrips = 1u << 20;

struct StripInfo {
  DWORD width = 0, height = 0, rowsPerStrip = 0;
  WORD planar = 1;
  std::vector<DWORD> offsets, counts;
};

int ReadBasic(const CTiffIfd* ifd, CTiffReader& r, StripInfo& s, WORD photometric) {
  WORD pi;
  int rc = ReadTag(g_exifTagDefs, 262, &pi, ifd, r);
  if (rc) return rc;
  if (pi != photometric) return EXIF_E_PHOTOMETRIC;
  for (WORD tag : {258, 259, 277, 278, 296})
    if (!ifd->Find(tag)) return EXIF_E_MISSING;
  if ((rc = ReadTag(g_exifTagDefs, 256, &s.width, ifd, r)) || (rc = ReadTag(g_exifTagDefs, 257, &s.height, ifd, r))) return rc;
  WORD unit;
  if ((rc = ReadTag(g_exifTagDefs, 284, &s.planar, ifd, r)) || (rc = ReadTag(g_exifTagDefs, 296, &unit, ifd, r))) return rc;
  if (!s.width || !s.height || (s.planar != 1 && s.planar != 2) || unit < 1 || unit > 3) return EXIF_E_VALUE;
  if (s.width > 65535 || s.height > 65535) return EXIF_E_VALUE;
  DWORD res[2];
  if ((rc = ReadTag(g_exifTagDefs, 282, res, ifd, r)) || (rc = ReadTag(g_exifTagDefs, 283, res, ifd, r))) return rc;
  WORD comp, spp;
  if ((rc = ReadTag(g_exifTagDefs, 259, &comp, ifd, r)) || (rc = ReadTag(g_exifTagDefs, 277, &spp, ifd, r))) return rc;
  if (comp != 1 || spp != 3) return EXIF_E_UNSUPPORTED;
  const TIFFENTRY* bps = ifd->Find(258);
  if (!bps || bps->count != 3) return EXIF_E_COUNT;
  WORD b[3];
  if ((rc = ifd->GetValue(r, 258, b, sizeof b))) return rc;
  if (b[0] != 8 || b[1] != 8 || b[2] != 8) return EXIF_E_UNSUPPORTED;
  if (!ifd->Find(273) || !ifd->Find(279)) return EXIF_E_MISSING;
  DWORD n = ifd->GetCount(273);
  if (n != ifd->GetCount(279)) return EXIF_E_COUNT;
  if (n == 0 || n > kMaxStrips) return EXIF_E_VALUE;
  if ((rc = ReadTag(g_exifTagDefs, 278, &s.rowsPerStrip, ifd, r))) return rc;
  if (!s.rowsPerStrip) return EXIF_E_VALUE;
  if (s.rowsPerStrip > s.height) s.rowsPerStrip = s.height;
  s.offsets.resize(n);
  s.counts.resize(n);
  if ((rc = ifd->GetLongs(r, 273, s.offsets.data(), n)) || (rc = ifd->GetLongs(r, 279, s.counts.data(), n))) return rc;
  return EXIF_OK;
}

int ReadStrip(CTiffReader& r, DWORD offset, DWORD count, BYTE* buf) {
  if ((uint64_t)offset + count > r.Size()) return EXIF_E_VALUE;
  int rc = r.Seek(offset);
  return rc ? rc : r.ReadBytes(count, buf);
}

int ReadRgbStrips(const CTiffIfd* ifd, CTiffReader& r, CRgbImage** out) {
  *out = nullptr;
  StripInfo s;
  int rc = ReadBasic(ifd, r, s, 2);
  if (rc) return rc;
  DWORD perPlane = (s.height + s.rowsPerStrip - 1) / s.rowsPerStrip;
  if (s.offsets.size() != perPlane * (s.planar == 1 ? 1 : 3)) return EXIF_E_VALUE;
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  if ((rc = img->Create((LONG)s.width, (LONG)s.height))) return rc;
  std::vector<BYTE> buf;
  for (DWORD i = 0; i < perPlane; ++i) {
    DWORD first = i * s.rowsPerStrip;
    DWORD rows = first + s.rowsPerStrip > s.height ? s.height - first : s.rowsPerStrip;
    if (s.planar == 1) {
      DWORD bytes = rows * s.width * 3;
      if (s.counts[i] != bytes) return EXIF_E_VALUE;
      if ((rc = ReadStrip(r, s.offsets[i], bytes, &img->m_pixels[(size_t)first * img->m_stride]))) return rc;
    } else {
      DWORD bytes = rows * s.width;
      buf.resize(bytes);
      for (int c = 0; c < 3; ++c) {
        DWORD k = i + c * perPlane;
        if (s.counts[k] != bytes) return EXIF_E_VALUE;
        if ((rc = ReadStrip(r, s.offsets[k], bytes, buf.data()))) return rc;
        for (DWORD j = 0; j < bytes; ++j) img->m_pixels[(size_t)first * img->m_stride + j * 3 + c] = buf[j];
      }
    }
  }
  *out = img.release();
  return EXIF_OK;
}

int ReadYccStrips(const CTiffIfd* ifd, CTiffReader& r, const WORD* required, CYccPlanes** out) {
  *out = nullptr;
  StripInfo s;
  int rc = ReadBasic(ifd, r, s, 6);
  if (rc) return rc;
  for (const WORD* t = required; *t; ++t)
    if (!ifd->Find(*t)) return EXIF_E_MISSING;
  if (s.planar != 1) return EXIF_E_UNSUPPORTED;
  DWORD coef[6], ref[12];
  WORD sub[2], pos;
  if ((rc = ReadTag(g_exifTagDefs, 529, coef, ifd, r)) || (rc = ReadTag(g_exifTagDefs, 530, sub, ifd, r)) ||
      (rc = ReadTag(g_exifTagDefs, 531, &pos, ifd, r)) || (rc = ReadTag(g_exifTagDefs, 532, ref, ifd, r)))
    return rc;
  for (int i = 1; i < 6; i += 2)
    if (!coef[i]) return EXIF_E_VALUE;
  for (int i = 1; i < 12; i += 2)
    if (!ref[i]) return EXIF_E_VALUE;
  int H = sub[0], V = sub[1];
  if ((H != 1 && H != 2 && H != 4) || (V != 1 && V != 2 && V != 4) || H < V || s.width % H || s.height % V ||
      (pos != 1 && pos != 2))
    return EXIF_E_VALUE;
  if (H > 2 || V > 2) return EXIF_E_UNSUPPORTED;
  std::unique_ptr<CYccPlanes> p(new CYccPlanes(H, V));
  if ((rc = p->Allocate((LONG)s.width, (LONG)s.height))) return rc;
  p->m_positioning = pos;
  p->SetCoefficients(coef);
  if (s.rowsPerStrip % V) return EXIF_E_VALUE;
  DWORD unitBytes = (DWORD)(H * V + 2);
  DWORD unitsPerRow = s.width / H;
  DWORD perStrip = s.rowsPerStrip / V * unitsPerRow * unitBytes;
  DWORD strips = (s.height + s.rowsPerStrip - 1) / s.rowsPerStrip;
  if (s.offsets.size() != strips) return EXIF_E_VALUE;
  std::vector<BYTE> buf(perStrip);
  for (DWORD i = 0; i < strips; ++i) {
    DWORD first = i * s.rowsPerStrip;
    DWORD rows = first + s.rowsPerStrip > s.height ? s.height - first : s.rowsPerStrip;
    DWORD need = rows / V * unitsPerRow * unitBytes;
    if (s.counts[i] > perStrip || s.counts[i] < need) return EXIF_E_VALUE;
    if ((rc = ReadStrip(r, s.offsets[i], need, buf.data()))) return rc;
    const BYTE* u = buf.data();
    for (DWORD ur = 0; ur < rows / V; ++ur)
      for (DWORD ux = 0; ux < unitsPerRow; ++ux, u += unitBytes) {
        DWORD ly = first + ur * V, lx = ux * H;
        for (int vy = 0; vy < V; ++vy)
          for (int hx = 0; hx < H; ++hx) p->Y()[(size_t)(ly + vy) * p->m_width + lx + hx] = u[vy * H + hx];
        size_t c = (size_t)(ly / V) * p->m_cwidth + ux;
        p->Cb()[c] = u[H * V];
        p->Cr()[c] = u[H * V + 1];
      }
  }
  *out = p.release();
  return EXIF_OK;
}

const WORD kYccRequired0[] = {258, 259, 277, 278, 296, 530, 531, 0};
const WORD kYccRequired1[] = {258, 259, 277, 278, 296, 0};
}

int CExifTiffFile::ReadPrimaryRgb(CRgbImage** out) {
  *out = nullptr;
  if (!m_ifd0 || !m_reader) return EXIF_E_STATE;
  if (IsRgb()) return ReadRgbStrips(m_ifd0, *m_reader, out);
  if (IsYcc()) {
    CYccPlanes* p = nullptr;
    int rc = ReadYccStrips(m_ifd0, *m_reader, kYccRequired0, &p);
    if (rc) return rc;
    *out = p->ToRgb();
    delete p;
    return *out ? EXIF_OK : EXIF_E_MEMORY;
  }
  return EXIF_E_UNSUPPORTED;
}

int CExifTiffFile::ReadPrimaryPlanes(CYccPlanes** out) {
  *out = nullptr;
  if (!m_ifd0 || !m_reader) return EXIF_E_STATE;
  return ReadYccStrips(m_ifd0, *m_reader, kYccRequired0, out);
}

int CExifTiffFile::ReadThumbnail(CRgbImage** out) {
  *out = nullptr;
  if (!m_ifd1 || !m_reader) return EXIF_E_STATE;
  CTiffReader& r = *m_reader;
  if (m_ifd1->Find(262)) {
    WORD pi = 0;
    int rc = ReadTag(g_exifTagDefs, 262, &pi, m_ifd1, r);
    if (rc) return rc;
    if (pi != 2 && pi != 6) return EXIF_E_UNSUPPORTED;
    CRgbImage* img = nullptr;
    rc = ReadRgbStrips(m_ifd1, r, &img);
    if (rc == EXIF_E_PHOTOMETRIC) {
      CYccPlanes* p = nullptr;
      if ((rc = ReadYccStrips(m_ifd1, r, kYccRequired1, &p))) return rc;
      img = p->ToRgb();
      delete p;
      if (!img) return EXIF_E_MEMORY;
    } else if (rc) {
      return rc;
    }
    WORD o = 1;
    if ((rc = ReadTag(g_exifTagDefs, 274, &o, m_ifd1, r))) { delete img; return rc; }
    int turn;
    switch (o) {
      case 1: *out = img; return EXIF_OK;
      case 3: turn = 2; break;
      case 6: turn = 1; break;
      case 8: turn = 3; break;
      case 2: case 4: case 5: case 7: delete img; return EXIF_E_MEMORY;
      default: delete img; return EXIF_E_VALUE;
    }
    *out = img->Rotate(turn);
    delete img;
    return *out ? EXIF_OK : EXIF_E_MEMORY;
  }
  if (m_ifd1->Find(513)) {
    DWORD off = 0, len = 0;
    if (m_ifd1->GetLongs(r, 513, &off, 1) || m_ifd1->GetLongs(r, 514, &len, 1)) return EXIF_E_VALUE;
    if (len > 65535) return EXIF_E_THUMB_SIZE;
    if (off == 0 || len < 4) return EXIF_E_UNSUPPORTED;
    std::vector<BYTE> bytes(len);
    if ((uint64_t)off + len > r.Size() || r.Seek(off) || r.ReadBytes(len, bytes.data())) return EXIF_E_VALUE;
    CExifMemStream mem;
    int rc = mem.Alloc(len);
    if (!rc) rc = mem.Assign(len, bytes.data());
    if (rc) return rc;
    mem.Seek(0);
    CJpegDecoder dec(&mem);
    CYccPlanes* p = nullptr;
    if ((rc = dec.Parse()) || (rc = dec.ReadImage(&p))) return rc;
    *out = p->ToRgb();
    delete p;
    return *out ? EXIF_OK : EXIF_E_MEMORY;
  }
  return EXIF_E_VALUE;
}

int CExifJpegFile::ReadThumbnail(CRgbImage** out) { return CExifTiffFile::ReadThumbnail(out); }

int CExifJpegFile::ReadPrimaryImage(CRgbImage** out) {
  *out = nullptr;
  if (!m_ifd0 || !m_exif || !m_reader) return EXIF_E_STATE;
  CTiffReader& r = *m_reader;
  DWORD res[2];
  if (m_ifd0->Find(282) && ReadTag(g_exifTagDefs, 282, res, m_ifd0, r)) return EXIF_E_VALUE;
  if (m_ifd0->Find(283) && ReadTag(g_exifTagDefs, 283, res, m_ifd0, r)) return EXIF_E_VALUE;
  WORD unit, pos;
  int rc;
  if ((rc = ReadTag(g_exifTagDefs, 296, &unit, m_ifd0, r))) return rc;
  if (unit < 1 || unit > 3) return EXIF_E_VALUE;
  if (!m_ifd0->Find(531)) return EXIF_E_MISSING;
  if ((rc = ReadTag(g_exifTagDefs, 531, &pos, m_ifd0, r))) return rc;
  if (pos != 1 && pos != 2) return EXIF_E_VALUE;
  DWORD coef[6], ref[12];
  if ((rc = ReadTag(g_exifTagDefs, 529, coef, m_ifd0, r)) || (rc = ReadTag(g_exifTagDefs, 532, ref, m_ifd0, r))) return rc;
  for (int i = 1; i < 6; i += 2)
    if (!coef[i]) return EXIF_E_VALUE;
  for (int i = 1; i < 12; i += 2)
    if (!ref[i]) return EXIF_E_VALUE;
  if (!m_exif->Find(37121)) return EXIF_E_MISSING;
  BYTE cc[4];
  if ((rc = ReadTag(g_exifTagDefs, 37121, cc, m_exif, r))) return rc;
  bool seen[4] = {false, false, false, false};
  for (BYTE b : cc) {
    if (b > 3 || seen[b]) return EXIF_E_UNSUPPORTED;
    seen[b] = true;
  }
  if (cc[3] != 0) return EXIF_E_UNSUPPORTED;
  int planes[3] = {cc[0] - 1, cc[1] - 1, cc[2] - 1};
  m_decoder.SetPlaneOrder(planes);
  LONG fw = m_decoder.Width(), fh = m_decoder.Height();
  LONG w = fw, h = fh;
  DWORD px, py;
  const TIFFENTRY* ex = m_exif->Find(40962);
  const TIFFENTRY* ey = m_exif->Find(40963);
  if (ex && ex->count == 1 && !m_exif->GetLongs(r, 40962, &px, 1) && px) w = (LONG)px;
  if (ey && ey->count == 1 && !m_exif->GetLongs(r, 40963, &py, 1) && py) h = (LONG)py;
  if (w > fw + 16) return EXIF_E_ARG;
  if (w > 65535 || h > 65535) return EXIF_E_ARG;
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  if ((rc = img->Create(w, h))) return rc;
  LONG done = 0;
  while (done < fh) {
    CYccPlanes* band = nullptr;
    if ((rc = m_decoder.ReadBand(16, &band))) {
      m_decoder.EndScan();
      return rc;
    }
    band->m_positioning = pos;
    band->SetCoefficients(coef);
    if (band->m_width < w && w > fw) {
      delete band;
      m_decoder.EndScan();
      return EXIF_E_ARG;
    }
    LONG rows = band->m_height;
    if (done + rows > fh) rows = fh - done;
    YccToRgbRows(*band, *img, done, rows);
    done += band->m_height;
    delete band;
  }
  *out = img.release();
  return EXIF_OK;
}

// ---- the container's readers ----
namespace {
int ReadExifImage(const char* path, std::unique_ptr<CRgbImage>& img) {
  std::string ext = ImgLowerExt(path);
  if (ext != ".jpg" && ext != ".tif") return 0;
  CExifFileStream s;
  if (!s.Open(path)) return 0;
  CRgbImage* out = nullptr;
  int rc;
  if (ext == ".jpg") {
    CExifJpegFile f(&s);
    rc = f.Parse();
    if (!rc) rc = f.ReadPrimaryImage(&out);
  } else {
    CExifTiffFile f(&s);
    rc = f.Parse();
    if (!rc) {
      if (f.IsRgb()) {
        rc = f.ReadPrimaryRgb(&out);
      } else {
        CYccPlanes* p = nullptr;
        rc = f.ReadPrimaryPlanes(&p);
        if (!rc) {
          out = p->ToRgb();
          if (!out) rc = EXIF_E_MEMORY;
        }
        delete p;
      }
    }
  }
  img.reset(out);
  return rc == EXIF_OK && out ? 1 : 0;
}

void FillInfo(BITMAPINFOHEADER* info, LONG w, LONG h) {
  std::memset(info, 0, sizeof *info);
  info->biSize = 40;
  info->biWidth = w;
  info->biHeight = h;
  info->biPlanes = 1;
  info->biBitCount = 24;
}
}

int ExifReadInfo(BITMAPINFOHEADER* info, LPCSTR path) {
  std::unique_ptr<CRgbImage> img;
  if (!ReadExifImage(path, img)) return 0;
  FillInfo(info, img->m_width, img->m_height);
  return 1;
}

int ExifLoadPixels(LPCSTR path, void* dib, BYTE* bits) {
  std::unique_ptr<CRgbImage> img;
  if (!ReadExifImage(path, img)) return 0;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  if (h->biWidth != img->m_width || h->biHeight != img->m_height || h->biBitCount != 24) return 0;
  FillInfo(h, img->m_width, img->m_height);
  if (!bits) bits = DibGetBits(dib);
  DWORD stride = DibRowBytes(img->m_width, 24);
  for (LONG y = 0; y < img->m_height; ++y) {
    const BYTE* in = &img->m_pixels[(size_t)y * img->m_stride];
    BYTE* out = bits + (size_t)(img->m_height - 1 - y) * stride;
    for (LONG x = 0; x < img->m_width; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  return 1;
}
