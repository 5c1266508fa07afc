// Path splitting and joining, trailing backslashes, drawing-name escapes and
// recursive folder creation. Paths are code page 932 byte strings; a 0x5C
// byte that trails a double-byte character is never a separator.
#include "StrExt.h"
#include "PathFunc.h"

#include <windows.h>
#include <cstring>
#include <cstdio>

namespace {

// Takes paths apart and joins them again, mostly on top of one splitter that returns its parts as
// CStrings. SplitPath feeds the CStrExt members, which copy the parts into fixed buffers and merge
// the wanted ones back, and the free functions, which return parts directly or copy them out with
// a size check. The trailing-backslash functions in turn serve spPath, which holds a folder
// without its closing backslash and creates the missing levels from the root downwards. An spPath
// keeps state between calls: m_work holds the level that Level found last.
typedef unsigned char uchar;

// Position of the last byte in [s, end) equal to ch that is not a trail byte;
// -1 when none. With both set, '/' counts like '\\'.
int LastSingle(const char* s, int end, char ch, bool slashToo = false) {
  int found = -1;
  for (int i = 0; i < end && s[i];) {
    uchar c = uchar(s[i]);
    // Both bytes are stepped over, so the 0x5C in the pair 95 5C is not compared with ch. A lead
    // byte right before the terminator counts as a single byte, which keeps the scan from running
    // past the end.
    if (IsSjisLead(c) && s[i + 1]) {
      i += 2;
      continue;
    }
    if (c == uchar(ch) || (slashToo && c == '/')) found = i;
    i++;
  }
  return found;
}

// The one path splitter of this file: drive "X:", directory up to and
// including the last backslash or slash, extension from the last dot of the
// name that follows (never a dot of a folder further up the path).
struct Split {
  CString drive, dir, name, ext;
};

// For "C:\a.b\photo.jpg" the parts are "C:", "\a.b\", "photo" and ".jpg". The directory keeps its
// closing separator and the extension its dot, so the four parts joined give the path again. A
// null path gives four empty parts.
Split SplitPath(const char* path) {
  Split r;
  if (!path) return r;
  const char* p = path;
  if (p[0] && uchar(p[0]) < 0x80 && p[1] == ':') {
    r.drive = CString(p, 2);
    p += 2;
  }
  int n = int(strlen(p));
  int sep = LastSingle(p, n, '\\', true);
  if (sep >= 0) {
    r.dir = CString(p, sep + 1);
    p += sep + 1;
    n -= sep + 1;
  }
  // The search starts after the last separator, with p and n already moved, so the dot in
  // "a.b\photo" is out of reach. A name such as ".txt" yields an empty name and the extension
  // ".txt".
  int dot = LastSingle(p, n, '.');
  if (dot >= 0) {
    r.name = CString(p, dot);
    r.ext = p + dot;
  } else {
    r.name = p;
  }
  return r;
}

}  // namespace

// ---- CStrExt splitter and joiner --------------------------------------------

// The splitter of the free functions below, with the bounds of its fixed
// buffers: a folder longer than 255 bytes (its closing backslash included)
// or a name of 255 bytes or more gives -1.
int CStrExt::fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
  // The outputs are emptied before anything can return, so callers that ignore the result still
  // read terminated strings. A null output pointer means that the part is not wanted.
  if (drive) *drive = '\0';
  if (dir) *dir = '\0';
  if (name) *name = '\0';
  if (ext) *ext = '\0';
  if (!path || !*path) return 0;
  Split s = SplitPath(path);
  // The result is a sum of bits: 1 drive, 2 directory, 4 name or extension, 8 extension.
  // "C:\a\b.jpg" gives 15, and "b" gives 4.
  int flags = 0;
  if (!s.drive.IsEmpty()) {
    flags |= 1;
    if (drive) strcpy(drive, s.drive);
  }
  if (!s.dir.IsEmpty()) {
    if (s.dir.GetLength() > 255) return -1;
    flags |= 2;
    if (dir) strcpy(dir, s.dir);
  }
  if (!s.name.IsEmpty() || !s.ext.IsEmpty()) flags |= 4;
  if (s.name.GetLength() >= 255) return -1;
  if (name) strcpy(name, s.name);
  if (!s.ext.IsEmpty()) {
    flags |= 8;
    if (ext) knjcpy(ext, s.ext, 255);
  }
  return flags;
}

