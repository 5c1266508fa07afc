// A range of album pages as a small web site: a frameset page under the
// chosen file name, a page menu, and one page per album page showing its
// page picture, all beside the pictures in "<title>.files".
#pragma once
#include <functional>
#include <afxwin.h>

#include <vector>

class CPageListObject;

class CWebPageWriter {
 public:
  virtual ~CWebPageWriter() {}
  // 1 when every file was written; stops at the first file that cannot be
  // (the frameset first, then the menu, then the pages in order).
  int Write(const CString& folder, int first, int count);
  BOOL WriteFrameFile(const CString& folder);
  BOOL WriteMenuFile(const CString& folder, int first, int count);
  BOOL WritePageFile(const CString& folder, int page);
  static CString MakePath(const CString& folder, const CString& name);

  CString m_fileName;    // "album.htm"
  CString m_folderName;  // "album.files"

 private:
  int m_first = 0;
};

// A file title as it stands in an attribute or a link of the pages: the
// characters that end or redirect a relative address percent-encoded, then
// the HTML specials escaped.
CString WebLinkText(const CString& name);

// Writes the pages first..last (0-based) as a web site at path (the HTML
// file): the picture folder beside it, the pictures, the HTML files. 1 on
// success; 0 after a failure, with what was written before left; -1 when
// the picture folder could not be made; -2 when no page image could be
// made (memory).
int SaveWebPages(const CPageListObject& pages, const CString& path, int first, int last, int qualityIndex, int dpi,
                 const std::function<void(int page)>& step = {});
