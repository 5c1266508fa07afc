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

// Gives a black picture of three bytes per pixel with unpadded rows. The size fields change only
// after the memory is obtained, so a failed call leaves them as they were.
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

// Turns clockwise by quarter turns and returns a new image that the caller owns, or null. With
// turn 1 a 4 x 3 picture becomes 3 x 4, and its pixel (0, 0) lands at (2, 0), the top right.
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
  // Both sides must be whole multiples of the subsampling, so each chroma sample has its full set
  // of luma samples.
  if (width < 1 || height < 1 || width % m_h || height % m_v) return EXIF_E_ARG;
  if ((uint64_t)width * height > kMaxExifPixels) return EXIF_E_MEMORY;
  m_width = width;
  m_height = height;
  m_cwidth = width / m_h;
  m_cheight = (height + m_v - 1) / m_v;
  try {
    // One buffer holds Y, then Cb, then Cr; ConvertBand finds the planes by these sizes. A 16 x 16
    // picture with 2 x 2 subsampling takes 256 + 2 * 64 = 384 bytes.
    m_data.assign((size_t)width * height + 2 * (size_t)m_cwidth * m_cheight, 0);
  } catch (...) {
    return EXIF_E_MEMORY;
  }
  return EXIF_OK;
}

// r holds three fractions, for red, green and blue, each as numerator and denominator. A zero
// denominator is refused and the former coefficients stay.
int CYccPlanes::SetCoefficients(const DWORD r[6]) {
  if (!r[1] || !r[3] || !r[5]) return EXIF_E_COEFF;
  std::memcpy(m_coef, r, sizeof m_coef);
  return EXIF_OK;
}

namespace {
// Turns a 16.16 value into a byte, clipping at 0 and at 255 * 65536 = 16711680. Halves go to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4, because the extra 1 is added only when the whole
// part is odd.
inline BYTE ToByte(int64_t x) {
  if (x < 0) return 0;
  if (x >= 16711680) return 255;
  return (BYTE)((x + 32767 + ((x >> 16) & 1)) >> 16);
}
// Averages two samples with halves going to the even side: 1 and 2 give 2, and 2 and 3 give 2 as
// well.
inline int Avg2(int a, int b) { return (a + b + ((a + b) / 2 & 1)) / 2; }
// The same rounding for a sum of four: 6 (1.5) gives 2, and 10 (2.5) gives 2.
inline int Avg4(int s) { return (s + (s / 2 & 3)) / 4; }
}

CYccToRgb* CYccToRgb::Create() { return new CYccToRgb; }

// Sets the rectangle to fill and starts again at its first row, dropping a row still waiting from
// earlier use. It must come before ConvertBand. The image is not owned and has to outlive the
// conversion.
int CYccToRgb::SetTarget(CRgbImage* image, LONG x, LONG y, LONG width, LONG height) {
  if (!image || x < 0 || y < 0 || width < 1 || height < 1 || x + width > image->m_width || y + height > image->m_height)
    return EXIF_E_ARG;
  m_target = image;
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  m_rowsLeft = height;
  m_pending = false;
  return EXIF_OK;
}

