// Exif reading and writing over Exiv2.
#include "FSExifToolKit.h"
#include "OpenExif.h"

#include <windows.h>
#include <win/pathmap.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>

#define XMD_H
extern "C" {
#include <jpeglib.h>
}

namespace {
// A null path, or one that win::ToLinuxPath refuses, comes back as an empty string, so an empty
// result means failure and not a file name.
std::string Native(const char* path) {
  std::string out;
  if (!path || !win::ToLinuxPath(path, out)) return std::string();
  return out;
}

// The metadata is read here, so exifData() is already filled for the caller, who owns the image. A
// path that cannot be mapped and anything Exiv2 throws both end as a null pointer, which callers
// test with get().
Exiv2::Image::AutoPtr OpenImage(const char* path) {
  std::string p = Native(path);
  if (p.empty()) return Exiv2::Image::AutoPtr();
  try {
    Exiv2::Image::AutoPtr img = Exiv2::ImageFactory::open(p);
    img->readMetadata();
    return img;
  } catch (...) {
    return Exiv2::Image::AutoPtr();
  }
}

bool ReadTag(const char* path, const char* key, std::string& out) {
  Exiv2::Image::AutoPtr img = OpenImage(path);
  if (!img.get()) return false;
  try {
    Exiv2::ExifData& ed = img->exifData();
    Exiv2::ExifData::iterator it = ed.findKey(Exiv2::ExifKey(key));
    if (it == ed.end()) return false;
    // ExifVersion is stored with the undefined type, which toString() would print as numbers. Its
    // bytes 48 50 50 48 are therefore appended one by one as characters and give "0220".
    if (it->typeId() == Exiv2::undefined) {
      out.clear();
      for (long i = 0; i < it->count(); ++i) out += (char)it->toLong(i);
    } else {
      out = it->toString();
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Nothing thrown inside the toolkit reaches its callers: Exiv2 throws on
// damaged data (a tag without a value, a bad offset) and memory can run out.
template <class F>
int Guarded(int failure, F f) {
  try {
    // Only an exception yields the failure value; the result of f passes through unchanged. That
    // lets one wrapper serve both the FALSE and the EXIF_ERROR conventions.
    return f();
  } catch (...) {
    return failure;
  }
}

struct ExivInit {
  ExivInit() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }
};
// The local static mutes Exiv2's log once, on the first call, and later calls cost next to
// nothing.
void Quiet() { static ExivInit init; (void)init; }
}

int FSExifToolKit::FSGetOrientation(const char* path, int* orientation) {
  return Guarded(FALSE, [&]() -> int {
    Quiet();
    std::string v;
    if (!ReadTag(path, "Exif.Image.Orientation", v)) return FALSE;
    *orientation = std::atoi(v.c_str());
    return TRUE;
  });
}

namespace {
// The first n characters of a text tag into a buffer of n + 1 bytes.
int CopyText(const char* path, const char* key, size_t n, char* text) {
  return Guarded(FALSE, [&]() -> int {
    Quiet();
    std::string v;
    // A value shorter than n is refused before the buffer is touched: with n = 19, a 10-character
    // date returns FALSE. A longer value is cut to n characters, and the terminator then makes n +
    // 1 bytes written.
    if (!ReadTag(path, key, v) || v.size() < n) return FALSE;
    std::memcpy(text, v.data(), n);
    text[n] = 0;
    return TRUE;
  });
}
}

int FSExifToolKit::FSGetDateTimeOriginal(const char* path, char* text) {
  return CopyText(path, "Exif.Photo.DateTimeOriginal", 19, text);
}
int FSExifToolKit::FSGetDateTime(const char* path, char* text) { return CopyText(path, "Exif.Image.DateTime", 19, text); }
int FSExifToolKit::FSGetDateTimeDigitized(const char* path, char* text) {
  return CopyText(path, "Exif.Photo.DateTimeDigitized", 19, text);
}

namespace {
int WriteDate(const char* path, const char* key, const char* text) {
  return Guarded(FALSE, [&]() -> int {
    Quiet();
    if (!text) return FALSE;
    // The existing metadata has to be loaded before the change, because writeMetadata() writes the
    // whole set held in memory. This is what keeps the other tags.
    Exiv2::Image::AutoPtr img = OpenImage(path);
    if (!img.get() || img->mimeType() != "image/jpeg") return FALSE;
    // strnlen never looks past 19 characters, so longer text is cut and a 19-character field
    // without a terminator is accepted.
    std::string value(text, strnlen(text, 19));
    img->exifData()[key] = value;
    img->writeMetadata();
    return TRUE;
  });
}
}  // namespace

int FSExifToolKit::FSSetDateTime(const char* path, const char* text) { return WriteDate(path, "Exif.Image.DateTime", text); }
int FSExifToolKit::FSSetDateTimeOriginal(const char* path, const char* text) {
  return WriteDate(path, "Exif.Photo.DateTimeOriginal", text);
}
int FSExifToolKit::FSSetDateTimeDigitized(const char* path, const char* text) {
  return WriteDate(path, "Exif.Photo.DateTimeDigitized", text);
}

int FSExifToolKit::FSGetExifVersion(const char* path, char* text) { return CopyText(path, "Exif.Photo.ExifVersion", 4, text); }

namespace openexif {

// Holds the Exiv2 type so that the public header does not need it. Copies of an ExifTagList share
// one Impl through the shared pointer.
struct ExifTagList::Impl {
  Exiv2::ExifData data;
};
bool ExifTagList::empty() const { return !impl || impl->data.empty(); }

std::string ExifAppSeg::Identifier() const {
  size_t n = 0;
  while (n < data.size() && data[n]) ++n;
  return std::string(data.begin(), data.begin() + n);
}

int exifAllocImageDesc(const ExifImageInfo& info, ExifImageDesc& desc) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    if (info.width <= 0 || info.height <= 0 || info.numChannels != 3) return EXIF_ERROR;
    desc.width = info.width;
    desc.height = info.height;
    desc.numChannels = 3;
    // The cast comes first so that the product is computed in size_t and not in int. A 160 x 120
    // thumbnail gets 160 * 120 * 3 = 57600 bytes, all zero.
    desc.pixels.assign((size_t)info.width * info.height * 3, 0);
    return EXIF_OK;
  });
}

