// Exif reader, lower half: streams, the TIFF structure with byte-order
// conversion, tag definitions and the Exif structure of a TIFF stream.
#include "exifread.h"

#include <algorithm>
#include <cstring>

// ---- streams ----
CExifFileStream::CExifFileStream() : m_hFile(INVALID_HANDLE_VALUE) {}
CExifFileStream::~CExifFileStream() { Close(); }

// Returns 1 for success and 0 for failure, the opposite sense of the EXIF_ codes, which callers
// test as nonzero for an error. A file that is still open is closed first, so one object can serve
// several files in turn.
int CExifFileStream::Open(const char* path) {
  Close();
  // Opened for reading only: the reader never writes, and a missing file must
  // not be created by looking at it.
  m_hFile = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return 0;
  return Seek(0) == EXIF_OK ? 1 : 0;
}

int CExifFileStream::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  // Resetting the handle lets Open and the destructor call Close again without closing the same
  // handle twice.
  m_hFile = INVALID_HANDLE_VALUE;
  return 1;
}

int CExifFileStream::Read(DWORD count, void* buf) {
  DWORD got = 0;
  if (!ReadFile(m_hFile, buf, count, &got, nullptr)) return EXIF_E_FILE;
  // A short read at the end of the file is reported: the caller's buffer
  // would otherwise hold stale bytes.
  return got == count ? EXIF_OK : EXIF_E_FILE;
}

int CExifFileStream::Write(DWORD count, const void* buf) {
  DWORD put = 0;
  // A partial write counts as a failure, in the same way as a short read.
  return WriteFile(m_hFile, buf, count, &put, nullptr) && put == count ? EXIF_OK : EXIF_E_FILE;
}

