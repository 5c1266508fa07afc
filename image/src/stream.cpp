// File and memory streams, the Win32 file wrapper, and the libtiff and libjpeg
// adapters that read and write through the streams.
#include "imgstream.h"
#include "imgdib.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

// win/types.h already defines INT32; keep libjpeg from redefining it.
#define XMD_H
extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}
#include <tiffio.h>

// ---- file stream ----
CImgFileStream::CImgFileStream() : m_hFile(INVALID_HANDLE_VALUE) {}
CImgFileStream::~CImgFileStream() { Close(); }

int CImgFileStream::OpenRead(LPCSTR path) {
  // Closing first lets one object be opened repeatedly without leaking a handle.
  Close();
  m_hFile = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return m_hFile != INVALID_HANDLE_VALUE;
}

int CImgFileStream::OpenWrite(LPCSTR path) {
  Close();
  // CREATE_ALWAYS empties an existing file, and the share mode of 0 keeps others from opening it
  // during the write.
  m_hFile = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return m_hFile != INVALID_HANDLE_VALUE;
}

void CImgFileStream::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  // The reset makes a second Close, such as the destructor's, do nothing.
  m_hFile = INVALID_HANDLE_VALUE;
}

long CImgFileStream::Read(void* buf, long n) {
  DWORD got = 0;
  // A failure returns 0, just as the end of the file does; callers of this class cannot tell them
  // apart.
  if (n < 0 || !ReadFile(m_hFile, buf, (DWORD)n, &got, nullptr)) return 0;
  return (long)got;
}

long CImgFileStream::Write(const void* buf, long n) {
  DWORD put = 0;
  // A failure counts as 0 bytes written, so callers detect it by comparing the result with n.
  if (n < 0 || !WriteFile(m_hFile, buf, (DWORD)n, &put, nullptr)) return 0;
  return (long)put;
}

long CImgFileStream::Tell() {
  long p = Seek(0, 1);
  return p < 0 ? -1 : p;
}

long CImgFileStream::Seek(long offset, int origin) {
  // Origins 0, 1 and 2 mean start, current position and end, as in stdio; 99 marks anything else
  // and is refused before the file is touched.
  DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : 99;
  if (method == 99) return -1;
  DWORD p = SetFilePointer(m_hFile, (LONG)offset, nullptr, method);
  return p == INVALID_SET_FILE_POINTER ? -1 : (long)p;
}

// ---- memory stream ----
CImgMemStream::CImgMemStream() : m_pBuf(nullptr), m_nCapacity(0), m_nLength(0), m_nPos(0) {}
CImgMemStream::~CImgMemStream() {
  // The buffer comes from DibAlloc, so it has to go back through DibMemFree.
  if (m_pBuf) DibMemFree(m_pBuf);
}

long CImgMemStream::Read(void* buf, long n) {
  // Without a buffer the answer is -1, whereas a position at or past the end gives 0.
  if (!m_pBuf || n < 0) return -1;
  if (m_nPos < 0 || m_nPos >= m_nLength) return 0;
  long avail = m_nLength - m_nPos;
  if (n > avail) n = avail;
  std::memcpy(buf, m_pBuf + m_nPos, (size_t)n);
  m_nPos += n;
  return n;
}

int CImgMemStream::Grow(long n) {
  // Here n is the number of bytes missing beyond the present capacity. With 1024 held and 76
  // missing, 1100 / 1024 + 1 gives two blocks, or 2048 bytes.
  long cap = ((n + m_nCapacity) / 1024 + 1) * 1024;
  BYTE* p = static_cast<BYTE*>(DibAlloc((DWORD)cap));
  // The old buffer and capacity are still intact at this point, so the stream remains usable after
  // a failed allocation.
  if (!p) return -2;
  if (m_pBuf) {
    std::memcpy(p, m_pBuf, (size_t)m_nCapacity);
    DibMemFree(m_pBuf);
  }
  m_pBuf = p;
  m_nCapacity = cap;
  return 0;
}