// An unreadable file and a file of zero bytes give the same empty result; the path version of
// open() takes both as an error.
std::vector<uint8_t> ExifIOReadAll(const char* path) {
  try {
    std::string p = Native(path);
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::vector<uint8_t>();
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (...) {
    return std::vector<uint8_t>();
  }
}

namespace {
// Application segments of JPEG bytes, up to the first SOS.
bool ParseAppSegs(const std::vector<uint8_t>& b, ExifAppSegList& out) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t p = 2;
  while (p + 4 <= b.size()) {
    if (b[p] != 0xFF) return false;
    uint8_t m = b[p + 1];
    // Extra 0xFF bytes may pad the space before a marker. Advancing by one keeps the last of them
    // paired with the marker code.
    if (m == 0xFF) { ++p; continue; }
    // After SOS comes coded image data, which has no segment lengths to follow, so the walk must
    // end here.
    if (m == 0xDA || m == 0xD9) break;
    // The length is big-endian and counts its own two bytes but not the marker. For 00 10 it is
    // 16: the payload is the 14 bytes from p + 4, and the next marker is at p + 18.
    size_t len = (size_t)b[p + 2] << 8 | b[p + 3];
    if (len < 2 || p + 2 + len > b.size()) return false;
    if (m >= 0xE0 && m <= 0xEF) {
      ExifAppSeg s;
      s.marker = (uint16_t)(0xFF00 | m);
      s.data.assign(b.begin() + p + 4, b.begin() + p + 2 + len);
      out.push_back(std::move(s));
    }
    p += 2 + len;
  }
  return true;
}

// Inserts segments after SOI and any leading APP0/APP1 segments.
bool InsertSegs(std::vector<uint8_t>& b, const ExifAppSegList& segs) {
  if (segs.empty()) return true;
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t p = 2;
  while (p + 4 <= b.size() && b[p] == 0xFF && (b[p + 1] == 0xE0 || b[p + 1] == 0xE1)) {
    size_t len = (size_t)b[p + 2] << 8 | b[p + 3];
    if (p + 2 + len > b.size()) return false;
    p += 2 + len;
  }
  std::vector<uint8_t> ins;
  for (const ExifAppSeg& s : segs) {
    // The 16-bit length includes itself, so a payload can have at most 65533 bytes. A larger one
    // is left out and the others still go in.
    if (s.data.size() + 2 > 0xFFFF) continue;
    size_t len = s.data.size() + 2;
    ins.push_back(0xFF);
    ins.push_back((uint8_t)s.marker);
    ins.push_back((uint8_t)(len >> 8));
    ins.push_back((uint8_t)len);
    ins.insert(ins.end(), s.data.begin(), s.data.end());
  }
  // The segments were gathered in one block first, so they keep their list order and the rest of
  // the file is moved only once.
  b.insert(b.begin() + p, ins.begin(), ins.end());
  return true;
}

// pub must stay the first member: libjpeg hands back only a pointer to it, and JumpExit casts that
// pointer to the whole struct.
struct JumpError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
// libjpeg does not expect error_exit to return, and its default one ends the process. The jump
// lands in the setjmp branch of EncodeJpeg.
void JumpExit(j_common_ptr c) { longjmp(reinterpret_cast<JumpError*>(c->err)->jump, 1); }

// libjpeg's errors come back as false instead of ending the process.
bool EncodeJpeg(const ExifImageDesc& d, std::vector<uint8_t>& out) {
  if (d.width <= 0 || d.height <= 0 || d.pixels.size() < (size_t)d.width * d.height * 3) return false;
  jpeg_compress_struct c;
  JumpError err;
  // Volatile because the pointer changes after setjmp; the value of an ordinary local would be
  // indeterminate after the jump.
  unsigned char* volatile mem = nullptr;
  unsigned long size = 0;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpExit;
  // The jump target must be set before the first libjpeg call that can fail, which is
  // jpeg_create_compress.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, (unsigned char**)&mem, &size);
  c.image_width = (JDIMENSION)d.width;
  c.image_height = (JDIMENSION)d.height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set before this call. The quality comes after,
  // or the defaults would replace its tables.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 75, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < d.height; ++y) {
    // Rows are packed without padding: at a width of 160, row 2 starts at byte 2 * 160 * 3 = 960.
    // The cast is needed because libjpeg's row type is not const.
    JSAMPROW r = const_cast<JSAMPROW>(d.pixels.data() + (size_t)y * d.width * 3);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  unsigned char* bytes = mem;
  mem = nullptr;
  bool ok = true;
  // The copy can run out of memory. Catching that here lets the buffer from libjpeg be freed
  // before returning.
  try {
    out.assign(bytes, bytes + size);
  } catch (...) {
    ok = false;
  }
  std::free(bytes);
  return ok;
}
}