// Parts that are null or empty are left out. The caller's buffer must hold the sum of the parts,
// because no size is passed in.
void CStrExt::fnmerge(char* out, const char* drive, const char* dir, const char* name, const char* ext) {
  char* o = out;
  *o = '\0';
  if (drive && *drive) {
    *o++ = drive[0];
    *o++ = ':';
    *o = '\0';
  }
  if (dir && *dir) {
    // The returned pointer marks where copying stopped in the source, so its distance from the
    // start is the number of bytes written to the output.
    const char* end = knjcpy(o, dir, 255);
    o += end - dir;
    if (uchar(o[-1]) != 0x5C) {
      *o++ = '\\';
      *o = '\0';
    }
  }
  if (name && *name) {
    const char* end = knjcpy(o, name, 255);
    o += end - name;
  }
  if (ext && *ext) {
    // The extension may come with or without its dot. At most three bytes after the dot are passed
    // on, which is what lets GetFileNameExt use an output of 16 bytes.
    const char* e = ext[0] == '.' ? ext + 1 : ext;
    *o++ = '.';
    const char* end = knjcpy(o, e, 3);
    o += end - e;
  }
  *o = '\0';
}

CString CStrExt::GetFileNamePath(const char* path) {
  char drive[4], dir[MAX_PATH], out[MAX_PATH + 8];
  fnsplit(path, drive, dir, nullptr, nullptr);
  fnmerge(out, drive, dir, nullptr, nullptr);
  return out;
}

CString CStrExt::GetFileNameExt(const char* path) {
  char ext[MAX_PATH], out[16];
  fnsplit(path, nullptr, nullptr, nullptr, ext);
  fnmerge(out, nullptr, nullptr, nullptr, ext);
  return out;
}

CString CStrExt::GetFileNameSpec(const char* path) {
  char name[MAX_PATH], ext[MAX_PATH], out[MAX_PATH + 8];
  fnsplit(path, nullptr, nullptr, name, ext);
  fnmerge(out, nullptr, nullptr, name, ext);
  return out;
}

CString CStrExt::GetFileNameRelPath(const char* path) {
  char dir[MAX_PATH], name[MAX_PATH], ext[MAX_PATH], out[MAX_PATH * 2 + 8];
  fnsplit(path, nullptr, dir, name, ext);
  fnmerge(out, nullptr, dir, name, ext);
  return out;
}

// Since fnmerge accepts both forms, "jpg" and ".jpg" give the same result. A null or empty newExt
// removes the extension together with its dot.
CString CStrExt::ChgExt(const char* path, const char* newExt) {
  char drive[4], dir[MAX_PATH], name[MAX_PATH], out[MAX_PATH * 2 + 8];
  fnsplit(path, drive, dir, name, nullptr);
  fnmerge(out, drive, dir, name, newExt);
  return out;
}

// The comparison ignores case and covers the one spelling, so "A.JPG" gives 1 and "a.jpeg" gives
// 0.
int CStrExt::IsJpegFile(const char* path) {
  char ext[MAX_PATH];
  fnsplit(path, nullptr, nullptr, nullptr, ext);
  return strcasecmp(ext, ".jpg") == 0 ? 1 : 0;
}

// ---- trailing backslash ------------------------------------------------------

int path::GetByteType(const unsigned char* start, const unsigned char* pos) {
  uchar c = *pos;
  if (pos == start) return IsSjisLead(c) ? 1 : (c < 0x80 ? 4 : 0);
  if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) {
    int run = 0;
    // Lead-range bytes directly before pos pair up from the left, so an odd run leaves one that
    // claims pos. In 95 5C the run is 1 and 5C is a trail byte; in 95 95 5C the run is 2 and 5C
    // stands alone.
    for (const unsigned char* q = pos; q > start && IsSjisLead(q[-1]); q--) run++;
    if (run % 2 == 1) return 2;
  }
  if (IsSjisLead(c)) return 1;
  return c < 0x80 ? 4 : 0;
}

BOOL path::IsLastBackSlash(const char* p) {
  if (!p || !*p) return FALSE;
  size_t n = strlen(p);
  if (p[n - 1] != '\\') return FALSE;
  return GetByteType(p, p + n - 1) != 2;
}

// One backslash is removed at most, in place, so "C:\" becomes "C:". Null comes back unchanged
// because IsLastBackSlash rejects it.
char* path::RemovePathDelimiter(char* p) {
  if (IsLastBackSlash(p)) p[strlen(p) - 1] = '\0';
  return p;
}

