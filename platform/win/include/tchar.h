// Generic-text names: the suite is built as an ANSI/MBCS program (TCHAR = char,
// code page 932), so the _tcs names map to the _mbs functions where the
// multibyte form differs and to the plain C functions otherwise.
#pragma once
#include "win/types.h"
#include "win/crt.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

typedef char _TCHAR;
typedef char _TSCHAR;
typedef unsigned char _TUCHAR;
typedef unsigned int _TINT;
#define _TEOF EOF

#define _tmain main
#define _tWinMain WinMain
#define _tcslen strlen
#define _tcsclen(s) _mbslen((const unsigned char*)(s))
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcsncat strncat
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcsicmp(a, b) _mbsicmp((const unsigned char*)(a), (const unsigned char*)(b))
#define _tcsnicmp(a, b, n) _mbsnicmp((const unsigned char*)(a), (const unsigned char*)(b), n)
#define _tcsnbcmp strncmp
#define _tcsdup _strdup
#define _tcschr(s, c) ((char*)_mbschr((const unsigned char*)(s), (unsigned)(c)))
#define _tcsrchr(s, c) ((char*)_mbsrchr((const unsigned char*)(s), (unsigned)(c)))
#define _tcsstr(s, t) ((char*)_mbsstr((const unsigned char*)(s), (const unsigned char*)(t)))
#define _tcsinc(s) ((char*)_mbsinc((const unsigned char*)(s)))
#define _tcsdec(b, s) ((char*)_mbsdec((const unsigned char*)(b), (const unsigned char*)(s)))
#define _tcsnextc(s) _mbsnextc((const unsigned char*)(s))
#define _tcsupr(s) ((char*)_mbsupr((unsigned char*)(s)))
#define _tcslwr(s) ((char*)_mbslwr((unsigned char*)(s)))
#define _tcsspn(s, t) _mbsspn((const unsigned char*)(s), (const unsigned char*)(t))
#define _tcscspn(s, t) _mbscspn((const unsigned char*)(s), (const unsigned char*)(t))
#define _tcspbrk(s, t) ((char*)_mbspbrk((const unsigned char*)(s), (const unsigned char*)(t)))
#define _tcstok(s, t) ((char*)_mbstok((unsigned char*)(s), (const unsigned char*)(t)))
#define _tcsrev(s) ((char*)_mbsrev((unsigned char*)(s)))
#define _tcsnbcpy(d, s, n) ((char*)_mbsnbcpy((unsigned char*)(d), (const unsigned char*)(s), n))
#define _tclen(s) _mbclen((const unsigned char*)(s))
#define _tcstol strtol
#define _tcstoul strtoul
#define _tcstod strtod
#define _tcstoi64 _strtoi64
#define _ttoi atoi
#define _ttol atol
#define _ttof atof
#define _ttoi64 _atoi64
#define _tstoi atoi
#define _tstol atol
#define _itot _itoa
#define _ltot _ltoa
#define _ultot _ultoa
#define _i64tot _i64toa
#define _stprintf sprintf
#define _sntprintf _snprintf
#define _vstprintf vsprintf
#define _vsntprintf _vsnprintf
#define _tprintf printf
#define _ftprintf fprintf
#define _stscanf sscanf
#define _tfopen win_fopen
#define _tfsopen _fsopen
#define _fgetts fgets
#define _fputts fputs
#define _tremove(p) _unlink(p)
#define _trename _rename
#define _taccess _access
#define _tmkdir _mkdir
#define _trmdir _rmdir
#define _tgetcwd _getcwd
#define _tchdir _chdir
#define _tstat _stat
#define _tstati64 _stat
#define _tsplitpath _splitpath
#define _tmakepath _makepath
#define _tfullpath _fullpath
#define _tfindfirst _findfirst
#define _tfindnext _findnext
#define _tfinddata_t _finddata_t
#define _tgetenv getenv
#define _istdigit(c) isdigit((unsigned char)(c))
#define _istalpha(c) isalpha((unsigned char)(c))
#define _istspace(c) isspace((unsigned char)(c))
#define _istalnum(c) isalnum((unsigned char)(c))
#define _istupper(c) isupper((unsigned char)(c))
#define _istlower(c) islower((unsigned char)(c))
#define _istprint(c) isprint((unsigned char)(c))
#define _istlead(c) _ismbblead((unsigned char)(c))
#define _totupper(c) toupper((unsigned char)(c))
#define _totlower(c) tolower((unsigned char)(c))