long CImgMemStream::Write(const void* buf, long n) {
  // Writing starts at most at the end of what the stream holds: a position
  // set beyond it (or below 0) would leave a gap of undefined bytes.
  if (n < 0 || m_nPos < 0 || m_nPos > m_nLength) return 0;
  // The result of Grow is not needed: if it fails, the capacity is unchanged and the write is cut
  // to the room left. At position 1000 of 1024, a write of 100 bytes then stores 24 and returns
  // 24.
  if (m_nPos + n > m_nCapacity) Grow(m_nPos + n - m_nCapacity);
  long room = m_nCapacity - m_nPos;
  if (room < 0) room = 0;
  if (n > room) n = room;
  if (n > 0) std::memcpy(m_pBuf + m_nPos, buf, (size_t)n);
  m_nPos += n;
  if (m_nPos > m_nLength) m_nLength = m_nPos;
  return n;
}

long CImgMemStream::Tell() { return m_nPos; }

long CImgMemStream::Seek(long offset, int origin) {
  // The position is not limited here. Read and Write check it themselves and transfer nothing when
  // it lies outside their range.
  if (origin == 0) m_nPos = offset;
  else if (origin == 1) m_nPos += offset;
  else if (origin == 2) m_nPos = m_nLength + offset;
  else return -1;
  return Tell();
}

// ---- Win32 file ----
CWinFile::CWinFile() : m_hFile(INVALID_HANDLE_VALUE) {}
CWinFile::~CWinFile() { Close(); }

int CWinFile::Open(LPCSTR path, DWORD access, DWORD creation) {
  char full[MAX_PATH + 1];
  // The full path serves only to measure the length; the file is opened by the path as given. A
  // refusal here comes before Close, so a file already open stays open.
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n > MAX_PATH) return 0;
  Close();
  m_hFile = CreateFileA(path, access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  return m_hFile != INVALID_HANDLE_VALUE;
}

long CWinFile::Read(void* buf, long n) {
  DWORD got = 0;
  // Unlike the file stream, this class separates failure (-1) from the end of the file (0).
  if (!ReadFile(m_hFile, buf, (DWORD)n, &got, nullptr)) return -1;
  return (long)got;
}

int CWinFile::ReadByte() {
  BYTE b;
  DWORD got = 0;
  // The result is an int so that -1, for failure or end of file, stays distinct from the byte
  // values 0 to 255.
  if (!ReadFile(m_hFile, &b, 1, &got, nullptr) || got != 1) return -1;
  return b;
}

long CWinFile::Write(const void* buf, long n) {
  DWORD put = 0;
  if (!WriteFile(m_hFile, buf, (DWORD)n, &put, nullptr)) return -1;
  return (long)put;
}

// Takes the Win32 method constants and returns the raw result, so failure shows as
// INVALID_SET_FILE_POINTER.
DWORD CWinFile::Seek(LONG distance, DWORD method) { return SetFilePointer(m_hFile, distance, nullptr, method); }
DWORD CWinFile::GetSize() { return GetFileSize(m_hFile, nullptr); }

void CWinFile::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

// ---- stream functions ----
CImgStream* StreamOpenRead(LPCSTR path) {
  CImgFileStream* s = new (std::nothrow) CImgFileStream;
  // Null covers both lack of memory and a file that cannot be opened. A stream that is returned
  // belongs to the caller, who ends it with StreamClose or StreamDelete.
  if (s && !s->OpenRead(path)) {
    delete s;
    return nullptr;
  }
  return s;
}

CImgStream* StreamOpenWrite(LPCSTR path) {
  CImgFileStream* s = new (std::nothrow) CImgFileStream;
  if (s && !s->OpenWrite(path)) {
    delete s;
    return nullptr;
  }
  return s;
}

int StreamClose(CImgStream* s) {
  // Deleting null is harmless, so this reports 1 for it too; StreamDelete answers -1 for null and
  // 0 for success.
  delete s;
  return 1;
}

int StreamDelete(CImgStream* s) {
  if (!s) return -1;
  delete s;
  return 0;
}

// This and the following wrappers pass straight to the stream, which must not be null.
long StreamSeek(CImgStream* s, long offset, int origin) { return s->Seek(offset, origin); }
long StreamRead(CImgStream* s, void* buf, long n) { return s->Read(buf, n); }
long StreamReadAll(CImgStream* s, void* buf, long n) { return s->Read(buf, n) != 0 ? n : 0; }
long StreamWrite(CImgStream* s, const void* buf, long n) { return s->Write(buf, n); }