// State of one open-to-close session. The image reads from bytes, so bytes must stay unchanged and
// outlive it; being declared first, it is destroyed after the image. Segments wait in pending
// until close(), which leaves the finished file in result.
struct ExifImageFile::Impl {
  std::vector<uint8_t> bytes;
  std::string nativePath;
  bool toFile = false;
  bool writable = false;
  Exiv2::Image::AutoPtr image;
  ExifAppSegList pending;
  std::vector<uint8_t> result;
};

ExifImageFile::ExifImageFile() : d(new Impl) {}
// Defined here, where Impl is a complete type, as unique_ptr needs. An image that was not closed
// is dropped without being written.
ExifImageFile::~ExifImageFile() {}

int ExifImageFile::isExifFile(const char* path) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    Quiet();
    Exiv2::Image::AutoPtr img = OpenImage(path);
    if (!img.get() || img->mimeType() != "image/jpeg" || img->exifData().empty()) return EXIF_ERROR;
    return EXIF_OK;
  });
}

int ExifImageFile::open(const uint8_t* bytes, size_t length, const char* mode) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    Quiet();
    // A fresh Impl discards the image, queued segments and result of an earlier session.
    d.reset(new Impl);
    d->bytes.assign(bytes, bytes + length);
    d->writable = mode && std::strchr(mode, '+');
    try {
      d->image = Exiv2::ImageFactory::open(d->bytes.data(), (long)d->bytes.size());
      d->image->readMetadata();
    } catch (...) {
      return EXIF_ERROR;
    }
    return EXIF_OK;
  });
}

int ExifImageFile::open(const char* path, const char* mode) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    Quiet();
    std::vector<uint8_t> b = ExifIOReadAll(path);
    if (b.empty()) return EXIF_ERROR;
    std::string native = Native(path);
    if (open(b.data(), b.size(), mode) != EXIF_OK) return EXIF_ERROR;
    // Set only after the inner open(), which replaces Impl and would wipe both fields. From here
    // on the work is on the copy in memory, and the file itself is not written before close().
    d->nativePath = native;
    d->toFile = true;
    return EXIF_OK;
  });
}

int ExifImageFile::getAllTags(uint16_t marker, const char* name, ExifTagList& tags) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    if (!d->image.get() || marker != 0xFFE1 || std::strcmp(name, "Exif") != 0) return EXIF_ERROR;
    tags.impl = std::make_shared<ExifTagList::Impl>();
    // This copies the data, so later changes to the image do not reach the list, nor the other way
    // round.
    tags.impl->data = d->image->exifData();
    return EXIF_OK;
  });
}

