#include "source.h"

#include "xml/dtdsearch.h"
#include "xml/filestate.h"

#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/framework/XMLGrammarDescription.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/validators/common/Grammar.hpp>
#include <xercesc/validators/schema/XMLSchemaDescriptionImpl.hpp>
#include <xercesc/framework/XMLValidityCodes.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#if PFXML_HAVE_WIN_PATHS
#include "win/pathmap.h"
#endif

#include <xercesc/util/BinInputStream.hpp>

XERCES_CPP_NAMESPACE_USE

namespace pfxml {

SaxContentHandler::~SaxContentHandler() = default;

namespace detail {

void InitXerces() {
  static std::once_flag once;
  std::call_once(once, [] { XMLPlatformUtils::Initialize(); });
}

void SetError(ParseError* error, long code, int line, int column, const std::string& message) {
  if (!error) return;
  error->code = code;
  error->line = line;
  error->column = column;
  error->message = message;
}

namespace {

// The encoding named in the XML declaration, lower-cased; empty when none.
std::string DeclaredEncoding(const std::string& raw) {
  if (raw.compare(0, 5, "<?xml") != 0) return std::string();
  size_t end = raw.find("?>");
  if (end == std::string::npos || end > 512) return std::string();
  std::string decl = raw.substr(0, end);
  size_t at = decl.find("encoding");
  if (at == std::string::npos) return std::string();
  at = decl.find_first_of("\"'", at);
  if (at == std::string::npos) return std::string();
  size_t close = decl.find(decl[at], at + 1);
  if (close == std::string::npos) return std::string();
  std::string name = decl.substr(at + 1, close - at - 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

bool IsShiftJisName(const std::string& name) {
  static const char* const names[] = {"shift_jis", "shift-jis", "sjis",  "x-sjis",     "windows-31j",
                                      "cp932",     "ms932",     "ms_kanji", "csshiftjis", "x-ms-cp932"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

bool IsValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) return false;
    for (int k = 1; k <= more; ++k)
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
    i += 1 + more;
  }
  return true;
}

// The start of a document or DTD as single bytes, so that its declaration
// can be read: UTF-16 text (with or without its byte-order mark) is
// narrowed, a UTF-8 byte-order mark dropped.
std::string AsciiHead(const std::string& raw) {
  const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
  size_t n = raw.size();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return raw.substr(3);
  size_t first;
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
    first = b[0] == 0xFF ? 2 : 3;
  else if (n >= 2 && b[0] == '<' && b[1] == 0)
    first = 0;
  else if (n >= 2 && b[0] == 0 && b[1] == '<')
    first = 1;
  else
    return raw;
  std::string out;
  for (size_t i = first; i < n; i += 2) out.push_back(raw[i]);
  return out;
}

// Encodings in which every "%" and "&" is a 0x25 or 0x26 byte (or, in UTF-16
// and UTF-32, holds one), so that the prolog's references can be counted on
// the bytes.  The parser would also read EBCDIC and other families.
bool CountableEncoding(const std::string& name) {
  if (name.empty() || IsShiftJisName(name)) return true;
  static const char* const names[] = {"utf-8",    "utf8",     "utf-16",          "utf-16le", "utf-16be",
                                      "ucs-2",    "iso-10646-ucs-2", "utf-32", "utf-32le", "utf-32be",
                                      "ucs-4",    "iso-10646-ucs-4", "us-ascii", "ascii",  "latin1",
                                      "euc-jp",   "eucjp",    "x-euc-jp",        "iso-2022-jp"};
  for (const char* n : names)
    if (name == n) return true;
  for (const char* prefix : {"iso-8859-", "iso8859-", "iso_8859-", "windows-125", "cp125"})
    if (name.compare(0, std::strlen(prefix), prefix) == 0) return true;
  return false;
}

// Whether the start of a document shows its root element's start tag with
// nothing before it but the XML declaration, processing instructions,
// comments and white space: no DOCTYPE. False whenever that cannot be told
// from these bytes alone (a DOCTYPE, markup cut off at their end, UTF-16 or
// any encoding whose markup is not in single bytes).
bool RootBeforeDoctype(const std::string& head) {
  const auto* b = reinterpret_cast<const unsigned char*>(head.data());
  const size_t n = head.size();
  size_t i = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
  while (i < n) {
    const unsigned char c = b[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '<' || i + 1 >= n) return false;
    const unsigned char d = b[i + 1];
    size_t end;
    if (d == '?')
      end = head.find("?>", i + 2), i = end == std::string::npos ? end : end + 2;
    else if (head.compare(i, 4, "<!--") == 0)
      end = head.find("-->", i + 4), i = end == std::string::npos ? end : end + 3;
    else
      // A name's first character (in Shift_JIS or UTF-8 a byte of 0x80 or
      // more begins one): the root; anything else ("<!DOCTYPE") is not.
      return std::isalpha(d) || d == '_' || d == ':' || d >= 0x80;
    if (end == std::string::npos) return false;
  }
  return false;
}

// EBCDIC text, which the parser recognises by its first four bytes.
bool LooksEbcdic(const std::string& raw) {
  return raw.size() >= 4 && raw.compare(0, 4, "\x4C\x6F\xA7\x94") == 0;
}

// An encoding the readers do not take; empty when the text's is fine.
std::string RefusedEncoding(const std::string& raw) {
  if (LooksEbcdic(raw)) return "EBCDIC";
  std::string name = DeclaredEncoding(AsciiHead(raw));
  return CountableEncoding(name) ? std::string() : name;
}

// "%" and "&" bytes in a piece of text in one of the encodings above.
size_t ReferenceMarks(const XMLByte* bytes, size_t n) {
  size_t marks = 0;
  for (size_t i = 0; i < n; ++i) marks += (bytes[i] == 0x25 || bytes[i] == 0x26);
  return marks;
}

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// How much of the text before the root element is handed to the parser at
// once: its references are counted before the parser expands any of them.
constexpr size_t kPrologPiece = 2048;

}  // namespace

DocumentSource::~DocumentSource() {
  if (file_) std::fclose(file_);
}

long DocumentSource::OpenFile(const char* suitePath) { return OpenLocalFile(LocalPathFromSuitePath(suitePath)); }

long DocumentSource::OpenLocalFile(const std::string& path) {
  if (path.empty()) return kErrFileNotFound;
  // Opened first, then asked what it is: one look-up of the name.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return kErrFileNotFound;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(file_ = fdopen(fd, "rb"))) {
    close(fd);
    return kErrFileNotFound;
  }
  // The parser asks for large pieces: a buffer of the stream's own would
  // only be one more copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  size_t slash = path.rfind('/');
  folder_ = (slash == std::string::npos) ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  return kOk;
}

void DocumentSource::SetMemory(const char* data, size_t size) {
  memory_ = data;
  memorySize_ = size;
  memoryPos_ = 0;
}

size_t DocumentSource::ReadRaw(char* buffer, size_t n) {
  size_t got = 0;
  if (headPos_ < head_.size()) {
    got = std::min(n, head_.size() - headPos_);
    std::memcpy(buffer, head_.data() + headPos_, got);
    headPos_ += got;
    if (got == n) return got;
  }
  if (file_) return got + std::fread(buffer + got, 1, n - got, file_);
  size_t more = std::min(n - got, memorySize_ - memoryPos_);
  std::memcpy(buffer + got, memory_ + memoryPos_, more);
  memoryPos_ += more;
  return got + more;
}

long DocumentSource::DecodingError(ParseError* error) const {
  if (!bad) return kOk;
  SetError(error, kErrEncoding, badLine, badColumn, "invalid Shift_JIS byte sequence");
  return kErrEncoding;
}

namespace {

// Hands the document's bytes to the parser, decoding Shift_JIS on the way.
class DecodingStream : public BinInputStream {
 public:
  explicit DecodingStream(DocumentSource& src) : src_(src) {}
  XMLFilePos curPos() const override { return pos_; }
  const XMLCh* getContentType() const override { return nullptr; }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    GuardedHandler* guard = src_.guard;
    const bool prolog = guard && guard->InProlog();
    const size_t most = prolog ? std::min<size_t>(maxToRead, kPrologPiece) : maxToRead;
    if (!src_.shiftJis) {
      size_t n = src_.ReadRaw(reinterpret_cast<char*>(toFill), most);
      if (prolog) guard->CountPrologReferences(ReferenceMarks(toFill, n));
      pos_ += n;
      return n;
    }
    // Each byte gives at most one UTF-16 unit of two bytes.
    size_t room = most / 2;
    size_t marks = 0;
    if (room < 2) return 0;
    // Not cleared: every byte used is read first.
    if (rawSize_ < room) {
      raw_.reset(new char[room]);
      rawSize_ = room;
    }
    size_t n = 0;
    if (carry_) {
      raw_[0] = static_cast<char>(carryByte_);
      n = 1;
      carry_ = false;
    }
    size_t got = src_.ReadRaw(&raw_[n], room - n);
    bool atEnd = got < room - n;
    n += got;
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.get());
    // The table and the line are held here: every byte stored to toFill
    // could otherwise alias them, and they would be read and written again
    // for each character. The column is not counted character by
    // character: it follows from how many characters the line has had so
    // far (those stored since the line began), worked out where needed.
    const char16_t* const table = detail::Cp932ToUnicodeTable();
    int line = src_.line;
    // The column of the character that becomes unit number `units` is
    // units - lineStart + 1 (a line that began in an earlier piece gives a
    // lineStart below zero).
    ptrdiff_t lineStart = 1 - static_cast<ptrdiff_t>(src_.column);
    auto column = [&lineStart](size_t units) { return static_cast<int>(static_cast<ptrdiff_t>(units) - lineStart + 1); };
    size_t units = 0;
    for (size_t i = 0; i < n; ++i) {
      unsigned char c = b[i];
      char16_t u;
      if (c < 0x80) {
        u = c;
        if (c == '\n') {
          ++line;
          lineStart = static_cast<ptrdiff_t>(units) + 1;
        }
      } else if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        if (i + 1 >= n) {
          if (!atEnd) {
            // The trail byte is in the next piece.
            carry_ = true;
            carryByte_ = c;
            break;
          }
          Bad(line, column(units));
          u = u'\xFFFD';
        } else {
          unsigned char t = b[i + 1];
          if (t < 0x40 || t == 0x7F || t > 0xFC) {
            Bad(line, column(units));
            u = u'\xFFFD';
          } else {
            u = table[c * 256u + t];
            // A code that Shift_JIS leaves unassigned is refused as a bad
            // sequence: a stand-in character would be written back as "?".
            if (!u) {
              Bad(line, column(units));
              u = u'\xFFFD';
            }
            ++i;
          }
        }
      } else {
        u = table[c];
        if (!u) {
          Bad(line, column(units));
          u = u'\xFFFD';
        }
      }
      if (prolog) marks += (u == u'%' || u == u'&');
      // Little-endian units, as the parser is told the stream holds.
      if (kLittleEndian) {
        std::memcpy(toFill + 2 * units, &u, 2);
      } else {
        toFill[2 * units] = static_cast<XMLByte>(u & 0xFF);
        toFill[2 * units + 1] = static_cast<XMLByte>(u >> 8);
      }
      ++units;
    }
    const size_t out = 2 * units;
    src_.line = line;
    src_.column = column(units);
    if (prolog) guard->CountPrologReferences(marks);
    pos_ += out;
    return out;
  }

