/*
 * Turns a template folder into a list of entries and sorts such lists by a chosen column. The
 * folder is scanned through std::filesystem under its Linux path, and the UTF-8 names found are
 * converted back for the program's strings. The files are put in path order before CTemplateFile
 * reads the layout from each header.
 */
#include "TemplateList.h"

#include <win/codepage.h>
#include <win/crt.h>
#include <win/pathmap.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "AlbumObjects.h"
#include "TemplateFile.h"

namespace fs = std::filesystem;

std::vector<TemplateEntry> LoadTemplateEntries(const char* folder, int direction) {
  std::vector<TemplateEntry> entries;
  std::string dir = win::ToLinuxPath(folder);
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return entries;
  std::vector<fs::path> files;
  // Errors land in ec instead of being thrown; one ends the scan, and the files found so far are
  // kept.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    std::string ext = it->path().extension().string();
    if (strcasecmp(ext.c_str(), ".tpl") == 0) files.push_back(it->path());
  }
  // The folder's files as file entries, put in path order whatever order
  // the folder gives them in.
  std::vector<std::unique_ptr<CFsObject>> found;
  // Points into the objects that found owns. Each has its own allocation, so the pointers stay
  // valid while found grows.
  std::vector<const CFsObject*> order;
  for (const fs::path& f : files) {
    found.push_back(std::make_unique<CFsObject>());
    CFsObject& fo = *found.back();
    fo.m_strTitle = win::FromUtf8(f.stem().string()).c_str();
    fo.m_strPath.Format("%s\\%s", folder, win::FromUtf8(f.filename().string()).c_str());
    fo.m_lValue1 = (long)(found.size() - 1);  // its file in the folder's listing
    order.push_back(&fo);
  }
  if (!order.empty()) qsort(order.data(), order.size(), sizeof order[0], CompareFileEntries);
  CTemplateFile tf;
  for (const CFsObject* fo : order) {
    TemplateEntry e;
    e.title = fo->m_strTitle;
    e.path = fo->m_strPath;
    CCardObject* none = tf.ReadTemplateFile(e.path, &e.columns, &e.rows, 0);
    (void)none;  // the header only: no card is made
    e.direction = direction;
    // The file clock has its own epoch, so the age is carried over: a file written 60 seconds ago
    // gives -60 seconds, added to the system clock's now. If the time cannot be read, written
    // stays 0.
    auto t = fs::last_write_time(files[(size_t)fo->m_lValue1], ec);
    if (!ec)
      e.written = std::chrono::system_clock::to_time_t(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(
              t - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
    entries.push_back(e);
  }
  return entries;
}

int CompareFileEntries(const void* a, const void* b) {
  const CFsObject* x = *(const CFsObject* const*)a;
  const CFsObject* y = *(const CFsObject* const*)b;
  int r = _mbscmp((const unsigned char*)(const char*)x->m_strPath, (const unsigned char*)(const char*)y->m_strPath);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

void SortTemplateEntries(std::vector<TemplateEntry>& entries, int column, BOOL bDescending) {
  auto less = [column](const TemplateEntry& a, const TemplateEntry& b) {
    switch (column) {
      case 0: return _mbscmp((const unsigned char*)(const char*)a.title, (const unsigned char*)(const char*)b.title) < 0;
      // Columns decide before rows, so 1 x 4 comes before 2 x 1.
      case 1: return a.columns != b.columns ? a.columns < b.columns : a.rows < b.rows;
      case 2: return a.direction < b.direction;
      default: return a.written < b.written;
    }
  };
  // Descending swaps the arguments rather than negating the result, which would call equal entries
  // less than each other and break the sort's ordering rule. Equal entries keep their previous
  // order both ways.
  std::stable_sort(entries.begin(), entries.end(), [&](const TemplateEntry& a, const TemplateEntry& b) {
    return bDescending ? less(b, a) : less(a, b);
  });
}
