// The DOM reader: a light read-only tree built from Xerces-C's SAX2 events
// (with the lexical events for comments and CDATA sections), validated
// against the document's DTD on request.  White-space-only text is passed
// over, as a document that does not preserve white space reports its tree;
// entity references are expanded into the text around them.
#include <xercesc/sax2/Attributes.hpp>

#include <deque>
#include <vector>
#include <unordered_map>

#include "source.h"

// Parser events reach Builder, which keeps the open elements on a stack and links each new node
// under the top one, while character data gathers in a buffer until some other event ends the run.
// Nodes and converted names live in DomDocument::Impl; a DomNode is just a pointer into that
// storage, so it is good only until the document is cleared, loaded again or destroyed. Loading
// clears the old tree first, and a load that returns an error leaves the document empty. Path
// selection walks the finished tree recursively.
XERCES_CPP_NAMESPACE_USE

namespace pfxml {

namespace {

// Children form a singly linked list; lastChild makes appending constant time, so a wide element
// does not cost a walk per child.
struct Node {
  int type;
  const std::string* name;  // shared among nodes of the same name
  std::string value;
  Node* firstChild = nullptr;
  Node* lastChild = nullptr;
  Node* next = nullptr;
};

}  // namespace

struct DomDocument::Impl {
  // A deque, because push_back leaves existing elements where they are: the links, the builder's
  // stack and DomNode handles all hold raw Node pointers. A vector would invalidate them as it
  // grew.
  std::deque<Node> nodes;
  std::unordered_map<std::u16string, std::string> names;
  Node* root = nullptr;

  const std::string* Intern(const XMLCh* name) {
    std::u16string key(name ? name : u"");
    auto it = names.find(key);
    if (it == names.end()) {
      std::string converted;
      Utf16ToCp932(key.data(), key.size(), converted);
      it = names.emplace(std::move(key), std::move(converted)).first;
    }
    // Rehashing an unordered_map does not move its elements, so this address holds until names is
    // cleared.
    return &it->second;
  }
};

namespace {

const std::string kTextName = "#text";
const std::string kCDataName = "#cdata-section";
const std::string kCommentName = "#comment";

bool IsBlank(const std::u16string& s) {
  for (char16_t c : s)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

class Builder : public detail::GuardedHandler {
 public:
  explicit Builder(DomDocument::Impl& doc) : doc_(doc) {}

  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname, const Attributes&) override {
    // Flushed while the parent is still on top of the stack, so text ahead of the tag becomes an
    // earlier sibling: <a>x<b/>y</a> gives a the children x, b, y.
    FlushText();
    EnterElement();
    Node* n = Append(kDomElement, doc_.Intern(qname));
    if (!n) return;
    stack_.push_back(n);
  }
  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    // Must come before the pop, or trailing text would land in the parent of the element being
    // closed.
    FlushText();
    LeaveElement();
    if (!stack_.empty()) stack_.pop_back();
  }
  // One run may arrive in several calls, so it is only collected here.
  void characters(const XMLCh* const chars, const XMLSize_t length) override { text_.append(chars, length); }
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh* const target, const XMLCh* const data) override {
    FlushText();
    if (Node* n = Append(kDomProcessingInstruction, doc_.Intern(target))) Utf16ToCp932(data, XMLString::stringLen(data), n->value);
  }
  void comment(const XMLCh* const chars, const XMLSize_t length) override {
    if (InDtd()) return;
    FlushText();
    if (Node* n = Append(kDomComment, &kCommentName)) Utf16ToCp932(chars, length, n->value);
  }
  void startCDATA() override {
    // Has to precede setting inCData_, since FlushText does nothing while that is set.
    FlushText();
    inCData_ = true;
  }
  void endCDATA() override {
    // Appended without the blank test, so an empty or white-space-only section still yields a
    // node.
    if (Node* n = Append(kDomCData, &kCDataName)) Utf16ToCp932(text_.data(), text_.size(), n->value);
    text_.clear();
    inCData_ = false;
  }

 private:
  // Appends a node to the open element; outside the root element only the
  // root itself is kept.
  Node* Append(int type, const std::string* name) {
    if (stack_.empty() && (type != kDomElement || doc_.root)) return nullptr;
    doc_.nodes.push_back(Node{type, name, std::string()});
    Node* n = &doc_.nodes.back();
    if (stack_.empty()) {
      doc_.root = n;
    } else {
      Node* parent = stack_.back();
      if (parent->lastChild)
        parent->lastChild->next = n;
      else
        parent->firstChild = n;
      parent->lastChild = n;
    }
    return n;
  }
  void FlushText() {
    if (text_.empty() || inCData_) return;
    if (!IsBlank(text_))
      if (Node* n = Append(kDomText, &kTextName)) Utf16ToCp932(text_.data(), text_.size(), n->value);
    // Cleared even when no node was made; otherwise a dropped blank run would be joined to the
    // next text.
    text_.clear();
  }

  DomDocument::Impl& doc_;
  std::vector<Node*> stack_;
  std::u16string text_;
  bool inCData_ = false;
};

}  // namespace

DomDocument::DomDocument() : impl_(new Impl) {}
DomDocument::~DomDocument() = default;

void DomDocument::Clear() {
  impl_->nodes.clear();
  impl_->names.clear();
  // Besides emptying the document, this lets Append accept a new root.
  impl_->root = nullptr;
}