 private:
  void Bad(int line, int column) {
    if (src_.bad) return;
    src_.bad = true;
    src_.badLine = line;
    src_.badColumn = column;
  }
  DocumentSource& src_;
  XMLFilePos pos_ = 0;
  std::unique_ptr<char[]> raw_;
  size_t rawSize_ = 0;
  bool carry_ = false;
  unsigned char carryByte_ = 0;
};

class StreamInputSource : public InputSource {
 public:
  explicit StreamInputSource(DocumentSource& src) : InputSource(u"document"), src_(src) {}
  BinInputStream* makeStream() const override { return new DecodingStream(src_); }

 private:
  DocumentSource& src_;
};

// Hands a DTD held in memory to the parser, in pieces whose references are
// counted first (UTF-16 units when the DTD was decoded to UTF-16, otherwise
// bytes).
class DtdStream : public BinInputStream {
 public:
  DtdStream(const std::string& bytes, GuardedHandler& guard, bool utf16) : bytes_(bytes), guard_(guard), utf16_(utf16) {}
  XMLFilePos curPos() const override { return pos_; }
  const XMLCh* getContentType() const override { return nullptr; }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    size_t n = std::min<size_t>(std::min<size_t>(maxToRead, kPrologPiece), bytes_.size() - pos_);
    if (utf16_) n &= ~size_t(1);
    std::memcpy(toFill, bytes_.data() + pos_, n);
    size_t marks = 0;
    if (utf16_) {
      for (size_t i = 0; i + 1 < n; i += 2) marks += toFill[i + 1] == 0 && (toFill[i] == 0x25 || toFill[i] == 0x26);
    } else {
      marks = ReferenceMarks(toFill, n);
    }
    if (guard_.InProlog()) guard_.CountPrologReferences(marks);
    pos_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  GuardedHandler& guard_;
  bool utf16_;
  size_t pos_ = 0;
};

