// Shift-JIS (code page 932) aware string and file-name helpers.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CDC;

class CStrExt {
public:
  CStrExt() {}
  CStrExt& operator=(const CStrExt&) { return *this; }

  // Bounded copies that never cut a double-byte character in two.
  static const char* knjcpy(char* dst, const char* src, int n);
  static const char* knjncpy(char* dst, const char* src, int n);
  static const char* stdcpy(char* dst, const char* src, int length);
  static char* strovr(char* dst, const char* src);
  static const char* strnovr(char* dst, const char* src, int length);
  static int StrLenMbs(const char* s);

  // Characters as 16-bit codes (lead byte * 256 + trail byte).
  static CString Asc2Str(WORD code);
  static WORD IncChr(const char*& pos);
  static WORD IncChr(char*& pos);
  static void AddChr(CString& s, int code);
  static void AddChr(char* s, int code);

  static int IsIncludeHankaku(const char* s);
  static int IsIncludeZenkaku(const char* s);

  // Full-width / half-width conversion.
  static CString StrMbcToMbb(const char* s);
  static CString StrMbcToMbbAlnum(const char* s);
  static CString StrMbbToMbc(const char* s);
  static int ConvStdString(CString& s);

  // Splits a text into lines that fit a pixel width on a device context.
  static int DivideString(CDC* pDC, int width, CStringArray& lines, const char* text);

  // File names (backslash separated, trail bytes never taken for separators).
  static int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);
  static void fnmerge(char* out, const char* drive, const char* dir, const char* name, const char* ext);
  static CString GetFileNamePath(const char* path);
  static CString GetFileNamePath(const CString& path) { return GetFileNamePath((LPCTSTR)path); }
  static CString GetFileNameExt(const char* path);
  static CString GetFileNameExt(const CString& path) { return GetFileNameExt((LPCTSTR)path); }
  static CString GetFileNameSpec(const char* path);
  static CString GetFileNameSpec(const CString& path) { return GetFileNameSpec((LPCTSTR)path); }
  static CString GetFileNameRelPath(const char* path);
  static CString GetFileNameRelPath(const CString& path) { return GetFileNameRelPath((LPCTSTR)path); }
  static CString ChgExt(const char* path, const char* ext);
  static int IsJpegFile(const char* path);
};

// Case-insensitive search for a pattern (single-byte letters only); null when absent.
char* stristr(const char* text, const char* pattern);
// Comma-separated field splitter, in place: a text starts a line, null continues
// the last one; the position is kept per thread.
char* csvtok(char* text);
// The same with the position kept by the caller.
char* csvtok_r(char* text, char** state);

// True for a byte that leads a double-byte character in code page 932.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
