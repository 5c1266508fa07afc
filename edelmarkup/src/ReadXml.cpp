#include "ReadXml.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>
#include <vector>

#include "NodeOb.h"
#include "TokenEx.h"
#include "WriteXml.h"
#include "win/codepage.h"
#include "xml/pfxml.h"
#include "win/pathmap.h"
#include "win/pathstat.h"
#include "xml/filestate.h"

// ---------------------------------------------------------------------------
// SAX tree handler

CSaxTreeHandler::CSaxTreeHandler() : m_pRoot(nullptr), m_pCurrent(nullptr) {}

CSaxTreeHandler::~CSaxTreeHandler() {
  // After a failed parse, the elements still open hold children not yet
  // handed to them.
  for (std::vector<CNodeOb*>& level : m_pending)
    for (CNodeOb* p : level) delete p;
  delete m_pRoot;
}

CNodeOb* CSaxTreeHandler::DetachRoot() {
  CNodeOb* p = m_pRoot;
  m_pRoot = nullptr;
  m_pCurrent = nullptr;
  return p;
}

void CSaxTreeHandler::StartElement(const std::string& localName, const std::string&,
                                   const std::vector<pfxml::SaxAttribute>& attributes) {
  // The names are shared by the nodes (the tree's table of names). An
  // element's children are gathered while it is open and handed to it when
  // it ends, so that its list is made once, in its size.
  CNodeOb* pNode = nullptr;
  if (!m_pRoot) {
    pNode = m_pRoot = m_pCurrent = new CNodeOb(nullptr);
    pNode->SetEleName(CString(localName.data(), static_cast<int>(localName.size())));
  } else if (m_pCurrent) {
    pNode = new CNodeOb(m_pCurrent);
    pNode->SetEleName(localName.data(), localName.size());
    m_pending[m_nOpen - 1].push_back(pNode);
    m_pCurrent = pNode;
  }
  if (!pNode) return;
  if (m_pending.size() <= m_nOpen) m_pending.emplace_back();
  ++m_nOpen;
  // Each attribute as name="value", the value as the parser unescaped it,
  // handed over in one list: an element of many attributes is read in time
  // linear in their number.
  std::string att;
  m_atts.clear();
  for (const pfxml::SaxAttribute& a : attributes) {
    att.assign(a.localName).append("=\"", 2).append(a.value).append(1, '"');
    m_atts.emplace_back(att.data(), static_cast<int>(att.size()));
  }
  pNode->AddAtts(m_atts);
}

void CSaxTreeHandler::Characters(const char* text, size_t length) {
  // A chunk that is only white space is dropped; otherwise it is kept whole.
  size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (i == length) return;
  if (m_strText.IsEmpty())
    m_strText = CString(text, static_cast<int>(length));
  else
    m_strText += CString(text, static_cast<int>(length));
}

void CSaxTreeHandler::EndElement(const std::string&, const std::string&) {
  if (m_pCurrent && m_nOpen > 0) {
    std::vector<CNodeOb*>& children = m_pending[m_nOpen - 1];
    if (!m_strText.IsEmpty()) {
      CNodeOb* pText = new CNodeOb(m_pCurrent);
      pText->SetNodeType(CNodeOb::NODE_TEXT);
      pText->SetEleName(std::move(m_strText));
      children.push_back(pText);
    }
    m_pCurrent->AdoptChildren(children);
    children.clear();
    --m_nOpen;
  }
  m_strText.Empty();
  if (m_pCurrent) m_pCurrent = m_pCurrent->GetParentPtr();
}

// ---------------------------------------------------------------------------
// Parse driver

CSaxParseDriver::CSaxParseDriver() : m_nErrorLine(0), m_nErrorColumn(0), m_pHandler(nullptr) {}

CSaxParseDriver::~CSaxParseDriver() { delete m_pHandler; }

int CSaxParseDriver::Parse(const char* pszPath) { return Parse(pszPath, std::string()); }

