// What one call of the library has read. Kind detection and validation read
// the same settings files and the same ledger more than once within a call;
// while a scope is open on the thread each file is read (or, for a settings
// file, looked at) once and its tree lent to every later reader. Beyond the
// outermost scope only the ledger read last on the thread is kept: the next
// call is lent its tree only while the file and its DTD hold the same text.
#pragma once

#include <afx.h>

class CReadXml;

class CDLCallScope {
 public:
  CDLCallScope();
  ~CDLCallScope();
  CDLCallScope(const CDLCallScope&) = delete;
  CDLCallScope& operator=(const CDLCallScope&) = delete;

  // Reads the file into the reader (which must not read another file
  // afterwards: the tree may be lent); TRUE when it gave a tree. A file that
  // failed is read again by the next reader, with its messages.
  static BOOL Read(CReadXml& reader, const char* pszPath, bool bReport);

  // Reads a settings file with CReadXml::ReadFileSaxShared. While a scope is
  // open the file is looked at once: later readers of the call borrow the
  // tree the first one was lent.
  static BOOL ReadSetting(CReadXml& reader, const char* pszPath, bool bReport);

  // Whether a regular file is at the path (names matched without regard to
  // case); while a scope is open, as the call first found it.
  static BOOL FileExists(const char* pszPath);
};
