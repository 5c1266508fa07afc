// The writer and reader of one module of a family, as the kit's output and
// input jobs make them (modkit::NewWriter, modkit::LoadCheckTree,
// modkit::NewImporter).
#pragma once

#include <afx.h>

class CNodeOb;

namespace modkit {

// The writer of one module of a family: the family's writer class W, whose
// constructor takes the module's row of the family's table first, bound to
// that row through the family's lookup (ModuleOf(Index)).
template <class W, auto ModuleOf, auto Index>
class FamilyWriter : public W {
 public:
  FamilyWriter(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree)
      : W(ModuleOf(Index), pTree, strDataFolder, nConNum, pChkTree) {}
};

// The reader of one module of a family, likewise.
template <class R, auto ModuleOf, auto Index>
class FamilyReader : public R {
 public:
  FamilyReader(int nConNum, CString strDataPath) : R(ModuleOf(Index), nConNum, strDataPath) {}
};

}  // namespace modkit