int CSaxParseDriver::Parse(const char* pszPath, const std::string& localPath) {
  return Run(pszPath, localPath, nullptr);
}

int CSaxParseDriver::ParseBytes(const char* pszPath, const std::string& localPath, const std::string& bytes) {
  return Run(pszPath, localPath, &bytes);
}

int CSaxParseDriver::Run(const char* pszPath, const std::string& localPath, const std::string* pBytes) {
  delete m_pHandler;
  m_pHandler = new CSaxTreeHandler;
  m_strPath = pszPath;
  m_nErrorLine = m_nErrorColumn = 0;
  m_strErrorText.Empty();
  m_strErrorFile.Empty();
  // The parse lines are debugging output: written to standard output only
  // when debugging output is asked for (NX_DEBUG_OUTPUT), never into a
  // user's terminal, with the path as this system names the file.
  const bool trace = getenv("NX_DEBUG_OUTPUT") != nullptr;
  if (trace) {
    std::string shown = win::ToLinuxPath(pszPath);
    std::printf("\nParsing document: %s\n", shown.empty() ? win::ToUtf8(pszPath).c_str() : shown.c_str());
  }
  pfxml::ParseError err;
  long rc;
  if (pBytes) {
    // The DTD is looked for in the file's own folder, as for the file.
    const size_t slash = localPath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : localPath.substr(0, slash == 0 ? 1 : slash);
    rc = pfxml::ParseSaxBuffer(pBytes->data(), pBytes->size(), folder, *m_pHandler, &err);
  } else {
    rc = localPath.empty() ? pfxml::ParseSaxFile(pszPath, *m_pHandler, &err)
                           : pfxml::ParseSaxLocalFile(localPath, *m_pHandler, &err);
  }
  if (trace) std::printf("\nParse result code: %08x\n\n", static_cast<unsigned>(rc));
  if (rc < 0) {
    m_nErrorLine = err.line;
    m_nErrorColumn = err.column;
    m_strErrorText = err.message.c_str();
    m_strErrorFile = err.resource.c_str();
    if (trace) std::printf("Error at line %d, column %d: %s\n", err.line, err.column, err.message.c_str());
    // The part of the tree built before the error is dropped with the handler,
    // so that no incomplete tree can be taken from the reader.
    delete m_pHandler;
    m_pHandler = nullptr;
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// CXmlSax

CXmlSax::CXmlSax() = default;
CXmlSax::~CXmlSax() = default;

int CXmlSax::LoadFile(const char* pszPath, bool bReport) { return LoadFile(pszPath, std::string(), bReport); }

int CXmlSax::LoadFile(const char* pszPath, const std::string& localPath, bool bReport) {
  // The parser itself refuses a path that names no file; looking first
  // would only search the folder twice.
  return Loaded(pszPath, pszPath && m_driver.Parse(pszPath, localPath), bReport);
}

int CXmlSax::LoadBytes(const char* pszPath, const std::string& localPath, const std::string& bytes, bool bReport) {
  return Loaded(pszPath, pszPath && m_driver.ParseBytes(pszPath, localPath, bytes), bReport);
}

int CXmlSax::Loaded(const char* pszPath, bool bParsed, bool bReport) {
  if (bParsed) return 1;
  if (!bReport) return 0;
  CString strMsg;
  strMsg.Format("XMLファイルの読込みに失敗しました。XMLファイルの内容を確認してください。\n(%s)", pszPath ? pszPath : "");
  AfxReportErrorText(strMsg, 0 /* MB_OK */);
  return 0;
}

CNodeOb* CXmlSax::GetEleOb() const { return m_driver.GetHandler() ? m_driver.GetHandler()->GetRoot() : nullptr; }

CNodeOb* CXmlSax::DetachEleOb() { return m_driver.GetHandler() ? m_driver.GetHandler()->DetachRoot() : nullptr; }

// ---------------------------------------------------------------------------
// DOM

struct CBaseXmlDom::Document {
  pfxml::DomDocument doc;
};

CBaseXmlDom::CBaseXmlDom() : m_nErrorLine(0), m_nErrorColumn(0) {}
CBaseXmlDom::~CBaseXmlDom() = default;

int CBaseXmlDom::InitDom() {
  m_pDoc = std::make_unique<Document>();
  return 1;
}

int CBaseXmlDom::LoadXmlFile(const char* pszPath) {
  if (!m_pDoc || !pszPath) return 0;
  pfxml::ParseError err;
  long rc = m_pDoc->doc.Load(pszPath, true, &err);
  m_nErrorLine = err.line;
  m_nErrorColumn = err.column;
  m_strErrorText = err.message.c_str();
  m_strErrorFile = err.resource.c_str();
  return rc >= 0 ? 1 : 0;
}

void CBaseXmlDom::EndDom() { m_pDoc.reset(); }

CXmlDom::CXmlDom() : m_pTree(nullptr) {}
CXmlDom::~CXmlDom() { DeleteEleOb(); }

void CXmlDom::DeleteEleOb() {
  delete m_pTree;
  m_pTree = nullptr;
}

CNodeOb* CXmlDom::DetachEleOb() {
  CNodeOb* p = m_pTree;
  m_pTree = nullptr;
  return p;
}

int CXmlDom::LoadFile(const char* pszPath) {
  if (!InitDom()) return 0;
  if (!LoadXmlFile(pszPath)) {
    EndDom();
    return 0;
  }
  CreateVirtualTreeOb();
  EndDom();
  return 1;
}

CNodeOb* CXmlDom::CreateVirtualTreeOb() {
  DeleteEleOb();
  if (!m_pDoc) return nullptr;
  pfxml::DomNode root = m_pDoc->doc.DocumentElement();
  if (!root) return nullptr;
  m_pTree = new CNodeOb();
  DomToTree(root, m_pTree);
  return m_pTree;
}

void CXmlDom::DomToTree(const pfxml::DomNode& domNode, CNodeOb* pNode) {
  switch (domNode.Type()) {
    case pfxml::kDomElement: {
      const std::string& name = domNode.NameRef();
      pNode->SetEleName(CString(name.data(), static_cast<int>(name.size())));
      for (pfxml::DomNode c = domNode.FirstChild(); c; c = c.NextSibling()) DomToTree(c, pNode->AddChild());
      break;
    }
    case pfxml::kDomText: {
      const std::string& value = domNode.ValueRef();
      if (value.empty()) {
        pNode->DeleteOwn();
      } else {
        pNode->SetEleName(CString(value.data(), static_cast<int>(value.size())));
        pNode->SetNodeType(CNodeOb::NODE_TEXT);
      }
      break;
    }
    default:
      // Comments, CDATA sections, processing instructions: an unnamed element.
      break;
  }
}

int CXmlDom::SaveFile(const char* pszPath) {
  if (!m_pTree) return 0;
  return WritePlainXml(pszPath, m_pTree);
}

// ---------------------------------------------------------------------------
// CReadXml

namespace {

// A new read drops the tree read before, as it always has (a lent tree is
// only let go).
void DropTree(std::shared_ptr<CNodeOb>& shared, CNodeOb*& tree) {
  if (shared)
    shared.reset();
  else
    delete tree;
  tree = nullptr;
}

}  // namespace

CReadXml::CReadXml(int nFreeTree) : m_nFreeTree(nFreeTree), m_pObTree(nullptr) {}

CReadXml::~CReadXml() { ReleaseTree(); }

CReadXml::CReadXml(const CReadXml& other)
    : m_nFreeTree(0),
      m_pObTree(other.m_pObTree),
      m_nErrorLine(other.m_nErrorLine),
      m_nErrorColumn(other.m_nErrorColumn),
      m_strErrorText(other.m_strErrorText),
      m_strErrorFile(other.m_strErrorFile),
      m_pShared(other.m_pShared) {}

CReadXml& CReadXml::operator=(const CReadXml& other) {
  if (this == &other) return *this;
  if (m_pObTree != other.m_pObTree) ReleaseTree();
  m_nFreeTree = 0;
  m_pObTree = other.m_pObTree;
  m_pShared = other.m_pShared;
  m_nErrorLine = other.m_nErrorLine;
  m_nErrorColumn = other.m_nErrorColumn;
  m_strErrorText = other.m_strErrorText;
  m_strErrorFile = other.m_strErrorFile;
  return *this;
}

void CReadXml::ReleaseTree() {
  if (m_pShared)
    m_pShared.reset();
  else if (m_nFreeTree)
    delete m_pObTree;
  m_pObTree = nullptr;
}

void CReadXml::ClearError() {
  m_nErrorLine = m_nErrorColumn = 0;
  m_strErrorText.Empty();
  m_strErrorFile.Empty();
}

template <typename Reader>
void CReadXml::TakeError(const Reader& reader) {
  m_nErrorLine = reader.m_nErrorLine;
  m_nErrorColumn = reader.m_nErrorColumn;
  m_strErrorText = reader.m_strErrorText;
  m_strErrorFile = reader.m_strErrorFile;
}

bool CReadXml::FindFile(const char* pszPath, struct stat& st, std::string& local) {
  // The path is mapped to the file once and the parser given the result.
  // Only a plain last name is looked up this way: a name with a wildcard,
  // or one the look-up does not find (a link that leads nowhere), is left
  // to ExistPath and the parser as before.
  local.clear();
  std::memset(&st, 0, sizeof st);
  const char* pszName = pszPath;
  for (const char* p = pszPath; *p; p += (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) ? 2 : 1)
    if (*p == '\\' || *p == '/' || (*p == ':' && p == pszPath + 1)) pszName = p + 1;
  const bool plain = *pszName && !std::strpbrk(pszName, "*?") && std::strcmp(pszName, ".") != 0 &&
                     std::strcmp(pszName, "..") != 0;
  if (plain && win::StatPath(pszPath, st, &local)) return !S_ISDIR(st.st_mode);
  local.clear();
  std::memset(&st, 0, sizeof st);
  return ExistPath(pszPath, 0);
}

CNodeOb* CReadXml::ParseSax(const char* pszPath, bool bReport, struct stat* pStat, std::string* pLocal) {
  ClearError();
  if (!pszPath) return nullptr;
  struct stat st;
  std::string local;
  if (!FindFile(pszPath, st, local)) return nullptr;
  if (!local.empty()) {
    if (pStat) *pStat = st;
    if (pLocal) *pLocal = local;
  }
  CXmlSax sax;
  return TakeTree(sax, sax.LoadFile(pszPath, local, bReport));
}

CNodeOb* CReadXml::TakeTree(CXmlSax& sax, int nLoaded) {
  if (!nLoaded || !sax.GetEleOb()) {
    TakeError(sax.Driver());
    return nullptr;
  }
  // The reader object is dropped right away, so its tree is taken over
  // instead of copied.
  return sax.DetachEleOb();
}

int CReadXml::ReadBytesSax(const char* pszPath, const std::string& local, const std::string& bytes, bool bReport) {
  ClearError();
  if (!pszPath) return 0;
  CXmlSax sax;
  CNodeOb* pTree = TakeTree(sax, sax.LoadBytes(pszPath, local, bytes, bReport));
  if (!pTree) return 0;
  DropTree(m_pShared, m_pObTree);
  m_pObTree = pTree;
  return 1;
}

int CReadXml::CheckFileSax(const char* pszPath) {
  ClearError();
  if (!pszPath) return 0;
  struct stat st;
  std::string local;
  if (!FindFile(pszPath, st, local)) return 0;
  // The same parse as the tree's, with a handler that keeps nothing: the
  // file is refused for the same reasons (not well-formed, a code Shift_JIS
  // leaves unassigned, a DTD that cannot be read).
  pfxml::SaxContentHandler none;
  pfxml::ParseError err;
  long rc = local.empty() ? pfxml::ParseSaxFile(pszPath, none, &err) : pfxml::ParseSaxLocalFile(local, none, &err);
  if (rc >= 0) return 1;
  m_nErrorLine = err.line;
  m_nErrorColumn = err.column;
  m_strErrorText = err.message.c_str();
  m_strErrorFile = err.resource.c_str();
  return 0;
}

int CReadXml::ReadFileSax(const char* pszPath, bool bReport) {
  CNodeOb* pTree = ParseSax(pszPath, bReport, nullptr, nullptr);
  if (!pTree) return 0;
  DropTree(m_pShared, m_pObTree);
  m_pObTree = pTree;
  return 1;
}

namespace {

// A tree read by ReadFileSaxShared, with what its file was when it was read.
struct SharedTree {
  pfxml::FileState state;
  std::string local;  // the file the path led to
  std::shared_ptr<CNodeOb> tree;
};

// Per thread: no lock, and a tree is never changed under a reader of another
// thread. Bounded: past the limit the oldest look-ups start afresh.
constexpr size_t kMaxSharedTrees = 512;
thread_local std::unordered_map<std::string, SharedTree> t_shared;

}  // namespace

int CReadXml::ReadFileSaxShared(const char* pszPath, bool bReport) {
  ClearError();
  if (!pszPath) return 0;
  struct stat st;
  auto kept = t_shared.find(pszPath);
  if (kept != t_shared.end()) {
    // The file read last time, looked at where the path led then: the
    // same file, unchanged, is what the path gives.
    if (pfxml::FileState::Of(kept->second.local).Same(kept->second.state)) {
      std::shared_ptr<CNodeOb> tree = kept->second.tree;
      DropTree(m_pShared, m_pObTree);
      m_pShared = std::move(tree);
      m_pObTree = m_pShared.get();
      return 1;
    }
    t_shared.erase(kept);
  }
  // Left empty when the file was found another way (ParseSax): then it is
  // not kept.
  std::memset(&st, 0, sizeof st);
  std::string local;
  CNodeOb* pTree = ParseSax(pszPath, bReport, &st, &local);
  if (!pTree) return 0;
  std::shared_ptr<CNodeOb> tree(pTree);
  pfxml::FileState state = S_ISREG(st.st_mode) ? pfxml::FileState(st) : pfxml::FileState();
  if (state.Settled()) {
    if (t_shared.size() >= kMaxSharedTrees) t_shared.clear();
    SharedTree& entry = t_shared[pszPath];
    entry.state = state;
    entry.local = local;
    entry.tree = tree;
  }
  DropTree(m_pShared, m_pObTree);
  m_pShared = std::move(tree);
  m_pObTree = m_pShared.get();
  return 1;
}

int CReadXml::ReadFileDom(const char* pszPath) {
  ClearError();
  if (!pszPath || !ExistPath(pszPath, 0)) return 0;
  auto dom = std::make_unique<CXmlDom>();
  if (!dom->LoadFile(pszPath) || !dom->GetEleOb()) {
    TakeError(*dom);
    return 0;
  }
  DropTree(m_pShared, m_pObTree);
  m_pObTree = dom->DetachEleOb();
  return 1;
}

CString CReadXml::UnassignedCodeIn(const char* pszPath, const char* pszNameItem, const char* pszNameKind)
{
  const CString path = pszPath ? pszPath : "";
  const std::string nameItem = pszNameItem ? pszNameItem : "", kind = pszNameKind ? pszNameKind : "";
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return CString();
  const ULONGLONG size = file.GetLength();
  if (size == 0 || size > 256u * 1024 * 1024) return CString();
  std::string bytes((size_t)size, '\0');
  bytes.resize(file.Read(&bytes[0], (UINT)size));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  int line = 1;
  std::string element, block, photo;
  std::vector<std::string> open;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    if (c == '\n') ++line;
    if (c == '<' && i + 1 < n && p[i + 1] != '?' && p[i + 1] != '!') {
      size_t end = i + 1;
      while (end < n && p[end] != '>' && p[end] != ' ' && p[end] != '/') end += win::IsLeadByte(p[end]) ? 2 : 1;
      if (end > n) break;
      std::string name(bytes, i + (p[i + 1] == '/' ? 2 : 1), end - i - (p[i + 1] == '/' ? 2 : 1));
      if (p[i + 1] == '/') {
        if (!open.empty()) open.pop_back();
        if (open.size() < 2) photo.clear();  // its record (below the root) ended
      } else {
        open.push_back(name);
        if (!nameItem.empty() && name == nameItem) {
          size_t close = bytes.find('<', end);
          size_t start = bytes.find('>', end);
          if (start != std::string::npos && close != std::string::npos && close > start)
            photo = bytes.substr(start + 1, close - start - 1);
        }
      }
      continue;
    }
    if (c < 0x80) continue;
    const size_t len = win::IsLeadByte(c) && i + 1 < n ? 2 : 1;
    std::u16string wide = pfxml::Cp932ToUtf16(bytes.substr(i, len));
    if (len == 2 && wide.size() == 1 && wide[0] != u'\xFFFD') {
      ++i;
      continue;
    }
    if (len == 1 && wide.size() == 1 && wide[0] != u'\xFFFD') continue;
    element = open.empty() ? std::string() : open.back();
    block = open.size() >= 2 ? open[open.size() - 2] : element;
    CString code;
    if (len == 2)
      code.Format("%02X %02X", c, p[i + 1]);
    else
      code.Format("%02X", c);
    CString where = photo.empty() ? CString(block.c_str()) : CString((kind + "『" + photo + "』").c_str());
    CString text;
    text.Format("「%s」 %d 行目 「%s」 %s：Shift_JIS に割り当てのない文字コード %s があります。",
                (LPCTSTR)path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1), line,
                (LPCTSTR)where, element.c_str(), (LPCTSTR)code);
    return text;
  }
  return CString();
}

