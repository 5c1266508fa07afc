#include "TemplateList.h"

#include <win/codepage.h>
#include <win/crt.h>
#include <win/pathmap.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TemplateFile.h"

namespace fs = std::filesystem;

std::vector<TemplateEntry> LoadTemplateEntries(const char* folder, int direction) {
  std::vector<TemplateEntry> entries;
  std::string dir = win::ToLinuxPath(folder);
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return entries;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    std::string ext = it->path().extension().string();
    if (strcasecmp(ext.c_str(), ".tpl") == 0) files.push_back(it->path());
  }
  CTemplateFile tf;
  for (const fs::path& f : files) {
    TemplateEntry e;
    e.title = win::FromUtf8(f.stem().string()).c_str();
    e.path.Format("%s\\%s", folder, win::FromUtf8(f.filename().string()).c_str());
    CCardObject* none = tf.ReadTemplateFile(e.path, &e.columns, &e.rows, 0);
    (void)none;  // the header only: no card is made
    e.direction = direction;
    auto t = fs::last_write_time(f, ec);
    if (!ec)
      e.written = std::chrono::system_clock::to_time_t(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(
              t - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
    entries.push_back(e);
  }
  // The same order whatever order the folder gives.
  std::vector<const TemplateEntry*> order;
  for (const TemplateEntry& e : entries) order.push_back(&e);
  if (!order.empty()) qsort(order.data(), order.size(), sizeof order[0], CompareFileEntries);
  std::vector<TemplateEntry> sorted;
  sorted.reserve(order.size());
  for (const TemplateEntry* e : order) sorted.push_back(*e);
  return sorted;
}

int CompareFileEntries(const void* a, const void* b) {
  const TemplateEntry* x = *(const TemplateEntry* const*)a;
  const TemplateEntry* y = *(const TemplateEntry* const*)b;
  int r = _mbscmp((const unsigned char*)(const char*)x->path, (const unsigned char*)(const char*)y->path);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

void SortTemplateEntries(std::vector<TemplateEntry>& entries, int column, BOOL bDescending) {
  auto less = [column](const TemplateEntry& a, const TemplateEntry& b) {
    switch (column) {
      case 0: return _mbscmp((const unsigned char*)(const char*)a.title, (const unsigned char*)(const char*)b.title) < 0;
      case 1: return a.columns != b.columns ? a.columns < b.columns : a.rows < b.rows;
      case 2: return a.direction < b.direction;
      default: return a.written < b.written;
    }
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const TemplateEntry& a, const TemplateEntry& b) {
    return bDescending ? less(b, a) : less(a, b);
  });
}
