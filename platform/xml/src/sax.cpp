// The SAX reader: Xerces-C's SAX2 parser with text runs joined and every
// string handed over in code page 932; the reader's limits and DTD rules
// come from the guarded handler the bridge is built on.
#include <xercesc/sax2/Attributes.hpp>

#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "source.h"

XERCES_CPP_NAMESPACE_USE

namespace pfxml {
namespace {

// Names converted on this thread, kept from one parse to the next: element
// and attribute names repeat endlessly within a document and across the
// files a program reads.  The cache is emptied only when no reader of the
// thread is under way, so that every name handed out stays valid while its
// parse lasts; once it is full, a document's further new names are kept by
// that document's reader alone.
struct NameCache {
  std::unordered_map<std::u16string, std::string> names;
  std::u16string key;
  int readers = 0;
};
thread_local NameCache t_names;
constexpr size_t kMaxCachedNames = 4096;

class Bridge : public detail::GuardedHandler {
 public:
  explicit Bridge(SaxContentHandler& target)
      : target_(target), discard_(typeid(target) == typeid(SaxContentHandler)), cache_(t_names) {
    if (cache_.readers++ == 0 && cache_.names.size() > kMaxCachedNames) cache_.names.clear();
  }
  ~Bridge() override { --cache_.readers; }

  void startDocument() override { target_.StartDocument(); }
  void endDocument() override {
    Flush();
    target_.EndDocument();
  }
  void startElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const qname,
                    const Attributes& attrs) override {
    if (discard_) {
      EnterElement();
      return;
    }
    Flush();
    EnterElement();
    attributes_.resize(attrs.getLength());
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      SaxAttribute& a = attributes_[i];
      const XMLCh* q = attrs.getQName(i);
      a.qName = Name(q);
      a.localName = LocalName(attrs.getLocalName(i), q, a.qName);
      const XMLCh* v = attrs.getValue(i);
      Utf16ToCp932(v, XMLString::stringLen(v), a.value);
    }
    const std::string& q = Name(qname);
    target_.StartElement(LocalName(localname, qname, q), q, attributes_);
  }
  void endElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const qname) override {
    if (discard_) {
      LeaveElement();
      return;
    }
    Flush();
    LeaveElement();
    const std::string& q = Name(qname);
    target_.EndElement(LocalName(localname, qname, q), q);
  }
  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    if (!discard_) text_.append(chars, length);
  }
  // The DTD's element content, as found when validating: to a reader that
  // does not validate it is text like any other.
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override {
    if (!Validating() && !discard_) text_.append(chars, length);
  }
  void processingInstruction(const XMLCh* const target, const XMLCh* const data) override {
    if (discard_) return;
    Flush();
    target_.ProcessingInstruction(Name(target), Name(data));
  }

 private:
  void Flush() {
    if (text_.empty()) return;
    Utf16ToCp932(text_.data(), text_.size(), converted_);
    text_.clear();
    target_.Characters(converted_.data(), converted_.size());
  }
  // A name in code page 932, converted once per thread (see NameCache).
  // The parser hands most names over from its own tables, the same text at
  // the same place again and again: a small table by that place answers
  // them after a comparison of the text, without hashing it.
  const std::string& Name(const XMLCh* name) {
    if (!name) name = u"";
    Recent& r = recent_[Slot(name)];
    if (r.place == name && SameText(r.text, name)) return *r.name;
    std::u16string& key = cache_.key;
    key.assign(name);
    const std::string* found;
    auto it = cache_.names.find(key);
    if (it != cache_.names.end()) {
      found = &it->second;
    } else {
      auto own = own_.find(key);
      if (own != own_.end()) {
        found = &own->second;
      } else {
        std::string converted;
        Utf16ToCp932(key.data(), key.size(), converted);
        auto& names = cache_.names.size() < kMaxCachedNames ? cache_.names : own_;
        found = &names.emplace(key, std::move(converted)).first->second;
      }
    }
    r.place = name;
    r.text = key;
    r.name = found;
    return *found;
  }
  // Whether the nul-terminated text at p is kept, in one pass over both (a
  // name holds no nul: the first difference comes at p's end at the latest).
  static bool SameText(const std::u16string& kept, const XMLCh* p) {
    const size_t n = kept.size();
    for (size_t i = 0; i < n; ++i)
      if (p[i] != kept[i]) return false;
    return p[n] == 0;
  }
  // The local name of a qualified name: the same text when it has no prefix.
  const std::string& LocalName(const XMLCh* local, const XMLCh* qname, const std::string& converted) {
    if (local == qname || (local && qname && XMLString::equals(local, qname))) return converted;
    return Name(local);
  }

  // A converted name by where the parser held its text; the text is kept to
  // tell a place used again for another name. The names it points to live
  // in the thread's cache or own_, which are not emptied while this reader
  // lasts.
  struct Recent {
    const XMLCh* place = nullptr;
    std::u16string text;
    const std::string* name = nullptr;
  };
  // Room for the names of a large document type, the places spread by a
  // multiplicative hash: places a multiple of a power of two apart (the
  // parser's element declarations) would otherwise share slots and miss
  // one another.
  static constexpr unsigned kRecentBits = 9;
  static constexpr size_t kRecent = size_t{1} << kRecentBits;
  static size_t Slot(const XMLCh* place) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(place) * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits));
  }

  SaxContentHandler& target_;
  // The handler is the base class itself, which keeps nothing (a parse that
  // only checks the file): no text or name is converted for it. The limits
  // of the guard hold all the same.
  const bool discard_;
  NameCache& cache_;
  Recent recent_[kRecent];
  std::u16string text_;
  std::string converted_;
  std::vector<SaxAttribute> attributes_;
  std::unordered_map<std::u16string, std::string> own_;
};

}  // namespace

long ParseSaxBuffer(const char* data, size_t size, const std::string& baseFolder,
                    SaxContentHandler& handler, ParseError* error) {
  detail::DocumentSource doc;
  doc.SetMemory(data, size);
  Bridge bridge(handler);
  return detail::RunParse(doc, baseFolder, bridge, false, error);
}

namespace {

long ParseOpened(detail::DocumentSource& doc, long rc, SaxContentHandler& handler, ParseError* error) {
  if (rc != kOk) {
    detail::SetError(error, rc, 0, 0, "file not found");
    return rc;
  }
  Bridge bridge(handler);
  return detail::RunParse(doc, doc.Folder(), bridge, false, error);
}

}  // namespace

long ParseSaxFile(const char* path, SaxContentHandler& handler, ParseError* error) {
  detail::DocumentSource doc;
  return ParseOpened(doc, doc.OpenFile(path), handler, error);
}

long ParseSaxLocalFile(const std::string& localPath, SaxContentHandler& handler, ParseError* error) {
  detail::DocumentSource doc;
  return ParseOpened(doc, doc.OpenLocalFile(localPath), handler, error);
}

}  // namespace pfxml
