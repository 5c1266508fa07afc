// Registry key wrapper over the platform registry, and the settings readers
// of the product's root key.
#include "XRegKey.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// The trailing slash lets RegNameDir append a subkey directly. Walk splits the result at the
// forward slashes.
const char kRootDir[] = "Software/Zelk Arden Inc./NxOstrel/";
}

CXRegKey::~CXRegKey() {
  if (m_hKey) RegCloseKey(m_hKey);
}

// The handle is forgotten only when the close succeeds. Closing an object that holds no key counts
// as success.
LONG CXRegKey::Close() {
  if (!m_hKey) return 0;
  LONG r = RegCloseKey(m_hKey);
  if (r == ERROR_SUCCESS) m_hKey = nullptr;
  return r;
}

// The new key is opened before the old one is closed, so a failed open leaves the object on its
// former key. After a successful open, the result is that of closing the old key.
LONG CXRegKey::Open(HKEY parent, LPCTSTR subkey) {
  HKEY key = nullptr;
  LONG r = RegOpenKeyEx(parent, subkey, 0, KEY_ALL_ACCESS, &key);
  if (r != ERROR_SUCCESS) return r;
  r = Close();
  m_hKey = key;
  return r;
}

LONG CXRegKey::Create(HKEY parent, LPCTSTR subkey) {
  HKEY key = nullptr;
  LONG r = RegCreateKey(parent, subkey, &key);
  if (r != ERROR_SUCCESS) return r;
  r = Close();
  m_hKey = key;
  return r;
}

// Goes down one level at a time, closing each parent once its child is open, so only the last key
// stays held. Empty parts are skipped: "Software//A/" opens "Software", then "A". A failure leaves
// the object's own key as it was, but with create set, levels already made remain in the registry.
LONG CXRegKey::Walk(HKEY root, LPCTSTR path, bool create) {
  if (!path || !*path) return 0;
  HKEY cur = root;
  const char* p = path;
  while (*p) {
    const char* slash = strchr(p, '/');
    size_t len = slash ? size_t(slash - p) : strlen(p);
    // A part is cut to 511 bytes, while the position below still moves past its full length, so
    // the next part starts correctly.
    std::string part(p, len > 511 ? 511 : len);
    p += len;
    if (*p == '/') p++;
    if (part.empty()) continue;
    HKEY next = nullptr;
    LONG r = create ? RegCreateKey(cur, part.c_str(), &next) : RegOpenKeyEx(cur, part.c_str(), 0, KEY_ALL_ACCESS, &next);
    if (r != ERROR_SUCCESS) {
      if (cur != root) RegCloseKey(cur);
      return r;
    }
    // The root is one of the predefined keys, whose close does nothing.
    RegCloseKey(cur);
    cur = next;
  }
  // No part was opened, as with a path of slashes alone. The object keeps the key it had.
  if (cur == root) return 0;
  LONG r = Close();
  m_hKey = cur;
  return r;
}

LONG CXRegKey::OpenPath(HKEY root, LPCTSTR path) { return Walk(root, path, false); }
LONG CXRegKey::CreatePath(HKEY root, LPCTSTR path) { return Walk(root, path, true); }

LONG CXRegKey::SetKeyValue(LPCTSTR name, DWORD type, const void* data, DWORD size) {
  return RegSetValueEx(m_hKey, name, 0, type, static_cast<const BYTE*>(data), size);
}

LONG CXRegKey::SetKeyValue(LPCTSTR name, DWORD value) {
  return SetKeyValue(name, REG_DWORD, &value, sizeof value);
}

// The stored size includes the terminating null, as the registry expects for strings.
LONG CXRegKey::SetKeyValue(LPCTSTR name, LPCTSTR text) {
  return SetKeyValue(name, REG_SZ, text, DWORD(strlen(text) + 1));
}

