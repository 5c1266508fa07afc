// The delivery writer over a manifest folder.
#include "ManifestWriter.h"

#include <sys/stat.h>

#include <afx.h>

#include <win/pathmap.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "NodeOb.h"

namespace modkit {

namespace {

// What one .lst file says: the DTD's base name, the subfolder names and the file pairs, with
// subfolders and files in line order.
struct Manifest {
  std::string dtd;
  std::vector<std::string> subs;
  std::vector<std::pair<std::string, std::string>> files;  // source, delivery name
};

// Parses <folder>/<kind>.lst afresh on each call. A file that cannot be opened gives an empty
// Manifest, which callers see as no DTD and no files. If DTD= occurs twice, the last one counts.
Manifest Read(const std::string& folder, const CString& kind) {
  Manifest m;
  std::ifstream in(folder + "/" + static_cast<LPCTSTR>(kind) + ".lst");
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the CR of a CRLF line, which would otherwise end up in the names.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 4, "DTD=") == 0) {
      m.dtd = line.substr(4);
    } else if (line.compare(0, 4, "SUB=") == 0) {
      m.subs.push_back(line.substr(4));
    } else {
      // Split at the first bar: "C:\a.pdf|B01.PDF" gives source C:\a.pdf and delivery name
      // B01.PDF. Lines without a bar are skipped.
      size_t bar = line.find('|');
      if (bar != std::string::npos) m.files.emplace_back(line.substr(0, bar), line.substr(bar + 1));
    }
  }
  return m;
}

// An unreadable file and an empty one both give an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The element declarations of a DTD: name -> content model; the first
// declared element is the root.
std::map<std::string, std::string> Models(const std::string& text, std::string& root) {
  // The map sorts by name and loses the order of declaration, which is why the root is handed back
  // separately. The caller passes root in empty, or it would not be set.
  std::map<std::string, std::string> models;
  size_t at = 0;
  while ((at = text.find("<!ELEMENT", at)) != std::string::npos) {
    size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    std::istringstream decl(text.substr(at + 9, end - at - 9));
    std::string name;
    decl >> name;
    std::string rest((std::istreambuf_iterator<char>(decl)), std::istreambuf_iterator<char>());
    size_t open = rest.find('('), close = rest.rfind(')');
    if (!name.empty() && open != std::string::npos && close != std::string::npos && close > open) {
      // Keeps the text between the outermost parentheses: "<!ELEMENT a (b,c?)>" stores "b,c?"
      // under "a".
      models[name] = rest.substr(open + 1, close - open - 1);
      if (root.empty()) root = name;
    }
    at = end;
  }
  return models;
}

// The smallest instance of an element: required children once, optional
// ones left out, text "x".
void Sample(const std::map<std::string, std::string>& models, const std::string& name, std::string& out, int depth) {
  auto it = models.find(name);
  // The depth limit ends the recursion when an element requires itself, directly or through its
  // children. A name without a stored model adds nothing.
  if (it == models.end() || depth > 32) return;
  out += "<" + name + ">";
  if (it->second.find("#PCDATA") != std::string::npos) {
    out += "x";
  } else {
    std::istringstream items(it->second);
    std::string item;
    while (std::getline(items, item, ',')) {
      size_t b = item.find_first_not_of(" \t\r\n"), e = item.find_last_not_of(" \t\r\n");
      if (b == std::string::npos) continue;
      item = item.substr(b, e - b + 1);
      // The last character tells how often the child occurs: from "b,c?,d+" come b and d once
      // each, and c is left out. The plus sign is cut off because the models are stored under the
      // bare name.
      char occ = item.back();
      if (occ == '?' || occ == '*') continue;
      if (occ == '+') item.pop_back();
      Sample(models, item, out, depth + 1);
    }
  }
  out += "</" + name + ">";
}

// Returns the number of bytes written; 0 stands for a null file or empty text, so an unreadable
// DTD makes CreateDtd return 0.
int Put(CFile* pFile, const std::string& text) {
  if (!pFile || text.empty()) return 0;
  pFile->Write(text.data(), static_cast<UINT>(text.size()));
  return static_cast<int>(text.size());
}

}  // namespace

// Appends without clearing the array, and returns 1 even when the manifest lists no files. Names,
// paths and sizes come from the same list in the same order, so equal indexes mean the same file.
int ManifestWriter::GetNameAry(CStringArray* pNames, CString strKind) {
  if (!pNames) return 0;
  for (auto& f : Read(m_manifest, strKind).files) pNames->Add(f.second.c_str());
  return 1;
}

int ManifestWriter::GetPathAry(CStringArray* pPaths, CString strKind) {
  if (!pPaths) return 0;
  for (auto& f : Read(m_manifest, strKind).files) pPaths->Add(f.first.c_str());
  return 1;
}

// A file that is missing or no regular file counts 0 bytes; sizes past 4 GB
// stay at the largest 32-bit value. The size is looked at, the file never
// opened (a FIFO would never answer).
int ManifestWriter::GetSizeAry(CDWordArray* pSizes, CString strKind) {
  if (!pSizes) return 0;
  for (auto& f : Read(m_manifest, strKind).files) {
    std::string linux;
    struct stat st;
    long long n = win::ToLinuxPath(f.first.c_str(), linux) && stat(linux.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                      ? static_cast<long long>(st.st_size)
                      : 0;
    // A file that cannot be measured still gets its entry, which keeps the sizes in line with the
    // names and paths.
    pSizes->Add(n > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(n));
  }
  return 1;
}

// Reads the "othrs" manifest and puts the same names in both arrays. Either array may be null and
// the other is still filled, but the count is returned only when both are given, otherwise -1.
int ManifestWriter::GetSubFolderName(CStringArray* pNames, CStringArray* pJpNames) {
  if (pNames) pNames->RemoveAll();
  if (pJpNames) pJpNames->RemoveAll();
  Manifest m = Read(m_manifest, "othrs");
  for (auto& s : m.subs) {
    if (pNames) pNames->Add(s.c_str());
    if (pJpNames) pJpNames->Add(s.c_str());
  }
  return pNames && pJpNames ? static_cast<int>(m.subs.size()) : -1;
}

int ManifestWriter::CreateDtd(CFile* pFile, CString strKind) {
  Manifest m = Read(m_manifest, strKind);
  if (m.dtd.empty()) return 0;
  return Put(pFile, ReadAll(m_dtdFolder + "/" + m.dtd + ".DTD"));
}

// Builds a sample document from the kind's DTD: the manifest names the DTD, Models reads its
// declarations and Sample expands the root. Without a DTD name or a root element nothing is
// written and 0 is returned.
int ManifestWriter::CreateXml(CFile* pFile, CString strKind) {
  Manifest m = Read(m_manifest, strKind);
  if (m.dtd.empty()) return 0;
  std::string root;
  auto models = Models(ReadAll(m_dtdFolder + "/" + m.dtd + ".DTD"), root);
  if (root.empty()) return 0;
  std::string body;
  Sample(models, root, body, 0);
  // The DOCTYPE repeats the root's name and the DTD's file name, so both match the body and the
  // file the models were read from.
  return Put(pFile, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE " + root + " SYSTEM \"" + m.dtd +
                        ".DTD\">\r\n" + body + "\r\n");
}

// Makes a new tree on each call and keeps no pointer to it, so deleting it falls to the caller.
CNodeOb* ManifestWriter::EmptyCheckTree(const CString&) { return new CNodeOb(CString("xmlchk"), nullptr); }

}  // namespace modkit
