// The TWAIN protocol as the suite speaks it: records, triplets and codes of
// the TWAIN standard (version 1.x), and the source manager's one entry,
// DSM_Entry. The suite's source manager ("TWAIN_32.DLL", loaded by name from
// the program folder) serves the scanners of SANE.
//
// A native transfer (DG_IMAGE / DAT_IMAGENATIVEXFER / MSG_GET) stores a
// global memory handle of a packed DIB at the TW_HANDLE that pData points to;
// the application frees it.
#pragma once
#include <windows.h>

typedef unsigned short TW_UINT16, *pTW_UINT16;
typedef unsigned int TW_UINT32, *pTW_UINT32;
typedef short TW_INT16;
typedef int TW_INT32;
typedef unsigned short TW_BOOL;
typedef char TW_STR32[34];
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;

#pragma pack(push, 2)
typedef struct {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
} TW_VERSION, *pTW_VERSION;

typedef struct {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
} TW_IDENTITY, *pTW_IDENTITY;

typedef struct {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
} TW_USERINTERFACE, *pTW_USERINTERFACE;

typedef struct {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
} TW_PENDINGXFERS, *pTW_PENDINGXFERS;

// pEvent points at the application's MSG.
typedef struct {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
} TW_EVENT, *pTW_EVENT;

typedef struct {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
} TW_STATUS, *pTW_STATUS;
#pragma pack(pop)

// Data groups.
#define DG_CONTROL 0x0001L
#define DG_IMAGE 0x0002L

// Data argument types.
#define DAT_NULL 0x0000
#define DAT_CAPABILITY 0x0001
#define DAT_EVENT 0x0002
#define DAT_IDENTITY 0x0003
#define DAT_PARENT 0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_STATUS 0x0008
#define DAT_USERINTERFACE 0x0009
#define DAT_IMAGENATIVEXFER 0x0104

// Messages.
#define MSG_NULL 0x0000
#define MSG_GET 0x0001
#define MSG_GETFIRST 0x0004
#define MSG_GETNEXT 0x0005
#define MSG_GETDEFAULT 0x0003
#define MSG_RESET 0x0007
#define MSG_XFERREADY 0x0101
#define MSG_CLOSEDSREQ 0x0102
#define MSG_OPENDSM 0x0301
#define MSG_CLOSEDSM 0x0302
#define MSG_OPENDS 0x0401
#define MSG_CLOSEDS 0x0402
#define MSG_USERSELECT 0x0403
#define MSG_DISABLEDS 0x0501
#define MSG_ENABLEDS 0x0502
#define MSG_PROCESSEVENT 0x0601
#define MSG_ENDXFER 0x0701

// Return codes.
#define TWRC_SUCCESS 0
#define TWRC_FAILURE 1
#define TWRC_CHECKSTATUS 2
#define TWRC_CANCEL 3
#define TWRC_DSEVENT 4
#define TWRC_NOTDSEVENT 5
#define TWRC_XFERDONE 6
#define TWRC_ENDOFLIST 7

// Condition codes (DAT_STATUS).
#define TWCC_SUCCESS 0
#define TWCC_BUMMER 1
#define TWCC_LOWMEMORY 2
#define TWCC_NODS 3
#define TWCC_MAXCONNECTIONS 4
#define TWCC_OPERATIONERROR 5
#define TWCC_BADCAP 6
#define TWCC_BADPROTOCOL 9
#define TWCC_BADVALUE 10
#define TWCC_SEQERROR 11
#define TWCC_BADDEST 12

#define TWLG_JAPANESE 13
#define TWCY_JAPAN 81
#define TWON_PROTOCOLMAJOR 1
#define TWON_PROTOCOLMINOR 9

typedef TW_UINT16(WINAPI* DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                        TW_UINT16 MSG_, TW_MEMREF pData);

extern "C" TW_UINT16 WINAPI DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                      TW_UINT16 MSG_, TW_MEMREF pData);