// One luma row; cb1/cr1 are the following chroma row when the row lies
// between two chroma rows (co-sited), else null.
void CYccToRgb::ConvertRow(const BYTE* Y, const BYTE* Cb, const BYTE* Cr, const BYTE* Cb1, const BYTE* Cr1, LONG cwidth,
                           LONG row, int h, int positioning, const Fixed& f) {
  BYTE* o = &m_target->m_pixels[(size_t)row * m_target->m_stride + (size_t)m_x * 3];
  const LONG lastC = cwidth - 1;
  for (LONG i = 0; i < m_width; ++i) {
    // Columns are counted in the whole picture, so m_x shifts the reading in the planes as well as
    // the writing.
    LONG x = m_x + i;
    int yv = Y[x];
    LONG cx = x / h;
    // With co-sited chroma an even column sits on a sample and an odd one halfway to the next.
    // With other positioning the sample is used as it is for both columns.
    bool hBetween = positioning == 2 && h == 2 && (x % 2) == 1;
    // The last column has no right neighbour and uses its own sample twice.
    LONG cx2 = hBetween && cx + 1 <= lastC ? cx + 1 : cx;
    int cb, cr;
    if (hBetween && Cb1) {
      cb = Avg4(Cb[cx] + Cb[cx2] + Cb1[cx] + Cb1[cx2]);
      cr = Avg4(Cr[cx] + Cr[cx2] + Cr1[cx] + Cr1[cx2]);
    } else if (hBetween) {
      cb = Avg2(Cb[cx], Cb[cx2]);
      cr = Avg2(Cr[cx], Cr[cx2]);
    } else if (Cb1) {
      cb = Avg2(Cb[cx], Cb1[cx]);
      cr = Avg2(Cr[cx], Cr1[cx]);
    } else {
      cb = Cb[cx];
      cr = Cr[cx];
    }
    // This is Y + (Cr - 128) * (2 - 2 * red) in 16.16 fixed point. With red = 0.299, Y = 100 and
    // Cr = 228 it gives 100 + 100 * 1.402 = 240.2, stored as 240.
    int64_t Rp = 2 * ((int64_t)yv * 32768 + (int64_t)(cr - 128) * (65536 - f.red));
    int64_t Bp = 2 * ((int64_t)yv * 32768 + (int64_t)(cb - 128) * (65536 - f.blue));
    int R = ToByte(Rp), B = ToByte(Bp);
    // Green comes from red and blue before they are clipped (both are in
    // 16.16 fixed point here): where red or blue lies outside 0 to 255, the
    // clipped values would shift green by up to a third of the range.
    const int64_t den = f.green * 65536;
    // Solves Y = red * R + green * G + blue * B for G. Both sides of the division carry a scale of
    // 2 to the power 32, and den / 2 rounds the quotient.
    int64_t G = ((int64_t)yv * 65536 * 65536 - Rp * f.red - Bp * f.blue + den / 2) / den;
    o[i * 3] = (BYTE)R;
    o[i * 3 + 1] = (BYTE)(G < 0 ? 0 : G > 255 ? 255 : G);
    o[i * 3 + 2] = (BYTE)B;
  }
}

// Writes the row still waiting when no further band comes, using its own chroma row alone. Call it
// after the last ConvertBand; without it that row would stay black.
void CYccToRgb::Finish() {
  if (!m_pending) return;
  m_pending = false;
  ConvertRow(m_pendingY.data(), m_pendingCb.data(), m_pendingCr.data(), nullptr, nullptr, (LONG)m_pendingCb.size(), m_pendingRow, m_pendingH,
             m_pendingPositioning, m_pendingFixed);
}