DWORD CExifFileStream::Tell() { return SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT); }
int CExifFileStream::Seek(DWORD pos) {
  return SetFilePointer(m_hFile, (LONG)pos, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ? EXIF_E_FILE : EXIF_OK;
}
DWORD CExifFileStream::Size() { return GetFileSize(m_hFile, nullptr); }
int CExifFileStream::SeekEnd() {
  return SetFilePointer(m_hFile, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER ? EXIF_E_FILE : EXIF_OK;
}

CExifMemStream::CExifMemStream() : m_pos(0), m_size(0) {}
CExifMemStream::~CExifMemStream() {}

// The capacity is fixed here: Write and Assign refuse data that does not fit instead of growing
// the buffer. The stream starts out empty, since m_size counts the bytes stored and not the bytes
// allocated.
int CExifMemStream::Alloc(DWORD capacity) {
  try {
    m_buf.assign(capacity, 0);
  } catch (...) {
    return EXIF_E_MEMORY;
  }
  m_pos = m_size = 0;
  return EXIF_OK;
}

// Replaces the content from the start of the buffer, so Alloc must have provided at least count
// bytes. A null pointer is accepted only with count 0.
int CExifMemStream::Assign(DWORD count, const void* bytes) {
  if (count > m_buf.size() || (count && !bytes)) return EXIF_E_ARG;
  if (count) std::memcpy(m_buf.data(), bytes, count);
  // The position ends behind the last byte, as after a write, so a reader has to seek back first;
  // ReadHeader does this with Seek(0).
  m_size = m_pos = count;
  return EXIF_OK;
}

void CExifMemStream::Free() {
  m_buf.clear();
  m_pos = m_size = 0;
}

int CExifMemStream::Read(DWORD count, void* buf) {
  // The sum is formed in 64 bits so that a huge count cannot wrap round and pass. With position 10
  // and size 12, a count of 0xFFFFFFFF gives 4294967305 and is refused, where 32 bits would give
  // 9. A refused read leaves the position where it was.
  if ((uint64_t)m_pos + count > m_size) return EXIF_E_ARG;
  if (count) std::memcpy(buf, m_buf.data() + m_pos, count);
  m_pos += count;
  return EXIF_OK;
}

int CExifMemStream::Write(DWORD count, const void* buf) {
  if ((uint64_t)m_pos + count > m_buf.size()) return EXIF_E_MEMORY;
  if (count) std::memcpy(m_buf.data() + m_pos, buf, count);
  m_pos += count;
  // Overwriting earlier bytes keeps the size; only a write past the old end extends it.
  if (m_pos > m_size) m_size = m_pos;
  return EXIF_OK;
}

// ---- TIFF reader ----
namespace {
// Each mark is the same byte twice, so its WORD value is the same in either byte order and can be
// compared before the order is known.
const WORD kII = 0x4949, kMM = 0x4D4D;
inline WORD Swap16(WORD v) { return (WORD)((v >> 8) | (v << 8)); }
// Reverses the four bytes: 0x11223344 becomes 0x44332211.
inline DWORD Swap32(DWORD v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }
}

// Bytes per value for the TIFF field types 1 to 12. The result 0 marks an unknown type, which Load
// uses to drop an entry. Type 5, a rational, takes 8 bytes because it is a pair of 32-bit numbers.
int TiffTypeSize(WORD type) {
  static const int sizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type >= 1 && type <= 12 ? sizes[type] : 0;
}

// Has to come before the other reads: it sets m_order, and without it ReadBytes, ReadShorts and
// ReadLongs return EXIF_E_STATE.
int CTiffReader::ReadHeader() {
  DWORD size = m_stream->Size();
  if (size <= 7) return EXIF_E_TIFF;
  BYTE mark[2];
  if (m_stream->Seek(0) || m_stream->Read(2, mark)) return EXIF_E_TIFF;
  WORD order = (WORD)(mark[0] | mark[1] << 8);
  if (order != kII && order != kMM) return EXIF_E_TIFF;
  // Set before the magic number is read, because ReadShorts and ReadLongs need the order to
  // convert it.
  m_order = order;
  WORD magic;
  DWORD offset;
  if (ReadShorts(1, &magic) || ReadLongs(1, &offset)) return EXIF_E_TIFF;
  // The size is at least 8 here, so size - 2 cannot wrap. An offset below 8 would point into the
  // header itself, and two bytes must be left for the entry count.
  if (magic != 42 || offset < 8 || offset > size - 2) return EXIF_E_TIFF;
  WORD n;
  if (m_stream->Seek(offset) || ReadShorts(1, &n)) return EXIF_E_TIFF;
  // A directory takes 2 bytes for its count, 12 for each entry and 4 for the link to the next one.
  // At offset 8 with 3 entries the stream must hold at least 8 + 36 + 6 = 50 bytes.
  if ((uint64_t)offset + 12ull * n + 6 > size) return EXIF_E_TIFF;
  m_ifd0 = offset;
  return EXIF_OK;
}

int CTiffReader::ReadBytes(DWORD count, BYTE* buf) {
  if (!m_order) return EXIF_E_STATE;
  return m_stream->Read(count, buf);
}

int CTiffReader::ReadShorts(DWORD count, WORD* buf) {
  if (!m_order) return EXIF_E_STATE;
  int r = m_stream->Read(count * 2, buf);
  if (r) return r;
  // Windows runs little-endian, so II data is already in host order and only MM data is swapped,
  // in place.
  if (m_order != kII)
    for (DWORD i = 0; i < count; ++i) buf[i] = Swap16(buf[i]);
  return EXIF_OK;
}

int CTiffReader::ReadLongs(DWORD count, DWORD* buf) {
  if (!m_order) return EXIF_E_STATE;
  int r = m_stream->Read(count * 4, buf);
  if (r) return r;
  if (m_order != kII)
    for (DWORD i = 0; i < count; ++i) buf[i] = Swap32(buf[i]);
  return EXIF_OK;
}

// Each rational is a numerator followed by a denominator, so buf needs two DWORDs for each one
// counted.
int CTiffReader::ReadRationals(DWORD count, DWORD* buf) { return ReadLongs(count * 2, buf); }

// ---- directories ----
int CTiffIfd::Load(CTiffReader& r, DWORD offset) {
  // An object that holds a directory refuses another load until Clear has reset m_offset.
  if (m_offset) return EXIF_E_STATE;
  WORD n;
  int rc = r.Seek(offset);
  if (!rc) rc = r.ReadShorts(1, &n);
  if (rc) return rc;
  // Bounds the work and memory that a corrupt count could cause.
  if (n > 2048) return EXIF_E_TIFF;
  if ((uint64_t)offset + 2 + 12ull * n + 4 > r.Size()) return EXIF_E_TIFF;
  // Entries are gathered in a local vector and swapped in only after the last read, so a failed
  // load leaves the object as it was.
  std::vector<TIFFENTRY> entries;
  entries.reserve(n);
  for (WORD i = 0; i < n; ++i) {
    TIFFENTRY e;
    WORD tt[2];
    if ((rc = r.ReadShorts(2, tt)) || (rc = r.ReadLongs(1, &e.count))) return rc;
    e.tag = tt[0];
    e.type = tt[1];
    int size = TiffTypeSize(e.type);
    // An entry of unknown type is dropped, but its 4 value bytes must still be consumed, or the
    // next entry would be read from the wrong place.
    if (size == 0) {
      BYTE skip[4];
      if ((rc = r.ReadBytes(4, skip))) return rc;
      continue;
    }
    // Data of up to 4 bytes sits in the entry itself; for more, the field holds an offset. Two
    // shorts are inline, three make 6 bytes and go by offset. Offsets and inline shorts and longs
    // are stored in host order, so GetValue can copy them out unchanged.
    if ((uint64_t)e.count * size > 4) {
      DWORD off;
      if ((rc = r.ReadLongs(1, &off))) return rc;
      std::memcpy(e.value, &off, 4);
    } else if (e.type == 3 || e.type == 8) {
      // The two halves are converted separately; swapping the field as one 32-bit number would
      // also exchange the two shorts.
      WORD s[2];
      if ((rc = r.ReadShorts(2, s))) return rc;
      std::memcpy(e.value, s, 4);
    } else if (e.type == 4 || e.type == 9) {
      DWORD l;
      if ((rc = r.ReadLongs(1, &l))) return rc;
      std::memcpy(e.value, &l, 4);
    } else {
      if ((rc = r.ReadBytes(4, e.value))) return rc;
    }
    entries.push_back(e);
  }
  DWORD next;
  if ((rc = r.ReadLongs(1, &next))) return rc;
  // Find stops at the first larger tag and so depends on this order, even when a file lists its
  // tags unsorted. The sort is stable: of duplicate tags, Find returns the one that came first in
  // the file.
  std::stable_sort(entries.begin(), entries.end(), [](const TIFFENTRY& a, const TIFFENTRY& b) { return a.tag < b.tag; });
  m_entries.swap(entries);
  m_next = next;
  m_offset = offset;
  return EXIF_OK;
}

const TIFFENTRY* CTiffIfd::Find(WORD tag) const {
  for (const TIFFENTRY& e : m_entries) {
    if (e.tag == tag) return &e;
    if (e.tag > tag) break;
  }
  return nullptr;
}

// The result 0 means that the tag is absent, since Load keeps no entry of type 0.
WORD CTiffIfd::GetType(WORD tag) const {
  const TIFFENTRY* e = Find(tag);
  return e ? e->type : 0;
}

// The result 0 is ambiguous: the tag may be absent or present with no values.
DWORD CTiffIfd::GetCount(WORD tag) const {
  const TIFFENTRY* e = Find(tag);
  return e ? e->count : 0;
}

// The capacity is in bytes. A count of 0 succeeds and leaves buf untouched, so a caller that needs
// a value has to check the count or preset the buffer.
int CTiffIfd::GetValue(CTiffReader& r, WORD tag, void* buf, DWORD capacityBytes) const {
  const TIFFENTRY* e = Find(tag);
  if (!e) return EXIF_E_MISSING;
  int size = TiffTypeSize(e->type);
  if (!size) return EXIF_E_TYPE;
  uint64_t bytes = (uint64_t)e->count * size;
  if (bytes > capacityBytes) return EXIF_E_COUNT;
  if (bytes < 5) {
    std::memcpy(buf, e->value, (size_t)bytes);
    return EXIF_OK;
  }
  DWORD off;
  std::memcpy(&off, e->value, 4);
  // Load checks only the directory itself; the place of data stored outside it is checked here,
  // when it is used.
  if ((uint64_t)off + bytes > r.Size()) return EXIF_E_TIFF;
  int rc = r.Seek(off);
  if (rc) return rc;
  switch (e->type) {
    case 3: case 8: return r.ReadShorts(e->count, static_cast<WORD*>(buf));
    case 4: case 9: return r.ReadLongs(e->count, static_cast<DWORD*>(buf));
    case 5: case 10: return r.ReadRationals(e->count, static_cast<DWORD*>(buf));
    default: return r.ReadBytes((DWORD)bytes, static_cast<BYTE*>(buf));
  }
}

// Reads a tag that may be stored as SHORT or LONG and delivers DWORDs in both cases. The capacity
// counts values, not bytes.
int CTiffIfd::GetLongs(CTiffReader& r, WORD tag, DWORD* buf, DWORD capacity) const {
  const TIFFENTRY* e = Find(tag);
  if (!e) return EXIF_E_MISSING;
  if (e->type != 3 && e->type != 4) return EXIF_E_TYPE;
  if (e->count > capacity) return EXIF_E_COUNT;
  if (e->type == 4) return GetValue(r, tag, buf, capacity * 4);
  int rc = GetValue(r, tag, buf, capacity * 4);
  if (rc) return rc;
  WORD* s = reinterpret_cast<WORD*>(buf);
  // The shorts lie packed at the front of buf and are widened in place from last to first. Going
  // forward, writing buf[0] would destroy s[1] before it was read.
  for (DWORD i = e->count; i-- > 0;) buf[i] = s[i];
  return EXIF_OK;
}

void CTiffIfd::Clear() {
  m_entries.clear();
  m_offset = 0;
  m_next = 0;
}

// ---- tag definitions ----
namespace {
const BYTE kDefComponents[4] = {1, 2, 3, 0};
const WORD kDefOne = 1, kDefTwo = 2;
const DWORD kDefRowsPerStrip = 0xFFFFFFFF;
// Rationals are written as pairs, so 299, 1000 stands for 0.299.
const DWORD kDefCoefficients[6] = {299, 1000, 587, 1000, 114, 1000};
const WORD kDefSubSampling[2] = {2, 2};
const DWORD kDefRefBW[12] = {0, 1, 255, 1, 128, 1, 255, 1, 128, 1, 255, 1};
}

// The columns are tag, type, count and default. Type 0 accepts SHORT or LONG and delivers DWORDs;
// a null default means that an absent tag is reported as missing. Lookup stops at the first row
// with count 0, so that row must stay last and real rows need a nonzero count.
const TAGDEF g_exifTagDefs[] = {
    {34665, 4, 1, nullptr},
    {36864, 7, 4, nullptr},
    {37121, 7, 4, kDefComponents},
    {274, 3, 1, &kDefOne},
    {282, 5, 1, nullptr},
    {283, 5, 1, nullptr},
    {296, 3, 1, &kDefTwo},
    {529, 5, 3, kDefCoefficients},
    {530, 3, 2, kDefSubSampling},
    {531, 3, 1, &kDefOne},
    {532, 5, 6, kDefRefBW},
    {262, 3, 1, nullptr},
    {256, 0, 1, nullptr},
    {257, 0, 1, nullptr},
    {259, 3, 1, &kDefOne},
    {277, 3, 1, &kDefOne},
    {278, 0, 1, &kDefRowsPerStrip},
    {284, 3, 1, &kDefOne},
    {0, 0, 0, nullptr},
};

namespace {
const TAGDEF* FindDef(const TAGDEF* table, WORD tag) {
  for (const TAGDEF* d = table; d->count; ++d)
    if (d->tag == tag) return d;
  return nullptr;
}

// The default is used only when the tag is absent; an entry with the wrong count or type is an
// error. With a null buf the value is read into a temporary buffer, so the call merely tests
// whether the tag can be read.
int ReadByDef(const TAGDEF* def, void* buf, DWORD capacity, const CTiffIfd* ifd, CTiffReader& r) {
  WORD type = def->type & 0x3FFF;
  if (type >= 13) return EXIF_E_ARG;
  const TIFFENTRY* e = ifd ? ifd->Find(def->tag) : nullptr;
  int size = type == 0 ? 4 : TiffTypeSize(type);
  if (e) {
    DWORD count = def->count ? def->count : e->count;
    if (e->count != count) return EXIF_E_COUNT;
    if (count > capacity) return EXIF_E_COUNT;
    std::vector<BYTE> tmp((size_t)count * size + 8);
    void* target = buf ? buf : tmp.data();
    if (type == 0) return ifd->GetLongs(r, def->tag, static_cast<DWORD*>(target), count);
    if (e->type != type) return EXIF_E_TYPE;
    return ifd->GetValue(r, def->tag, target, count * (DWORD)size * (type == 5 || type == 10 ? 1 : 1));
  }
  if (!def->def) return EXIF_E_MISSING;
  if (def->count > capacity) return EXIF_E_COUNT;
  // A default must be stored in the width computed above: type 0 copies 4 bytes for each value,
  // which is why kDefRowsPerStrip is a DWORD.
  if (buf) std::memcpy(buf, def->def, (size_t)def->count * size);
  return EXIF_OK;
}
}

// No capacity is passed, so buf must have room for the count in the definition, with 4 bytes for
// each value of type 0.
int ReadTag(const TAGDEF* table, WORD tag, void* buf, const CTiffIfd* ifd, CTiffReader& r) {
  const TAGDEF* def = FindDef(table, tag);
  if (!def) return EXIF_E_ARG;
  return ReadByDef(def, buf, def->count ? def->count : 0xFFFFFFFF, ifd, r);
}

int ReadTagArray(const TAGDEF* table, WORD tag, void* buf, DWORD capacity, const CTiffIfd* ifd, CTiffReader& r) {
  const TAGDEF* def = FindDef(table, tag);
  if (!def) return EXIF_E_ARG;
  // The table is shared and constant, so the count is changed in a copy. With the entry's own
  // count in place, the equality test in ReadByDef holds and the caller's capacity is the limit.
  TAGDEF d = *def;
  const TIFFENTRY* e = ifd ? ifd->Find(tag) : nullptr;
  if (e) {
    if (e->count > capacity) return EXIF_E_COUNT;
    d.count = e->count;
  } else if (d.count > capacity) {
    return EXIF_E_COUNT;
  }
  return ReadByDef(&d, buf, capacity, ifd, r);
}

// ---- Exif structure of a TIFF stream ----
CExifTiffFile::CExifTiffFile(CExifStream* s)
    : m_stream(s), m_reader(nullptr), m_ownReader(new CTiffReader(s)), m_ifd0(nullptr), m_ifd1(nullptr), m_exif(nullptr),
      m_gps(nullptr), m_exif1(nullptr), m_gps1(nullptr), m_thumbOffsetBase(0) {}

CExifTiffFile::~CExifTiffFile() {
  FreeIfds();
  delete m_ownReader;
}

void CExifTiffFile::FreeIfds() {
  // The pointers are nulled as well, because this runs at the start of a load, after a failed one
  // and again in the destructor.
  for (CTiffIfd** p : {&m_ifd0, &m_ifd1, &m_exif, &m_gps, &m_exif1, &m_gps1}) {
    delete *p;
    *p = nullptr;
  }
}

namespace {
// A failed load leaves out null, so a directory pointer that is set refers to a completely loaded
// directory.
int LoadAt(CTiffReader& r, DWORD offset, CTiffIfd*& out) {
  out = new CTiffIfd;
  int rc = out->Load(r, offset);
  if (rc) {
    delete out;
    out = nullptr;
  }
  return rc;
}

// The offset a pointer tag holds. A pointer without a value (count 0) points
// nowhere: it counts as missing, and no offset is taken from it.
int PointerTag(CTiffReader& r, const CTiffIfd* ifd, WORD tag, DWORD& offset) {
  const TIFFENTRY* e = ifd->Find(tag);
  if (!e || e->count == 0) return EXIF_E_MISSING;
  return ifd->GetLongs(r, tag, &offset, 1);
}

// Loads the directory a pointer tag names, when it names one.
int LoadPointed(CTiffReader& r, const CTiffIfd* ifd, WORD tag, CTiffIfd*& out) {
  DWORD off = 0;
  int rc = PointerTag(r, ifd, tag, off);
  // An optional directory that is not named is no error, and out keeps its null from FreeIfds. A
  // pointer that is present but leads nowhere readable does fail the load.
  if (rc == EXIF_E_MISSING) return EXIF_OK;
  if (!rc) rc = LoadAt(r, off, out);
  return rc ? (rc == EXIF_E_MEMORY ? rc : EXIF_E_NOT_EXIF) : EXIF_OK;
}

// ExifVersion as cameras write it: four characters, stored as UNDEFINED as
// the standard says or as ASCII (with or without its terminating zero) or
// BYTE. EXIF_E_MISSING when the directory holds no readable version.
int ReadExifVersion(CTiffReader& r, const CTiffIfd* ifd, BYTE version[4]) {
  const TIFFENTRY* e = ifd->Find(36864);
  if (!e || (e->type != 7 && e->type != 2 && e->type != 1) || e->count < 4 || e->count > 5) return EXIF_E_MISSING;
  BYTE buf[5];
  if (ifd->GetValue(r, 36864, buf, sizeof buf)) return EXIF_E_MISSING;
  // A fifth byte, where a terminating zero would stand, is read but not passed on.
  std::memcpy(version, buf, 4);
  return EXIF_OK;
}
}

// Loads IFD0, the Exif directory it has to name, and then the optional directories; a failure on
// the way frees them all again. The reader is kept in m_reader for later tag reads but not deleted
// here, so a caller's own reader must outlive that use.
int CExifTiffFile::LoadStructure(CTiffReader* reader) {
  FreeIfds();
  m_reader = reader;
  int rc = reader->ReadHeader();
  if (rc) return rc;
  auto fail = [&](int code) {
    FreeIfds();
    return code;
  };
  if ((rc = LoadAt(*reader, reader->m_ifd0, m_ifd0))) return fail(rc);
  DWORD exifOffset = 0;
  if (ReadTag(g_exifTagDefs, 34665, &exifOffset, m_ifd0, *reader)) return fail(EXIF_E_NOT_EXIF);
  if ((rc = LoadAt(*reader, exifOffset, m_exif))) return fail(rc == EXIF_E_MEMORY ? rc : EXIF_E_NOT_EXIF);
  // Many cameras leave ExifVersion out or store it as text; the file is read
  // all the same. A version that is there must be 01xx or 02xx.
  BYTE version[4];
  if (ReadExifVersion(*reader, m_exif, version) == EXIF_OK &&
      (version[0] != '0' || (version[1] != '1' && version[1] != '2')))
    return fail(EXIF_E_VERSION);
  // A link of 0 means that there is no second directory. The link held by IFD1 itself is not
  // followed.
  if (m_ifd0->m_next && (rc = LoadAt(*reader, m_ifd0->m_next, m_ifd1))) return fail(rc);
  if ((rc = LoadPointed(*reader, m_ifd0, 34853, m_gps))) return fail(rc);
  if (m_ifd1 && ((rc = LoadPointed(*reader, m_ifd1, 34665, m_exif1)) || (rc = LoadPointed(*reader, m_ifd1, 34853, m_gps1))))
    return fail(rc);
  return EXIF_OK;
}

int CExifTiffFile::Parse() { return LoadStructure(m_ownReader); }

bool CExifTiffFile::IsRgb() {
  WORD v = 0;
  // ReadTag returns zero on success, hence the negation. Tag 262 has no default, so a file without
  // it is neither RGB (2) nor YCbCr (6).
  return m_ifd0 && m_reader && !ReadTag(g_exifTagDefs, 262, &v, m_ifd0, *m_reader) && v == 2;
}

bool CExifTiffFile::IsYcc() {
  WORD v = 0;
  return m_ifd0 && m_reader && !ReadTag(g_exifTagDefs, 262, &v, m_ifd0, *m_reader) && v == 6;
}
