// The image library's file services: picture loading by extension, file
// conversion, resizing and rotation, thumbnails, Exif carry-over, photo file
// information and folder listing. Every packed DIB returned is a global block
// that the caller frees.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <windows.h>

#include "InchRect.h"
#include "imgdib.h"

class CDib;

class FileCheck {
public:
  FileCheck(const char* ext, int kind, const char* mime);
  static int _cnt;
  const char* m_ext;
  int m_kind;
  const char* m_mime;

  static const FileCheck* ExtCheckSub(const char* path);
  static int ExtCheck(const char* path);
  static CString GetMime(const char* path);
  static void ExtChang(char* path);
  static int IsTiffG3(const char* path);
  static int IsTiffG4(const char* path);
  static int IsTiffLZW(const char* path);

  static int LoadDib(CDib& dib, const char* path, int size, int silent);
  // The thumbnail of a JPEG file as LoadDib(size) makes it, away from the
  // window thread: no message, cursor or setting is touched, so several
  // threads may call it at once (halftone is the caller's reading of
  // HalftoneReduction). The result is a locked moveable global block holding a
  // packed 24-bit DIB, for CDib::AttachMemory(result, TRUE, *block). Null for
  // other files and failures, which LoadDib then takes and reports.
  static void* DecodeThumbnail(const char* path, int size, int halftone, HGLOBAL* block);
  // Whether thumbnails are reduced smoothly (the desktop's halftone setting).
  static int HalftoneReduction();
  static int loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* dpi, int silent);
  // loadImageFile of a JPEG file at 300 dpi, away from the window thread: no
  // message or wait cursor, so several threads may call it at once. The
  // picture is the one loadImageFile(dib, path, rect, NULL, NULL, ...) makes.
  // 0 for other files and failures, which loadImageFile then takes and
  // reports.
  static int LoadJpegQuiet(CDib& dib, const char* path, CInchRect* rect);
  static int _ConvThumbnail(CDib& out, CDib& in, int size, int bits);
  static int StretchDibToSize(CDib& out, CDib& in, int size, int bits);
  static int RotateDib(CDib& dib, int quarterTurns);
  static int SetThumbNail(CByteArray& bytes, CDib& dib);
  static int GetThumbNail(const char* path, CDib& dib);
  static int GetThumbNail(CByteArray& bytes, CDib& dib);

  static int FileConv(const char* src, char* dst, int quality, int mode);
  static int FileConvBMP(const char* src, const char* dst);
  static long GetConvertJpegSize(const char* path, int quality);
  static long GetConvertBmpSize(const char* path);
  static long GetResizeJpegSize(const char* path, int& quality, SIZE* box, int budget);
  static int FileResize(const char* src, const char* dst, int quality, int convert, SIZE* box, int budget);
  static int ResizeSave(const char* dst, void* dib, SIZE* box, int quality, int progressive);
  static int RotateImage(CString& path, int quarterTurns, int mirror, int quality, int progressive);
  static int ConvDIBitmap24(DibCon& con);
  static int MakeImageFile(CString& path, void* dib, int quality, int progressive, SIZE* box);
  static int DIBToPJPEGFile(void* dib, BYTE* bits, const char* path, int quality);
  static DWORD GetBitFileSize(void* dib);
};

int ResizeCopy(const char* src, char* dst, int noOverwrite);
int ResizeCopy(const char* src, char* dst, int noOverwrite, int quality, SIZE* box);

class CFileRead {
public:
  CFileRead() {}
  CFileRead(const CFileRead&) {}
  virtual ~CFileRead() {}

  static void* LoadPicture(CString& path);
  static void* LoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double* dpi, int silent);
  static int GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits);
  static int CheckFileExt(CString& path);
  static void* ConvDIBitmap(void* dib);
  static void* ConvDIBitmap24(void* dib);
  static void* DeletePalletBmpFile(void* dib);
  static void* GetDibConToDIB(DibCon* con);
  static void* IfExifRotateImage(const char* path, void* dib);
  static void* PcdLoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double dpi);
  static void* FpxLoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double dpi);
  static void* DxfLoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double dpi);
  static void* JpegLoadPicture(CString& path, CInchRect* rect, double dpi);
  static void SetPCDOption(int index);
  static int ConvDxf2Jpeg(CString& src, CString& dst, int quality, int mode);

  static int m_pcdBase;
  // The two message switches: keep-showing value and the not-on-screen mark.
  static int m_notFoundSwitch[2];
  static int m_brokenSwitch[2];

  // How the loader shows its messages and its wait cursor. The library's
  // window part installs the system message box; without it loading is silent.
  typedef void (*MessageHook)(const char* text, int* keepShowing);
  typedef void (*CursorHook)(int waiting);
  typedef int (*DxfConvertHook)(CString& src, CString& dst, int quality, int mode);
  static MessageHook s_messageHook;
  static CursorHook s_cursorHook;
  static DxfConvertHook s_dxfConvertHook;
};