long StreamSize(CImgStream* s) {
  // The size is found by seeking to the end, so the position is saved first and restored
  // afterwards. If it cannot be restored the result is -1, since the stream would no longer stand
  // where its user left it.
  long pos = s->Tell();
  if (pos < 0) return -1;
  if (s->Seek(0, 2) < 0) return -1;
  long size = s->Tell();
  if (size < 0 || s->Seek(pos, 0) < 0) return -1;
  return size;
}

CImgMemStream* MemStreamCreate(const void* bytes, long n) {
  if (n < 0) return nullptr;
  CImgMemStream* m = new (std::nothrow) CImgMemStream;
  if (!m) return nullptr;
  // Rounds up to whole blocks with room to spare: 0 bytes take 1024 and 1024 bytes take 2048, so
  // even an empty stream has a buffer.
  long cap = (n / 1024 + 1) * 1024;
  m->m_pBuf = static_cast<BYTE*>(DibAlloc((DWORD)cap));
  if (!m->m_pBuf) {
    delete m;
    return nullptr;
  }
  m->m_nCapacity = cap;
  // The stream works on its own copy, so the caller may release the source bytes afterwards.
  if (n) std::memcpy(m->m_pBuf, bytes, (size_t)n);
  m->m_nLength = n;
  return m;
}

// ---- libtiff over streams ----
namespace {
tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  CImgStream* s = static_cast<CImgStream*>(h);
  // A short read must not be taken as a full one: libtiff would then use stale
  // bytes. Report what the stream really delivered.
  long got = s->Read(buf, (long)n);
  // A stream can answer -1, as a memory stream without a buffer does; libtiff gets that as no
  // bytes.
  return got < 0 ? 0 : (tmsize_t)got;
}
tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) { return StreamWrite(static_cast<CImgStream*>(h), buf, (long)n); }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  long r = StreamSeek(static_cast<CImgStream*>(h), (long)off, whence);
  // libtiff expects an offset of all one bits as the sign of a failed seek.
  return r < 0 ? (toff_t)-1 : (toff_t)r;
}
int TiffClose(thandle_t h) {
  // TIFFClose reaches this, so closing the TIFF also deletes its stream.
  StreamClose(static_cast<CImgStream*>(h));
  return 0;
}
// The checks in FileCanHold and StripsCanHold fetch this function through TIFFGetSizeProc, so
// their limits rest on the stream's size.
toff_t TiffSize(thandle_t h) { return (toff_t)StreamSize(static_cast<CImgStream*>(h)); }
// Returning 0 declines memory mapping, and libtiff then uses TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
void TiffSilent(const char*, const char*, va_list) {}

struct TiffHandlers {
  // libtiff keeps these handlers for the whole process, so its messages are silenced for other
  // users of the library as well.
  TiffHandlers() {
    TIFFSetErrorHandler(TiffSilent);
    TIFFSetWarningHandler(TiffSilent);
  }
};
}

