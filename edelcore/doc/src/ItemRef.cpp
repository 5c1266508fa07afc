#include "ItemRef.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {
// References are indices into one table, from 1. The table only grows: a
// reference keeps naming the same address, as the pointer it replaces would.
std::mutex g_lock;
std::vector<CNodeOb*>& Table() {
  static std::vector<CNodeOb*> table;
  return table;
}
std::unordered_map<CNodeOb*, DWORD>& Index() {
  static std::unordered_map<CNodeOb*, DWORD> index;
  return index;
}
}  // namespace

DWORD NodeToItemRef(CNodeOb* pNode) {
  if (!pNode) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = Index().find(pNode);
  if (found != Index().end()) return found->second;
  Table().push_back(pNode);
  DWORD dwRef = static_cast<DWORD>(Table().size());
  Index().emplace(pNode, dwRef);
  return dwRef;
}

CNodeOb* ItemRefToNode(DWORD dwRef) {
  std::lock_guard<std::mutex> hold(g_lock);
  return dwRef && dwRef <= Table().size() ? Table()[dwRef - 1] : nullptr;
}