LONG CXRegKey::SetKeyValue(LPCTSTR name, const CStringArray& values) {
  // Empty strings would end the list early, so they are left out.
  std::string buf;
  for (INT_PTR i = 0; i < values.GetSize(); i++) {
    const CString& s = values[i];
    if (s.IsEmpty()) continue;
    buf.append((LPCTSTR)s, size_t(s.GetLength()));
    buf += '\0';
  }
  // A second null ends the list: "a", "", "b" is stored as the five bytes a, 0, b, 0, 0. An empty
  // list is stored as a single null.
  buf += '\0';
  return SetKeyValue(name, REG_MULTI_SZ, buf.data(), DWORD(buf.size()));
}

LONG CXRegKey::GetKeyValue(LPCTSTR name, DWORD* type, void* buffer, DWORD* size) {
  return RegQueryValueEx(m_hKey, name, nullptr, type, static_cast<BYTE*>(buffer), size);
}

// Asks for type and size first, so a value of another kind is refused before anything is copied.
// The caller's variable changes only on success, so a default placed there beforehand survives a
// missing value.
LONG CXRegKey::ReadNumber(LPCTSTR name, DWORD& value) {
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size);
  if (r != ERROR_SUCCESS) return r;
  if ((type != REG_DWORD && type != REG_DWORD_BIG_ENDIAN) || size != 4) return ERROR_INVALID_DATATYPE;
  DWORD v = 0;
  size = sizeof v;
  r = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  if (r == ERROR_SUCCESS) value = v;
  return r;
}

LONG CXRegKey::GetKeyValue(LPCTSTR name, DWORD& value) { return ReadNumber(name, value); }

LONG CXRegKey::GetKeyValue(LPCTSTR name, int& value) {
  DWORD v = 0;
  LONG r = ReadNumber(name, v);
  if (r == ERROR_SUCCESS) value = int(v);
  return r;
}

LONG CXRegKey::GetKeyValue(LPCTSTR name, long& value) {
  DWORD v = 0;
  LONG r = ReadNumber(name, v);
  // Going through 32 bits keeps the sign where long has 64 bits: a stored 0xFFFFFFFF reads as -1,
  // not 4294967295.
  if (r == ERROR_SUCCESS) value = long(int32_t(v));
  return r;
}

LONG CXRegKey::GetKeyValue(LPCTSTR name, CString& value) {
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size);
  if (r != ERROR_SUCCESS) return r;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATATYPE;
  // Registry strings may be stored without their null, so one spare byte is kept for it. If the
  // value grows between the two queries, the second one fails and its error is returned.
  std::vector<char> buf(size_t(size) + 1, '\0');
  r = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
  if (r != ERROR_SUCCESS) return r;
  buf[size] = '\0';
  value = buf.data();
  return r;
}

// Unlike the other readers, this one clears its output first, so any failure leaves an empty list.
LONG CXRegKey::GetKeyValue(LPCTSTR name, CStringArray& values) {
  values.RemoveAll();
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size);
  if (r != ERROR_SUCCESS) return r;
  if (type != REG_MULTI_SZ) return ERROR_INVALID_DATATYPE;
  // The two spare zero bytes end the last string and the list even when the stored data lacks its
  // terminators.
  std::vector<char> buf(size_t(size) + 2, '\0');
  r = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
  if (r != ERROR_SUCCESS) return r;
  for (const char* p = buf.data(); *p && p < buf.data() + size; p += strlen(p) + 1) values.Add(p);
  return r;
}

// Callers count the index up from 0 until the result is no longer ERROR_SUCCESS.
LONG CXRegKey::EnumKeyValue(DWORD index, CString& name, DWORD& type) {
  char buf[256] = {0};
  DWORD len = sizeof buf;
  LONG r = RegEnumValue(m_hKey, index, buf, &len, nullptr, &type, nullptr, nullptr);
  if (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) name = buf;
  return r;
}

