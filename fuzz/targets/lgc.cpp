// Archives of the previous document tools: read into objects, built into a
// data tree, and the tree written back as an archive, which must read again.
#include "harness.h"

#include <LgcObjects.h>
#include <NodeOb.h>

#include <memory>

namespace {

std::string Store(const CObject* pOb) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(pOb);
    ar.Close();
  }
  std::string out((size_t)file.GetLength(), '\0');
  file.SeekToBegin();
  if (!out.empty()) file.Read(&out[0], (UINT)out.size());
  return out;
}

std::unique_ptr<CDataManage> Load(const uint8_t* data, size_t size) {
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  CArchive ar(&file, CArchive::load);
  return std::unique_ptr<CDataManage>(LgcReadArchive(ar));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<CDataManage> root;
  try {
    root = Load(data, size);
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  // What was read writes back and reads again.
  std::string again = Store(root.get());
  try {
    Load(reinterpret_cast<const uint8_t*>(again.data()), again.size());
  } catch (CException* e) {
    e->Delete();
    fuzz::Fail("objects read from an archive did not read again after writing");
  }
  CNodeOb tree;
  root->MakeObTree(&tree);
  CDataManage fromTree;
  fromTree.ReadObTree(&tree);
  std::string written = Store(&fromTree);
  try {
    Load(reinterpret_cast<const uint8_t*>(written.data()), written.size());
  } catch (CException* e) {
    e->Delete();
    fuzz::Fail("an archive written from a tree did not read again");
  }
  return 0;
}
