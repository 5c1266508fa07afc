// XML files read into node trees by the markup library, through its SAX and
// DOM readers; the tree is walked for texts and attributes. As with the
// platform readers, a secret file lies beside the document and must never
// show up in the tree. A tree read is written back and read again: it must
// come back the same.
#include "harness.h"

#include <NodeOb.h>
#include <ReadXml.h>
#include <WriteXml.h>

#include <string>

#include <vector>

namespace {
void Check(const CString& text) {
  if (fuzz::HoldsSecret(text, (size_t)text.GetLength())) fuzz::Fail("an external entity brought a local file into the tree");
}

void Walk(CNodeOb* root) {
  std::vector<CNodeOb*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    CNodeOb* n = stack.back();
    stack.pop_back();
    Check(n->EleName());
    CString text;
    if (n->GetChildText(&text)) Check(text);
    for (int i = 0; i < n->GetAttCnt(); ++i) {
      CString value;
      if (n->GetAttValue((UINT)i, &value)) Check(value);
    }
    if (CNodeList* children = n->ChildList())
      for (CNodeOb* c : children->Items())
        if (c) stack.push_back(c);
  }
}
// Whether an element holds both text and elements: the data trees of the
// suite never do, and the writer gives such a text a tag of its own.
bool Mixed(CNodeOb* n) {
  bool text = false, element = false;
  if (CNodeList* children = n->ChildList())
    for (CNodeOb* c : children->Items()) {
      if (!c) continue;
      (c->GetNodeType() == CNodeOb::NODE_TEXT ? text : element) = true;
      if (Mixed(c)) return true;
    }
  return text && element;
}

// The tree as one text: names, attributes with their values, texts.
// A text's white space at its end is not written (the writer's form of a
// text), so it is not compared.
void Dump(CNodeOb* n, std::string& out) {
  const bool text = n->GetNodeType() == CNodeOb::NODE_TEXT;
  out += text ? "'" : "<";
  out += text ? (LPCTSTR)n->GetEleName(1) : (LPCTSTR)n->EleName();
  for (int i = 0; i < n->GetAttCnt(); ++i) {
    CString value;
    n->GetAttValue((UINT)i, &value);
    out += " " + std::string((LPCTSTR)n->GetAttOb(i)->EleName()) + "=" + (LPCTSTR)value;
  }
  if (CNodeList* children = n->ChildList())
    for (CNodeOb* c : children->Items())
      if (c) Dump(c, out);
  out += ">";
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PlantSecret();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteInput(data, size, "input.xml");
  {
    CReadXml reader;
    if (reader.ReadFileSax(path.c_str()) && reader.GetObTree()) {
      Walk(reader.GetObTree());
      // Written back, the tree reads again the same; a tree the writer
      // refuses (what it would write does not read back) leaves no file.
      std::string again = path + ".again.xml";
      if (!Mixed(reader.GetObTree()) && CWriteXml(reader.GetObTree(), CString()).WriteFile(again.c_str(), 0)) {
        CReadXml second;
        if (!second.ReadFileSax(again.c_str()) || !second.GetObTree()) fuzz::Fail("a written tree does not read back");
        std::string a, b;
        Dump(reader.GetObTree(), a);
        Dump(second.GetObTree(), b);
        if (a != b) fuzz::Fail("a tree written and read back is not the same");
      }
      std::remove(again.c_str());
    }
  }
  {
    CReadXml reader;
    if (reader.ReadFileDom(path.c_str())) Walk(reader.GetObTree());
  }
  return 0;
}