// Converts the next rows of the target from one band, so bands must arrive from top to bottom. An
// odd last row may be held back until the following call or Finish.
int CYccToRgb::ConvertBand(const CYccPlanes& p) {
  if (!m_target) return EXIF_E_STATE;
  // Rounds a fraction to 16.16 by working with one extra bit: 299 / 1000 gives 39190, then 39191 /
  // 2 = 19595. A zero denominator yields 0, which is refused below when it concerns green.
  auto fix = [](DWORD n, DWORD d) -> int64_t { return d ? (int64_t)(((uint64_t)n * 65536 * 2 / d + 1) / 2) : 0; };
  Fixed f;
  f.red = fix(p.m_coef[0], p.m_coef[1]);
  f.green = fix(p.m_coef[2], p.m_coef[3]);
  f.blue = fix(p.m_coef[4], p.m_coef[5]);
  if (!f.green) return EXIF_E_COEFF;
  // The left edge must fall on a chroma sample, and the band must reach the right edge of the
  // target.
  if (m_x % p.m_h || p.m_width < m_x + m_width) return EXIF_E_ARG;
  const BYTE* Y = p.m_data.data();
  const BYTE* Cb = Y + (size_t)p.m_width * p.m_height;
  const BYTE* Cr = Cb + (size_t)p.m_cwidth * p.m_cheight;
  if (m_pending) {
    // The waiting row lies between its own chroma row and this band's first.
    m_pending = false;
    // With a different subsampling the new chroma row doesn't match the waiting one, so the row is
    // finished from its own chroma.
    bool same = p.m_h == m_pendingH && p.m_v == m_pendingV;
    ConvertRow(m_pendingY.data(), m_pendingCb.data(), m_pendingCr.data(), same ? Cb : nullptr, same ? Cr : nullptr,
               (LONG)m_pendingCb.size(), m_pendingRow, m_pendingH, m_pendingPositioning, m_pendingFixed);
  }
  // Rows beyond the target are ignored, as when a band of 16 rows meets a target with only 10
  // left.
  LONG rows = p.m_height < m_rowsLeft ? p.m_height : m_rowsLeft;
  bool coSitedV = p.m_positioning == 2 && p.m_v == 2;
  for (LONG y = 0; y < rows; ++y) {
    LONG row = m_y + (m_height - m_rowsLeft);
    --m_rowsLeft;
    LONG cy = y / p.m_v;
    const BYTE* yRow = Y + (size_t)y * p.m_width;
    const BYTE* cbRow = Cb + (size_t)cy * p.m_cwidth;
    const BYTE* crRow = Cr + (size_t)cy * p.m_cwidth;
    // Odd rows lie between chroma rows cy and cy + 1. In a band of 16 rows, row 13 blends chroma
    // rows 6 and 7, while row 15 would need row 8, which belongs to the next band.
    if (coSitedV && (y % 2) == 1) {
      if (cy + 1 < p.m_cheight) {
        ConvertRow(yRow, cbRow, crRow, cbRow + p.m_cwidth, crRow + p.m_cwidth, p.m_cwidth, row, p.m_h, p.m_positioning, f);
        continue;
      }
      // On the target's last row nothing follows, so the code falls through and uses the row's own
      // chroma.
      if (m_rowsLeft > 0) {
        // Last row of the band: it waits for the next band's first chroma row.
        m_pending = true;
        m_pendingRow = row;
        m_pendingH = p.m_h;
        m_pendingV = p.m_v;
        m_pendingPositioning = p.m_positioning;
        m_pendingFixed = f;
        // The samples are copied because the callers delete the band right after ConvertBand.
        m_pendingY.assign(yRow, yRow + p.m_width);
        m_pendingCb.assign(cbRow, cbRow + p.m_cwidth);
        m_pendingCr.assign(crRow, crRow + p.m_cwidth);
        continue;
      }
    }
    ConvertRow(yRow, cbRow, crRow, nullptr, nullptr, p.m_cwidth, row, p.m_h, p.m_positioning, f);
  }
  return EXIF_OK;
}

// Treats the whole set of planes as a single band. The caller owns the image; null stands for any
// failure.
CRgbImage* CYccPlanes::ToRgb() const {
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  if (img->Create(m_width, m_height)) return nullptr;
  std::unique_ptr<CYccToRgb> conv(CYccToRgb::Create());
  if (conv->SetTarget(img.get(), 0, 0, m_width, m_height) || conv->ConvertBand(*this)) return nullptr;
  conv->Finish();
  return img.release();
}

// ---- uncompressed strips ----
namespace {
// Bounds the two strip tables before they are sized from a count in the file: at most 1048576
// entries each.
const DWORD kMaxStrips = 1u << 20;

}  // namespace

// Keeps only references, so the directory and the reader must outlive this object. OpenRgb or
// OpenYcc checks the layout and loads the strip tables; the matching read call may come only after
// that succeeded.
CTiffStripImage::CTiffStripImage(const CTiffIfd* ifd, CTiffReader& reader) : m_ifd(ifd), m_reader(reader) {}

