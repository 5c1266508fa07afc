#include "WriteXml.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "NodeOb.h"
#include "TokenEx.h"
#include "win/fileapi.h"
#include "xml/pfxml.h"

namespace {

// The bytes of the lines being put together: a tree is written in a few
// pieces for each of its nodes, and each piece is one capacity check and a
// copy here, without a call into the string library.
class CLineBuf {
 public:
  CLineBuf() = default;
  ~CLineBuf() { std::free(m_p); }
  CLineBuf(const CLineBuf&) = delete;
  CLineBuf& operator=(const CLineBuf&) = delete;

  const char* data() const { return m_p; }
  size_t size() const { return m_len; }
  bool empty() const { return m_len == 0; }
  char back() const { return m_p[m_len - 1]; }
  void clear() { m_len = 0; }
  void pop_back() { --m_len; }
  // Only ever shortens: back to an earlier size.
  void resize(size_t n) { m_len = n; }
  void reserve(size_t n) {
    if (n > m_cap) Grow(n);
  }
  // Room for n more bytes, to be stored at the returned place and counted
  // with Added.
  char* Room(size_t n) {
    if (m_len + n > m_cap) Grow(m_len + n);
    return m_p + m_len;
  }
  void Added(size_t n) { m_len += n; }
  void push_back(char c) { *Room(1) = c, ++m_len; }
  void append(const char* p, size_t n) {
    if (n) std::memcpy(Room(n), p, n), m_len += n;
  }
  void append(size_t n, char c) {
    if (n) std::memset(Room(n), c, n), m_len += n;
  }
  // A literal: its length is known where it is written.
  template <size_t N>
  CLineBuf& operator+=(const char (&lit)[N]) {
    append(lit, N - 1);
    return *this;
  }

 private:
  void Grow(size_t need) {
    size_t cap = std::max<size_t>({need, m_cap * 2, 256});
    char* p = static_cast<char*>(std::realloc(m_p, cap));
    if (!p) throw std::bad_alloc();
    m_p = p;
    m_cap = cap;
  }
  char* m_p = nullptr;
  size_t m_len = 0;
  size_t m_cap = 0;
};

// Buffers the small writes of the tree writer in front of the file being
// written. A failed write is kept, not thrown: the tree writer passes over
// errors line by line, and a file missing lines must never replace the old
// one. After a failure nothing more is written.
class CBufferedFile : public CFile {
 public:
  explicit CBufferedFile(CFile& out) : m_out(out) { m_data.reserve(kChunk); }
  void Write(const void* lpBuf, UINT nCount) override {
    if (m_nCause != CFileException::none) return;
    if (m_data.size() + nCount > kChunk) Flush();
    if (nCount >= kChunk) {
      Pass(lpBuf, nCount);
      return;
    }
    m_data.append(static_cast<const char*>(lpBuf), nCount);
  }
  void Flush() {
    if (!m_data.empty()) Pass(m_data.data(), static_cast<UINT>(m_data.size()));
    m_data.clear();
  }
  int Cause() const { return m_nCause; }
  // The buffer itself, for a writer that puts its lines straight into it
  // (calling Filled after each): the bytes of the lines are copied once.
  CLineBuf& Buffer() { return m_data; }
  void Filled() {
    if (m_data.size() >= kChunk) Flush();
  }

 private:
  static constexpr size_t kChunk = 0x40000;
  void Pass(const void* p, UINT n) {
    if (m_nCause != CFileException::none) return;
    try {
      m_out.Write(p, n);
    } catch (CFileException* e) {
      m_nCause = e->m_cause == CFileException::none ? CFileException::genericException : e->m_cause;
      e->Delete();
    }
  }
  CFile& m_out;
  CLineBuf m_data;
  int m_nCause = CFileException::none;
};

// Writes one piece in the file's encoding.
void Put(CFile* pFile, const char* psz, size_t n, int bUnicode) {
  if (n == 0) return;
  if (!bUnicode) {
    pFile->Write(psz, static_cast<UINT>(n));
    return;
  }
  std::u16string wide;
  pfxml::Cp932ToUtf16(psz, n, wide);
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  pFile->Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void Put(CFile* pFile, const std::string& s, int bUnicode) { Put(pFile, s.data(), s.size(), bUnicode); }

// The runs between markup characters go in whole: a text is mostly such a run.
template <class Out>
void AppendEscaped(Out& out, const char* p, size_t n) {
  size_t from = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* entity;
    size_t len;
    switch (p[i]) {
      case '&': entity = "&amp;", len = 5; break;
      case '<': entity = "&lt;", len = 4; break;
      case '>': entity = "&gt;", len = 4; break;
      case '\'': entity = "&apos;", len = 6; break;
      case '"': entity = "&quot;", len = 6; break;
      default: continue;
    }
    out.append(p + from, i - from);
    out.append(entity, len);
    from = i + 1;
  }
  out.append(p + from, n - from);
}

std::string Str(const CString& s) { return std::string(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength())); }

