// Reading a document's bytes and preparing them for the parser (private).
#pragma once

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xml/pfxml.h"

namespace pfxml {

// UTF-16 text as UTF-8, with "\\" turned into "/" (a path as written).
std::string Utf16ToUtf8Path(const std::u16string& wide);
namespace detail {

void InitXerces();
// The UTF-16 unit of one code page 932 code (a byte, or lead * 256 + trail); 0 when unmapped.
char16_t DecodeCp932(unsigned code);
// The table behind DecodeCp932: 65536 units, by code.
const char16_t* Cp932ToUnicodeTable();

class GuardedHandler;
class DtdCache;

// Where a document's bytes come from: an open file or a block of memory.
// Shift_JIS documents are decoded while the parser reads them, with the code
// page 932 tables (so that the text comes back byte for byte), and handed to
// the parser as UTF-16 with the encoding forced; nothing holds the whole
// document in memory.
class DocumentSource {
 public:
  // Opens the file (a suite path); kOk or kErrFileNotFound.
  long OpenFile(const char* suitePath);
  // The same for a local path (UTF-8 POSIX).
  long OpenLocalFile(const std::string& path);
  void SetMemory(const char* data, size_t size);
  ~DocumentSource();
  const std::string& Folder() const { return folder_; }
  // The parser's input; one per source.  The guard sees the text read
  // before the root element (and may end the parse from there).
  std::unique_ptr<xercesc::InputSource> MakeInputSource(GuardedHandler& guard);
  // An invalid byte sequence met while decoding: kErrEncoding with its line
  // and column in *error; kOk when none.
  long DecodingError(ParseError* error) const;

  // Reads up to n raw bytes.
  size_t ReadRaw(char* buffer, size_t n);
  bool shiftJis = false;
  // The bytes read ahead show the root element's start with no DOCTYPE
  // before it (set by MakeInputSource): such a document takes no kept DTD.
  bool rootFirst = false;
  GuardedHandler* guard = nullptr;
  // Decoder state (used by the stream).
  int line = 1, column = 1;
  bool bad = false;
  int badLine = 0, badColumn = 0;

 private:
  FILE* file_ = nullptr;
  const char* memory_ = nullptr;
  size_t memorySize_ = 0, memoryPos_ = 0;
  std::string head_;  // bytes read ahead to detect the encoding
  size_t headPos_ = 0;
  std::string folder_;
};

// Limits every reader holds, whatever the document declares.
//
// Entity references the parser expands in the content and in attribute
// values (the predefined entities and character references do not count).
constexpr size_t kMaxEntityExpansions = 2000;
// Characters of one entity with everything it refers to expanded (for a
// parameter entity, also the general entities in its text, as an attribute
// default in it would expand them).  Each entity is measured when it is
// declared and may refer only to entities declared before it, so an
// expansion bomb fails at its declaration, before anything is expanded.
constexpr size_t kMaxEntityText = 8192;
// "%" and "&" characters read before the root element (its start tag
// included): each can start at most one entity reference in the DTD, where
// the parser's own count does not reach, which bounds the DTD's work by
// this times the text above.
constexpr size_t kMaxPrologReferences = 2000;
// Element nesting.
constexpr int kMaxDepth = 256;

// Thrown by the handlers and streams to end a parse with the given error.
struct ParseStop {
  ParseError error;
};

// The base of the readers' event handlers.  Besides the events, it
//  - resolves only the external DTD the DOCTYPE names, from the document's
//    folder or the program's DTD set; every other external entity (general
//    or parameter) ends the parse with an error;
//  - holds the entity and nesting limits above;
//  - ends the parse at the first fatal error, and when validating at the
//    first validity error;
//  - ends it at a reference to an undeclared general entity, also when not
//    validating (see RunParse).
class GuardedHandler : public xercesc::DefaultHandler {
 public:
  GuardedHandler() = default;
  GuardedHandler(const GuardedHandler&) = delete;
  GuardedHandler& operator=(const GuardedHandler&) = delete;

  void setDocumentLocator(const xercesc::Locator* const locator) final { locator_ = locator; }
  void startDTD(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) final;
  void endDTD() final { inDtd_ = false; }
  void internalEntityDecl(const XMLCh* const name, const XMLCh* const value) final;
  void externalEntityDecl(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) final;
  xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) final;
  void warning(const xercesc::SAXParseException&) final {}
  void error(const xercesc::SAXParseException& e) final;
  void fatalError(const xercesc::SAXParseException& e) final;

  // Set by RunParse before the parse.
  void Prepare(const std::string& folder, bool validate);
  // Where the DTDs of this parse are kept between parses (see DtdCache);
  // null when they are not.
  void UseDtdCache(DtdCache* cache) { dtds_ = cache; }
  // The DTD the DOCTYPE named that was found nowhere (CP932); empty when
  // none was missing.
  const std::string& MissingDtd() const { return missingDtd_; }
  // Before the root element: the streams then read in small pieces and
  // count the "%" and "&" characters they hand over.
  bool InProlog() const { return inProlog_; }
  void CountPrologReferences(size_t n);
  // Ends the parse, at the current position when the parser has one.
  [[noreturn]] void Stop(long code, const std::string& message, const std::string& resource = std::string());
  // A reference to a general entity that no declaration read names (the
  // parser's message holds the name): ends the parse with an error naming
  // the entity and the DTD that should have declared it.  Its text would
  // otherwise be left out of what is read.
  [[noreturn]] void UndeclaredEntity(const XMLCh* parserMessage);

 protected:
  bool InDtd() const { return inDtd_; }
  bool Validating() const { return validate_; }
  void EnterElement() {
    inProlog_ = false;
    if (++depth_ > kMaxDepth) Stop(kErrParse, "elements are nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  void LeaveElement() { --depth_; }

 private:
  size_t Measure(const std::u16string& name, const std::u16string& value, bool parameter);

  const xercesc::Locator* locator_ = nullptr;
  std::string folder_;  // the document's folder (UTF-8); empty for none
  bool validate_ = false;
  bool inDtd_ = false;
  bool inProlog_ = true;
  size_t prologReferences_ = 0;
  int depth_ = 0;
  std::u16string dtdId_;  // the system identifier of the DOCTYPE
  bool dtdPending_ = false;
  std::string missingDtd_;
  // Declared entities with their expanded lengths; external ones with none.
  std::unordered_map<std::u16string, size_t> general_, parameter_;
  std::vector<std::shared_ptr<const std::string>> held_;  // bytes of the sources handed out
  DtdCache* dtds_ = nullptr;
};

// Parses the document with the handler; kOk or the error (also in *error).
long RunParse(DocumentSource& doc, const std::string& folder, GuardedHandler& handler, bool validate,
              ParseError* error);

void SetError(ParseError* error, long code, int line, int column, const std::string& message);

}  // namespace detail
}  // namespace pfxml