// Does the checks that RGB and YCbCr strips share, and loads the strip tables. It can run again on
// the same object, as ReadThumbnail does when it tries RGB first and YCbCr second.
int CTiffStripImage::OpenBasic(WORD photometric, const TAGDEF* defs) {
  const CTiffIfd* ifd = m_ifd;
  CTiffReader& r = m_reader;
  if (!ifd) return EXIF_E_STATE;
  WORD pi;
  int rc = ReadTag(defs, 262, &pi, ifd, r);
  if (rc) return rc;
  // This has its own code and comes before the layout checks, because ReadThumbnail takes it as
  // the sign to try YCbCr.
  if (pi != photometric) return EXIF_E_PHOTOMETRIC;
  m_photometric = pi;
  for (WORD tag : {258, 259, 277, 278, 296})
    if (!ifd->Find(tag)) return EXIF_E_MISSING;
  if ((rc = ReadTag(defs, 256, &m_width, ifd, r)) || (rc = ReadTag(defs, 257, &m_height, ifd, r))) return rc;
  WORD unit;
  if ((rc = ReadTag(defs, 284, &m_planar, ifd, r)) || (rc = ReadTag(defs, 296, &unit, ifd, r))) return rc;
  if (!m_width || !m_height || (m_planar != 1 && m_planar != 2) || unit < 1 || unit > 3) return EXIF_E_VALUE;
  if (m_width > 65535 || m_height > 65535) return EXIF_E_VALUE;
  DWORD res[2];
  // The values are not used; the reads only make sure that both tags can be read.
  if ((rc = ReadTag(defs, 282, res, ifd, r)) || (rc = ReadTag(defs, 283, res, ifd, r))) return rc;
  WORD comp, spp;
  if ((rc = ReadTag(defs, 259, &comp, ifd, r)) || (rc = ReadTag(defs, 277, &spp, ifd, r))) return rc;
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
  if ((rc = ReadTag(defs, 278, &m_rowsPerStrip, ifd, r))) return rc;
  if (!m_rowsPerStrip) return EXIF_E_VALUE;
  // Without this cap a huge value would make the strip count wrap: with a height of 100 and
  // 4294967295 rows per strip, the sum becomes 98 and the count 0.
  if (m_rowsPerStrip > m_height) m_rowsPerStrip = m_height;
  m_offsets.resize(n);
  m_counts.resize(n);
  if ((rc = ifd->GetLongs(r, 273, m_offsets.data(), n)) || (rc = ifd->GetLongs(r, 279, m_counts.data(), n))) return rc;
  m_rowsDone = 0;
  // Means that no strip is in the buffer; kMaxStrips keeps real indexes far below it.
  m_loaded = 0xFFFFFFFF;
  return EXIF_OK;
}

// Keeps the last strip read, so bands that share a strip don't read it twice. Only the index is
// compared, so callers must ask for the same number of bytes each time they name a strip.
int CTiffStripImage::LoadStrip(DWORD index, DWORD bytes) {
  if (index == m_loaded) return EXIF_OK;
  // Added in 64 bits, since offset plus length could wrap in 32 and pass the test.
  if ((uint64_t)m_offsets[index] + bytes > m_reader.Size()) return EXIF_E_VALUE;
  if (m_strip.size() < bytes) {
    try {
      m_strip.resize(bytes);
    } catch (...) {
      return EXIF_E_MEMORY;
    }
  }
  int rc = m_reader.Seek(m_offsets[index]);
  if (!rc) rc = m_reader.ReadBytes(bytes, m_strip.data());
  // After a failed read the buffer may be partly overwritten, so it no longer counts as any strip.
  m_loaded = rc ? 0xFFFFFFFF : index;
  return rc;
}

int CTiffStripImage::OpenRgb() {
  int rc = OpenBasic(2, g_exifTagDefs);
  if (rc) return rc;
  // Rounded up for a short last strip: 100 rows at 16 per strip make 7 strips, or 21 when the
  // three colours are stored apart.
  DWORD perPlane = (m_height + m_rowsPerStrip - 1) / m_rowsPerStrip;
  if (m_offsets.size() != perPlane * (m_planar == 1 ? 1 : 3)) return EXIF_E_VALUE;
  return EXIF_OK;
}

int CTiffStripImage::ReadRgb(CRgbImage** out) {
  *out = nullptr;
  if (m_photometric != 2) return EXIF_E_STATE;
  DWORD perPlane = (m_height + m_rowsPerStrip - 1) / m_rowsPerStrip;
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  // Comes before the byte counts below: its pixel limit keeps rows * m_width * 3 within 32 bits.
  int rc = img->Create((LONG)m_width, (LONG)m_height);
  if (rc) return rc;
  for (DWORD i = 0; i < perPlane; ++i) {
    DWORD first = i * m_rowsPerStrip;
    // The last strip holds only what is left: with 100 rows at 16 per strip, strip 6 starts at row
    // 96 and has 4.
    DWORD rows = first + m_rowsPerStrip > m_height ? m_height - first : m_rowsPerStrip;
    BYTE* dst = &img->m_pixels[(size_t)first * img->m_stride];
    if (m_planar == 1) {
      DWORD bytes = rows * m_width * 3;
      if (m_counts[i] != bytes) return EXIF_E_VALUE;
      if ((rc = LoadStrip(i, bytes))) return rc;
      // One copy is enough for the strip because image rows have no padding either.
      std::memcpy(dst, m_strip.data(), bytes);
    } else {
      DWORD bytes = rows * m_width;
      for (int c = 0; c < 3; ++c) {
        // All strips of one colour come before those of the next, so colour c starts at c *
        // perPlane.
        DWORD k = i + c * perPlane;
        if (m_counts[k] != bytes) return EXIF_E_VALUE;
        if ((rc = LoadStrip(k, bytes))) return rc;
        for (DWORD j = 0; j < bytes; ++j) dst[j * 3 + c] = m_strip[j];
      }
    }
  }
  m_rowsDone = m_height;
  *out = img.release();
  return EXIF_OK;
}

