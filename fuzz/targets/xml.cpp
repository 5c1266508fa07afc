// XML through the platform readers: SAX events and the DOM, with and without
// validation, reading from memory with the scratch folder as the document's
// folder. A secret file lies beside the document: text from it in the result
// means an external entity was resolved, which no reader may do.
#include "harness.h"

#include <xml/pfxml.h>

#include <cstring>
#include <vector>

namespace {
void Check(const std::string& text) {
  if (fuzz::HoldsSecret(text.data(), text.size())) fuzz::Fail("an external entity brought a local file into the document");
}

class Collector : public pfxml::SaxContentHandler {
 public:
  void StartElement(const std::string&, const std::string& qName,
                    const std::vector<pfxml::SaxAttribute>& attributes) override {
    Check(qName);
    for (const auto& a : attributes) Check(a.value);
  }
  void Characters(const char* text, size_t length) override { Check(std::string(text, length)); }
  void ProcessingInstruction(const std::string&, const std::string& data) override { Check(data); }
};

// Walks the tree without recursion: documents may nest deeply.
void Walk(pfxml::DomNode root) {
  std::vector<pfxml::DomNode> stack{root};
  while (!stack.empty()) {
    pfxml::DomNode n = stack.back();
    stack.pop_back();
    Check(n.ValueRef());
    n.Type();
    n.ChildCount();
    for (pfxml::DomNode c = n.FirstChild(); c; c = c.NextSibling()) stack.push_back(c);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PlantSecret();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const std::string& folder = fuzz::ScratchDir();
  Collector sax;
  pfxml::ParseError error;
  pfxml::ParseSaxBuffer(text, size, folder, sax, &error);
  for (bool validate : {false, true}) {
    pfxml::DomDocument doc;
    if (doc.LoadBuffer(text, size, folder, validate, &error) == pfxml::kOk) Walk(doc.DocumentElement());
  }
  return 0;
}