class DtdInputSource : public InputSource {
 public:
  DtdInputSource(const XMLCh* systemId, const std::string& bytes, GuardedHandler& guard, bool utf16)
      : InputSource(systemId), bytes_(bytes), guard_(guard), utf16_(utf16) {
    if (utf16) setEncoding(u"UTF-16LE");
  }
  BinInputStream* makeStream() const override { return new DtdStream(bytes_, guard_, utf16_); }

 private:
  const std::string& bytes_;
  GuardedHandler& guard_;
  bool utf16_;
};

}  // namespace

std::unique_ptr<InputSource> DocumentSource::MakeInputSource(GuardedHandler& handler) {
  guard = &handler;
  // Read ahead enough to see the byte-order mark and the XML declaration.
  head_.resize(512);
  size_t n = 0;
  headPos_ = head_.size();  // nothing to replay while reading ahead
  if (file_)
    n = std::fread(&head_[0], 1, head_.size(), file_);
  else {
    n = std::min(head_.size(), memorySize_);
    std::memcpy(&head_[0], memory_, n);
    memoryPos_ = n;
  }
  head_.resize(n);
  headPos_ = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(head_.data());
  bool bom = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
  bool utf8Bom = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
  shiftJis = !bom && !utf8Bom && IsShiftJisName(DeclaredEncoding(head_));
  rootFirst = RootBeforeDoctype(head_);
  std::string refused = RefusedEncoding(head_);
  if (!refused.empty()) {
    ParseStop stop;
    SetError(&stop.error, kErrParse, 1, 1, "encoding not supported: " + refused);
    throw stop;
  }
  auto src = std::make_unique<StreamInputSource>(*this);
  if (shiftJis) src->setEncoding(u"UTF-16LE");
  return src;
}

namespace {

// The folder of the running program (UTF-8).
std::string ProgramFolder() {
#if PFXML_HAVE_WIN_PATHS
  return win::ProgramFolder();
#else
  const char* env = std::getenv("SUITE_BIN_DIR");
  if (env && *env) return env;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string s(buf, static_cast<size_t>(n));
  size_t slash = s.rfind('/');
  return slash == 0 ? "/" : s.substr(0, slash);
#endif
}

// The existing file or folder rel (CP932, "\"-separated) below folder
// (UTF-8), names matched without regard to case; empty when there is none.
// A relative CP932 name ("\"-separated) as written, in UTF-8 with "/".
std::string AsWritten(const std::string& rel) { return Utf16ToUtf8Path(Cp932ToUtf16(rel)); }

// The folders whose state the DTD search of this thread's last parse took
// as it looked in their listings (folder, FileState::Stamp()).
thread_local std::vector<std::pair<std::string, std::string>> t_foldersLooked;

// Its stat(2) in *st.
std::string FindBelow(const std::string& folder, const std::string& rel, struct stat* st) {
  std::string local;
  // A name that exists as written is the one the case-insensitive look-up
  // gives too: one look-up.
  local = folder + "/" + AsWritten(rel);
  if (stat(local.c_str(), st) == 0) return local;
#if PFXML_HAVE_WIN_PATHS
  struct stat dir;
  if (rel.find_first_of("\\/") == std::string::npos && stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode)) {
    // One name (no 0x5C byte, not even a trail byte), missing as written in
    // a folder that exists as written: only its listing is looked in.
    t_foldersLooked.emplace_back(folder, FileState(dir).Stamp());
    if (!win::ResolveNameIn(folder, rel.c_str(), local, &dir)) return std::string();
  } else {
    std::string winPath = win::ToWindowsPath(folder) + "\\" + rel;
    if (!win::ResolvePath(winPath.c_str(), local)) return std::string();
  }
#else
  local = folder + "/" + LocalPathFromSuitePath(rel.c_str());
#endif
  return stat(local.c_str(), st) == 0 ? local : std::string();
}

// The regular file rel below folder, as FindBelow finds it; its stat(2) in
// *st.
std::string FileBelow(const std::string& folder, const std::string& rel, struct stat* st) {
  std::string path = FindBelow(folder, rel, st);
  return !path.empty() && S_ISREG(st->st_mode) ? path : std::string();
}

// The DTD name of a DOCTYPE as a relative CP932 path ("\"-separated) and its
// file name; false when the name could leave the folder it is looked up in.
bool RelativeDtdName(const std::u16string& id, std::string& rel, std::string& file) {
  if (id.empty() || id.find(u':') != std::u16string::npos || id[0] == u'/' || id[0] == u'\\') return false;
  rel.clear();
  size_t from = 0;
  while (from <= id.size()) {
    size_t sep = id.find_first_of(u"/\\", from);
    if (sep == std::u16string::npos) sep = id.size();
    std::u16string part = id.substr(from, sep - from);
    from = sep + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") return false;
    file = Utf16ToCp932(part);
    if (!rel.empty()) rel += '\\';
    rel += file;
  }
  return !rel.empty();
}

// The sub-folders of a folder, in name order.
std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> subs;
  DIR* d = opendir(folder.c_str());
  if (!d) return subs;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (e->d_type == DT_DIR ||
        ((e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) && stat((folder + "/" + name).c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode)))
      subs.push_back(folder + "/" + name);
  }
  closedir(d);
  std::sort(subs.begin(), subs.end());
  return subs;
}

