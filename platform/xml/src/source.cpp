#include "source.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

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

}  // namespace

DocumentSource::~DocumentSource() {
  if (file_) std::fclose(file_);
}

long DocumentSource::OpenFile(const char* suitePath) {
  std::string path = LocalPathFromSuitePath(suitePath);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrFileNotFound;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return kErrFileNotFound;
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
    if (!src_.shiftJis) {
      size_t n = src_.ReadRaw(reinterpret_cast<char*>(toFill), maxToRead);
      pos_ += n;
      return n;
    }
    // Each byte gives at most one UTF-16 unit of two bytes.
    size_t room = maxToRead / 2;
    if (room < 2) return 0;
    raw_.resize(room);
    size_t n = 0;
    if (carry_) {
      raw_[0] = static_cast<char>(carryByte_);
      n = 1;
      carry_ = false;
    }
    size_t got = src_.ReadRaw(&raw_[n], room - n);
    bool atEnd = got < room - n;
    n += got;
    const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
      unsigned char c = b[i];
      char16_t u;
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        if (i + 1 >= n) {
          if (!atEnd) {
            // The trail byte is in the next piece.
            carry_ = true;
            carryByte_ = c;
            break;
          }
          Bad();
          u = u'\xFFFD';
        } else {
          unsigned char t = b[i + 1];
          if (t < 0x40 || t == 0x7F || t > 0xFC) {
            Bad();
            u = u'\xFFFD';
          } else {
            u = detail::DecodeCp932(c * 256u + t);
            if (!u) u = u'\xFFFD';
            ++i;
          }
        }
      } else {
        u = c < 0x80 ? c : detail::DecodeCp932(c);
        if (!u && c) u = u'\xFFFD';
      }
      toFill[out++] = static_cast<XMLByte>(u & 0xFF);
      toFill[out++] = static_cast<XMLByte>(u >> 8);
      if (c == '\n') {
        ++src_.line;
        src_.column = 1;
      } else {
        ++src_.column;
      }
    }
    pos_ += out;
    return out;
  }

 private:
  void Bad() {
    if (src_.bad) return;
    src_.bad = true;
    src_.badLine = src_.line;
    src_.badColumn = src_.column;
  }
  DocumentSource& src_;
  XMLFilePos pos_ = 0;
  std::string raw_;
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

}  // namespace

std::unique_ptr<InputSource> DocumentSource::MakeInputSource() {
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
  auto src = std::make_unique<StreamInputSource>(*this);
  if (shiftJis) src->setEncoding(u"UTF-16LE");
  return src;
}

InputSource* LocalOnlyResolver::resolveEntity(const XMLCh*, const XMLCh* systemId) {
  static const XMLCh kEmptyId[] = u"empty";
  auto empty = [] {
    return new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, kEmptyId, false);
  };
  if (!systemId || !*systemId || folder_.empty()) return empty();
  std::u16string id(systemId);
  // Anything with a scheme (http:, ftp:, file: ...) is never fetched.
  size_t colon = id.find(u':');
  if (colon != std::u16string::npos && colon > 1) return empty();
  std::string name = Utf16ToCp932(id);
  std::string local = LocalPathFromSuitePath(name.c_str());
  if (local.empty()) return empty();
  if (local[0] != '/') local = folder_ + "/" + local;
  struct stat st;
  if (stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return empty();
  FILE* f = std::fopen(local.c_str(), "rb");
  if (!f) return empty();
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = data.empty() ? 0 : std::fread(&data[0], 1, data.size(), f);
  std::fclose(f);
  data.resize(got);
  // A DTD declaring Shift_JIS, or declaring nothing and not being valid
  // UTF-8, is decoded with the code page 932 tables.
  auto* holder = new std::string;
  std::u16string wide;
  bool sjis = IsShiftJisName(DeclaredEncoding(data));
  if (!sjis) {
    sjis = DeclaredEncoding(data).empty() && !IsValidUtf8(data);
  }
  MemBufInputSource* src;
  if (sjis) {
    Cp932ToUtf16(data.data(), data.size(), wide);
    holder->assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
    src = new MemBufInputSource(reinterpret_cast<const XMLByte*>(holder->data()), holder->size(),
                                systemId, false);
    src->setEncoding(u"UTF-16LE");
  } else {
    holder->swap(data);
    src = new MemBufInputSource(reinterpret_cast<const XMLByte*>(holder->data()), holder->size(),
                                systemId, false);
  }
  held_.emplace_back(holder);
  return src;
}

void FirstErrorSink::Record(const SAXParseException& e) {
  if (failed) return;
  failed = true;
  first.code = kErrParse;
  first.line = static_cast<int>(e.getLineNumber());
  first.column = static_cast<int>(e.getColumnNumber());
  const XMLCh* msg = e.getMessage();
  first.message = msg ? Utf16ToCp932(std::u16string(msg)) : std::string();
}

}  // namespace detail
}  // namespace pfxml
