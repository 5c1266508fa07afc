// Path and folder functions.
#pragma once
#include <afx.h>

namespace path {
BOOL IsLastBackSlash(const char* path);
char* RemovePathDelimiter(char* path);
const char* RemovePathDelimiter(CString& path);
char* AddPathDelimiter(char* path);
const char* AddPathDelimiter(CString& path);
// 1 lead byte, 2 trail byte, 4 single byte below 0x80, 0 other single byte.
int GetByteType(const unsigned char* start, const unsigned char* pos);
inline int GetByteType(const char* start, const char* pos) {
  return GetByteType(reinterpret_cast<const unsigned char*>(start), reinterpret_cast<const unsigned char*>(pos));
}
}  // namespace path

CString GetFileExt(const char* path);
CString splitename(const char* path);
CString splitefname(const char* path);
// Both write into a buffer of size bytes (MAX_PATH unless given); a result
// that does not fit, terminator included, leaves the buffer empty and gives
// FALSE.
BOOL spltpath(char* out, const char* path, size_t size = MAX_PATH);
BOOL addpath(char* out, const char* folder, const char* name, size_t size = MAX_PATH);
void bksCut(char* path);
CString MakeGetPath(const char* path);
int IsVaidFileName(const CString& name);
CString file2dra(const char* name);
CString dra2file(const char* name);
CString GetHomeDir();
void GetHomeDir(CString& dir);
int GetInitialDataFolder(char* out);

// Creates every missing folder of a path from the top down.
class spPath {
public:
  spPath();
  explicit spPath(const char* path);
  spPath& operator=(const spPath& other);
  int LmkDir(const char* path);
  // Cuts the path before the separator that follows its (level + 1)-th folder
  // name into the work buffer; false when the path has no such folder.
  BOOL Level(int level);
  const char* GetPath() const { return m_path; }
  const char* GetWork() const { return m_work; }

private:
  char m_path[MAX_PATH];
  char m_work[MAX_PATH];
};

class CWnd;
extern "C" {
const char* SelectFolder(const char* title, const char* initial, UINT flags, CWnd* owner);
BOOL GetMyDocumentFolder(char* out);
BOOL GetAppDataFolder(char* out);
}