// The folders of the innermost DtdSearchScope of this thread.
thread_local const std::vector<std::string>* t_searchFolders = nullptr;
// The DTD file the last parse of this thread read, with its state.
thread_local std::string t_lastDtd;

// The DTD named by the DOCTYPE: in the document's folder, else by its file
// name in the folders the thread's search scope names, else in the
// program's DTD set: directly, in one of its sub-folders (one per delivery
// standard) or one level below those (a standard's DTDs of one kind of
// document, such as its ledgers), each level in name order.
// Its stat(2) in *st.
std::string FindDtd(const std::string& folder, const std::u16string& id, struct stat* st) {
  std::string rel, file;
  if (!RelativeDtdName(id, rel, file)) return std::string();
  if (!folder.empty()) {
    std::string path = FileBelow(folder, rel, st);
    if (!path.empty()) return path;
  }
  if (t_searchFolders)
    for (const std::string& preferred : *t_searchFolders) {
      std::string path = FileBelow(preferred, file, st);
      if (!path.empty()) return path;
    }
  std::string set = FindBelow(ProgramFolder(), "DTDFiles", st);
  if (set.empty()) return std::string();
  std::vector<std::string> level = {set};
  for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
    std::vector<std::string> below;
    for (const std::string& dir : level) {
      std::string path = FileBelow(dir, file, st);
      if (!path.empty()) return path;
      if (depth < 2) {
        std::vector<std::string> subs = SubFolders(dir);
        below.insert(below.end(), subs.begin(), subs.end());
      }
    }
    level.swap(below);
  }
  return std::string();
}

// A DTD larger than this is refused rather than read into memory.
constexpr off_t kMaxDtdBytes = 16 << 20;

const XMLCh kEmptyId[] = u"empty";

}  // namespace

void GuardedHandler::Prepare(const std::string& folder, bool validate) {
  t_lastDtd.clear();
  t_foldersLooked.clear();
  folder_ = folder;
  validate_ = validate;
}

void GuardedHandler::Stop(long code, const std::string& message, const std::string& resource) {
  ParseStop stop;
  stop.error.code = code;
  if (locator_) {
    stop.error.line = static_cast<int>(locator_->getLineNumber());
    stop.error.column = static_cast<int>(locator_->getColumnNumber());
  }
  stop.error.message = message;
  stop.error.resource = resource;
  throw stop;
}

void GuardedHandler::UndeclaredEntity(const XMLCh* parserMessage) {
  // The parser's message names the entity between single quotes.
  std::u16string text(parserMessage ? parserMessage : u"");
  size_t open = text.find(u'\'');
  size_t close = open == std::u16string::npos ? open : text.find(u'\'', open + 1);
  std::string name =
      close == std::u16string::npos ? Utf16ToCp932(text) : Utf16ToCp932(text.substr(open + 1, close - open - 1));
  std::string message = "entity '" + name + "' is not declared";
  // Without a DTD, or with one that was not found (RunParse adds its name).
  if (dtdId_.empty() || !missingDtd_.empty()) Stop(kErrParse, message);
  std::string dtd = Utf16ToCp932(dtdId_);
  Stop(kErrParse, message + " in the DTD " + dtd, dtd);
}

void GuardedHandler::error(const SAXParseException& e) {
  // Without validation the only errors are validity errors, which do not
  // concern a reader that does not validate.
  if (validate_) fatalError(e);
}

void GuardedHandler::fatalError(const SAXParseException& e) {
  ParseStop stop;
  stop.error.code = kErrParse;
  stop.error.line = static_cast<int>(e.getLineNumber());
  stop.error.column = static_cast<int>(e.getColumnNumber());
  const XMLCh* msg = e.getMessage();
  if (msg) stop.error.message = Utf16ToCp932(std::u16string(msg));
  throw stop;
}

void GuardedHandler::startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const systemId) {
  inDtd_ = true;
  dtdId_ = systemId ? systemId : u"";
  dtdPending_ = !dtdId_.empty();
}

void GuardedHandler::CountPrologReferences(size_t n) {
  prologReferences_ += n;
  if (prologReferences_ > kMaxPrologReferences)
    Stop(kErrParse, "more than " + std::to_string(kMaxPrologReferences) +
                        " '%' and '&' characters before the root element");
}

