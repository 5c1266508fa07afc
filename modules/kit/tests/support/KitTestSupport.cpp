/*
 * Reads, builds and compares files and data trees for the tests. Paths are Linux strings on the
 * test side; Win turns them for the tree and reader calls, and Linux turns them back. The lookup
 * helpers take a null node and give an empty result, so lookups can be chained without checks, but
 * an absent value then looks like an empty one. Add, StripEmpty and ForEachStoredFile need a real
 * node. The xmllint helpers run the program through the shell and return its output.
 */
#include "KitTestSupport.h"

#include <afxwin.h>
#include <win/pathmap.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "NodeOb.h"
#include "ReadXml.h"
#include "WriteXml.h"

namespace kittest {

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary that closes at the end of this statement, so the bytes can be read
  // back at once.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Linux(const CString& s) { return win::ToLinuxPath(static_cast<LPCTSTR>(s)); }
CString Win(const std::string& s) { return win::ToWindowsPath(s).c_str(); }

CNodeOb* Add(CNodeOb* p, const char* name, const char* text) {
  if (text && *text) return p->InsertChild(CString(name), CString(text), p->GetChildCnt());
  return p->AddChild(name);
}

CString AttOf(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

CString TextOf(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return s;
}

CString TextAt(CNodeOb* p, const char* path) {
  CString s;
  if (!p) return s;
  CString strPath = path;
  // The path handed to GetChildByPath starts with the node's own name: on dlvdata,
  // manage_info\criterion becomes dlvdata\manage_info\criterion.
  if (strPath.Find(p->EleName() + "\\") != 0) strPath = p->EleName() + "\\" + strPath;
  CNodeOb* c = p->GetChildByPath(strPath);
  if (c) c->GetChildText(&s);
  return s;
}

std::vector<CNodeOb*> Kids(CNodeOb* p, const char* name) {
  std::vector<CNodeOb*> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->EleName() == name) out.push_back(p->GetChild(i));
  return out;
}

std::vector<std::string> ChildNames(CNodeOb* p) {
  std::vector<std::string> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT)
      out.push_back(static_cast<LPCTSTR>(p->GetChild(i)->EleName()));
  return out;
}

void StripEmpty(CNodeOb* p) {
  // Runs backwards because a deletion shifts the children after it. The recursion comes before the
  // test, so an element holding only empty ones goes as well. Attributes do not keep an element,
  // and p itself stays.
  for (int i = p->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = p->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    StripEmpty(c);
    CString text;
    c->GetChildText(&text);
    bool hasElement = false;
    for (int k = 0; k < c->GetChildCnt(); ++k) hasElement |= c->GetChild(k)->GetNodeType() == CNodeOb::NODE_ELEMENT;
    if (!hasElement && text.IsEmpty()) p->DelChild(c, 1);
  }
}
void ForEachStoredFile(CNodeOb* pTree, const std::string& dataFolder, const std::function<void(const std::string&)>& fn) {
  for (int i = 0; i < pTree->GetChildCnt(); ++i) {
    CNodeOb* c = pTree->GetChild(i);
    if (c->EleName() != "file_path") {
      ForEachStoredFile(c, dataFolder, fn);
      continue;
    }
    CString rel;
    c->GetChildText(&rel);
    fn(Linux(Win(dataFolder) + "\\" + rel));
  }
}

std::string TreeText(CNodeOb* pTree) {
  CMemFile f;
  CWriteXml::WriteTree(&f, pTree, 0, 0, 0);
  // The length is read before Detach, which hands over the buffer and leaves the file empty;
  // freeing it is then up to this function.
  ULONGLONG n = f.GetLength();
  BYTE* p = f.Detach();
  std::string s(reinterpret_cast<char*>(p), static_cast<size_t>(n));
  free(p);
  return s;
}

CNodeOb* Load(const std::string& path) {
  CReadXml reader(0);
  if (!reader.ReadFileSax(Win(path), false)) return nullptr;
  return reader.GetObTree();
}

namespace {

// The output of a command (stdout and stderr), trimmed at its end.
std::string CommandOutput(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // A failure without output gets a text of its own, because an empty result stands for a
    // well-formed file in XmlLintComplaint.
    if (pclose(p) != 0 && out.empty()) out = "(xmllint failed: " + cmd + ")";
  } else {
    out = "(xmllint did not start)";
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string XmlLintComplaint(const std::string& path) {
  if (!std::filesystem::exists(path)) return "(missing) " + path;
  return CommandOutput("xmllint --noout " + Quoted(path) + " 2>&1");
}

std::string XmlLintXPath(const std::string& path, const std::string& xpath) {
  std::string out;
  if (FILE* p = popen(("xmllint --xpath " + Quoted(xpath) + " " + Quoted(path) + " 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace kittest
