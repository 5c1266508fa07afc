// Metafile handles and their bits. A metafile is the recorded painting of a
// metafile DC (a QPicture) and the window it was drawn in; its bits are a
// small header of ours followed by the picture's bytes. Bits that come from
// outside (the clipboard) are checked before a handle is made of them.
#include "internal.h"

#include <QtGui/QPicture>

#include <cstring>
#include <mutex>
#include <set>

using namespace afxq;

namespace {

const char kMagic[4] = {'N', 'X', 'M', 'F'};
const quint32 kVersion = 1;
const size_t kHeaderSize = 24;                     // magic, version, mode, extents, picture size
const size_t kMaxBits = 64u * 1024 * 1024;         // larger blocks are refused

struct MetaFile {
  MetaFileContent content;
};

std::mutex g_mutex;
std::set<MetaFile*>& Live() {
  static std::set<MetaFile*> s;
  return s;
}

void PutU32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append((char)((v >> (8 * i)) & 0xFF));
}
quint32 GetU32(const BYTE* p) { return (quint32)p[0] | (quint32)p[1] << 8 | (quint32)p[2] << 16 | (quint32)p[3] << 24; }

QByteArray BitsOf(const MetaFileContent& c) {
  QByteArray b(kMagic, 4);
  PutU32(b, kVersion);
  PutU32(b, (quint32)c.mapMode);
  PutU32(b, (quint32)c.winExt.cx);
  PutU32(b, (quint32)c.winExt.cy);
  PutU32(b, (quint32)c.picture.size());
  b.append(c.picture);
  return b;
}

// Whether the bytes load as a picture that plays.
bool PicturePlays(const QByteArray& bytes) {
  QPicture picture;
  picture.setData(bytes.constData(), (uint)bytes.size());
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter p(&probe);
  return picture.play(&p);
}

}  // namespace

namespace afxq {
HMETAFILE NewMetaFile(const MetaFileContent& content) {
  auto* m = new MetaFile{content};
  std::lock_guard<std::mutex> lock(g_mutex);
  Live().insert(m);
  return reinterpret_cast<HMETAFILE>(m);
}
bool MetaFileOf(HMETAFILE h, MetaFileContent& out) {
  auto* m = reinterpret_cast<MetaFile*>(h);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!h || !Live().count(m)) return false;
  out = m->content;
  return true;
}
}  // namespace afxq

BOOL DeleteMetaFile(HMETAFILE hmf) {
  auto* m = reinterpret_cast<MetaFile*>(hmf);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!hmf || !Live().erase(m)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  delete m;
  return TRUE;
}

HMETAFILE CopyMetaFile(HMETAFILE hmfSrc, LPCSTR lpszFile) {
  MetaFileContent c;
  if (lpszFile) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (!MetaFileOf(hmfSrc, c)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewMetaFile(c);
}

UINT GetMetaFileBitsEx(HMETAFILE hmf, UINT cbBuffer, LPVOID lpData) {
  MetaFileContent c;
  if (!MetaFileOf(hmf, c)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  QByteArray bits = BitsOf(c);
  if (!lpData) return (UINT)bits.size();
  if (cbBuffer < (UINT)bits.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpData, bits.constData(), (size_t)bits.size());
  return (UINT)bits.size();
}

HMETAFILE SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData) {
  auto refuse = [] {
    SetLastError(ERROR_INVALID_DATA);
    return (HMETAFILE) nullptr;
  };
  if (!lpData || cbBuffer < kHeaderSize || cbBuffer > kMaxBits || std::memcmp(lpData, kMagic, 4) != 0) return refuse();
  if (GetU32(lpData + 4) != kVersion) return refuse();
  MetaFileContent c;
  c.mapMode = (int)GetU32(lpData + 8);
  c.winExt.cx = (LONG)(qint32)GetU32(lpData + 12);
  c.winExt.cy = (LONG)(qint32)GetU32(lpData + 16);
  quint32 size = GetU32(lpData + 20);
  if (size != cbBuffer - kHeaderSize) return refuse();
  if (c.mapMode != MM_TEXT && c.mapMode != MM_ISOTROPIC && c.mapMode != MM_ANISOTROPIC) return refuse();
  if (c.winExt.cx == 0 || c.winExt.cy == 0) return refuse();
  c.picture = QByteArray(reinterpret_cast<const char*>(lpData) + kHeaderSize, (int)size);
  if (!PicturePlays(c.picture)) return refuse();
  return NewMetaFile(c);
}
