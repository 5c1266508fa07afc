// Reading a document's bytes and preparing them for the parser (private).
#pragma once

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>
#include <string>
#include <vector>

#include "xml/pfxml.h"

namespace pfxml {
namespace detail {

void InitXerces();
// The UTF-16 unit of one code page 932 code (a byte, or lead * 256 + trail); 0 when unmapped.
char16_t DecodeCp932(unsigned code);

// Where a document's bytes come from: an open file or a block of memory.
// Shift_JIS documents are decoded while the parser reads them, with the code
// page 932 tables (so that the text comes back byte for byte), and handed to
// the parser as UTF-16 with the encoding forced; nothing holds the whole
// document in memory.
class DocumentSource {
 public:
  // Opens the file (a suite path); kOk or kErrFileNotFound.
  long OpenFile(const char* suitePath);
  void SetMemory(const char* data, size_t size);
  ~DocumentSource();
  const std::string& Folder() const { return folder_; }
  // The parser's input; one per source.
  std::unique_ptr<xercesc::InputSource> MakeInputSource();
  // An invalid byte sequence met while decoding: kErrEncoding with its line
  // and column in *error; kOk when none.
  long DecodingError(ParseError* error) const;

  // Reads up to n raw bytes.
  size_t ReadRaw(char* buffer, size_t n);
  bool shiftJis = false;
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

// Resolves external DTDs and entities from local files only.
class LocalOnlyResolver : public xercesc::EntityResolver {
 public:
  explicit LocalOnlyResolver(std::string folder) : folder_(std::move(folder)) {}
  xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;

 private:
  std::string folder_;
  std::vector<std::unique_ptr<std::string>> held_;  // bytes of the sources handed out
};

// Keeps the first fatal error (and the first error when validating).
class FirstErrorSink : public xercesc::ErrorHandler {
 public:
  explicit FirstErrorSink(bool errorsAreFatal) : errorsAreFatal_(errorsAreFatal) {}
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException& e) override {
    if (errorsAreFatal_) Record(e);
  }
  void fatalError(const xercesc::SAXParseException& e) override { Record(e); }
  void resetErrors() override {}
  bool failed = false;
  ParseError first;

 private:
  void Record(const xercesc::SAXParseException& e);
  bool errorsAreFatal_;
};

void SetError(ParseError* error, long code, int line, int column, const std::string& message);

}  // namespace detail
}  // namespace pfxml
