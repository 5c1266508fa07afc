// The SAX reader: Xerces-C's SAX2 parser with text runs joined and every
// string handed over in code page 932.
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <unordered_map>

#include "source.h"

XERCES_CPP_NAMESPACE_USE

namespace pfxml {
namespace {

class Bridge : public DefaultHandler {
 public:
  explicit Bridge(SaxContentHandler& target) : target_(target) {}

  void startDocument() override { target_.StartDocument(); }
  void endDocument() override {
    Flush();
    target_.EndDocument();
  }
  void startElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const qname,
                    const Attributes& attrs) override {
    Flush();
    attributes_.resize(attrs.getLength());
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      SaxAttribute& a = attributes_[i];
      a.localName = Name(attrs.getLocalName(i));
      a.qName = Name(attrs.getQName(i));
      const XMLCh* v = attrs.getValue(i);
      Utf16ToCp932(v, XMLString::stringLen(v), a.value);
    }
    target_.StartElement(Name(localname), Name(qname), attributes_);
  }
  void endElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const qname) override {
    Flush();
    target_.EndElement(Name(localname), Name(qname));
  }
  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    text_.append(chars, length);
  }
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh* const target, const XMLCh* const data) override {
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
  // Element and attribute names repeat endlessly in a delivery file: convert
  // each distinct name once.
  const std::string& Name(const XMLCh* name) {
    key_.assign(name ? name : u"");
    auto it = names_.find(key_);
    if (it != names_.end()) return it->second;
    std::string converted;
    Utf16ToCp932(key_.data(), key_.size(), converted);
    if (names_.size() > 4096) names_.clear();
    return names_.emplace(key_, std::move(converted)).first->second;
  }

  SaxContentHandler& target_;
  std::u16string text_;
  std::string converted_;
  std::vector<SaxAttribute> attributes_;
  std::u16string key_;
  std::unordered_map<std::u16string, std::string> names_;
};

}  // namespace

namespace {

long ParseSource(detail::DocumentSource& doc, const std::string& baseFolder, SaxContentHandler& handler,
                 ParseError* error) {
  detail::InitXerces();

  std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
  reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
  reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
  reader->setFeature(XMLUni::fgXercesLoadExternalDTD, true);
  reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  SecurityManager security;
  security.setEntityExpansionLimit(100000);
  reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
  detail::LocalOnlyResolver resolver(baseFolder);
  detail::FirstErrorSink errors(false);
  Bridge bridge(handler);
  reader->setContentHandler(&bridge);
  reader->setEntityResolver(&resolver);
  reader->setErrorHandler(&errors);
  try {
    auto source = doc.MakeInputSource();
    reader->parse(*source);
  } catch (const SAXParseException& e) {
    if (!errors.failed) errors.fatalError(e);
  } catch (const XMLException& e) {
    if (!errors.failed) {
      errors.failed = true;
      errors.first.code = kErrParse;
      errors.first.line = static_cast<int>(e.getSrcLine());
      const XMLCh* m = e.getMessage();
      errors.first.message = m ? Utf16ToCp932(std::u16string(m)) : std::string();
    }
  } catch (const std::bad_alloc&) {
    detail::SetError(error, kErrNoMemory, 0, 0, "out of memory");
    return kErrNoMemory;
  } catch (...) {
    if (!errors.failed) {
      errors.failed = true;
      errors.first.code = kErrParse;
    }
  }
  if (doc.DecodingError(error) != kOk) return kErrEncoding;
  if (errors.failed) {
    if (error) *error = errors.first;
    return errors.first.code;
  }
  if (error) *error = ParseError();
  return kOk;
}

}  // namespace

long ParseSaxBuffer(const char* data, size_t size, const std::string& baseFolder,
                    SaxContentHandler& handler, ParseError* error) {
  detail::DocumentSource doc;
  doc.SetMemory(data, size);
  return ParseSource(doc, baseFolder, handler, error);
}

long ParseSaxFile(const char* path, SaxContentHandler& handler, ParseError* error) {
  detail::DocumentSource doc;
  long rc = doc.OpenFile(path);
  if (rc != kOk) {
    detail::SetError(error, rc, 0, 0, "file not found");
    return rc;
  }
  return ParseSource(doc, doc.Folder(), handler, error);
}

}  // namespace pfxml
