// Exif carry-over: the Exif segment of a source photo is kept in memory and
// written into a converted photo with a fresh thumbnail; the source's file
// times go onto the result.
#include "imgfile.h"

#include <OpenExif.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
// Carries one photo's raw bytes and file times from a reading call to a writing call.
// ExifGetAllTags fills this single shared slot; ExifSetAllTags or ExifGetFileSize then takes the
// bytes out through TakePending, so one read serves one write. The variants ending in 1 first
// scale the picture down to thumbnail size. The times stay behind when the bytes are taken,
// because they are applied only after the result has been written and closed.
struct Pending {
  std::vector<uint8_t> bytes;
  bool kept = false;
  bool haveTimes = false;
  FILETIME created{}, accessed{}, written{};
};
Pending g_pending;

// The thumbnail description: 160 x 120 (or 120 x 160), the picture in its
// top-left corner as R, G, B, the rest black.
bool MakeThumbDesc(DibCon* pic, openexif::ExifImageDesc& desc) {
  // The copy below moves three bytes per pixel, so other depths are refused.
  if (!pic || !pic->m_pDib || pic->m_pDib->biBitCount != 24) return false;
  LONG pw = pic->m_pDib->biWidth, ph = pic->m_pDib->biHeight;
  openexif::ExifImageInfo info;
  // A square picture takes the upright 120 x 160 form.
  info.width = pw > ph ? 160 : 120;
  info.height = pw > ph ? 120 : 160;
  if (openexif::exifAllocImageDesc(info, desc) != 0) return false;
  // The picture is clipped to the frame, not scaled: 160 x 106 fills 106 rows of a 160 x 120
  // frame.
  LONG cw = pw < info.width ? pw : info.width, ch = ph < info.height ? ph : info.height;
  DWORD stride = DibRowBytes(pw, 24);
  for (LONG y = 0; y < ch; ++y) {
    // DIB rows run bottom-up and are padded, so output row 0 comes from row ph - 1.
    const BYTE* src = pic->m_pBits + (size_t)(ph - 1 - y) * stride;
    uint8_t* dst = desc.pixels.data() + (size_t)y * info.width * 3;
    for (LONG x = 0; x < cw; ++x) {
      dst[x * 3] = src[x * 3 + 2];
      dst[x * 3 + 1] = src[x * 3 + 1];
      dst[x * 3 + 2] = src[x * 3];
    }
  }
  return true;
}

// Reads the kept data's tags and segments, then forgets the kept data.
bool TakePending(openexif::ExifTagList& tags, openexif::ExifAppSegList& segs) {
  if (!g_pending.kept) return false;
  openexif::ExifImageFile src;
  if (src.open(g_pending.bytes.data(), g_pending.bytes.size(), "r") != 0) return false;
  bool ok = src.getAllTags(0xFFE1, "Exif", tags) == 0;
  src.getAllAppSegs(segs);
  src.close();
  // Reached after a failed tag read as well, so that spends the data too. It follows close because
  // src was opened on this buffer.
  g_pending.bytes.clear();
  g_pending.kept = false;
  return ok;
}

void WriteInto(openexif::ExifImageFile& dst, const openexif::ExifTagList& tags, const openexif::ExifAppSegList& segs,
               const openexif::ExifImageDesc& desc, bool resetOrientation) {
  dst.setAllTags(0xFFE1, "Exif", tags);
  if (resetOrientation) {
    // Orientation is changed only where it exists and differs from 1; a missing tag is not added.
    for (int loc : {0, 5}) {
      int v = 1;
      if (dst.getGenericTag(274, loc, v) == 0 && v != 1) dst.setGenericTag(274, loc, 1);
    }
  }
  dst.setThumbnail(desc, true);
  // The Exif segment is skipped because setAllTags has already supplied its tags.
  for (const openexif::ExifAppSeg& s : segs)
    if (s.Identifier() != "Exif") dst.insertAppSeg(s);
}

// Brings the longer side to 160: 3000 x 2000 becomes 160 x 106. The shorter side is held at 1 or
// more, since 10000 x 20 would give 0.
bool ScaleTo160(DibCon* picture, DibCon& out) {
  if (!picture || !picture->m_pDib) return false;
  if (!out.SetDib(reinterpret_cast<BITMAPINFO*>(picture->m_pDib), picture->m_pBits)) return false;
  LONG w = out.m_pDib->biWidth, h = out.m_pDib->biHeight;
  LONG nw, nh;
  if (w < h) {
    nw = w * 160 / h;
    if (nw < 1) nw = 1;
    nh = 160;
  } else {
    nw = 160;
    nh = h * 160 / w;
    if (nh < 1) nh = 1;
  }
  return out.Resize(nw, nh, nullptr) != 0;
}
}

int ExifGetAllTags(const char* path) {
  if (openexif::ExifImageFile::isExifFile(path) != 0) return 0;
  g_pending.bytes.clear();
  g_pending.kept = false;
  std::vector<uint8_t> b = openexif::ExifIOReadAll(path);
  if (b.empty()) return 0;
  g_pending.bytes.swap(b);
  g_pending.kept = true;
  // Cleared first, so that times of an earlier photo can't be applied if this file's times can't
  // be read.
  g_pending.haveTimes = false;
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    g_pending.haveTimes = GetFileTime(f, &g_pending.created, &g_pending.accessed, &g_pending.written) != 0;
    CloseHandle(f);
  }
  return 1;
}

int ExifSetAllTags(const char* path, DibCon* thumb) {
  openexif::ExifTagList tags;
  openexif::ExifAppSegList segs;
  if (!TakePending(tags, segs)) return 0;
  openexif::ExifImageDesc desc;
  if (!MakeThumbDesc(thumb, desc)) return 0;
  openexif::ExifImageFile dst;
  if (dst.open(path, "r+") != 0) return 0;
  WriteInto(dst, tags, segs, desc, true);
  if (dst.close() != 0) return 0;
  // Set after close, because writing the file would change its times again.
  if (g_pending.haveTimes) {
    HANDLE f = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      SetFileTime(f, &g_pending.created, &g_pending.accessed, &g_pending.written);
      CloseHandle(f);
    }
  }
  return 1;
}

int ExifSetAllTags1(const char* path, DibCon* picture) {
  DibCon small;
  if (!ScaleTo160(picture, small)) {
    // Dropped so that this photo's data can't end up in a later one.
    g_pending.bytes.clear();
    g_pending.kept = false;
    return 0;
  }
  return ExifSetAllTags(path, &small);
}

// Builds the result in memory and returns its size, or 0 on failure. It spends the kept data, so
// ExifGetAllTags must run again before a write. Orientation stays as it was.
long ExifGetFileSize(const BYTE* jpeg, int length, DibCon* thumb) {
  openexif::ExifTagList tags;
  openexif::ExifAppSegList segs;
  if (!jpeg || length <= 0 || !TakePending(tags, segs)) return 0;
  openexif::ExifImageDesc desc;
  if (!MakeThumbDesc(thumb, desc)) return 0;
  openexif::ExifImageFile dst;
  if (dst.open(jpeg, (size_t)length, "r+") != 0) return 0;
  WriteInto(dst, tags, segs, desc, false);
  if (dst.close() != 0) return 0;
  return (long)dst.getmemfilesize();
}

long ExifGetFileSize1(const BYTE* jpeg, int length, DibCon* picture) {
  DibCon small;
  if (!ScaleTo160(picture, small)) {
    g_pending.bytes.clear();
    g_pending.kept = false;
    return 0;
  }
  return ExifGetFileSize(jpeg, length, &small);
}
