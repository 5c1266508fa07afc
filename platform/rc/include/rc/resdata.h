// Compiled resources: the tables that the resource compiler (nxrc) generates
// from a module's resource script and links into that module. Texts are code
// page 932, as everywhere inside the suite.
#pragma once

#include "win/types.h"

namespace rc {

// Standard resource type numbers (RT_*).
enum : WORD {
  kCursor = 1, kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6,
  kFontDir = 7, kFont = 8, kAccelerator = 9, kRcData = 10, kMessageTable = 11,
  kGroupCursor = 12, kGroupIcon = 14, kVersion = 16, kDlgInclude = 17,
  kHtml = 23, kManifest = 24, kDlgInit = 240, kToolbar = 241
};

// One control of a dialog template. className is the window class as the
// script names it ("Button", "Edit", "Static", "ListBox", "ComboBox",
// "ScrollBar", "SysListView32", ..., or a suite class such as "ExGridCtrl").
// The statement forms (PUSHBUTTON, LTEXT, ICON, ...) are resolved by the
// compiler to their class and styles, as the Windows resource compiler does.
struct DialogItem {
  const char* className;
  const char* text;       // caption; null when the text is a resource ordinal
  WORD textOrdinal;       // ICON/bitmap statics: resource number of the image; 0 otherwise
  UINT id;
  DWORD style;            // includes WS_CHILD | WS_VISIBLE defaults as the compiler applies them
  DWORD exStyle;
  short x, y, cx, cy;     // dialog units
  DWORD helpId;
  const BYTE* creationData; // extra data block of the control, if any
  WORD creationDataSize;
};

struct DialogTemplate {
  bool extended;          // DIALOGEX
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;     // dialog units
  const char* caption;
  const char* menuName;   // MENU by name, or null
  WORD menuOrdinal;       // MENU by number, or 0
  const char* className;  // CLASS, or null
  const char* fontFace;   // FONT face, or null (no DS_SETFONT)
  WORD pointSize;
  WORD weight;
  BYTE italic;
  BYTE charset;
  DWORD helpId;
  int itemCount;
  const DialogItem* items;
};

// A menu item or popup. Popups have children; flags are the MF_* values
// (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_MENUBREAK, ...).
struct MenuItem {
  const char* text;
  UINT id;
  UINT flags;
  int childCount;
  const MenuItem* children;
  DWORD helpId;       // MENUEX help id, 0 otherwise
};

struct MenuTemplate {
  int itemCount;
  const MenuItem* items;
  bool extended;      // MENUEX: flags hold MFT_* | MFS_* values
};

struct AccelEntry {
  BYTE fVirt;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
  WORD key;
  WORD cmd;
};

struct AccelTable {
  int count;
  const AccelEntry* entries;
};

struct ToolbarTemplate {
  WORD version;
  WORD width;
  WORD height;
  int count;
  const WORD* items;  // command ids, 0 for a separator
};

struct VersionValue {
  const char* key;    // "FileVersion", "ProductName", "Comments", ...
  const char* value;
};

struct VersionStringTable {
  const char* langCodepage;  // "041104b0" and the like
  int count;
  const VersionValue* values;
};

struct VersionInfo {
  WORD fileVersion[4];
  WORD productVersion[4];
  DWORD fileFlagsMask, fileFlags, fileOS, fileType, fileSubtype;
  int tableCount;
  const VersionStringTable* tables;
  int translationCount;
  const DWORD* translations;  // LOWORD language, HIWORD code page
};

// One resource of a module. Types and names are either numbers (typeName /
// name null) or upper-cased names, as Windows stores them.
//   kDialog      -> data is a DialogTemplate
//   kString      -> data is a single string (name is the string id, not the block)
//   kMenu        -> MenuTemplate
//   kAccelerator -> AccelTable
//   kToolbar     -> ToolbarTemplate
//   kVersion     -> VersionInfo
//   kDlgInit     -> DlgInitTable (name is the dialog's)
//   kBitmap/kIcon/kCursor and every custom type -> raw bytes of the file
//     (a BMP file without its 14-byte file header for kBitmap, as Windows
//     keeps it; a whole .ico/.cur file for icons and cursors)
struct Entry {
  WORD typeId;
  const char* typeName;
  WORD nameId;
  const char* name;
  WORD language;
  const void* data;
  DWORD size;
};

// Initial contents of a dialog's list and combo boxes (DLGINIT): for each
// entry the control, the message that adds the text (0x0403 for a combo box,
// 0x0401 for a list box, as the class library stores them) and the text.
struct DlgInitItem {
  WORD controlId;
  WORD message;
  const char* text;   // CP932, terminated
  DWORD size;         // bytes of text without the terminator
};

struct DlgInitTable {
  int count;
  const DlgInitItem* items;
};

struct Module {
  const char* moduleName;  // target name, e.g. "common"
  int count;
  const Entry* entries;
};

}  // namespace rc