const char* path::RemovePathDelimiter(CString& p) {
  if (IsLastBackSlash(p)) p = p.Left(p.GetLength() - 1);
  return p;
}

// The buffer needs one spare byte for the added backslash. An empty string becomes "\", which
// names the root rather than the current folder.
char* path::AddPathDelimiter(char* p) {
  if (!p) return nullptr;
  if (!*p) {
    strcpy(p, "\\");
    return p;
  }
  if (!IsLastBackSlash(p)) strcat(p, "\\");
  return p;
}

const char* path::AddPathDelimiter(CString& p) {
  if (p.IsEmpty() || !IsLastBackSlash(p)) p += "\\";
  return p;
}

// ---- free functions over the splitter ---------------------------------------

CString GetFileExt(const char* p) { return SplitPath(p).ext; }

CString splitename(const char* p) {
  Split s = SplitPath(p);
  return s.name + s.ext;
}

CString splitefname(const char* p) { return SplitPath(p).name; }

namespace {

// Text that does not fit is refused, not shortened: with size 4, "abc" is copied and "abcd" leaves
// an empty string and FALSE. The copy of n + 1 bytes includes the terminator.
BOOL CopyBounded(char* out, const CString& text, size_t size) {
  if (!out || size == 0) return FALSE;
  size_t n = size_t(text.GetLength());
  if (n >= size) {
    *out = '\0';
    return FALSE;
  }
  memcpy(out, static_cast<const char*>(text), n + 1);
  return TRUE;
}

}  // namespace

BOOL spltpath(char* out, const char* p, size_t size) {
  Split s = SplitPath(p);
  return CopyBounded(out, s.drive + s.dir, size);
}

// An empty or null folder still gets a backslash, so the name "a" gives "\a". The text is built in
// a CString first, which means out may be the same buffer as folder or name.
BOOL addpath(char* out, const char* folder, const char* name, size_t size) {
  CString r = folder ? folder : "";
  if (!path::IsLastBackSlash(r)) r += "\\";
  if (name) r += name;
  return CopyBounded(out, r, size);
}

void bksCut(char* p) {
  size_t n = p ? strlen(p) : 0;
  if (n && p[n - 1] == '\\') p[n - 1] = '\0';
}

// Returns the root of a path with a closing backslash: "C:\a\b" gives "C:\", and "\\srv\pub\x"
// gives "\\srv\pub\". Relative paths and those with a single leading backslash give an empty
// string.
CString MakeGetPath(const char* p) {
  if (!p) return CString();
  if (isalpha(uchar(p[0])) && p[1] == ':') {
    CString r(p, 2);
    return r + "\\";
  }
  if (p[0] == '\\' && p[1] == '\\') {
    // \\server\share\ : the server and share with their backslashes.
    const char* q = p + 2;
    int parts = 0;
    CString r = "\\\\";
    while (*q && parts < 2) {
      const char* start = q;
      while (*q && *q != '\\') {
        if (IsSjisLead(uchar(*q)) && q[1]) q += 2; else q++;
      }
      r += CString(start, int(q - start));
      r += "\\";
      parts++;
      if (*q == '\\') q++;
      if (!*q) break;
    }
    return r;
  }
  return CString();
}

int IsVaidFileName(const CString& name) {
  static const char kBad[] = "\\/:,;*?\"<>|";
  const char* p = name;
  while (*p) {
    // Double-byte characters are passed whole, because their trail byte may equal a forbidden
    // character such as the backslash or the bar.
    if (IsSjisLead(uchar(*p)) && p[1]) {
      p += 2;
      continue;
    }
    if (strchr(kBad, *p)) return 0;
    p++;
  }
  return 1;
}

CString file2dra(const char* name) {
  static const char kEscaped[] = "\\/:,;*?\".|";
  CString r;
  for (const char* p = name; p && *p;) {
    if (IsSjisLead(uchar(*p)) && p[1]) {
      r += CString(p, 2);
      p += 2;
      continue;
    }
    // The percent sign is doubled so that dra2file can tell a literal one from an escape. "a.b%"
    // becomes "a%2Eb%%".
    if (*p == '%') {
      r += "%%";
    } else if (strchr(kEscaped, *p)) {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", uchar(*p));
      r += buf;
    } else {
      r += CString(p, 1);
    }
    p++;
  }
  return r;
}

