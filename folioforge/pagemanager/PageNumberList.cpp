#include "PageNumberList.h"

#include <algorithm>

void CPageNumberList::Remove(int page) {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  if (it != m_pages.end()) m_pages.erase(it);
}

bool CPageNumberList::Contains(int page) const {
  return std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

void CPageNumberList::Sort(bool ascending) {
  if (ascending)
    m_pages.sort();
  else
    m_pages.sort([](int a, int b) { return a > b; });
}
