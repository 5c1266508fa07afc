// Registry key wrapper and settings readers.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

class CXRegKey {
public:
  CXRegKey() : m_hKey(nullptr) {}
  CXRegKey(HKEY key) : m_hKey(key) {}
  ~CXRegKey();
  operator HKEY() const { return m_hKey; }

  LONG Close();
  LONG Open(HKEY parent, LPCTSTR subkey);
  LONG Create(HKEY parent, LPCTSTR subkey);
  LONG OpenPath(HKEY root, LPCTSTR path);
  LONG CreatePath(HKEY root, LPCTSTR path);

  LONG SetKeyValue(LPCTSTR name, DWORD type, const void* data, DWORD size);
  LONG SetKeyValue(LPCTSTR name, DWORD value);
  LONG SetKeyValue(LPCTSTR name, LPCTSTR text);
  LONG SetKeyValue(LPCTSTR name, const CStringArray& values);

  LONG GetKeyValue(LPCTSTR name, DWORD* type, void* buffer, DWORD* size);
  LONG GetKeyValue(LPCTSTR name, DWORD& value);
  LONG GetKeyValue(LPCTSTR name, int& value);
  LONG GetKeyValue(LPCTSTR name, long& value);
  LONG GetKeyValue(LPCTSTR name, CString& value);
  LONG GetKeyValue(LPCTSTR name, CStringArray& values);

  LONG EnumKeyValue(DWORD index, CString& name, DWORD& type);
  LONG GetEnumValue(DWORD index, CString& name, CString& data);
  LONG EnumKeyKey(DWORD index, CString& name);
  LONG DelRegKey(LPCTSTR subkey);
  LONG RegDeleteValueA(LPCTSTR name);

  HKEY m_hKey;

private:
  LONG Walk(HKEY root, LPCTSTR path, bool create);
  LONG ReadNumber(LPCTSTR name, DWORD& value);
};

// A business or construction name made fit to be one component of a key
// path: "/" and "\\" would open or name another key, so they become their
// full-width forms ("／", "＼"); the trail bytes of double-byte characters
// are kept as they are. An empty name becomes "_".
CString SafeRegKeyPart(LPCTSTR name);

CString RegNameDir(LPCTSTR subkey);
CString GetRegData(LPCTSTR subkey, LPCTSTR name);
CString GetRegDataLocal(LPCTSTR subkey, LPCTSTR name);
LONG GetRegData(LPCTSTR subkey, LPCTSTR name, DWORD type, void* buffer, DWORD size);
LONG SetRegData(LPCTSTR subkey, LPCTSTR name, LPCTSTR text);
LONG SetRegData(LPCTSTR subkey, LPCTSTR name, DWORD type, const void* data, DWORD size);
LONG GetLMRegValue(LPCTSTR keyPath, LPCTSTR name, char* buffer, DWORD size);
DWORD GetRegStretchBltMode();
BOOL IsSetToHotmail();