CString dra2file(const char* name) {
  CString r;
  for (const char* p = name; p && *p;) {
    if (IsSjisLead(uchar(*p)) && p[1]) {
      r += CString(p, 2);
      p += 2;
      continue;
    }
    // The doubled sign must be tested before the hex form: "%%2E" then gives the text "%2E" and
    // not a dot.
    if (p[0] == '%' && p[1] == '%') {
      r += "%";
      p += 2;
      continue;
    }
    if (p[0] == '%' && isxdigit(uchar(p[1])) && isxdigit(uchar(p[2]))) {
      char hex[3] = {p[1], p[2], 0};
      char b = char(strtol(hex, nullptr, 16));
      // An escape of "%00" is dropped, as a zero byte would end the string early.
      if (b) r += CString(&b, 1);
      p += 3;
      continue;
    }
    // Any other percent sign stays as it is.
    r += CString(p, 1);
    p++;
  }
  return r;
}

int GetInitialDataFolder(char* out) {
  char cur[MAX_PATH];
  DWORD n = GetCurrentDirectory(MAX_PATH, cur);
  // A result of MAX_PATH or more means that the buffer was too small and holds no usable path. out
  // is left untouched in that case.
  if (n == 0 || n >= MAX_PATH) return 0;
  char drive[3] = {cur[0], cur[1], 0};
  if (cur[1] != ':') strcpy(drive, "C:");
  sprintf(out, "%s\\Norvix data\\", drive);
  return int(n);
}

// ---- spPath -------------------------------------------------------------------

spPath::spPath() {
  m_path[0] = '\0';
  m_work[0] = '\0';
}

spPath::spPath(const char* p) : spPath() {
  CStrExt::knjcpy(m_path, p ? p : "", MAX_PATH - 1);
  path::RemovePathDelimiter(m_path);
}

spPath& spPath::operator=(const spPath& other) {
  memcpy(m_path, other.m_path, sizeof m_path);
  memcpy(m_work, other.m_work, sizeof m_work);
  return *this;
}

// Writes the path down to the given level into m_work, counting folders below the root from 0. For
// "C:\a\b", level 0 gives "C:\a", level 1 gives "C:\a\b" and level 2 gives FALSE. m_work changes
// only on success.
BOOL spPath::Level(int level) {
  const char* p = m_path;
  int n = int(strlen(p));
  // Offset just past the root separator.
  int pos;
  auto nextSep = [&](int from) {
    for (int i = from; i < n;) {
      if (IsSjisLead(uchar(p[i])) && i + 1 < n) {
        i += 2;
        continue;
      }
      if (p[i] == '\\' || p[i] == '/') return i;
      i++;
    }
    return -1;
  };
  if (n >= 2 && p[1] == ':') {
    if (n < 3 || (p[2] != '\\' && p[2] != '/')) return FALSE;
    pos = 3;
  } else if (n >= 2 && p[0] == '\\' && p[1] == '\\') {
    // Server and share together form the root of a network path, so level 0 of "\\srv\pub\a" is
    // the whole of it. Without a separator after the share there is no folder to report.
    int s1 = nextSep(2);
    if (s1 < 0) return FALSE;
    int s2 = nextSep(s1 + 1);
    if (s2 < 0) return FALSE;
    pos = s2 + 1;
  } else {
    int s = nextSep(1);
    if (s < 0) return FALSE;
    pos = s + 1;
  }
  for (int i = 0; i <= level; i++) {
    if (pos >= n) return FALSE;
    int s = nextSep(pos);
    int end = s < 0 ? n : s;
    if (end == pos) return FALSE;
    if (i == level) {
      memcpy(m_work, p, size_t(end));
      m_work[end] = '\0';
      return TRUE;
    }
    if (s < 0) return FALSE;
    pos = s + 1;
  }
  return FALSE;
}

// Parents come before children because CreateDirectory makes one level at a time. Returns 1 at the
// first level that cannot be created, leaving the levels made so far in place, and 0 otherwise.
int spPath::LmkDir(const char* folder) {
  *this = spPath(folder);
  // The stored path has lost its closing backslash, so "C:\" has become "C:" and is too short to
  // hold a folder below a drive.
  if (strlen(m_path) < 4) return 0;
  for (int level = 0; Level(level); level++) {
    DWORD attr = GetFileAttributes(m_work);
    if (attr != INVALID_FILE_ATTRIBUTES) continue;
    if (!CreateDirectory(m_work, nullptr)) return 1;
  }
  return 0;
}
