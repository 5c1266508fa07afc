// Code page conversion (code page 932 inside the suite, UTF-8/UTF-16 at the
// edges) and the character-string functions of the Win32 API.
//
// Every narrow string inside the suite is code page 932 (Shift-JIS, Windows
// variant, iconv "CP932"). The helpers in namespace win convert at the edges:
//
//   std::string    win::ToUtf8(const char* cp932)       CP932 -> UTF-8
//   std::string    win::FromUtf8(const char* utf8)      UTF-8 -> CP932
//   std::u16string win::ToUtf16(const char* cp932)      CP932 -> UTF-16
//   std::string    win::FromUtf16(const char16_t* s)    UTF-16 -> CP932
//
// (each also takes a std::string / std::u16string or a pointer and byte
// length). They never fail and never drop valid text: a byte sequence that is
// not valid in the source encoding becomes U+FFFD (towards UTF-8/UTF-16) and
// the text before and after it is kept; a character that code page 932 cannot
// hold becomes "?" (towards CP932). The Is*Valid helpers tell whether a
// conversion would be exact.
#pragma once
#include "win/types.h"
#include <cstdarg>
#include <string>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001
#define CP_SJIS 932

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Code pages: CP_ACP, CP_OEMCP, CP_THREAD_ACP and 932 are code page 932;
// CP_UTF8; 1252 (Western) and 20127 (ASCII) are also known. cbMultiByte /
// cchWideChar == -1 means "up to and including the terminating NUL". With an
// output size of 0 the needed size is returned. Failures return 0 with
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS or
// ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS and an invalid sequence).
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

UINT GetACP();    // 932
UINT GetOEMCP();  // 932
BOOL IsDBCSLeadByte(BYTE TestChar);
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
LPSTR CharNext(LPCSTR lpsz);
LPSTR CharPrev(LPCSTR lpszStart, LPCSTR lpszCurrent);
LPSTR CharNextExA(WORD CodePage, LPCSTR lpCurrentChar, DWORD dwFlags);
// CharUpper/CharLower change single-byte letters only (a-z / A-Z); double-byte
// characters, their trail bytes and half-width katakana are left alone. A
// pointer argument whose high bits are zero is treated as a single character.
LPSTR CharUpper(LPSTR lpsz);
LPSTR CharLower(LPSTR lpsz);
DWORD CharUpperBuff(LPSTR lpsz, DWORD cchLength);
DWORD CharLowerBuff(LPSTR lpsz, DWORD cchLength);
BOOL IsCharAlpha(CHAR ch);
BOOL IsCharAlphaNumeric(CHAR ch);
BOOL IsCharUpper(CHAR ch);
BOOL IsCharLower(CHAR ch);

int lstrlen(LPCSTR lpString);
LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2);
// Copies at most iMaxLength - 1 bytes and always terminates; never splits a
// double-byte character.
LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2);
int lstrcmp(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);
int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
#define lstrlenA lstrlen
#define lstrcpyA lstrcpy
#define lstrcpynA lstrcpyn
#define lstrcatA lstrcat
#define lstrcmpA lstrcmp
#define lstrcmpiA lstrcmpi
#define wsprintfA wsprintf
#define wvsprintfA wvsprintf
#define CharNextA CharNext
#define CharPrevA CharPrev
#define CharUpperA CharUpper
#define CharLowerA CharLower
int lstrlenW(LPCWSTR lpString);

// CompareString: returns CSTR_LESS_THAN / CSTR_EQUAL / CSTR_GREATER_THAN, 0 on
// bad parameters. Compares by code page 932 bytes (per character);
// NORM_IGNORECASE folds single-byte letters, NORM_IGNOREWIDTH treats full-width
// ASCII letters and digits like their half-width forms.
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define NORM_IGNOREKANATYPE 0x00010000
#define NORM_IGNOREWIDTH 0x00020000
#define SORT_STRINGSORT 0x00001000
int CompareString(LCID Locale, DWORD dwCmpFlags, LPCSTR lpString1, int cchCount1, LPCSTR lpString2,
                  int cchCount2);
#define CompareStringA CompareString

namespace win {
std::string ToUtf8(const char* cp932);
std::string ToUtf8(const char* cp932, size_t len);
std::string ToUtf8(const std::string& cp932);
std::string FromUtf8(const char* utf8);
std::string FromUtf8(const char* utf8, size_t len);
std::string FromUtf8(const std::string& utf8);
std::u16string ToUtf16(const char* cp932);
std::u16string ToUtf16(const char* cp932, size_t len);
std::u16string ToUtf16(const std::string& cp932);
std::string FromUtf16(const char16_t* s);
std::string FromUtf16(const char16_t* s, size_t len);
std::string FromUtf16(const std::u16string& s);
// UTF-8 <-> UTF-16 without going through code page 932.
std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::u16string& s);

// True when every byte of the text forms a valid code page 932 character.
bool IsValidCp932(const char* s, size_t len);
bool IsValidUtf8(const char* s, size_t len);

// Code page 932 lead and trail byte classes.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
// Byte length of the character at s (1 or 2; 1 for a lead byte followed by NUL).
inline size_t CharLen(const char* s) {
  return (IsLeadByte((unsigned char)s[0]) && s[1] != '\0') ? 2 : 1;
}
}  // namespace win
