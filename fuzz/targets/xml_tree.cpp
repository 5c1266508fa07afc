// XML files read into node trees by the markup library, through its SAX and
// DOM readers; the tree is walked for texts and attributes. As with the
// platform readers, a secret file lies beside the document and must never
// show up in the tree.
#include "harness.h"

#include <NodeOb.h>
#include <ReadXml.h>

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
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PlantSecret();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteInput(data, size, "input.xml");
  {
    CReadXml reader;
    if (reader.ReadFileSax(path.c_str())) Walk(reader.GetObTree());
  }
  {
    CReadXml reader;
    if (reader.ReadFileDom(path.c_str())) Walk(reader.GetObTree());
  }
  return 0;
}