// required is a list of tags ended by 0 that must be present; it may be null. The layout fields
// are set last, after all checks have passed.
int CTiffStripImage::OpenYcc(const WORD* required, const TAGDEF* defs) {
  int rc = OpenBasic(6, defs);
  if (rc) return rc;
  const CTiffIfd* ifd = m_ifd;
  for (const WORD* t = required; t && *t; ++t)
    if (!ifd->Find(*t)) return EXIF_E_MISSING;
  if (m_planar != 1) return EXIF_E_UNSUPPORTED;
  DWORD ref[12];
  WORD sub[2], pos;
  if ((rc = ReadTag(defs, 529, m_coef, ifd, m_reader)) || (rc = ReadTag(defs, 530, sub, ifd, m_reader)) ||
      (rc = ReadTag(defs, 531, &pos, ifd, m_reader)) || (rc = ReadTag(defs, 532, ref, ifd, m_reader)))
    return rc;
  // Odd places hold the denominators. ref is read for this check alone and takes no part in the
  // conversion.
  for (int i = 1; i < 6; i += 2)
    if (!m_coef[i]) return EXIF_E_VALUE;
  for (int i = 1; i < 12; i += 2)
    if (!ref[i]) return EXIF_E_VALUE;
  int H = sub[0], V = sub[1];
  // A factor of 4 passes here and is turned down below as unsupported, which keeps it apart from a
  // malformed value.
  if ((H != 1 && H != 2 && H != 4) || (V != 1 && V != 2 && V != 4) || H < V || m_width % H || m_height % V ||
      (pos != 1 && pos != 2))
    return EXIF_E_VALUE;
  if (H > 2 || V > 2) return EXIF_E_UNSUPPORTED;
  // Keeps each block of H x V pixels inside one strip. The cap to the picture height doesn't upset
  // this, as m_height is a multiple of V too.
  if (m_rowsPerStrip % V) return EXIF_E_VALUE;
  DWORD strips = (m_height + m_rowsPerStrip - 1) / m_rowsPerStrip;
  if (m_offsets.size() != strips) return EXIF_E_VALUE;
  m_subH = H;
  m_subV = V;
  m_positioning = pos;
  return EXIF_OK;
}

