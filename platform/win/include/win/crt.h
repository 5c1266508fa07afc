// The Microsoft C run-time functions that Windows code calls, on code page 932
// text. Path functions take "\" and "/" as separators, but never a 0x5C byte
// that is the trail byte of a double-byte character.
#pragma once
#include "win/types.h"
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

// Path splitting and joining (drive "X:", directory with its trailing
// separator, file name, extension with its dot). Any output may be NULL.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
// Absolute Windows-style path ("C:\..."); allocates with malloc when absPath is NULL.
char* _fullpath(char* absPath, const char* relPath, size_t maxLength);

// Multibyte (code page 932) string functions.
unsigned char* _mbschr(const unsigned char* str, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* sub);
unsigned char* _mbsinc(const unsigned char* current);
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
unsigned char* _mbsninc(const unsigned char* str, size_t count);
unsigned int _mbsnextc(const unsigned char* str);
size_t _mbclen(const unsigned char* c);
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
int _ismbslead(const unsigned char* str, const unsigned char* current);
int _ismbstrail(const unsigned char* str, const unsigned char* current);
int _ismbcspace(unsigned int c);
int _ismbcdigit(unsigned int c);
int _ismbcalpha(unsigned int c);
int _ismbchira(unsigned int c);
int _ismbckata(unsigned int c);
int _mbscmp(const unsigned char* s1, const unsigned char* s2);
int _mbsicmp(const unsigned char* s1, const unsigned char* s2);
int _mbsncmp(const unsigned char* s1, const unsigned char* s2, size_t count);
int _mbsnicmp(const unsigned char* s1, const unsigned char* s2, size_t count);
int _mbsnbcmp(const unsigned char* s1, const unsigned char* s2, size_t count);
int _mbsnbicmp(const unsigned char* s1, const unsigned char* s2, size_t count);
unsigned char* _mbscpy(unsigned char* dst, const unsigned char* src);
unsigned char* _mbscat(unsigned char* dst, const unsigned char* src);
// Copies at most count bytes; a double-byte character that would be cut is
// replaced by NUL. Like strncpy, no terminator is added when count is reached.
unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t count);
unsigned char* _mbsncpy(unsigned char* dst, const unsigned char* src, size_t count);
size_t _mbslen(const unsigned char* str);   // characters
size_t _mbsnbcnt(const unsigned char* str, size_t count);  // bytes of the first count characters
size_t _mbsnccnt(const unsigned char* str, size_t count);  // characters in the first count bytes
unsigned char* _mbsupr(unsigned char* str);  // single-byte letters only
unsigned char* _mbslwr(unsigned char* str);
unsigned char* _mbsspnp(const unsigned char* str, const unsigned char* set);
size_t _mbsspn(const unsigned char* str, const unsigned char* set);
size_t _mbscspn(const unsigned char* str, const unsigned char* set);
unsigned char* _mbspbrk(const unsigned char* str, const unsigned char* set);
unsigned char* _mbstok(unsigned char* str, const unsigned char* delim);
unsigned char* _mbsrev(unsigned char* str);
unsigned char* _mbsdup(const unsigned char* str);
// Full-width <-> half-width and hiragana <-> katakana on JIS character codes.
unsigned int _mbbtombc(unsigned int c);  // half-width -> full-width
unsigned int _mbctombb(unsigned int c);  // full-width -> half-width
unsigned int _mbctohira(unsigned int c);
unsigned int _mbctokata(unsigned int c);
unsigned int _mbctoupper(unsigned int c);
unsigned int _mbctolower(unsigned int c);
int _getmbcp();
int _setmbcp(int codepage);

int _stricmp(const char* s1, const char* s2);
int _strnicmp(const char* s1, const char* s2, size_t count);
int _strcmpi(const char* s1, const char* s2);
int _stricoll(const char* s1, const char* s2);
char* _strupr(char* str);
char* _strlwr(char* str);
char* _strdup(const char* s);
char* _strrev(char* s);
char* _strset(char* s, int c);
char* _strnset(char* s, int c, size_t n);
#define stricmp _stricmp
#define strnicmp _strnicmp
#define strcmpi _strcmpi

char* _itoa(int value, char* str, int radix);
char* _ltoa(long value, char* str, int radix);
char* _ultoa(unsigned long value, char* str, int radix);
char* _i64toa(long long value, char* str, int radix);
char* _ui64toa(unsigned long long value, char* str, int radix);
long long _atoi64(const char* str);
long long _strtoi64(const char* str, char** end, int base);
unsigned long long _strtoui64(const char* str, char** end, int base);
char* _gcvt(double value, int digits, char* buffer);
#define itoa _itoa
#define ltoa _ltoa
#define ultoa _ultoa

// Like the Microsoft forms: return -1 (and leave the buffer unterminated when
// full) when the output does not fit.
int _snprintf(char* buffer, size_t count, const char* format, ...);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _scprintf(const char* format, ...);
int _vscprintf(const char* format, va_list args);

// File system functions on Windows-style code page 932 paths.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
int _access(const char* path, int mode);  // mode 0 exists, 2 write, 4 read, 6 both
int _mkdir(const char* path);
int _rmdir(const char* path);
char* _getcwd(char* buffer, int maxlen);
int _chdir(const char* path);
int _chdrive(int drive);
int _getdrive();
int _unlink(const char* path);
int _rename(const char* oldname, const char* newname);
int _chmod(const char* path, int mode);
FILE* _fsopen(const char* path, const char* mode, int shflag);
// fopen on a Windows-style path (the C library's fopen takes Linux paths).
FILE* win_fopen(const char* path, const char* mode);

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040
struct _stat {
  unsigned int st_dev;
  unsigned short st_ino;
  unsigned short st_mode;
  short st_nlink;
  short st_uid;
  short st_gid;
  unsigned int st_rdev;
  long long st_size;
  // The C library names st_atime/st_mtime/st_ctime as macros for
  // st_atim.tv_sec...; the members are laid out so that both spellings work.
  struct _stat_time { long long tv_sec; } st_atim, st_mtim, st_ctim;
};
#define _stati64 _stat
#define _stat64 _stat
int _stat(const char* path, struct _stat* buffer);
int _fstat(int fd, struct _stat* buffer);

// Searching a folder, _findfirst style. Returns -1 and sets errno ENOENT when nothing matches.
struct _finddata_t {
  unsigned attrib;
  long long time_create;
  long long time_access;
  long long time_write;
  long long size;
  char name[260];
};
intptr_t _findfirst(const char* filespec, struct _finddata_t* fileinfo);
int _findnext(intptr_t handle, struct _finddata_t* fileinfo);
int _findclose(intptr_t handle);

// Sharing flags for _fsopen / _sopen.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

#include <string>
namespace win {
// Rewrites a Microsoft printf format for the C library of this system: "l"
// before d/i/u/x/X/o/c (LONG and DWORD are 32 bits there, "long" is 64 bits
// here) is dropped, "%I64d" becomes "%lld", "%I32d" becomes "%d". Every
// printf-style function of the layer applies it.
std::string MsvcFormatToPosix(const char* format);
}  // namespace win