// The DOCTYPE line of a root shown with that name and those attributes,
// naming the DTD in capitals; none without a DTD, or when the root shows
// neither a name nor an attribute.
void PutDoctype(CFile* pFile, const CString& strName, const CNodeList* pAtts, const CString& strDtdFileName,
                int bUnicode) {
  if (strDtdFileName.IsEmpty()) return;
  CString strShown = strName + " ";
  if (pAtts)
    for (CNodeOb* a : pAtts->Items()) strShown += a->EleName() + " ";
  strShown.TrimRight();
  if (strShown.IsEmpty()) return;
  CString strUpper = strDtdFileName;
  strUpper.MakeUpper();
  Put(pFile, "<!DOCTYPE " + Str(strName) + " SYSTEM \"" + Str(strUpper) + "\">\r\n", bUnicode);
}

// An attribute text name="value" with its value escaped, so that a value
// holding a quote, an ampersand or a less-than sign still gives a
// well-formed file that reads back as it was stored; a text of any other
// form has its markup characters escaped whole.
template <class Out>
void AppendAttribute(Out& out, const CString& strText) {
  LPCTSTR p = strText;
  int n = strText.GetLength();
  // A trail byte is never "=" (0x3D): the first such byte is the sign.
  const void* pEq = n > 0 ? std::memchr(p, '=', static_cast<size_t>(n)) : nullptr;
  int eq = pEq ? static_cast<int>(static_cast<const char*>(pEq) - p) : -1;
  if (eq > 0 && n >= eq + 3 && p[eq + 1] == '"' && p[n - 1] == '"') {
    out.append(p, static_cast<size_t>(eq + 2));
    AppendEscaped(out, p + eq + 2, static_cast<size_t>(n - eq - 3));
    out.push_back('"');
  } else {
    for (int i = 0; i < n; ++i) {
      switch (p[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out.push_back(p[i]);
      }
    }
  }
}

std::string AttributePartStr(const CNodeOb* pNode) {
  std::string s;
  CNodeList* pAtts = pNode->AttList();
  if (!pAtts) return s;
  for (CNodeOb* a : pAtts->Items()) {
    AppendAttribute(s, a->EleName());
    s.push_back(' ');
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// The start of a tag: "<name" or "<name attributes".
void AppendTagOpen(std::string& line, const CNodeOb* pNode) {
  line.push_back('<');
  line += Str(pNode->EleName());
  std::string atts = AttributePartStr(pNode);
  if (!atts.empty()) {
    line.push_back(' ');
    line += atts;
  }
}

}  // namespace

CWriteXml::CWriteXml() : m_pObTree(nullptr), m_nTabIndent(1) {}

CWriteXml::CWriteXml(CNodeOb* pTree, CString strDtdFileName)
    : m_strDtdFileName(strDtdFileName), m_pObTree(pTree), m_nTabIndent(1) {}

CWriteXml::~CWriteXml() = default;

CString CWriteXml::EscapeText(const CString& strText) {
  std::string out;
  AppendEscaped(out, strText, static_cast<size_t>(strText.GetLength()));
  return CString(out.data(), static_cast<int>(out.size()));
}

CString CWriteXml::AttributePart(const CNodeOb* pNode) {
  std::string s = AttributePartStr(pNode);
  return CString(s.data(), static_cast<int>(s.size()));
}

void CWriteXml::WriteXmlVersion(CFile* pFile, int bUnicode) {
  if (bUnicode)
    Put(pFile, std::string("<?xml version=\"1.0\"?>\r\n"), 1);
  else
    Put(pFile, std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"), 0);
}

void CWriteXml::WriteDtdFileName(CFile* pFile, CNodeOb* pRoot, CString strDtdFileName, int bUnicode) {
  if (pRoot) PutDoctype(pFile, pRoot->EleName(), pRoot->AttList(), strDtdFileName, bUnicode);
}

void CWriteXml::WriteTab(CFile* pFile, int nCount, int bUnicode, int bTab) {
  if (nCount <= 0) return;
  Put(pFile, std::string(static_cast<size_t>(nCount), bTab ? '\t' : ' '), bUnicode);
}

void CWriteXml::WriteStartElement(CFile* pFile, CNodeOb* pNode, int bUnicode) {
  std::string line;
  AppendTagOpen(line, pNode);
  line += ">\r\n";
  Put(pFile, line, bUnicode);
}

void CWriteXml::WriteEmptyElement(CFile* pFile, CNodeOb* pNode, int bUnicode) {
  std::string line;
  AppendTagOpen(line, pNode);
  line += "/>\r\n";
  Put(pFile, line, bUnicode);
}

void CWriteXml::WriteElementText(CFile* pFile, CNodeOb* pElement, CNodeOb* pText, int bUnicode) {
  CString strText = pText->GetEleName(1);
  if (strText.IsEmpty()) {
    WriteEmptyElement(pFile, pElement, bUnicode);
    return;
  }
  std::string line;
  AppendTagOpen(line, pElement);
  line.push_back('>');
  AppendEscaped(line, strText, static_cast<size_t>(strText.GetLength()));
  line += "</";
  line += Str(pElement->EleName());
  line += ">\r\n";
  Put(pFile, line, bUnicode);
}

void CWriteXml::WriteEndElement(CFile* pFile, CString strName, int bUnicode) {
  Put(pFile, "</" + Str(strName) + ">\r\n", bUnicode);
}

namespace {

// The tree as it is in memory.
struct CTreeAsIs {
  CNodeOb* First(const CNodeOb* pNode) const { return pNode->GetChild(0); }
  template <class F>
  void Each(const CNodeOb* pNode, F f) const {
    for (CNodeOb* c : pNode->ChildList()->Items()) f(c);
  }
  const CString& Name(const CNodeOb* pNode) const { return pNode->EleName(); }
  const CNodeList* Atts(const CNodeOb* pNode) const { return pNode->AttList(); }
};

// The tree as a view shows it: the children it keeps, then its extra nodes.
struct CTreeViewed {
  const CWriteXml::View& view;
  CNodeOb* First(const CNodeOb* pNode) const {
    if (const CNodeList* pList = pNode->ChildList())
      for (CNodeOb* c : pList->Items())
        if (view.Keep(c)) return c;
    const CNodeList* pExtra = view.Extra(pNode);
    return pExtra ? pExtra->GetHead() : nullptr;
  }
  template <class F>
  void Each(const CNodeOb* pNode, F f) const {
    if (const CNodeList* pList = pNode->ChildList())
      for (CNodeOb* c : pList->Items())
        if (view.Keep(c)) f(c);
    if (const CNodeList* pExtra = view.Extra(pNode))
      for (CNodeOb* c : pExtra->Items()) f(c);
  }
  const CString& Name(const CNodeOb* pNode) const { return view.Name(pNode); }
  const CNodeList* Atts(const CNodeOb* pNode) const { return view.Atts(pNode); }
};

// The tree's lines are put together in one buffer, kept from line to line:
// the same lines as the one-line functions write, without the temporaries
// each of those makes.
template <class Tree>
class CTreeLines {
 public:
  CTreeLines(CFile* pFile, int bUnicode, int bTab, const Tree& tree)
      : m_pFile(pFile), m_bUnicode(bUnicode), m_bTab(bTab), m_tree(tree), m_out(m_line) {}
  // Lines in Shift_JIS go straight into the buffer of the file (which
  // keeps a failure rather than throwing it).
  CTreeLines(CBufferedFile* pFile, int bUnicode, int bTab, const Tree& tree)
      : m_pFile(pFile),
        m_pBuffered(bUnicode ? nullptr : pFile),
        m_bUnicode(bUnicode),
        m_bTab(bTab),
        m_tree(tree),
        m_out(bUnicode ? m_line : pFile->Buffer()) {}

  void Write(CNodeOb* pNode, int nDepth) {
    for (;;) {
      CNodeOb* pFirst = m_tree.First(pNode);
      if (!pFirst) {
        // An element line; in Shift_JIS mode a file error on it is passed
        // over and writing goes on with the next line.
        const size_t nLine = m_out.size();
        try {
          if (pNode->GetNodeType() != CNodeOb::NODE_TEXT) {
            Indent(nDepth);
            TagOpen(pNode);
            m_out += "/>\r\n";
            Put();
          } else if (CNodeOb* pParent = pNode->GetParentPtr()) {
            Indent(nDepth - 1);
            Text(pParent, pNode);
            Put();
          }
        } catch (CFileException* e) {
          m_out.resize(nLine);
          if (m_bUnicode) throw;
          e->Delete();
        }
        return;
      }
      if (pFirst->GetNodeType() == CNodeOb::NODE_TEXT) {
        pNode = pFirst;
        ++nDepth;
        continue;
      }
      Indent(nDepth);
      TagOpen(pNode);
      m_out += ">\r\n";
      Put();
      m_tree.Each(pNode, [&](CNodeOb* c) { Write(c, nDepth + 1); });
      Indent(nDepth);
      m_out += "</";
      Name(pNode);
      m_out += ">\r\n";
      Put();
      return;
    }
  }

 private:
  void Put() {
    if (m_pBuffered) return m_pBuffered->Filled();
    ::Put(m_pFile, m_line.data(), m_line.size(), m_bUnicode);
    m_line.clear();
  }
  void Indent(int nCount) {
    if (nCount > 0) m_out.append(static_cast<size_t>(nCount), m_bTab ? '\t' : ' ');
  }
  void Name(const CNodeOb* pNode) {
    const CString& s = m_tree.Name(pNode);
    m_out.append(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
  }
  // "<name" and the attribute part, as AppendTagOpen.
  void TagOpen(const CNodeOb* pNode) {
    m_out.push_back('<');
    Name(pNode);
    const CNodeList* pAtts = m_tree.Atts(pNode);
    if (!pAtts || pAtts->IsEmpty()) return;
    const size_t nStart = m_out.size();
    m_out.push_back(' ');
    for (CNodeOb* a : pAtts->Items()) {
      AppendAttribute(m_out, a->EleName());
      m_out.push_back(' ');
    }
    while (m_out.size() > nStart + 1 && (m_out.back() == ' ' || m_out.back() == '\t' || m_out.back() == '\r' ||
                                          m_out.back() == '\n'))
      m_out.pop_back();
    if (m_out.size() == nStart + 1) m_out.pop_back();
  }
  // The element with its text, as WriteElementText: the text is the text
  // node's GetEleName(1), which ends without white space.
  void Text(const CNodeOb* pElement, const CNodeOb* pText) {
    const CString& name = pText->EleName();
    const int n = name.GetLength();
    const BYTE last = n ? static_cast<BYTE>(static_cast<LPCTSTR>(name)[n - 1]) : 0;
    const bool bPlain = n > 0 && !pText->AttList() && !AfxIsDBCSLeadByte932(last) && last != ' ' && last != '\t' &&
                        last != '\n' && last != '\r' && last != '\v' && last != '\f';
    if (bPlain) {
      TextLine(pElement, name, n);
    } else {
      CString strText = pText->GetEleName(1);
      TextLine(pElement, strText, strText.GetLength());
    }
  }
  void TextLine(const CNodeOb* pElement, LPCTSTR pszText, int n) {
    if (n == 0) {
      TagOpen(pElement);
      m_out += "/>\r\n";
      return;
    }
    TagOpen(pElement);
    m_out.push_back('>');
    AppendEscaped(m_out, pszText, static_cast<size_t>(n));
    m_out += "</";
    Name(pElement);
    m_out += ">\r\n";
  }

  CFile* m_pFile;
  CBufferedFile* m_pBuffered = nullptr;
  int m_bUnicode, m_bTab;
  const Tree& m_tree;
  CLineBuf m_line;
  CLineBuf& m_out;  // where lines are put together: m_line, or the file's buffer
};

// Writes BOM, declaration, DOCTYPE and the tree through one buffer: a write
// per line is a system call per line on a plain file. The DOCTYPE names the
// root as the tree shows it; none when the root shows neither name nor
// attributes.
template <class Tree>
int WriteWhole(CFile* pFile, CNodeOb* pTree, const Tree& tree, const CString& strDtdFileName, int bUnicode) {
  // A failed write is thrown in UTF-16 mode, as a failed line would be, and
  // gives 0 in Shift_JIS mode, where failed lines are passed over.
  CBufferedFile out(*pFile);
  if (bUnicode) out.Write("\xFF\xFE", 2);
  CWriteXml::WriteXmlVersion(&out, bUnicode);
  if (pTree) {
    PutDoctype(&out, tree.Name(pTree), tree.Atts(pTree), strDtdFileName, bUnicode);
    CTreeLines<Tree>(&out, bUnicode, 1, tree).Write(pTree, 0);
  }
  out.Flush();
  if (out.Cause() == CFileException::none) return 1;
  if (bUnicode) AfxThrowFileException(out.Cause());
  return 0;
}

}  // namespace

void CWriteXml::WriteTree(CFile* pFile, CNodeOb* pNode, int bUnicode, int bTab, int nDepth) {
  CTreeLines<CTreeAsIs>(pFile, bUnicode, bTab, CTreeAsIs()).Write(pNode, nDepth);
}

int CWriteXml::WriteFile(CFile* pFile, CNodeOb* pTree, CString strDtdFileName, int bUnicode) {
  return WriteWhole(pFile, pTree, CTreeAsIs(), strDtdFileName, bUnicode);
}

CWriteXml::View::~View() = default;
bool CWriteXml::View::Keep(const CNodeOb*) const { return true; }
const CString& CWriteXml::View::Name(const CNodeOb* pElement) const { return pElement->EleName(); }
const CNodeList* CWriteXml::View::Atts(const CNodeOb* pElement) const { return pElement->AttList(); }
const CNodeList* CWriteXml::View::Extra(const CNodeOb*) const { return nullptr; }

int CWriteXml::WriteFile(CFile* pFile, CNodeOb* pTree, const View& view, CString strDtdFileName, int bUnicode) {
  return WriteWhole(pFile, pTree, CTreeViewed{view}, strDtdFileName, bUnicode);
}

CString CWriteXml::FileErrorMessage(int nCause) {
  switch (nCause) {
    case CFileException::fileNotFound: return "ファイルが見つかりません。";
    case CFileException::badPath: return "不正なパスです。";
    case CFileException::tooManyOpenFiles: return "オープン ファイル数が超過しています。";
    case CFileException::accessDenied: return "ファイルアクセスが禁止されています。";
    case CFileException::invalidFile: return "ファイルハンドルが不正です。";
    case CFileException::removeCurrentDir: return "カレントディレクトリは削除できません。";
    case CFileException::directoryFull: return "ディレクトリ フルです。";
    case CFileException::badSeek: return "ファイル ポインタ設定エラーです。";
    case CFileException::hardIO: return "ハードウェア エラーです。";
    case CFileException::sharingViolation: return "SHARE.EXE 未ロードまたは共有領域ロック済みです。";
    case CFileException::lockViolation: return "すでにロックされています。";
    case CFileException::diskFull: return "空き領域が不足しています。";
    case CFileException::endOfFile: return "ファイルの終わりに到達しました。";
    default: return "不明なエラー";
  }
}

namespace {

// Writes a file through a temporary one beside it, renamed over the target
// once complete: fill writes the content and gives CFileException::none or
// the cause of its failure. On any failure the temporary file is removed and
// the target is left as it was.
int WriteThroughTemp(const char* pszPath, const std::function<int(CFile&)>& fill,
                     const std::function<int(const CString&)>& check = nullptr) {
  CString strTemp;
  static std::atomic<unsigned> s_nSerial{0};
  strTemp.Format("%s.~%u%u", pszPath, static_cast<unsigned>(::GetTickCount() % 100000u), ++s_nSerial);
  CFile file;
  CFileException fe;
  if (!file.Open(strTemp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareExclusive, &fe))
    return fe.m_cause == CFileException::none ? CFileException::genericException : fe.m_cause;
  int nCause = CFileException::none;
  try {
    nCause = fill(file);
    if (nCause == CFileException::none)
      file.Close();
    else
      file.Abort();
  } catch (CFileException* e) {
    nCause = e->m_cause == CFileException::none ? CFileException::genericException : e->m_cause;
    e->Delete();
    file.Abort();
  }
  if (nCause == CFileException::none && check) nCause = check(strTemp);
  if (nCause == CFileException::none && !MoveFileEx(strTemp, pszPath, MOVEFILE_REPLACE_EXISTING))
    nCause = CFileException::OsErrorToException(static_cast<LONG>(GetLastError()));
  if (nCause != CFileException::none) {
    DeleteFile(strTemp);
    if (nCause == CFileException::none) nCause = CFileException::genericException;
  }
  return nCause;
}

}  // namespace

int CWriteXml::WriteFileImage(const char* pszPath, const void* pData, size_t nSize) {
  return WriteThroughTemp(pszPath, [pData, nSize](CFile& file) {
    const char* p = static_cast<const char*>(pData);
    // Writes in pieces of at most 1 GB: the count is 32 bits.
    for (size_t left = nSize; left > 0;) {
      UINT n = static_cast<UINT>(left > 0x40000000u ? 0x40000000u : left);
      file.Write(p, n);
      p += n;
      left -= n;
    }
    return static_cast<int>(CFileException::none);
  });
}

namespace {

void ShowFileError(int nCause, const char* pszPath) {
  CString strMsg;
  strMsg.Format("%s\n(%s)", static_cast<LPCTSTR>(CWriteXml::FileErrorMessage(nCause)), pszPath);
  AfxReportErrorText(strMsg, 0 /* MB_OK */);
}

}  // namespace

int CWriteXml::WriteFile(const char* pszPath, int bUnicode) {
  if (!m_pObTree || !pszPath) return 0;
  CreateNestedDir(GetDriveDir(pszPath));
  // Written straight to the temporary file: a tree's whole image in memory
  // would double what the tree itself takes.
  CString strUnreadable;
  int nCause = WriteThroughTemp(pszPath, [this, bUnicode](CFile& file) {
    CBufferedFile out(file);
    if (bUnicode) out.Write("\xFF\xFE", 2);
    WriteXmlVersion(&out, bUnicode);
    WriteDtdFileName(&out, m_pObTree, m_strDtdFileName, bUnicode);
    WriteTree(&out, m_pObTree, bUnicode, m_nTabIndent, 0);
    out.Flush();
    return out.Cause();
  }, [&strUnreadable](const CString& strTemp) {
    // What was written is read back before it replaces the file: a tree
    // the reader cannot open again never takes the place of a good one.
    pfxml::SaxContentHandler discard;
    pfxml::ParseError err;
    if (pfxml::ParseSaxFile(strTemp, discard, &err) >= 0) return static_cast<int>(CFileException::none);
    strUnreadable.Format("書き込んだ内容を読み込めないため、ファイルを保存しませんでした。\n%d行目: %s", err.line,
                         err.message.c_str());
    return static_cast<int>(CFileException::genericException);
  });
  if (nCause != CFileException::none) {
    if (!strUnreadable.IsEmpty())
      AfxReportErrorText(strUnreadable + "\n(" + pszPath + ")", 0 /* MB_OK */);
    else
      ShowFileError(nCause, pszPath);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The plain writer

namespace {

void PlainTree(std::string& out, CNodeOb* pNode, int nDepth) {
  for (;;) {
    CNodeOb* pFirst = pNode->GetChild(0);
    if (!pFirst) {
      if (pNode->GetNodeType() != CNodeOb::NODE_TEXT) {
        out.append(static_cast<size_t>(nDepth), '\t');
        AppendTagOpen(out, pNode);
        out += "/>\n";
      } else if (CNodeOb* pParent = pNode->GetParentPtr()) {
        if (nDepth > 1) out.append(static_cast<size_t>(nDepth - 1), '\t');
        CString strText = pNode->GetEleName(1);
        AppendTagOpen(out, pParent);
        if (strText.IsEmpty()) {
          out += "/>\n";
        } else {
          out += ">";
          AppendEscaped(out, strText, static_cast<size_t>(strText.GetLength()));
          out += "</" + Str(pParent->EleName()) + ">\n";
        }
      }
      return;
    }
    if (pFirst->GetNodeType() == CNodeOb::NODE_TEXT) {
      pNode = pFirst;
      ++nDepth;
      continue;
    }
    out.append(static_cast<size_t>(nDepth), '\t');
    AppendTagOpen(out, pNode);
    out += ">\n";
    for (CNodeOb* c : pNode->ChildList()->Items()) PlainTree(out, c, nDepth + 1);
    out.append(static_cast<size_t>(nDepth), '\t');
    out += "</" + Str(pNode->EleName()) + ">\n";
    return;
  }
}

}  // namespace

int WritePlainXml(const char* pszPath, CNodeOb* pTree) {
  if (!pszPath) return 0;
  CString strFolder = GetDriveDir(pszPath);
  CutBackslash(strFolder);
  if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] == '/')
    strFolder = strFolder.Left(strFolder.GetLength() - 1);
  if (!ExistPath(strFolder, 1)) {
    AfxReportErrorText("不正なファイルパスの指定です。!!", 0 /* MB_OK */);
    return 0;
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
  if (pTree) PlainTree(out, pTree, 0);
  int nCause = CWriteXml::WriteFileImage(pszPath, out.data(), out.size());
  if (nCause != CFileException::none) {
    // A failed write is reported to the caller too, not only shown.
    ShowFileError(nCause, pszPath);
    return 0;
  }
  return 1;
}
