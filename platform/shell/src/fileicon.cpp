// File-type icons: the desktop theme's icon of the MIME type the file's name
// implies, or, without a theme, a small page of our own drawing tinted by
// the kind of file, kept in one image list per size for the whole process.
#include <shellapi.h>

#include <win/codepage.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPolygon>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const COLORREF kMaskColour = RGB(255, 0, 255);

struct IconList {
  HIMAGELIST list = nullptr;
  std::map<std::string, int> byType;  // MIME type name -> image index
};

std::mutex g_lock;
IconList g_lists[2];  // small, large

// A page with a folded corner, tinted by the top-level media type; for a
// folder, a yellow folder with its tab.
QImage DrawnIcon(const QString& mime, int size) {
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  if (mime == QLatin1String("inode/directory")) {
    QPainter p(&img);
    p.setPen(QColor(160, 120, 20));
    p.setBrush(QColor(240, 200, 80));
    int top = size / 5, bottom = size - size / 8 - 1;
    p.drawRect(QRect(QPoint(0, top - size / 8), QPoint(size * 2 / 5, top)));
    p.drawRect(QRect(QPoint(0, top), QPoint(size - 1, bottom)));
    return img;
  }
  QColor tint(128, 128, 128);
  if (mime.startsWith("image/")) tint = QColor(46, 139, 87);
  else if (mime.startsWith("text/")) tint = QColor(65, 105, 225);
  else if (mime.startsWith("video/") || mime.startsWith("audio/")) tint = QColor(178, 34, 34);
  QPainter p(&img);
  int l = size / 8, r = size - size / 8 - 1, t = 0, b = size - 1, fold = size / 4;
  QPolygon page;
  page << QPoint(l, t) << QPoint(r - fold, t) << QPoint(r, t + fold) << QPoint(r, b) << QPoint(l, b);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawPolygon(page);
  p.fillRect(QRect(l + 2, b - size / 3, r - l - 3, size / 3 - 1), tint);
  return img;
}

QImage ThemeIcon(const QMimeType& type, int size) {
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) return QImage();
  QImage img = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return img;
  QImage out(size, size, QImage::Format_RGB32);
  out.fill(QColor(255, 0, 255));
  QPainter p(&out);
  p.drawImage(QRect(0, 0, size, size), img);
  return out;
}

// The database's name patterns that look at more than what follows a
// name's first dot: whole names ("makefile"), prefixes ("readme*"), or a
// name's end ("*~"). A name one of them may match is asked of the database
// itself; any other name's type follows from its extension alone. Matching
// ignores case, which at worst sends a name to the database needlessly.
class NamePatterns {
 public:
  explicit NamePatterns(const QMimeDatabase& db) {
    QStringList globs;
    if (!SystemGlobs(globs))
      for (const QMimeType& t : db.allMimeTypes()) globs += t.globPatterns();
    for (const QString& glob : globs) Add(glob);
    for (auto& re : m_any) re.optimize();
    for (auto& list : m_byFirst)
      for (auto& re : list.second) re.optimize();
  }
  bool MayMatch(const QString& name) const {
    for (const QString& end : m_ends)
      if (name.endsWith(end, Qt::CaseInsensitive)) return true;
    auto list = m_byFirst.find(name.at(0).toLower().unicode());
    if (list != m_byFirst.end())
      for (const auto& re : list->second)
        if (re.match(name).hasMatch()) return true;
    for (const auto& re : m_any)
      if (re.match(name).hasMatch()) return true;
    return false;
  }

 private:
  void Add(const QString& glob) {
    if (glob.startsWith(QLatin1String("*.")) || glob.isEmpty()) return;
    static const QRegularExpression wild(QStringLiteral("[*?\\[]"));
    if (glob.size() > 1 && glob.at(0) == '*' && !glob.mid(1).contains(wild)) {
      m_ends.push_back(glob.mid(1));  // "*~": a plain end
      return;
    }
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(glob),
                          QRegularExpression::CaseInsensitiveOption);
    QChar first = glob.at(0);
    if (first == '*' || first == '?' || first == '[') m_any.push_back(re);
    else m_byFirst[first.toLower().unicode()].push_back(re);
  }

  // The patterns of the system's database, read from the "globs2" file
  // that each of its folders keeps beside its cache ("weight:type:glob"
  // lines), which costs far less than having the database describe every
  // type. False when a folder has none: the database is asked instead.
  static bool SystemGlobs(QStringList& globs) {
    const QStringList dirs =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                  QStandardPaths::LocateDirectory);
    if (dirs.isEmpty()) return false;
    for (const QString& dir : dirs) {
      QFile file(QDir(dir).filePath(QStringLiteral("globs2")));
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
      while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        QStringList fields = line.split(':');
        if (fields.size() >= 3) globs += fields.at(2);
      }
    }
    return true;
  }

  std::vector<QString> m_ends;
  std::vector<QRegularExpression> m_any;
  std::unordered_map<char16_t, std::vector<QRegularExpression>> m_byFirst;
};

