// XML readers of the platform layer: a SAX-style event reader and a small
// read-only DOM, both over Xerces-C, handing code page 932 text to callers.
//
// Files may be Shift_JIS (CP932), UTF-8 or UTF-16 with a byte-order mark.
// Nothing is ever fetched from the network.  The only external file a
// document may bring in is the DTD its DOCTYPE names: a relative name,
// looked up (without regard to case) in the document's folder, else in the
// folders a DtdSearchScope of the thread names (xml/dtdsearch.h), else in the
// program's DTD set ("DTDFiles" in the program folder, its sub-folders and
// theirs).
// Names with a scheme, a drive, an absolute path or a ".." step are not
// looked up.  A DTD found nowhere is read as empty when not validating and
// fails a validating load with kErrFileNotFound naming it.  Every other
// external entity (general or parameter) fails the parse.
//
// Limits, each failing the parse with a message that names it: entity
// expansions per document; the length of one entity's text with everything
// it refers to expanded, checked at its declaration (an entity may refer
// only to entities declared before it), so a bomb fails before anything is
// expanded; the "%" and "&" characters before the root element, which bound
// the DTD's own expansions; and the element nesting depth.  Text in an
// encoding where "%" and "&" are not those bytes (EBCDIC and the like) is
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pfxml {

// Result codes in the manner of COM: 0 is success, failures are negative.
constexpr long kOk = 0;
constexpr long kErrFileNotFound = static_cast<int32_t>(0x800C0006u);  // file missing or unreadable
constexpr long kErrParse = static_cast<int32_t>(0xC00CE000u);         // not well-formed / invalid
constexpr long kErrEncoding = static_cast<int32_t>(0xC00CE001u);      // bytes invalid in the encoding
constexpr long kErrNoMemory = static_cast<int32_t>(0x8007000Eu);

struct ParseError {
  long code = kOk;
  int line = 0;     // 1-based; 0 when unknown
  int column = 0;   // 1-based, in characters; 0 when unknown
  std::string message;  // CP932
  std::string resource;  // CP932; the file the error is about (a DTD not found), else empty
};

// ---- Code page 932 conversion (Windows variant of Shift-JIS) -------------
// Unmappable characters become '?' (the converter's default character) on the
// way out; an invalid or lone lead byte becomes U+FFFD on the way in.
void Utf16ToCp932(const char16_t* text, size_t length, std::string& out);
void Cp932ToUtf16(const char* text, size_t length, std::u16string& out);
std::string Utf16ToCp932(const std::u16string& text);
std::u16string Cp932ToUtf16(const std::string& text);
// A suite path (CP932, "\" or "/") as a UTF-8 POSIX path.
std::string LocalPathFromSuitePath(const char* path);

// ---- SAX reader -----------------------------------------------------------
struct SaxAttribute {
  std::string localName;  // CP932
  std::string qName;      // CP932
  std::string value;      // CP932, entities already replaced
};

// Receives the events of one parse.  Character data is handed over as one
// call per contiguous run of text (CDATA sections and entity references do
// not split a run); runs are delimited by markup.
class SaxContentHandler {
 public:
  virtual ~SaxContentHandler();
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  virtual void StartElement(const std::string& localName, const std::string& qName,
                            const std::vector<SaxAttribute>& attributes) {}
  virtual void EndElement(const std::string& localName, const std::string& qName) {}
  virtual void Characters(const char* text, size_t length) {}
  virtual void ProcessingInstruction(const std::string& target, const std::string& data) {}
};

// Parses the file at path (CP932 suite path).  Returns kOk or a failure code;
// on failure *error (when given) holds the code, the line and column and a
// message.  The handler may have received events before a failure.
long ParseSaxFile(const char* path, SaxContentHandler& handler, ParseError* error = nullptr);
// The same for a file named by a local path (UTF-8 POSIX), for a caller that
// has already mapped the suite path (and looked at the file).
long ParseSaxLocalFile(const std::string& localPath, SaxContentHandler& handler, ParseError* error = nullptr);
// The same over bytes in memory; the DTD is looked up in baseFolder (a UTF-8
// POSIX folder; when empty, only in the program's DTD set).
long ParseSaxBuffer(const char* data, size_t size, const std::string& baseFolder,
                    SaxContentHandler& handler, ParseError* error = nullptr);

// ---- DOM reader -----------------------------------------------------------
enum DomNodeType {
  kDomElement = 1,
  kDomAttribute = 2,
  kDomText = 3,
  kDomCData = 4,
  kDomEntityReference = 5,
  kDomProcessingInstruction = 7,
  kDomComment = 8,
  kDomDocument = 9,
};

class DomDocument;

// A borrowed reference to a node of a loaded DomDocument.
class DomNode {
 public:
  DomNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  int Type() const;
  std::string Name() const;   // qualified name; "#text" etc. for other kinds
  std::string Value() const;  // text of text, CDATA, comment and PI nodes
  const std::string& NameRef() const;
  const std::string& ValueRef() const;
  size_t ChildCount() const;
  DomNode Child(size_t index) const;  // walks from the first child: use the siblings to iterate
  DomNode FirstChild() const;
  DomNode NextSibling() const;
  // The text of the node: for an element the text of all its descendants
  // joined, as a DOM's text property gives it.
  std::string Text() const;

 private:
  friend class DomDocument;
  explicit DomNode(const void* node) : node_(node) {}
  const void* node_ = nullptr;
};

// A parsed document, read only.  Text holding only white space is dropped, as
// a DOM document does that does not preserve white space; entity references
// are expanded; comments, CDATA sections and processing instructions inside
// the root element stay.
class DomDocument {
 public:
  DomDocument();
  ~DomDocument();
  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;

  // Loads the file (CP932 suite path).  With validate set the document is
  // validated against its DTD when it declares one.
  long Load(const char* path, bool validate, ParseError* error = nullptr);
  long LoadBuffer(const char* data, size_t size, const std::string& baseFolder, bool validate,
                  ParseError* error = nullptr);
  DomNode DocumentElement() const;
  void Clear();

  // The first element, in document order, that a location path of element
  // names selects: "/a/b/c" from the root element, "//a/b/c" with "a" at
  // any depth ("*" matches any name). A null node when none matches or the
  // path is not of this form.
  DomNode SelectSingleNode(const char* path) const;

  struct Impl;  // the nodes, private to the reader

 private:
  long LoadSource(void* source, const std::string& baseFolder, bool validate, ParseError* error);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pfxml
