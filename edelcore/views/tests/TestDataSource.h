// A data object for drop tests: offers the blocks added to it, as a drag
// source offers its formats.
#pragma once

#include <afxole.h>

#include <string>
#include <utility>
#include <vector>

struct CTestSource : COleDataObject::Source {
  std::vector<std::pair<UINT, std::string>> data;
  bool Has(UINT cf) const override {
    for (auto& d : data)
      if (d.first == cf) return true;
    return false;
  }
  bool Get(UINT cf, std::string& bytes) const override {
    for (auto& d : data)
      if (d.first == cf) return bytes = d.second, true;
    return false;
  }
  // Takes the block and frees it.
  void Add(UINT cf, HGLOBAL h) {
    const char* p = static_cast<const char*>(::GlobalLock(h));
    data.emplace_back(cf, std::string(p, ::GlobalSize(h)));
    ::GlobalUnlock(h);
    ::GlobalFree(h);
  }
};