// Reads the next rows and moves on, so repeated calls walk down the picture. The last band may be
// shorter than asked. The caller owns the planes, and m_rowsDone changes only on success.
int CTiffStripImage::ReadYccBand(LONG rows, CYccPlanes** out) {
  *out = nullptr;
  if (m_photometric != 6) return EXIF_E_STATE;
  const int H = m_subH, V = m_subV;
  if (rows < 1 || rows % V) return EXIF_E_ARG;
  if (m_rowsDone >= m_height) return EXIF_E_STATE;
  DWORD count = m_height - m_rowsDone < (DWORD)rows ? m_height - m_rowsDone : (DWORD)rows;
  std::unique_ptr<CYccPlanes> p(new CYccPlanes(H, V));
  int rc = p->Allocate((LONG)m_width, (LONG)count);
  if (rc) return rc;
  p->m_positioning = m_positioning;
  p->SetCoefficients(m_coef);
  // A unit is H * V luma bytes followed by one Cb and one Cr: 6 bytes for 2 x 2. At a width of 160
  // that makes 80 units, or 480 bytes, for two rows.
  const DWORD unitBytes = (DWORD)(H * V + 2), unitsPerRow = m_width / H;
  const DWORD perStrip = m_rowsPerStrip / V * unitsPerRow * unitBytes;
  for (DWORD ly = 0; ly < count; ly += V) {
    DWORD fileRow = m_rowsDone + ly;
    DWORD strip = fileRow / m_rowsPerStrip, first = strip * m_rowsPerStrip;
    DWORD stripRows = first + m_rowsPerStrip > m_height ? m_height - first : m_rowsPerStrip;
    DWORD need = stripRows / V * unitsPerRow * unitBytes;
    // A short last strip may be stored at full strip size, so any count from need to perStrip is
    // accepted.
    if (m_counts[strip] > perStrip || m_counts[strip] < need) return EXIF_E_VALUE;
    if ((rc = LoadStrip(strip, need))) return rc;
    // A band may begin in the middle of a strip; this skips the units of the rows before it.
    const BYTE* u = m_strip.data() + (size_t)(fileRow - first) / V * unitsPerRow * unitBytes;
    for (DWORD ux = 0; ux < unitsPerRow; ++ux, u += unitBytes) {
      DWORD lx = ux * H;
      for (int vy = 0; vy < V; ++vy)
        for (int hx = 0; hx < H; ++hx) p->Y()[(size_t)(ly + vy) * p->m_width + lx + hx] = u[vy * H + hx];
      size_t c = (size_t)(ly / V) * p->m_cwidth + ux;
      p->Cb()[c] = u[H * V];
      p->Cr()[c] = u[H * V + 1];
    }
  }
  m_rowsDone += count;
  *out = p.release();
  return EXIF_OK;
}

// Takes all remaining rows as one band. If none remain, the count of 0 is refused as a bad
// argument.
int CTiffStripImage::ReadYccPlanes(CYccPlanes** out) { return ReadYccBand((LONG)(m_height - m_rowsDone), out); }

int CTiffStripImage::ReadYccRgb(CRgbImage** out) {
  *out = nullptr;
  if (m_photometric != 6) return EXIF_E_STATE;
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  int rc = img->Create((LONG)m_width, (LONG)m_height);
  if (rc) return rc;
  std::unique_ptr<CYccToRgb> conv(CYccToRgb::Create());
  if ((rc = conv->SetTarget(img.get(), 0, 0, (LONG)m_width, (LONG)m_height))) return rc;
  while (m_rowsDone < m_height) {
    CYccPlanes* band = nullptr;
    // Sixteen is a multiple of both row factors, 1 and 2. Working in bands avoids holding all
    // planes at once, and the converter carries the blending across their borders.
    if ((rc = ReadYccBand(16, &band))) return rc;
    rc = conv->ConvertBand(*band);
    delete band;
    if (rc) return rc;
  }
  conv->Finish();
  *out = img.release();
  return EXIF_OK;
}

namespace {
// The primary image must also state its subsampling and positioning, 530 and 531; the thumbnail
// list doesn't ask for them.
const WORD kYccRequired0[] = {258, 259, 277, 278, 296, 530, 531, 0};
const WORD kYccRequired1[] = {258, 259, 277, 278, 296, 0};
}

int CExifTiffFile::ReadPrimaryRgb(CRgbImage** out) {
  *out = nullptr;
  if (!m_ifd0 || !m_reader) return EXIF_E_STATE;
  CTiffStripImage strips(m_ifd0, *m_reader);
  int rc;
  if (IsRgb()) return (rc = strips.OpenRgb()) ? rc : strips.ReadRgb(out);
  if (IsYcc()) return (rc = strips.OpenYcc(kYccRequired0, g_exifTagDefs)) ? rc : strips.ReadYccRgb(out);
  return EXIF_E_UNSUPPORTED;
}

int CExifTiffFile::ReadPrimaryPlanes(CYccPlanes** out) {
  *out = nullptr;
  if (!m_ifd0 || !m_reader) return EXIF_E_STATE;
  CTiffStripImage strips(m_ifd0, *m_reader);
  int rc = strips.OpenYcc(kYccRequired0, g_exifTagDefs);
  return rc ? rc : strips.ReadYccPlanes(out);
}