namespace {

bool IsPredefinedEntity(const std::u16string& name) {
  return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

// Ends the name of a reference (a ";" ends a well-formed one).
bool EndsReferenceName(char16_t c) {
  switch (c) {
    case u';': case u' ': case u'\t': case u'\r': case u'\n': case u'&': case u'%': case u'<': case u'>':
    case u'"': case u'\'':
      return true;
    default:
      return false;
  }
}

}  // namespace

// The length of an entity's text with every entity it refers to expanded.
// Parameter entities expand the parameter entities in their text when they
// are included, and the general entities too where their text holds an
// attribute default; a general entity's text holds only general entities.
size_t GuardedHandler::Measure(const std::u16string& name, const std::u16string& value, bool parameter) {
  size_t total = 0;
  for (size_t i = 0; i < value.size();) {
    char16_t c = value[i];
    size_t semi = i + 1;
    if (c == u'&' || (parameter && c == u'%'))
      while (semi < value.size() && !EndsReferenceName(value[semi])) ++semi;
    if (semi == i + 1 || semi >= value.size() || value[semi] != u';') {
      ++total;
      ++i;
    } else {
      std::u16string ref = value.substr(i + 1, semi - i - 1);
      i = semi + 1;
      if (c == u'&' && (ref[0] == u'#' || IsPredefinedEntity(ref))) {
        ++total;
      } else {
        const auto& declared = c == u'&' ? general_ : parameter_;
        auto it = declared.find(ref);
        if (it == declared.end())
          Stop(kErrParse, "entity '" + Utf16ToCp932(name) + "' refers to '" + Utf16ToCp932(ref) +
                              "', which is not declared before it");
        total += it->second;
      }
    }
    if (total > kMaxEntityText)
      Stop(kErrParse, "entity '" + Utf16ToCp932(name) + "' expands to more than " + std::to_string(kMaxEntityText) +
                          " characters");
  }
  return total;
}

void GuardedHandler::internalEntityDecl(const XMLCh* const name, const XMLCh* const value) {
  std::u16string n(name ? name : u"");
  std::u16string v(value ? value : u"");
  // Parameter entities are named with a leading "%".
  bool parameter = !n.empty() && n[0] == u'%';
  if (parameter) n.erase(0, 1);
  size_t length = Measure(n, v, parameter);
  (parameter ? parameter_ : general_).emplace(std::move(n), length);
}

void GuardedHandler::externalEntityDecl(const XMLCh* const name, const XMLCh* const, const XMLCh* const) {
  // Declaring one is harmless; a reference to it ends the parse (resolveEntity).
  std::u16string n(name ? name : u"");
  bool parameter = !n.empty() && n[0] == u'%';
  if (parameter) n.erase(0, 1);
  (parameter ? parameter_ : general_).emplace(std::move(n), 0);
}

// The DTDs read by the parsers a thread keeps, kept between parses while
// their files stay the same (device, inode, size, modification and inode
// change times, looked at on every parse; a file changed in the last
// seconds is not kept, as a change within the same clock tick would leave
// its times unchanged):
//  - the DTD's text, decoded;
//  - for a DTD that passes on its own as a validating parser reads it and
//    declares and refers to no entity (no "%" or "&" in its text), the
//    grammar the parser builds from it, which a later parse takes instead
//    of reading the DTD again.  Such a DTD adds nothing to what the reader's
//    limits count, and a grammar is built only from a DTD that gave no
//    error, so a parse reports the same with and without the kept grammar.
//    A DTD that fails on its own is read by each parse as before, with the
//    errors it gives there.
// What the parser hands a grammar pool when it looks for a schema grammar by
// its namespace.  The parser does so for elements of every document read
// with the kept grammars, and the description it makes by default takes
// several blocks of memory each time; the kept grammars are all DTD
// grammars, which such a question never finds, so it is answered from the
// namespace alone.  Whatever sets more than that (a document naming a
// schema) is given a full description behind this one.
class SchemaQuestion : public XMLSchemaDescription {
 public:
  SchemaQuestion(const XMLCh* ns, MemoryManager* memory)
      : XMLSchemaDescription(memory), memory_(memory), ns_(ns ? ns : XMLUni::fgZeroLenString) {}
  ~SchemaQuestion() override { delete full_; }
  SchemaQuestion(const SchemaQuestion&) = delete;
  SchemaQuestion& operator=(const SchemaQuestion&) = delete;

  const XMLCh* getGrammarKey() const override { return full_ ? full_->getGrammarKey() : ns_; }
  ContextType getContextType() const override { return full_ ? full_->getContextType() : CONTEXT_UNKNOWN; }
  const XMLCh* getTargetNamespace() const override { return full_ ? full_->getTargetNamespace() : ns_; }
  const RefArrayVectorOf<XMLCh>* getLocationHints() const override {
    return full_ ? full_->getLocationHints() : nullptr;
  }
  const QName* getTriggeringComponent() const override { return full_ ? full_->getTriggeringComponent() : nullptr; }
  const QName* getEnclosingElementName() const override {
    return full_ ? full_->getEnclosingElementName() : nullptr;
  }
  const XMLAttDef* getAttributes() const override { return full_ ? full_->getAttributes() : nullptr; }
  void setContextType(ContextType type) override { Full()->setContextType(type); }
  void setTargetNamespace(const XMLCh* const ns) override { Full()->setTargetNamespace(ns); }
  void setLocationHints(const XMLCh* const hint) override { Full()->setLocationHints(hint); }
  void setTriggeringComponent(QName* const name) override { Full()->setTriggeringComponent(name); }
  void setEnclosingElementName(QName* const name) override { Full()->setEnclosingElementName(name); }
  void setAttributes(XMLAttDef* const att) override { Full()->setAttributes(att); }

 private:
  XMLSchemaDescription* Full() {
    if (!full_) full_ = new (memory_) XMLSchemaDescriptionImpl(ns_, memory_);
    return full_;
  }
  MemoryManager* memory_;
  const XMLCh* ns_;
  XMLSchemaDescription* full_ = nullptr;
};

// The memory of the schema questions of one grammar pool (one thread's).
// The parser makes a question for each element it starts and drops it as
// soon as the pool has answered: the block of the question dropped last is
// taken again, rather than a block asked of the heap and given back for
// every element.
class QuestionMemory : public MemoryManager {
 public:
  QuestionMemory() = default;
  QuestionMemory(const QuestionMemory&) = delete;
  QuestionMemory& operator=(const QuestionMemory&) = delete;
  ~QuestionMemory() override { ::operator delete(spare_); }
  MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }
  // Every block is at least kBlock bytes, so any block kept fits a
  // question.
  void* allocate(XMLSize_t size) override {
    if (spare_ && size <= kBlock) return std::exchange(spare_, nullptr);
    void* p = ::operator new(std::max<XMLSize_t>(size, kBlock), std::nothrow);
    if (!p) throw OutOfMemoryException();
    return p;
  }
  void deallocate(void* p) override {
    if (!p) return;
    if (!spare_)
      spare_ = p;
    else
      ::operator delete(p);
  }

 private:
  static constexpr XMLSize_t kBlock = sizeof(SchemaQuestion) + 2 * alignof(std::max_align_t);
  void* spare_ = nullptr;
};

class DtdCache {
 public:
  // Kept grammars, found by the system identifier the DTD's source is
  // handed to the parser under (its path and file state).
  class Pool : public XMLGrammarPoolImpl {
   public:
    Pool() : XMLGrammarPoolImpl(XMLPlatformUtils::fgMemoryManager) {}
    ~Pool() override { Clear(); }
    // Only the grammar being loaded (see Load) is taken.
    bool cacheGrammar(Grammar* const grammar) override {
      if (!grammar || expected_.empty() || grammar->getGrammarType() != Grammar::DTDGrammarType) return false;
      const XMLCh* key = grammar->getGrammarDescription()->getGrammarKey();
      if (!key || expected_ != key) return false;
      Grammar*& slot = grammars_[expected_];
      delete slot;
      slot = grammar;
      expected_.clear();
      return true;
    }
    Grammar* retrieveGrammar(XMLGrammarDescription* const description) override {
      const XMLCh* key = description ? description->getGrammarKey() : nullptr;
      // The parser asks by the empty namespace for every element of a
      // document its grammar does not declare; no kept grammar has that key
      // (they are kept by the DTD's system identifier), so the question is
      // answered without making a key to look up.
      if (!key || !*key || grammars_.empty()) return nullptr;
      auto it = grammars_.find(key);
      return it == grammars_.end() ? nullptr : it->second;
    }
    // The question's own block comes from questions_ (deleting it gives the
    // block back there); a full description behind it from the pool's
    // memory.
    XMLSchemaDescription* createSchemaDescription(const XMLCh* const targetNamespace) override {
      return new (&questions_) SchemaQuestion(targetNamespace, getMemoryManager());
    }
    Grammar* orphanGrammar(const XMLCh* const) override { return nullptr; }
    bool clear() override { return false; }
    bool Has(const std::u16string& key) const { return grammars_.count(key) != 0; }
    void Expect(const std::u16string& key) { expected_ = key; }
    size_t Size() const { return grammars_.size(); }
    void Clear() {
      for (auto& entry : grammars_) delete entry.second;
      grammars_.clear();
    }