// Exif carry-over: keep the Exif data of a photo, write it into a new file.
int ExifGetAllTags(const char* path);
int ExifSetAllTags(const char* path, DibCon* thumb);
int ExifSetAllTags1(const char* path, DibCon* picture);
int ExifSetAllTags2(const char* path, CDib* picture);
long ExifGetFileSize(const BYTE* jpeg, int length, DibCon* thumb);
long ExifGetFileSize1(const BYTE* jpeg, int length, DibCon* picture);

// Photo file information.
int GetImageFileType(const char* path);
// Exported under its plain name: hosts bind it at run time.
extern "C" int GetPhotoFileInfo(const char* path, CStringArray* names, CStringArray* values);
// The same with the pixel size read by the caller's readers (a host that
// reaches the library's readers by their exported names): the header reader
// for the kinds that have one, else the picture loader (a picture the
// information frees with DibFree).
struct PhotoSizeReaders {
  int (*headerSize)(const char* path, unsigned long& width, unsigned long& height, unsigned long& bits);
  void* (*loadPicture)(const char* path);
};
int GetPhotoFileInfoWith(const char* path, CStringArray* names, CStringArray* values, const PhotoSizeReaders& readers);
// Appends the size in kilobytes (rounded up, grouped by three) and " KB".
void AppendKBytes(CString& text, DWORD bytes);

// Folder listing.
// One entry of a listing: its name (with extension, without a folder part)
// and attributes. A symbolic link carries FILE_ATTRIBUTE_REPARSE_POINT and is
// never a folder, so no walk through a tree follows it.
class CFileInfo : public CObject {
public:
  CFileInfo() : m_attributes(0) {}
  CFileInfo(const CFileInfo& o) : CObject(), m_name(o.m_name), m_attributes(o.m_attributes) {}
  CFileInfo& operator=(const CFileInfo& o) {
    m_name = o.m_name;
    m_attributes = o.m_attributes;
    return *this;
  }
  ~CFileInfo() override {}
  CString GetFileName() const { return m_name; }
  DWORD GetAttributes() const { return m_attributes; }
  CString m_name;
  DWORD m_attributes;
};

class CInfoList : public CObList {
public:
  CInfoList() : CObList(10) {}
  void RemoveAll();
};

class CWnd;

// Folder listings and one entry's find data, and the rename of the document
// tools' file pages with its question before a read-only entry is touched.
// Rename and ConfirmReadOnly ask through the document tools' dialogs and are
// built with their file pages (EdelCore); a program that only lists folders
// links this library alone.
class CFileIO {
public:
  CFileIO();
  virtual ~CFileIO();
  CFileIO& operator=(const CFileIO&) { return *this; }

  // 0 renamed; 1 the user declined the read-only question; 3 failed. With
  // report 1 the question and the error box are shown; otherwise neither,
  // and a read-only entry is renamed without asking. A read-only entry stays
  // read-only under its new name. An existing entry at the new path is
  // never replaced.
  int Rename(CWnd* pOwner, CString strOld, CString strNew, int nReport);
  // 0 go on (the read-only attribute is cleared where it was set); 1
  // declined (No, Esc or the close box); 3 the path was not found.
  int ConfirmReadOnly(CWnd* pOwner, CString strPath, CString strMessage, CString strCaption, int nReport);

  // Appends the folder's entries as CFileInfo objects (flags: bit 0
  // folders, bit 1 everything that is not a folder; hidden entries
  // included; "." and ".." never) and returns the list's count afterwards.
  static int MakeFileList(CObList& list, const char* folder, int flags);
  // The entry's find data; 1 when the path exists, else 0. The name is
  // looked up as it stands ("*" and "?" are characters of it); a trailing
  // separator is ignored. Sizes are 64-bit (nFileSizeHigh, nFileSizeLow).
  static int GetFileInfo(const char* path, WIN32_FIND_DATA* data);

  // The find data of the path the read-only question examined last.
  WIN32_FIND_DATA m_data;
};
