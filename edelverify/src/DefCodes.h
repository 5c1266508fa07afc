// What a walk over a data tree reads from its definitions, kept per
// definition node so that a definition is read once, not again for every
// record. The definitions do not change while a walk runs; the table lives
// only as long as the outermost DefCodesScope of its thread.
#pragma once

#include <unordered_map>

class CNodeOb;

template <class Codes>
class DefCodesScope {
 public:
  using Table = std::unordered_map<const CNodeOb*, Codes>;
  DefCodesScope() {
    if (!t_table) {
      t_table = &m_table;
      m_own = true;
    }
  }
  ~DefCodesScope() {
    if (m_own) t_table = nullptr;
  }
  DefCodesScope(const DefCodesScope&) = delete;
  DefCodesScope& operator=(const DefCodesScope&) = delete;

  // The table of the outermost scope; within a scope only.
  static Table& Current() { return *t_table; }

 private:
  static thread_local Table* t_table;
  Table m_table;
  bool m_own = false;
};

template <class Codes>
thread_local typename DefCodesScope<Codes>::Table* DefCodesScope<Codes>::t_table = nullptr;