   private:
    QuestionMemory questions_;  // outlives every question: the parsers end before the pool
    std::u16string expected_;
    std::unordered_map<std::u16string, Grammar*> grammars_;
  };

  struct Text {
    FileState state;
    std::shared_ptr<const std::string> bytes;
    bool utf16 = false;
    bool plain = false;  // no "%" or "&"
    bool failed = false;  // gave an error on its own
    std::u16string key;
  };

  // The kept text of the DTD at path when the file is as st says.
  Text* Find(const std::string& path, const struct stat& st) {
    auto it = texts_.find(path);
    if (it == texts_.end()) return nullptr;
    if (it->second.state.Same(st)) return &it->second;
    texts_.erase(it);
    return nullptr;
  }

  // Keeps a DTD's text read from path, unless the file changed just now.
  Text* Keep(const std::string& path, const struct stat& st, std::shared_ptr<const std::string> bytes, bool utf16) {
    FileState state(st);
    if (!state.Settled()) return nullptr;
    Text& text = texts_[path];
    text.state = state;
    text.bytes = std::move(bytes);
    text.utf16 = utf16;
    const std::string& b = *text.bytes;
    text.plain = true;
    if (utf16) {
      for (size_t i = 0; i + 1 < b.size(); i += 2)
        if (b[i + 1] == 0 && (b[i] == '%' || b[i] == '&')) text.plain = false;
    } else {
      text.plain = b.find('%') == std::string::npos && b.find('&') == std::string::npos;
    }
    std::string stamp = path + "|" + state.Stamp();
    text.key.assign(stamp.begin(), stamp.end());  // only compared, never shown
    return &text;
  }

  // The grammar of a kept DTD, built on first use; false when the DTD
  // cannot be kept as a grammar.
  bool Load(Text& text);

  // Drops everything once much has gathered; only between parses.
  void Trim() {
    if (pool.Size() + texts_.size() < kMaxKept) return;
    pool.Clear();
    texts_.clear();
  }

  Pool pool;

 private:
  static constexpr size_t kMaxKept = 1024;
  std::unordered_map<std::string, Text> texts_;
};

InputSource* GuardedHandler::resolveEntity(const XMLCh* const, const XMLCh* const systemId) {
  std::u16string id(systemId ? systemId : u"");
  std::string name = Utf16ToCp932(id);
  // Only the DOCTYPE's DTD, and only once.
  if (!dtdPending_ || id != dtdId_) Stop(kErrParse, "external entity not allowed: " + name, name);
  dtdPending_ = false;
  auto empty = [] { return new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, kEmptyId, false); };
  struct stat st;
  std::string local = FindDtd(folder_, id, &st);
  t_lastDtd = local.empty() ? std::string() : local + "\t" + FileState(st).Stamp();
  if (local.empty()) {
    missingDtd_ = name;
    if (validate_) Stop(kErrFileNotFound, "DTD file not found: " + name, name);
    return empty();
  }
  if (st.st_size > kMaxDtdBytes) Stop(kErrParse, "DTD file too large: " + name, name);
  if (DtdCache::Text* kept = dtds_ ? dtds_->Find(local, st) : nullptr) {
    held_.push_back(kept->bytes);
    // Under the kept grammar's name the parser takes the grammar and reads
    // nothing of the source.
    const bool grammar = kept->plain && dtds_->Load(*kept);
    return new DtdInputSource(grammar ? kept->key.c_str() : systemId, *kept->bytes, *this, kept->utf16);
  }
  FILE* f = std::fopen(local.c_str(), "rb");
  if (!f) {
    missingDtd_ = name;
    if (validate_) Stop(kErrFileNotFound, "DTD file cannot be read: " + name, name);
    return empty();
  }
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = data.empty() ? 0 : std::fread(&data[0], 1, data.size(), f);
  std::fclose(f);
  data.resize(got);
  std::string refused = RefusedEncoding(data);
  if (!refused.empty()) Stop(kErrParse, "encoding not supported: " + refused + " (" + name + ")", name);
  // A DTD declaring Shift_JIS, or declaring nothing and not being valid
  // UTF-8, is decoded with the code page 932 tables.
  auto holder = std::make_shared<std::string>();
  held_.push_back(holder);
  // A DTD in UTF-16 without a text declaration (its byte-order mark, or the
  // "<" of its first markup, tells the byte order) goes over as UTF-16LE
  // without the mark, rather than as bytes of code page 932.
  const auto* b = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  const bool le = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0));
  const bool be = n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<'));
  if ((le || be) && DeclaredEncoding(data).empty()) {
    const size_t skip = b[0] == 0xFF || b[0] == 0xFE ? 2 : 0;
    holder->reserve(n - skip);
    for (size_t i = skip; i + 1 < n; i += 2) {
      holder->push_back(static_cast<char>(le ? b[i] : b[i + 1]));
      holder->push_back(static_cast<char>(le ? b[i + 1] : b[i]));
    }
    if (dtds_) dtds_->Keep(local, st, holder, true);
    return new DtdInputSource(systemId, *holder, *this, true);
  }
  bool sjis = IsShiftJisName(DeclaredEncoding(data));
  if (!sjis) sjis = DeclaredEncoding(data).empty() && !IsValidUtf8(data);
  if (sjis) {
    std::u16string wide;
    Cp932ToUtf16(data.data(), data.size(), wide);
    holder->assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
  } else {
    holder->swap(data);
  }
  if (dtds_) dtds_->Keep(local, st, holder, sjis);
  return new DtdInputSource(systemId, *holder, *this, sjis);
}