long DomDocument::LoadBuffer(const char* data, size_t size, const std::string& baseFolder, bool validate,
                             ParseError* error) {
  detail::DocumentSource doc;
  doc.SetMemory(data, size);
  return LoadSource(&doc, baseFolder, validate, error);
}

// The cast is unchecked: source must point to a detail::DocumentSource.
long DomDocument::LoadSource(void* source, const std::string& baseFolder, bool validate, ParseError* error) {
  detail::DocumentSource& doc = *static_cast<detail::DocumentSource*>(source);
  Clear();
  Builder builder(*impl_);
  long rc = detail::RunParse(doc, baseFolder, builder, validate, error);
  if (rc == kOk && !impl_->root) {
    rc = kErrParse;
    detail::SetError(error, rc, 0, 0, "no root element");
  }
  // Drops whatever part of the tree was built before the error.
  if (rc != kOk) Clear();
  return rc;
}

long DomDocument::Load(const char* path, bool validate, ParseError* error) {
  // Done before opening, so a file that cannot be opened also leaves no old tree behind.
  Clear();
  detail::DocumentSource doc;
  long rc = doc.OpenFile(path);
  if (rc != kOk) {
    detail::SetError(error, rc, 0, 0, "file not found");
    return rc;
  }
  return LoadSource(&doc, doc.Folder(), validate, error);
}

DomNode DomDocument::DocumentElement() const { return DomNode(impl_->root); }

namespace {
const Node* N(const void* p) { return static_cast<const Node*>(p); }
}  // namespace

int DomNode::Type() const { return node_ ? N(node_)->type : 0; }
std::string DomNode::Name() const { return node_ ? *N(node_)->name : std::string(); }
// The reference points into the document's storage and shares its lifetime; a null node gives a
// static empty string.
const std::string& DomNode::NameRef() const {
  static const std::string empty;
  return node_ ? *N(node_)->name : empty;
}
std::string DomNode::Value() const { return node_ ? N(node_)->value : std::string(); }
const std::string& DomNode::ValueRef() const {
  static const std::string empty;
  return node_ ? N(node_)->value : empty;
}

size_t DomNode::ChildCount() const {
  size_t n = 0;
  for (DomNode c = FirstChild(); c; c = c.NextSibling()) ++n;
  return n;
}

DomNode DomNode::FirstChild() const { return node_ ? DomNode(N(node_)->firstChild) : DomNode(); }
DomNode DomNode::NextSibling() const { return node_ ? DomNode(N(node_)->next) : DomNode(); }

// Walks from the first child each time, so looping by index is quadratic; FirstChild and
// NextSibling are cheaper. An index past the end gives a null node.
DomNode DomNode::Child(size_t index) const {
  DomNode c = FirstChild();
  for (; c && index > 0; --index) c = c.NextSibling();
  return c;
}

namespace {

// Comments and processing instructions add nothing, even when the call starts on one.
void AppendText(DomNode n, std::string& out) {
  if (n.Type() == kDomText || n.Type() == kDomCData) {
    out += n.ValueRef();
    return;
  }
  if (n.Type() != kDomElement) return;
  for (DomNode c = n.FirstChild(); c; c = c.NextSibling()) AppendText(c, out);
}

std::vector<std::string> SplitSteps(const std::string& path) {
  std::vector<std::string> steps;
  size_t i = 0;
  // The <= keeps a trailing empty step: "a/b/" gives "a", "b", "", and "" gives one empty step.
  // The result therefore has at least one entry, which MatchFrom needs for steps[0].
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    steps.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return steps;
}

bool StepMatches(DomNode n, const std::string& step) {
  return n.Type() == kDomElement && (step == "*" || n.NameRef() == step);
}

// The first element below n (n itself included when self is set) matching
// the steps from index k on, in document order.
DomNode MatchFrom(DomNode n, const std::vector<std::string>& steps, size_t k) {
  if (!StepMatches(n, steps[k])) return DomNode();
  if (k + 1 == steps.size()) return n;
  // A failed branch falls back to the next sibling: for a/b/c, a first b without a c does not hide
  // a second b that has one.
  for (DomNode c = n.FirstChild(); c; c = c.NextSibling())
    if (DomNode m = MatchFrom(c, steps, k + 1)) return m;
  return DomNode();
}

DomNode MatchAnywhere(DomNode n, const std::vector<std::string>& steps) {
  // The node itself is tried before its descendants, which makes the result the first match in
  // document order of the starting element.
  if (DomNode m = MatchFrom(n, steps, 0)) return m;
  for (DomNode c = n.FirstChild(); c; c = c.NextSibling())
    if (c.Type() == kDomElement)
      if (DomNode m = MatchAnywhere(c, steps)) return m;
  return DomNode();
}

}  // namespace

std::string DomNode::Text() const {
  std::string out;
  if (node_) AppendText(*this, out);
  return out;
}

DomNode DomDocument::SelectSingleNode(const char* path) const {
  DomNode root = DocumentElement();
  // Only absolute paths are taken. Once path[0] is known to be '/', reading path[1] is in bounds,
  // being the terminator at worst.
  if (!root || !path || path[0] != '/') return DomNode();
  bool anywhere = path[1] == '/';
  std::vector<std::string> steps = SplitSteps(path + (anywhere ? 2 : 1));
  // Rejects "/", "/a/" and "/a//b", so a double slash works only at the start.
  for (const std::string& step : steps)
    if (step.empty()) return DomNode();
  return anywhere ? MatchAnywhere(root, steps) : MatchFrom(root, steps, 0);
}

}  // namespace pfxml