// Reads uncompressed strips if tag 262 is present, otherwise a JPEG stream located by 513 and 514.
// Only the strip form is turned upright by its orientation tag. The caller owns the image.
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
    CTiffStripImage strips(m_ifd1, r);
    rc = strips.OpenRgb();
    if (!rc) rc = strips.ReadRgb(&img);
    // OpenRgb found another photometric value; the check above leaves only 6, so the strips are
    // opened again as YCbCr.
    if (rc == EXIF_E_PHOTOMETRIC) {
      CYccPlanes* p = nullptr;
      if ((rc = strips.OpenYcc(kYccRequired1, g_exifTagDefs)) || (rc = strips.ReadYccPlanes(&p))) return rc;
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
      // Orientation 6 needs a quarter turn clockwise and 8 one the other way, which Rotate counts
      // as three.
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

// Checks the Exif tags first, then decodes the JPEG in bands straight into the RGB image.
// Positioning and coefficients come from the tags, and the size does too where the tags give one.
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
  // Four different values from 0 to 3 with a 0 at the end leave 1, 2 and 3 for the first places.
  // The plane numbers therefore stay in 0 to 2: 1, 3, 2, 0 gives 0, 2, 1.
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
  // Falls back to the frame size when the tag is missing, unreadable or 0.
  if (ex && ex->count == 1 && !m_exif->GetLongs(r, 40962, &px, 1) && px) w = (LONG)px;
  if (ey && ey->count == 1 && !m_exif->GetLongs(r, 40963, &py, 1) && py) h = (LONG)py;
  // An Exif size may exceed the frame by its padding to whole blocks, not by
  // more: the picture is allocated at that size before the scan is read.
  if (w > fw + 16 || h > fh + 16) return EXIF_E_ARG;
  if (w > 65535 || h > 65535) return EXIF_E_ARG;
  std::unique_ptr<CRgbImage> img(new CRgbImage);
  if ((rc = img->Create(w, h))) return rc;
  std::unique_ptr<CYccToRgb> conv(CYccToRgb::Create());
  if ((rc = conv->SetTarget(img.get(), 0, 0, w, h))) return rc;
  LONG done = 0;
  while (done < fh) {
    CYccPlanes* band = nullptr;
    if ((rc = m_decoder.ReadBand(16, &band))) {
      m_decoder.EndScan();
      return rc;
    }
    band->m_positioning = pos;
    band->SetCoefficients(coef);
    // A width beyond the frame works only if the decoded band really has those columns.
    if (band->m_width < w && w > fw) {
      delete band;
      m_decoder.EndScan();
      return EXIF_E_ARG;
    }
    rc = conv->ConvertBand(*band);
    done += band->m_height;
    delete band;
    if (rc) {
      m_decoder.EndScan();
      return rc;
    }
  }
  // Needed when the bands end before h rows are filled and the last one left a row waiting.
  conv->Finish();
  *out = img.release();
  return EXIF_OK;
}

// ---- the container's readers ----
namespace {
int ReadExifImage(const char* path, std::unique_ptr<CRgbImage>& img) {
  ImgFormat format = ImgFormatOf(path);
  if (format != IMG_JPEG && format != IMG_TIFF) return 0;
  CExifFileStream s;
  if (!s.Open(path)) return 0;
  CRgbImage* out = nullptr;
  int rc;
  if (format == IMG_JPEG) {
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
  // Takes over the image on success and failure alike, so nothing is left for the caller to free.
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

// Decodes the whole picture to learn its size, so it costs as much as loading. The size agrees
// with what ExifLoadPixels checks against.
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
  // The caller's buffer was laid out for the size in its header, so a picture of another size must
  // not be written into it.
  if (h->biWidth != img->m_width || h->biHeight != img->m_height || h->biBitCount != 24) return 0;
  FillInfo(h, img->m_width, img->m_height);
  // The header is filled in before this, since the place of the pixels is worked out from the DIB.
  if (!bits) bits = DibGetBits(dib);
  DWORD stride = DibRowBytes(img->m_width, 24);
  for (LONG y = 0; y < img->m_height; ++y) {
    const BYTE* in = &img->m_pixels[(size_t)y * img->m_stride];
    // The DIB is stored bottom-up, so picture row 0 goes last; the loop below swaps RGB to BGR.
    BYTE* out = bits + (size_t)(img->m_height - 1 - y) * stride;
    for (LONG x = 0; x < img->m_width; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  return 1;
}