namespace {

// Memory for a parser that is kept: the large blocks of each parse (the
// buffers of the document's and the DTD's readers) are kept for the next
// one, rather than given back at the end of each parse and asked for anew,
// which makes the heap shrink and grow again every time.
class KeepingMemory : public MemoryManager {
 public:
  ~KeepingMemory() override {
    for (Block& b : kept_) ::operator delete(b.start);
  }
  MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }
  void* allocate(XMLSize_t size) override {
    if (size >= kLarge)
      for (size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i].size == size) {
          void* start = kept_[i].start;
          kept_.erase(kept_.begin() + static_cast<long>(i));
          return static_cast<char*>(start) + kHeader;
        }
    void* start = ::operator new(size + kHeader, std::nothrow);
    if (!start) throw OutOfMemoryException();
    *static_cast<XMLSize_t*>(start) = size;
    return static_cast<char*>(start) + kHeader;
  }
  void deallocate(void* p) override {
    if (!p) return;
    void* start = static_cast<char*>(p) - kHeader;
    XMLSize_t size = *static_cast<XMLSize_t*>(start);
    if (size >= kLarge && kept_.size() < kMaxKept) {
      kept_.push_back({start, size});
      return;
    }
    ::operator delete(start);
  }

 private:
  struct Block {
    void* start;
    XMLSize_t size;
  };
  static constexpr size_t kHeader = alignof(std::max_align_t);
  static constexpr XMLSize_t kLarge = 4096;
  static constexpr size_t kMaxKept = 16;
  std::vector<Block> kept_;
};

// The parser's SAX reader, which sees the parser's errors with their codes
// before they become exceptions for the handler.
//
// The parser itself ends the parse at a reference to an undeclared entity
// only where no DTD could declare it (no DOCTYPE, or a standalone
// document); when the DOCTYPE names a DTD, found or not, such a reference
// is a validity error, reported only when validating, and otherwise the
// reference is silently left out of the text.  So every reader validates
// against the DTD the document names; a reader that does not validate
// drops the validity errors here, all but that one, which ends the parse
// in every reader.
class CheckingReader : public SAX2XMLReaderImpl {
 public:
  CheckingReader(MemoryManager* memory, bool validate, XMLGrammarPool* pool)
      : SAX2XMLReaderImpl(memory, pool), validate_(validate) {}
  GuardedHandler* guard = nullptr;  // the handler of the parse under way

  void error(const unsigned int code, const XMLCh* const domain, const XMLErrorReporter::ErrTypes type,
             const XMLCh* const text, const XMLCh* const systemId, const XMLCh* const publicId,
             const XMLFileLoc line, const XMLFileLoc column) override {
    const bool validity = XMLString::equals(domain, XMLUni::fgValidityDomain);
    if (guard && ((validity && code == XMLValid::VC_EntityNotFound) ||
                  (XMLString::equals(domain, XMLUni::fgXMLErrDomain) && code == XMLErrs::EntityNotFound)))
      guard->UndeclaredEntity(text);
    if (validity && !validate_) return;
    SAX2XMLReaderImpl::error(code, domain, type, text, systemId, publicId, line, column);
  }

 private:
  const bool validate_;
};

CheckingReader* NewReader(bool validate, MemoryManager* memory, XMLGrammarPool* pool = nullptr) {
  CheckingReader* reader = new (memory) CheckingReader(memory, validate, pool);
  reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
  // Validation only when the document declares a DTD, as a validating load does.
  reader->setFeature(XMLUni::fgSAX2CoreValidation, true);
  reader->setFeature(XMLUni::fgXercesDynamic, true);
  reader->setFeature(XMLUni::fgXercesLoadExternalDTD, true);
  reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  if (pool) {
    // Kept grammars are taken (see DtdCache); a document's own never kept.
    reader->setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    reader->setFeature(XMLUni::fgXercesCacheGrammarFromParse, false);
    // A document with an internal subset reads its DTD itself, as before
    // (and is not refused for having one).
    reader->setFeature(XMLUni::fgXercesIgnoreCachedDTD, true);
  }
  return reader;
}

// One parser per thread and kind (validating or not), kept between parses:
// building and tearing down the parser's scanner, tables and buffers costs
// as much as reading a small document. A parse that failed drops its
// parser; a parse started from inside another's handlers gets one of its
// own.
struct KeptReader {
  KeepingMemory memory;  // outlives the parser
  std::unique_ptr<CheckingReader> reader;
  bool busy = false;
};

// The thread's kept parsers and the DTDs they keep, which outlive them.
struct ThreadReaders {
  DtdCache dtds;
  KeptReader kept[2];
  KeptReader loader;  // builds the kept grammars
};
thread_local ThreadReaders t_readers;

// Ends a parser's ties to a parse's handler.
void Detach(CheckingReader* reader) {
  reader->setProperty(XMLUni::fgXercesSecurityManager, nullptr);
  reader->setContentHandler(nullptr);
  reader->setLexicalHandler(nullptr);
  reader->setDeclarationHandler(nullptr);
  reader->setEntityResolver(nullptr);
  reader->setErrorHandler(nullptr);
  reader->guard = nullptr;
}

void Attach(CheckingReader* reader, GuardedHandler& handler, SecurityManager& security) {
  security.setEntityExpansionLimit(kMaxEntityExpansions);
  reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
  reader->guard = &handler;
  reader->setContentHandler(&handler);
  reader->setLexicalHandler(&handler);
  reader->setDeclarationHandler(&handler);
  reader->setEntityResolver(&handler);
  reader->setErrorHandler(&handler);
}

}  // namespace

