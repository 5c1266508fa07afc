#include "WebOutput.h"

#include <cstdio>
#include <initializer_list>

#include "PageImage.h"

namespace {

// The pages declare their code page, so that a browser shows their Japanese
// texts whatever its default.
const char kCharset[] = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">";

// Writes lines with CR LF ends into a new file; FALSE when it cannot be
// made or written.
BOOL WriteLines(const CString& path, std::initializer_list<CString> lines, const std::vector<CString>& more = {},
                std::initializer_list<CString> tail = {}) {
  CFile f;
  if (!f.Open(path, CFile::modeCreate | CFile::modeWrite)) return FALSE;
  try {
    auto put = [&](const CString& line) {
      if (!line.IsEmpty()) f.Write((LPCSTR)line, (UINT)line.GetLength());
      f.Write("\r\n", 2);
    };
    for (const CString& l : lines) put(l);
    for (const CString& l : more) put(l);
    for (const CString& l : tail) put(l);
    f.Close();
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

CString Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

}  // namespace

CString WebLinkText(const CString& name) {
  CString out;
  const unsigned char* s = (const unsigned char*)(LPCSTR)name;
  for (int i = 0; s[i]; ++i) {
    unsigned char c = s[i];
    // A double-byte character passes whole, its second byte included.
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && s[i + 1]) {
      out += (char)c;
      out += (char)s[++i];
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '%': case '#': case '?': case ' ':
        out += Fmt("%%%02X", c);
        break;
      default: out += (char)c;
    }
  }
  return out;
}

CString CWebPageWriter::MakePath(const CString& folder, const CString& name) {
  CString path = folder;
  if (!path.IsEmpty() && path.Right(1) != "\\" && path.Right(1) != "/") path += "\\";
  return path + name;
}

BOOL CWebPageWriter::WriteFrameFile(const CString& folder) {
  CString dir = WebLinkText(m_folderName);
  return WriteLines(MakePath(folder, m_fileName),
                    {"<HTML>", "<HEAD>", kCharset, "</HEAD>", "<FRAMESET COLS=\"15%,*\">",
                     Fmt("<FRAME SRC=\"./%s/menu.html\" NAME=\"menu\" SCROLLING=\"auto\">", (LPCSTR)dir),
                     Fmt("<FRAME SRC=\"./%s/default%d.html\" NAME=\"main\" SCROLLING=\"auto\">", (LPCSTR)dir,
                         m_first + 1),
                     "</FRAMESET>", "</HTML>"});
}

BOOL CWebPageWriter::WriteMenuFile(const CString& folder, int first, int count) {
  std::vector<CString> links;
  for (int n = first + 1; n <= first + count; ++n) {
    links.push_back(Fmt("<A HREF=\"default%d.html\" target=\"main\">", n));
    links.push_back(Fmt("%dページ</A><BR>", n));
  }
  return WriteLines(MakePath(folder, m_folderName + "\\menu.html"),
                    {"<HTML>", "<HEAD>", kCharset, "</HEAD>", "<BODY BGCOLOR=\"#FFFFFF\">", "<P></P>"}, links,
                    {"</BODY>", "</HTML>"});
}

// The picture is named as it was written (lower case): the file systems of
// this platform tell "PAGE001.JPG" from "page001.jpg".
BOOL CWebPageWriter::WritePageFile(const CString& folder, int page) {
  int n = page + 1;
  return WriteLines(MakePath(folder, Fmt("%s\\default%d.html", (LPCSTR)m_folderName, n)),
                    {"<HTML>", "<HEAD>", kCharset, "</HEAD>", "<BODY>", "<BR>", "<CENTER>",
                     Fmt("<FONT SIZE=+2><B>%dページ</B></FONT>", n), "<P></P><BR><BR>",
                     Fmt("<IMG SRC=\"../%s/%s\">", (LPCSTR)WebLinkText(m_folderName),
                         (LPCSTR)PageImageName(page, 0)),
                     "</BODY>", "</HTML>"});
}

int CWebPageWriter::Write(const CString& folder, int first, int count) {
  m_first = first;
  if (!WriteFrameFile(folder) || !WriteMenuFile(folder, first, count)) return 0;
  for (int i = first; i < first + count; ++i)
    if (!WritePageFile(folder, i)) return 0;
  return 1;
}

int SaveWebPages(const CPageListObject& pages, const CString& path, int first, int last, int qualityIndex, int dpi,
                 const std::function<void(int page)>& step) {
  char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0}, title[_MAX_FNAME] = {0}, ext[_MAX_EXT] = {0};
  _splitpath(path, drive, dir, title, ext);
  CString folder = CString(drive) + dir;
  CString pictures = folder + title + ".files";
  DWORD attributes = GetFileAttributes(pictures);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!CreateDirectory(pictures, nullptr)) return -1;
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return -1;
  }
  int pictureResult = SavePageImages(pages, pictures + "\\", first, last, qualityIndex, 0, dpi, step);
  if (pictureResult == -1) return -2;
  if (pictureResult != 1) return 0;
  CWebPageWriter writer;
  writer.m_fileName = CString(title) + ext;
  writer.m_folderName = CString(title) + ".files";
  return writer.Write(folder, first, last - first + 1);
}
