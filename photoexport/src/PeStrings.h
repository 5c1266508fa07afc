// Texts of the delivery library that are not string resources, and small
// helpers the library's parts share.
#pragma once
#include <afx.h>
#include <windows.h>

namespace pe {

extern const char* const kCaption;              // "Norvix"
extern const char* const kMsgRootDrive;
extern const char* const kMsgReadOnlyMedia;
extern const char* const kMsgInstallFolder;
extern const char* const kMsgMemory;
extern const char* const kMsgNoDrawingPath;
extern const char* const kMsgNoShootingDate;
extern const char* const kMsgNoPhotoTitle;
extern const char* const kMsgBadName;
extern const char* const kMsgNoDtd;
extern const char* const kMsgNoXmlText;
extern const char* const kMsgNoViewer;

// The install folder: the current directory when the library was loaded,
// then the program folder of the latest delivery.
CString& InstallFolder();

// A folder joined with a name (one backslash between).
CString Join(const char* folder, const char* name);
// Whether something is at the path, and whether it is a folder.
bool Exists(const char* path);
bool IsFolder(const char* path);

// A string resource of this library.
CString Str(UINT id);
// The photo management program's version strings (empty when it has none).
void ReadProgramVersion(CString& productName, CString& fileVersion, CString& comments);
// Whether a new file can be made in the folder (an existing folder on
// writable media); the folder is created first when it is missing.
bool IsWritableFolder(const char* folder);
// A value made fit for an XML text: reserved characters as entities, every
// character that XML 1.0 forbids (controls other than tab) left out.
CString XmlText(const char* value);
// The characters a file name may not hold, as the messages list them.
extern const char* const kBadNameChars;
// True when a name is one plain file or folder name: not empty, no
// separators, no "." or "..", none of the characters file names may not hold.
bool IsPlainName(const char* name);
// The largest width and height of a reduction entry (0 to 4).
SIZE ReductionSize(int index);

// A stored date (YYYYMMDD, blank-padded to its column's width) as the
// delivery writes it: YYYY-MM-DD.
CString DashedDate(const CString& stored);

}  // namespace pe