// The part of a name from its first dot on (".pdf", ".tar.gz"), empty for a
// name without one or that starts with its only dot.
std::string Extension(const char* pszName) {
  for (const char* p = pszName; *p; p += IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1)
    if (*p == '.' && p != pszName && p[1]) return p;
  return std::string();
}

QString NameText(const char* pszName) {
  for (const char* p = pszName; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return QString::fromStdString(win::ToUtf8(pszName));
  return QString::fromLatin1(pszName);
}

// A type and what the answers take from it: its name (the image lists'
// key) and its description in the ANSI code page.
struct TypeInfo {
  QMimeType type;
  std::string name;
  std::string comment;
};

// The description is the Japanese one, as a Japanese desktop gives it,
// whatever the language of the session: the programs are Japanese, and the
// texts go into delivered files (a drawing's creating software, an original
// file's software). The MIME database answers in the default locale's
// language, which is set for the moment of the question.
std::string JapaneseComment(const QMimeType& type) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  const QString comment = type.comment();
  QLocale::setDefault(saved);
  return win::FromUtf8(comment.toStdString().c_str());
}

TypeInfo Describe(const QMimeType& type) { return {type, type.name().toStdString(), JapaneseComment(type)}; }

// The type of a file by its name, described once per extension for names
// that no whole-name pattern may match.
TypeInfo TypeOfName(const QMimeDatabase& db, const char* pszName) {
  static std::mutex lock;
  static std::unordered_map<std::string, TypeInfo> byExtension;
  static NamePatterns* patterns = nullptr;
  QString name = NameText(pszName);
  std::string ext = Extension(pszName);
  if (ext.empty() || name.isEmpty()) return Describe(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
  std::lock_guard<std::mutex> guard(lock);
  if (!patterns) patterns = new NamePatterns(db);
  if (patterns->MayMatch(name)) return Describe(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
  auto found = byExtension.find(ext);
  if (found == byExtension.end())
    found = byExtension.emplace(ext, Describe(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension))).first;
  return found->second;
}

// The image as a 24-bit bitmap of the layer.
HBITMAP ToBitmap(const QImage& img) {
  int w = img.width(), h = img.height();
  int stride = (w * 3 + 3) & ~3;
  std::string bits((size_t)stride * h, '\0');
  for (int y = 0; y < h; y++) {
    // Bottom-up rows of blue, green, red.
    unsigned char* row = reinterpret_cast<unsigned char*>(&bits[(size_t)(h - 1 - y) * stride]);
    for (int x = 0; x < w; x++) {
      QRgb px = img.pixel(x, y);
      row[3 * x] = (unsigned char)qBlue(px);
      row[3 * x + 1] = (unsigned char)qGreen(px);
      row[3 * x + 2] = (unsigned char)qRed(px);
    }
  }
  BITMAPINFO bmi;
  std::memset(&bmi, 0, sizeof bmi);
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  return ::CreateDIBitmap(nullptr, &bmi.bmiHeader, CBM_INIT, bits.data(), &bmi, DIB_RGB_COLORS);
}

}  // namespace

DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi, UINT cbFileInfo, UINT uFlags) {
  if (!pszPath || !psfi || cbFileInfo < sizeof(SHFILEINFOA)) return 0;
  std::memset(psfi, 0, sizeof(SHFILEINFOA));
  static QMimeDatabase db;
  // The type follows the name alone: the folders before it take no part
  // (and would only lengthen every pattern's comparison).
  const char* pszName = pszPath;
  for (const char* p = pszPath; *p; p += IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1)
    if ((*p == '\\' || *p == '/') && p[1]) pszName = p + 1;
  // A folder named by its attributes is a folder whatever its name says.
  bool folder = (uFlags & SHGFI_USEFILEATTRIBUTES) && (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  TypeInfo info = folder ? Describe(db.mimeTypeForName(QStringLiteral("inode/directory"))) : TypeOfName(db, pszName);
  const QMimeType& type = info.type;
  DWORD_PTR result = 1;
  if (uFlags & SHGFI_TYPENAME) {
    const std::string& text = info.comment;
    std::strncpy(psfi->szTypeName, text.c_str(), sizeof psfi->szTypeName - 1);
  }
  if (uFlags & SHGFI_SYSICONINDEX) {
    bool small = (uFlags & SHGFI_SMALLICON) != 0;
    int size = small ? 16 : 32;
    std::lock_guard<std::mutex> guard(g_lock);
    IconList& icons = g_lists[small ? 0 : 1];
    if (!icons.list) icons.list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 8, 8);
    if (!icons.list) return 0;
    const std::string& key = info.name;
    auto found = icons.byType.find(key);
    if (found == icons.byType.end()) {
      QImage img = ThemeIcon(type, size);
      if (img.isNull()) img = DrawnIcon(type.name(), size);
      HBITMAP bitmap = ToBitmap(img);
      int index = bitmap ? ImageList_AddMasked(icons.list, bitmap, kMaskColour) : -1;
      if (bitmap) ::DeleteObject(bitmap);
      if (index < 0) return 0;
      found = icons.byType.emplace(key, index).first;
    }
    psfi->iIcon = found->second;
    result = (DWORD_PTR)icons.list;
  }
  return result;
}