int ExifImageFile::setAllTags(uint16_t marker, const char* name, const ExifTagList& tags) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    if (!d->image.get() || !d->writable || marker != 0xFFE1 || std::strcmp(name, "Exif") != 0 || !tags.impl) return EXIF_ERROR;
    // Entries without a value are bad tags: they are left out, the rest is written.
    Exiv2::ExifData data = tags.impl->data;
    // erase() already returns the following entry, so the iterator advances only when an entry is
    // kept. The loop runs on a copy because the caller's list may be shared.
    for (Exiv2::ExifData::iterator it = data.begin(); it != data.end();) {
      if (it->count() < 1) it = data.erase(it);
      else ++it;
    }
    // Replaces the whole set: a tag the image had but the list lacks is gone after this.
    d->image->setExifData(data);
    return EXIF_OK;
  });
}

int ExifImageFile::getAllAppSegs(ExifAppSegList& segs) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    segs.clear();
    // Parses the bytes as they were opened, so changed tags and segments still in pending do not
    // appear.
    return ParseAppSegs(d->bytes, segs) ? EXIF_OK : EXIF_ERROR;
  });
}

namespace {
const char* OrientationKey(int location) {
  return location == 0 ? "Exif.Image.Orientation" : location == 5 ? "Exif.Thumbnail.Orientation" : nullptr;
}
}

int ExifImageFile::getGenericTag(uint16_t tag, int location, int& value) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    const char* key = OrientationKey(location);
    if (!d->image.get() || tag != 274 || !key) return EXIF_ERROR;
    Exiv2::ExifData& ed = d->image->exifData();
    Exiv2::ExifData::iterator it = ed.findKey(Exiv2::ExifKey(key));
    // An entry without a value is a bad tag: it is passed over like a missing one.
    if (it == ed.end() || it->count() < 1) return EXIF_NOT_FOUND;
    value = (int)it->toLong();
    return EXIF_OK;
  });
}

int ExifImageFile::setGenericTag(uint16_t tag, int location, int value) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    const char* key = OrientationKey(location);
    if (!d->image.get() || !d->writable || tag != 274 || !key) return EXIF_ERROR;
    // The cast selects the assignment that stores an unsigned short, the type the orientation tag
    // has.
    d->image->exifData()[key] = (uint16_t)value;
    return EXIF_OK;
  });
}

int ExifImageFile::setThumbnail(const ExifImageDesc& desc, bool) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    if (!d->image.get() || !d->writable || desc.width <= 0 || desc.height <= 0) return EXIF_ERROR;
    std::vector<uint8_t> jpeg;
    if (!EncodeJpeg(desc, jpeg)) return EXIF_ERROR;
    try {
      // The thumbnail object works on the image's own tag set by reference, so the new thumbnail
      // is written with the other tags in close().
      Exiv2::ExifThumb thumb(d->image->exifData());
      thumb.setJpegThumbnail(jpeg.data(), (long)jpeg.size());
    } catch (...) {
      return EXIF_ERROR;
    }
    return EXIF_OK;
  });
}

int ExifImageFile::insertAppSeg(const ExifAppSeg& seg) {
  return Guarded(EXIF_ERROR, [&]() -> int {
    if (!d->writable) return EXIF_ERROR;
    // Only queued, since Exiv2 rewrites the file's metadata first; close() then inserts the queue
    // into the finished bytes.
    d->pending.push_back(seg);
    return EXIF_OK;
  });
}

int ExifImageFile::close() {
  return Guarded(EXIF_ERROR, [&]() -> int {
    if (!d->image.get()) return EXIF_ERROR;
    if (!d->writable) {
      d->image.reset();
      return EXIF_OK;
    }
    try {
      d->image->writeMetadata();
      Exiv2::BasicIo& io = d->image->io();
      io.open();
      // The image lives in memory, so its rewritten bytes are fetched from its io object and not
      // from the file on disk.
      d->result.resize((size_t)io.size());
      io.seek(0, Exiv2::BasicIo::beg);
      if (!d->result.empty()) io.read(d->result.data(), (long)d->result.size());
      io.close();
    } catch (...) {
      return EXIF_ERROR;
    }
    // With the image gone, a second close() returns EXIF_ERROR and cannot insert the segments
    // twice.
    d->image.reset();
    if (!InsertSegs(d->result, d->pending)) return EXIF_ERROR;
    if (!d->toFile) return EXIF_OK;
    // Write next to the target and rename over it, so a failed write never
    // leaves a damaged photo behind.
    std::string tmp = d->nativePath + ".exif-tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return EXIF_ERROR;
    bool ok = std::fwrite(d->result.data(), 1, d->result.size(), f) == d->result.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only at that point.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), d->nativePath.c_str()) != 0) {
      std::remove(tmp.c_str());
      return EXIF_ERROR;
    }
    return EXIF_OK;
  });
}

// Stays 0 until close() has run on a writable session.
size_t ExifImageFile::getmemfilesize() const { return d->result.size(); }
const std::vector<uint8_t>& ExifImageFile::membytes() const { return d->result; }

}  // namespace openexif
