// The ODBC headers. They define their own Windows types unless told that
// those exist already; when the Windows types are in (include them first),
// the few ODBC types that Windows does not have are given here.
#pragma once
#if defined(MAX_PATH) && !defined(ALREADY_HAVE_WINDOWS_TYPE)
#define ALREADY_HAVE_WINDOWS_TYPE
#ifndef SQL_API
#define SQL_API
#endif
typedef signed char SCHAR;
typedef SCHAR SQLSCHAR;
typedef int SDWORD;
typedef unsigned int UDWORD;
typedef signed short int SWORD;
typedef unsigned short int UWORD;
typedef signed long SLONG;
typedef signed short SSHORT;
typedef double SDOUBLE;
typedef double LDOUBLE;
typedef float SFLOAT;
typedef void* PTR;
typedef signed short RETCODE;
typedef void* SQLHWND;
#endif
#include <sql.h>
#include <sqlext.h>
