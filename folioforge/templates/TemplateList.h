// The registered templates of one card layout as the template lists show
// them: title, layout, paper direction and update time, sortable by each.
#pragma once
#include <afxwin.h>

#include <ctime>
#include <vector>

struct TemplateEntry {
  CString path;   // full path of the template file
  CString title;  // the file name without its extension
  int columns = 0, rows = 0;  // 0 x 0 for a file that is no template of this direction
  int direction = 1;
  time_t written = 0;
};

// Every file of the folder whose extension is ".TPL" in any letter case
// (links are not followed), in path order (CompareFileEntries).
std::vector<TemplateEntry> LoadTemplateEntries(const char* folder, int direction);
// Orders two file entries by their paths, compared as multibyte text
// character by character; a quick-sort callback over pointers to entries
// (const CFsObject* const*). -1, 0 or 1.
int CompareFileEntries(const void* a, const void* b);
// Column 0 title (multibyte order), 1 layout, 2 paper direction, 3 update time
// (to the second); descending swaps the order.
void SortTemplateEntries(std::vector<TemplateEntry>& entries, int column, BOOL bDescending);
