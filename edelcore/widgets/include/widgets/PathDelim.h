// Folder/name splitting of code page 932 paths (a trail byte equal to "\"
// is never a separator; the trailing separators are the common library's),
// the byte-size text, and a list of untyped pointers that may own them.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <PathFunc.h>

namespace path {
char* RemoveFileSpec(char* s);
// folder: up to 259 bytes and its NUL; name: up to 255 bytes and its NUL.
void SplitFileSpec(const char* s, char* folder, char* name);
// A path of the suite as a person reads it on this system: the file
// system's own path ("/home/user/..."), with drive letters and "\"
// separators mapped by the file layer. A path the file layer cannot map
// keeps its names, with "/" separators. Every path shown in a message, a
// field or a status text goes through here.
CString DisplayPath(const char* s);
}  // namespace path

// "12,345 バイト".
CString& FormatByteSize(CString& text, ULONGLONG number);

class CPointerList : public CPtrList {
 public:
  explicit CPointerList(int owns = 1) : CPtrList(10), m_nOwns(owns) {}
  virtual ~CPointerList();
  void AddTail(void* p);
  void* GetObjectA(int index) const;
  int GetSize() const { return (int)GetCount(); }
  void RemoveAt(int index, int del);
  void RemoveAll(int del);
  int m_nOwns;

 protected:
  void RemoveAt(POSITION pos, int del);
};
