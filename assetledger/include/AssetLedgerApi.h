// The exported functions of the ledger library, as its callers bind them by
// name: the information record, the six signatures and the size of the
// message buffer that ValidateDLXML fills.
#pragma once

// Ledger kinds of DL_INFO::nKind.
#define DL_KIND_NONE 0
#define DL_KIND_FACILITY 1
#define DL_KIND_EQUIPMENT 2

// Room for the longest DTD name ("I026_01.DTD", "A067_01.DTD") and its end.
#define DL_DTDNAME_SIZE 16

// The message buffer a caller of ValidateDLXML supplies: a reading message
// can carry a whole file path. The library copies at most this many bytes,
// the terminating NUL included, cut on a character boundary.
#define DL_MESSAGE_SIZE 512

// Ledger criterion: 1 selects the MAFF settings, every other value MLIT.
#define DL_CRITERION_MAFF 1

struct DL_INFO {
  int nKind;                          // DL_KIND_*
  char szDtdName[DL_DTDNAME_SIZE];    // DTD file name; empty for DL_KIND_NONE
};

typedef int (*PFN_GetDLInformation)(const char* path, DL_INFO* info, int standard);
typedef int (*PFN_DLEdit)(long construction, const char* path, int kind, int standard);
typedef int (*PFN_DLIEdit)(long construction, const char* path, int standard);
typedef int (*PFN_DLAEdit)(long construction, const char* path, int standard);
typedef int (*PFN_ImportDLXML)(const char* path, const char* output, int standard);
typedef int (*PFN_ValidateDLXML)(const char* path, char* message, int standard);

// The library's own definitions; callers bind them by name.
#define DL_EXPORT extern "C" __attribute__((visibility("default")))
DL_EXPORT int GetDLInformation(const char* path, DL_INFO* info, int standard);
DL_EXPORT int DLEdit(long construction, const char* path, int kind, int standard);
DL_EXPORT int DLIEdit(long construction, const char* path, int standard);
DL_EXPORT int DLAEdit(long construction, const char* path, int standard);
DL_EXPORT int ImportDLXML(const char* path, const char* output, int standard);
DL_EXPORT int ValidateDLXML(const char* path, char* message, int standard);