namespace {

// An error text that can be shown as it is (the parser's words are plain
// ASCII; anything else is left out rather than shown garbled).
bool IsPlainAscii(const CString& s) {
  for (int i = 0; i < s.GetLength(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80 || static_cast<unsigned char>(s[i]) < 0x20) return false;
  return !s.IsEmpty();
}

CString NamePart(const CString& path) {
  return path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
}

}  // namespace

CString CReadXml::FailureText(const char* pszPath, const char* pszShown) const {
  const CString path = pszPath ? pszPath : "";
  const CString shown = pszShown && *pszShown ? CString(pszShown) : NamePart(path);
  // A code Shift_JIS leaves unassigned is named where it stands.
  CString text = UnassignedCodeIn(path);
  if (!text.IsEmpty()) return text;
  if (!m_strErrorFile.IsEmpty()) {
    text.Format("「%s」：DTD「%s」が見つからないか、読み込めません。", static_cast<LPCTSTR>(shown),
                static_cast<LPCTSTR>(NamePart(m_strErrorFile)));
    return text;
  }
  if (m_nErrorLine > 0)
    text.Format("「%s」 %d 行目：XMLファイルの形式が正しくありません。", static_cast<LPCTSTR>(shown), m_nErrorLine);
  else
    text.Format("「%s」：XMLファイルの形式が正しくありません。", static_cast<LPCTSTR>(shown));
  if (IsPlainAscii(m_strErrorText)) text += "（" + m_strErrorText + "）";
  return text;
}