// Named apart from the system libtiff's own TIFFOpen, which it stands beside;
// libtiff's memory functions stay the system library's.
struct tiff* ImgTIFFOpen(LPCSTR name, LPCSTR mode) {
  // A static local is built once, on the first call, before libtiff has a chance to print
  // anything.
  static TiffHandlers silent;
  (void)silent;
  if (!mode || !*mode) return nullptr;
  bool write = false;
  switch (mode[0]) {
    case 'r': case 'a': break;
    case 'w': write = true; break;
    default: return nullptr;
  }
  CImgStream* s = write ? StreamOpenWrite(name) : StreamOpenRead(name);
  if (!s) {
    TIFFErrorExt(0, "TIFFOpen", "%s: Cannot open", name);
    return nullptr;
  }
  // On success the TIFF takes over the stream, and callers need only TIFFClose.
  TIFF* t = TIFFClientOpen(name, mode, s, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
  if (!t) StreamClose(s);  // libtiff does not close the client data when it refuses
  return t;
}

// ---- libjpeg over streams ----
namespace {
const size_t kJpegBuf = 4096;

struct StreamSrc {
  // Must stay the first member: libjpeg holds a pointer to it, and the callbacks cast that pointer
  // back to StreamSrc.
  jpeg_source_mgr pub;
  CImgStream* stream;
  JOCTET* buffer;
  boolean startOfFile;
};

void SrcInit(j_decompress_ptr cinfo) { reinterpret_cast<StreamSrc*>(cinfo->src)->startOfFile = TRUE; }

boolean SrcFill(j_decompress_ptr cinfo) {
  StreamSrc* src = reinterpret_cast<StreamSrc*>(cinfo->src);
  long n = StreamReadAll(src->stream, src->buffer, (long)kJpegBuf);
  if (n == 0) {
    // A source with no data at all is an error, and ERREXIT does not return.
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // Data that ends early is closed with a made-up end marker, so the decoder finishes with the
    // rows it has instead of failing.
    src->buffer[0] = (JOCTET)0xFF;
    src->buffer[1] = (JOCTET)JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = (size_t)n;
  src->startOfFile = FALSE;
  return TRUE;
}

void SrcSkip(j_decompress_ptr cinfo, long n) {
  StreamSrc* src = reinterpret_cast<StreamSrc*>(cinfo->src);
  if (n <= 0) return;
  // A skip may span several buffers: with 1000 bytes left and 5000 to skip, 4000 remain after the
  // first round and a full refill of 4096 leaves 96. Past the end SrcFill keeps supplying its two
  // marker bytes, so the loop still finishes.
  while (n > (long)src->pub.bytes_in_buffer) {
    n -= (long)src->pub.bytes_in_buffer;
    SrcFill(cinfo);
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= (size_t)n;
}

// Nothing to release: the buffer belongs to libjpeg's pool and the stream to the caller.
void SrcTerm(j_decompress_ptr) {}

struct StreamDst {
  // First member for the same reason as in StreamSrc.
  jpeg_destination_mgr pub;
  CImgStream* stream;
  JOCTET* buffer;
};

void DstInit(j_compress_ptr cinfo) {
  StreamDst* d = reinterpret_cast<StreamDst*>(cinfo->dest);
  // Memory of the image pool is released when an image is finished or aborted, so the buffer is
  // allocated anew for each one.
  d->buffer = (JOCTET*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_IMAGE, kJpegBuf);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kJpegBuf;
}

boolean DstEmpty(j_compress_ptr cinfo) {
  StreamDst* d = reinterpret_cast<StreamDst*>(cinfo->dest);
  // libjpeg requires the whole buffer to be written here, whatever free_in_buffer says.
  if (StreamWrite(d->stream, d->buffer, (long)kJpegBuf) != (long)kJpegBuf) ERREXIT(cinfo, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kJpegBuf;
  return TRUE;
}

void DstTerm(j_compress_ptr cinfo) {
  StreamDst* d = reinterpret_cast<StreamDst*>(cinfo->dest);
  // Only the filled part is left to write: with 96 bytes free, 4000 of the 4096 go out.
  long n = (long)(kJpegBuf - d->pub.free_in_buffer);
  if (n > 0 && StreamWrite(d->stream, d->buffer, n) != n) ERREXIT(cinfo, JERR_FILE_WRITE);
  // Write failures are judged by the counts the stream reports. The runtime
  // library's error number is not consulted: here successful calls (a write
  // retried after a signal, an advisory memory call) may leave it set.
}
}

void JpegStreamSource(jpeg_decompress_struct* cinfo, CImgStream* s) {
  // The structure and its buffer live in the permanent pool and are reused for later images until
  // the decompressor is destroyed. A source already set must have come from this function, because
  // the cast below relies on its layout.
  if (!cinfo->src) {
    StreamSrc* src = (StreamSrc*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(StreamSrc));
    src->buffer = (JOCTET*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, kJpegBuf);
    cinfo->src = &src->pub;
  }
  StreamSrc* src = reinterpret_cast<StreamSrc*>(cinfo->src);
  src->pub.init_source = SrcInit;
  src->pub.fill_input_buffer = SrcFill;
  src->pub.skip_input_data = SrcSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = SrcTerm;
  src->stream = s;
  // An empty buffer makes libjpeg call SrcFill before it reads the first byte, and drops what an
  // earlier stream left behind.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
}

void JpegStreamDest(jpeg_compress_struct* cinfo, CImgStream* s) {
  // As with the source, a destination already present must be a StreamDst. Its buffer is not set
  // here; DstInit provides it when compression starts.
  if (!cinfo->dest)
    cinfo->dest = (jpeg_destination_mgr*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(StreamDst));
  StreamDst* d = reinterpret_cast<StreamDst*>(cinfo->dest);
  d->pub.init_destination = DstInit;
  d->pub.empty_output_buffer = DstEmpty;
  d->pub.term_destination = DstTerm;
  d->stream = s;
}
