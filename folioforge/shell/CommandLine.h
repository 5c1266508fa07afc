// The album program's command line. The photo management program starts it
// as "FolioForge -<construction> [-d] [-l]"; the switches A:, C: and U: name
// an album row by its name, group and user, each as a hexadecimal transcript
// of its Shift_JIS bytes.
#pragma once
#include <afxwin.h>

struct ALBUMCOMMANDLINE {
  long construction = -1;
  BOOL rightHalf = FALSE;  // -D: the photo management window took the left half
  BOOL reference = FALSE;  // -L: the database is in reference mode
  BOOL albumNamed = FALSE; // -A: an album row was named
  CString albumName, albumGroup, albumUser;
};

// Longest decoded text of an A:, C: or U: switch.
const int ALBUM_SWITCH_MAX_BYTES = 1024;

// Decodes two hex digits per byte. An odd number of digits gives an empty
// text and a character that is no hex digit counts as 0; FALSE for a text
// that would decode to more than the limit.
BOOL DecodeHexString(const char* hex, CString& out, int maxBytes = ALBUM_SWITCH_MAX_BYTES);
// Hex digits for the bytes of a text (what the A:, C: and U: switches carry).
CString EncodeHexString(const CString& text);

// Takes one switch (the switch character already removed). TRUE when it was
// the album program's own; FALSE leaves it to the framework.
BOOL ParseAlbumSwitch(const char* param, ALBUMCOMMANDLINE& cl);
