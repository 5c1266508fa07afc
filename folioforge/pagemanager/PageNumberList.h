// The selected page numbers of the page manager, in the order chosen.
#pragma once
#include <list>

class CPageNumberList {
 public:
  void Add(int page) { m_pages.push_back(page); }
  // Removes the first entry with the number.
  void Remove(int page);
  bool Contains(int page) const;
  void RemoveAll() { m_pages.clear(); }
  int GetCount() const { return (int)m_pages.size(); }
  void Sort(bool ascending);
  int First() const { return m_pages.empty() ? 0 : m_pages.front(); }
  const std::list<int>& Pages() const { return m_pages; }

 private:
  std::list<int> m_pages;
};