LONG CXRegKey::GetEnumValue(DWORD index, CString& name, CString& data) {
  char buf[256] = {0};
  DWORD len = sizeof buf, type = 0, size = 0;
  LONG r = RegEnumValue(m_hKey, index, buf, &len, nullptr, &type, nullptr, &size);
  if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) return r;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATATYPE;
  std::vector<char> value(size_t(size) + 1, '\0');
  // The first call replaced len with the length of the name, so the full capacity has to be set
  // again before the second.
  len = sizeof buf;
  r = RegEnumValue(m_hKey, index, buf, &len, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  if (r != ERROR_SUCCESS) return r;
  name = buf;
  data = value.data();
  return r;
}

LONG CXRegKey::EnumKeyKey(DWORD index, CString& name) {
  char buf[256] = {0};
  DWORD len = sizeof buf;
  LONG r = RegEnumKeyEx(m_hKey, index, buf, &len, nullptr, nullptr, nullptr, nullptr);
  if (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) name = buf;
  return r;
}

LONG CXRegKey::DelRegKey(LPCTSTR subkey) { return RegDeleteKey(m_hKey, subkey); }

LONG CXRegKey::RegDeleteValueA(LPCTSTR name) { return ::RegDeleteValue(m_hKey, name); }

// ---- free functions ----------------------------------------------------------

CString SafeRegKeyPart(LPCTSTR name)
{
  // Makes any text usable as a single key name by replacing both slashes with their full-width
  // forms. Without this, Walk would split a name at "/" and the registry would split it at "\".
  CString out;
  const unsigned char* p = (const unsigned char*)(name ? name : "");
  while (*p) {
    unsigned char c = *p;
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // Double-byte characters are copied whole, because their second byte can equal a backslash:
    // "表" is 0x95 0x5C in code page 932. A lead byte at the very end has no partner and is copied
    // alone.
    if (lead && p[1]) {
      out += (char)p[0];
      out += (char)p[1];
      p += 2;
      continue;
    }
    if (c == '/')
      out += "\x81\x5E";  // ／
    else if (c == '\\')
      out += "\x81\x5F";  // ＼
    else
      out += (char)c;
    p++;
  }
  // A null or empty name still has to give a usable key, since Walk skips empty parts.
  if (out.IsEmpty()) out = "_";
  return out;
}

CString RegNameDir(LPCTSTR subkey) { return CString(kRootDir) + (subkey ? subkey : ""); }

// Every failure gives an empty string, so callers cannot tell a missing key, a missing value or
// another type from a stored empty text.
static CString ReadString(HKEY root, LPCTSTR subkey, LPCTSTR name) {
  CXRegKey key;
  CString value;
  if (key.OpenPath(root, RegNameDir(subkey)) != ERROR_SUCCESS) return CString();
  if (key.GetKeyValue(name, value) != ERROR_SUCCESS) return CString();
  return value;
}

CString GetRegData(LPCTSTR subkey, LPCTSTR name) { return ReadString(HKEY_CURRENT_USER, subkey, name); }
CString GetRegDataLocal(LPCTSTR subkey, LPCTSTR name) { return ReadString(HKEY_LOCAL_MACHINE, subkey, name); }

// For fixed-size data: the stored type and length must both match exactly, otherwise the result is
// ERROR_INVALID_DATATYPE.
LONG GetRegData(LPCTSTR subkey, LPCTSTR name, DWORD type, void* buffer, DWORD size) {
  CXRegKey key;
  LONG r = key.OpenPath(HKEY_CURRENT_USER, RegNameDir(subkey));
  if (r != ERROR_SUCCESS) return r;
  DWORD stored = 0, len = 0;
  r = RegQueryValueEx(key, name, nullptr, &stored, nullptr, &len);
  if (r == ERROR_SUCCESS && (stored != type || len != size)) r = ERROR_INVALID_DATATYPE;
  if (r == ERROR_SUCCESS) r = RegQueryValueEx(key, name, nullptr, &stored, static_cast<BYTE*>(buffer), &len);
  // A value that is missing, mismatched or unreadable leaves zeros in the buffer instead of old or
  // partial data.
  if (r != ERROR_SUCCESS) memset(buffer, 0, size);
  return r;
}

