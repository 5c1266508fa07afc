// Byte streams over files and memory, and the adapters that let libjpeg and
// libtiff read and write through them.
#pragma once
#include <windows.h>

class CImgStream {
public:
  virtual ~CImgStream() {}
  virtual long Read(void* buf, long n) = 0;
  virtual long Write(const void* buf, long n) = 0;
  virtual long Tell() = 0;
  virtual long Seek(long offset, int origin) = 0;
};

class CImgFileStream : public CImgStream {
public:
  CImgFileStream();
  ~CImgFileStream() override;
  int OpenRead(LPCSTR path);
  int OpenWrite(LPCSTR path);
  void Close();
  long Read(void* buf, long n) override;
  long Write(const void* buf, long n) override;
  long Tell() override;
  long Seek(long offset, int origin) override;
  HANDLE m_hFile;
};

class CImgMemStream : public CImgStream {
public:
  CImgMemStream();
  ~CImgMemStream() override;
  long Read(void* buf, long n) override;
  long Write(const void* buf, long n) override;
  long Tell() override;
  long Seek(long offset, int origin) override;
  int Grow(long n);
  BYTE* m_pBuf;
  long m_nCapacity;
  long m_nLength;
  long m_nPos;
};

// The Win32 file of the BMP and GIF readers and writers.
class CWinFile {
public:
  CWinFile();
  ~CWinFile();
  int Open(LPCSTR path, DWORD access, DWORD creation);
  long Read(void* buf, long n);
  int ReadByte();
  long Write(const void* buf, long n);
  DWORD Seek(LONG distance, DWORD method);
  DWORD GetSize();
  void Close();
  HANDLE m_hFile;
};

CImgStream* StreamOpenRead(LPCSTR path);
CImgStream* StreamOpenWrite(LPCSTR path);
int StreamClose(CImgStream* s);
int StreamDelete(CImgStream* s);
long StreamSeek(CImgStream* s, long offset, int origin);
long StreamRead(CImgStream* s, void* buf, long n);
long StreamReadAll(CImgStream* s, void* buf, long n);
long StreamWrite(CImgStream* s, const void* buf, long n);
long StreamSize(CImgStream* s);
CImgMemStream* MemStreamCreate(const void* bytes, long n);

// libtiff over the streams: mode "r"/"rb", "r+", "a" or "w". Returns a TIFF*.
struct tiff;
struct tiff* ImgTIFFOpen(LPCSTR name, LPCSTR mode);

// libjpeg source and destination managers over a stream.
struct jpeg_decompress_struct;
struct jpeg_compress_struct;
void JpegStreamSource(jpeg_decompress_struct* cinfo, CImgStream* s);
void JpegStreamDest(jpeg_compress_struct* cinfo, CImgStream* s);
