// Enumerating the installed fonts (implemented by the windowing library
// over fontconfig): one call of the callback per face and character set,
// with the face's LOGFONT (an ENUMLOGFONTEX), its metrics (a
// NEWTEXTMETRICEX) and its kind (TRUETYPE_FONTTYPE for outline fonts).
#pragma once
#include "win/wingdi.h"

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001
#define NTM_PS_OPENTYPE 0x00020000
#define NTM_TT_OPENTYPE 0x00040000

typedef struct tagENUMLOGFONTEXA {
  LOGFONT elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
  BYTE elfScript[LF_FACESIZE];
} ENUMLOGFONTEX, *LPENUMLOGFONTEX;

typedef struct tagNEWTEXTMETRICA {
  TEXTMETRIC tm;  // the text metrics (tmPitchAndFamily: TMPF_*, tmCharSet)
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRIC;
typedef struct tagNEWTEXTMETRICEXA {
  NEWTEXTMETRIC ntmTm;
  DWORD ntmFontSig[6];
} NEWTEXTMETRICEX;

typedef int (*FONTENUMPROC)(const LOGFONT* lpelfe, const TEXTMETRIC* lpntme, DWORD FontType, LPARAM lParam);

// lpLogfont: lfCharSet DEFAULT_CHARSET for every character set a face
// covers (ANSI_CHARSET, SHIFTJIS_CHARSET), or one of them; lfFaceName empty
// for every face, or one face (its styles). The callback returns 0 to stop;
// the result is the callback's last return value, 1 when no font matched.
int EnumFontFamiliesEx(HDC hdc, LPLOGFONT lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD dwFlags);
// Every face (lpszFamily null) or the styles of one face.
int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC lpProc, LPARAM lParam);