// Missing keys along the path are created, so a first save needs no preparation.
LONG SetRegData(LPCTSTR subkey, LPCTSTR name, LPCTSTR text) {
  CXRegKey key;
  LONG r = key.CreatePath(HKEY_CURRENT_USER, RegNameDir(subkey));
  if (r != ERROR_SUCCESS) return r;
  return key.SetKeyValue(name, text);
}

LONG SetRegData(LPCTSTR subkey, LPCTSTR name, DWORD type, const void* data, DWORD size) {
  CXRegKey key;
  LONG r = key.CreatePath(HKEY_CURRENT_USER, RegNameDir(subkey));
  if (r != ERROR_SUCCESS) return r;
  return key.SetKeyValue(name, type, data, size);
}

// The key is created if it does not exist, so even this read needs write access to the
// machine-wide branch. A size of 0 leaves the buffer untouched.
LONG GetLMRegValue(LPCTSTR keyPath, LPCTSTR name, char* buffer, DWORD size) {
  HKEY key = nullptr;
  LONG r = RegCreateKey(HKEY_LOCAL_MACHINE, keyPath, &key);
  if (r != ERROR_SUCCESS) return r;
  DWORD type = 0, len = 0;
  r = RegQueryValueEx(key, name, nullptr, &type, nullptr, &len);
  if (r == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) r = ERROR_INVALID_DATATYPE;
  if (r == ERROR_SUCCESS) {
    std::vector<char> data;
    // An allocation failure is caught here so that the key is closed before returning.
    try {
      data.assign(size_t(len) + 1, '\0');
    } catch (...) {
      RegCloseKey(key);
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &len);
    if (r == ERROR_SUCCESS && size > 0) {
      // The search for the end stays within the stored length. Longer text is cut to leave room
      // for the null: a size of 8 keeps 7 bytes.
      size_t n = strnlen(data.data(), len);
      if (n > size - 1) n = size - 1;
      memcpy(buffer, data.data(), n);
      buffer[n] = '\0';
    }
  }
  RegCloseKey(key);
  return r;
}

DWORD GetRegStretchBltMode() {
  static bool read = false;
  static DWORD mode = 1;
  if (read) return mode;
  // Set before the registry is touched, so it is consulted once per process and a later change to
  // the setting shows only after a restart.
  read = true;
  HKEY key = nullptr;
  LONG r = RegCreateKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", &key);
  if (r != ERROR_SUCCESS) return DWORD(r);  // later calls answer the cached 1
  DWORD value = 0, type = 0, size = sizeof value;
  // The default of 1 gives way only to a REG_DWORD of exactly four bytes.
  if (RegQueryValueEx(key, "StretchHalfTone", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof value)
    mode = value;
  RegCloseKey(key);
  return mode;
}

BOOL IsSetToHotmail() {
  static char client[1024];
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  // The buffer is static and still holds the previous call's text, which must not be matched if
  // the query below fails.
  client[0] = '\0';
  DWORD type = 0, size = 0;
  if (RegQueryValueEx(key, "", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::vector<char> value(size_t(size) + 1, '\0');
    if (RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) == ERROR_SUCCESS) {
      // Cut to the buffer, never inside a double-byte character.
      size_t n = 0;
      while (value[n] && n < sizeof client - 1) {
        size_t len = (IsDBCSLeadByte(BYTE(value[n])) && value[n + 1]) ? 2 : 1;
        if (n + len > sizeof client - 1) break;
        n += len;
      }
      memcpy(client, value.data(), n);
      client[n] = '\0';
    }
  }
  RegCloseKey(key);
  CString upper = client;
  // Upper-casing makes the search ignore case, so "Hotmail" matches wherever it stands in the
  // client name.
  upper.MakeUpper();
  return upper.Find("HOTMAIL") >= 0 ? 1 : 0;
}