bool DtdCache::Load(Text& text) {
  if (text.failed) return false;
  if (pool.Has(text.key)) return true;
  // The DTD alone, read as a validating parse reads it: any error, and the
  // DTD is read by each parse instead.
  KeptReader& loader = t_readers.loader;
  // Loading the DTD is no parse of a document: what the search of the
  // parse that asked for it found is still that parse's (LastDtdStamp).
  struct KeepLastSearch {
    std::string dtd = t_lastDtd;
    std::vector<std::pair<std::string, std::string>> folders = t_foldersLooked;
    ~KeepLastSearch() {
      t_lastDtd = std::move(dtd);
      t_foldersLooked = std::move(folders);
    }
  } keepLastSearch;
  GuardedHandler guard;
  guard.Prepare(std::string(), true);
  bool loaded = false;
  try {
    if (!loader.reader) loader.reader.reset(NewReader(true, &loader.memory, &pool));
    SecurityManager security;
    Attach(loader.reader.get(), guard, security);
    DtdInputSource source(text.key.c_str(), *text.bytes, guard, text.utf16);
    pool.Expect(text.key);
    loader.reader->loadGrammar(source, Grammar::DTDGrammarType, true);
    Detach(loader.reader.get());
    loaded = pool.Has(text.key);
  } catch (...) {
    loader.reader.reset();
  }
  pool.Expect(std::u16string());
  text.failed = !loaded;
  return loaded;
}

long RunParse(DocumentSource& doc, const std::string& folder, GuardedHandler& handler, bool validate,
              ParseError* error) {
  InitXerces();
  ParseError result;
  ThreadReaders& readers = t_readers;
  KeptReader& kept = readers.kept[validate ? 1 : 0];
  const bool useKept = !kept.busy;
  std::unique_ptr<CheckingReader> own;
  try {
    CheckingReader* reader;
    if (useKept) {
      // Only a parser that is kept takes kept DTDs; a parse started inside
      // another's handlers reads its own.
      if (!readers.kept[0].busy && !readers.kept[1].busy) readers.dtds.Trim();
      if (!kept.reader) kept.reader.reset(NewReader(validate, &kept.memory, &readers.dtds.pool));
      kept.busy = true;
      reader = kept.reader.get();
      handler.UseDtdCache(&readers.dtds);
    } else {
      own.reset(NewReader(validate, XMLPlatformUtils::fgMemoryManager));
      reader = own.get();
    }
    SecurityManager security;
    handler.Prepare(folder, validate);
    Attach(reader, handler, security);
    auto input = doc.MakeInputSource(handler);
    // A document without a DOCTYPE takes no kept grammar: the pool is not
    // asked at all, rather than asked in vain for every element the parser
    // starts (it looks for a schema grammar of the element's namespace).
    if (useKept) reader->setFeature(XMLUni::fgXercesUseCachedGrammarInParse, !doc.rootFirst);
    reader->parse(*input);
    // Nothing of this parse stays with a parser that is kept.
    Detach(reader);
  } catch (const ParseStop& stop) {
    result = stop.error;
  } catch (const SAXParseException& e) {
    result.code = kErrParse;
    result.line = static_cast<int>(e.getLineNumber());
    result.column = static_cast<int>(e.getColumnNumber());
    if (const XMLCh* m = e.getMessage()) result.message = Utf16ToCp932(std::u16string(m));
  } catch (const OutOfMemoryException&) {
    result.code = kErrNoMemory;
    result.message = "out of memory";
  } catch (const XMLException& e) {
    result.code = kErrParse;
    result.line = static_cast<int>(e.getSrcLine());
    if (const XMLCh* m = e.getMessage()) result.message = Utf16ToCp932(std::u16string(m));
  } catch (const std::bad_alloc&) {
    result.code = kErrNoMemory;
    result.message = "out of memory";
  } catch (...) {
    result.code = kErrParse;
    result.message = "the document could not be read";
  }
  if (useKept) {
    kept.busy = false;
    if (result.code != kOk) kept.reader.reset();
  }
  if (doc.DecodingError(error) != kOk) return kErrEncoding;
  if (result.code != kOk && !handler.MissingDtd().empty() && result.resource.empty()) {
    // What failed may well have been declared in the DTD that was not found.
    result.message += " (DTD file not found: " + handler.MissingDtd() + ")";
    result.resource = handler.MissingDtd();
  }
  if (error) *error = result;
  return result.code;
}

}  // namespace detail


namespace {
// A file's or folder's state as text; empty when there is none.
std::string StateOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? FileState(st).Stamp() : std::string();
}
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}
}  // namespace

std::string LastDtdStamp(const std::string& documentPath) {
  if (detail::t_lastDtd.empty()) return std::string();
  const std::string dtd = detail::t_lastDtd.substr(0, detail::t_lastDtd.find('\t'));
  std::vector<std::string> folders = {FolderOf(documentPath)};
  if (detail::t_searchFolders) folders.insert(folders.end(), detail::t_searchFolders->begin(), detail::t_searchFolders->end());
  // The folders looked in before the one that held the DTD, as the search
  // found them where it took their state (a change after that shows), else
  // as they are now. The one that held it is told only when the DTD was
  // found in its listing: found by its name as written, the DTD's own state
  // tells all there is (its stat follows the name).
  std::string stamp;
  for (const std::string& folder : folders) {
    const bool holder = FolderOf(dtd) == folder;
    const std::string* seen = nullptr;
    for (const auto& looked : detail::t_foldersLooked)
      if (looked.first == folder) {
        seen = &looked.second;
        break;
      }
    if (holder && !seen) return stamp + detail::t_lastDtd + "\n";
    const std::string state = seen ? *seen : StateOf(folder);
    stamp += folder + "\t" + state + "\n";
    if (state.empty()) return std::string();
    if (holder) return stamp + detail::t_lastDtd + "\n";
  }
  return std::string();  // found in the program's DTD set: not told plainly
}

bool DtdStampHolds(const std::string& stamp) {
  if (stamp.empty()) return false;
  size_t from = 0;
  while (from < stamp.size()) {
    const size_t end = stamp.find('\n', from);
    const size_t tab = stamp.find('\t', from);
    if (end == std::string::npos || tab == std::string::npos || tab > end) return false;
    if (StateOf(stamp.substr(from, tab - from)) != stamp.substr(tab + 1, end - tab - 1)) return false;
    from = end + 1;
  }
  return true;
}

DtdSearchScope::DtdSearchScope(std::vector<std::string> folders)
    : folders_(std::move(folders)), outer_(detail::t_searchFolders) {
  detail::t_searchFolders = &folders_;
}

DtdSearchScope::~DtdSearchScope() { detail::t_searchFolders = outer_; }

}  // namespace pfxml
