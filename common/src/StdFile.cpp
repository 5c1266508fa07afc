// Record reader for text and XML files, memory text files and one-line XML tags.
#include "StdFile.h"
#include "StrExt.h"

#include <windows.h>
#include <cstring>
#include <string>

// Reads text and XML files record by record, reads and writes lines in memory files, and builds,
// searches and takes apart one-line XML elements. ReadString asks Gather for a record, Gather
// walks the current block byte by byte, and FillBlock loads the next 1024 bytes, passing UTF-16
// text through Utf16ToAnsi first. Block pointers, end flag and encoding live on between calls and
// are reset when a read begins at file position 0 with nothing pending. The tag helpers then work
// on the byte strings these readers return.
CStdFile::CStdFile()
    : m_pending(nullptr), m_cursor(nullptr), m_encoding(0), m_readPos(nullptr), m_blockEnd(nullptr), m_endFlag(0) {
  memset(m_block, 0, sizeof m_block);
}

CStdFile::~CStdFile() {}

// Dropping m_pending and moving to position 0 together make the next ReadString call StartOver,
// which detects the encoding again.
void CStdFile::SeekToBegin() {
  m_pending = nullptr;
  m_readPos = nullptr;
  CFile::SeekToBegin();
}

void CStdFile::StartOver() {
  m_readPos = nullptr;
  m_endFlag = 0;
  m_encoding = 0;
  m_carry = 0;
  m_line = 1;
  m_failure.Empty();
}

BOOL CStdFile::Utf16ToAnsi(const char* bytes, int count) {
  std::u16string wide;
  // The high surrogate held back from the previous block goes in front, so the pair is whole again
  // before conversion.
  if (m_carry) wide += m_carry;
  m_carry = 0;
  for (int i = 0; i + 1 < count; i += 2) {
    char16_t c = char16_t(BYTE(bytes[i]) | (BYTE(bytes[i + 1]) << 8));
    if (c == 0) break;
    wide += c;
  }
  // A pair cut by the block's end is joined with the next block.
  if (!m_endFlag && !wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) {
    m_carry = wide.back();
    wide.pop_back();
  }
  m_text.clear();
  for (size_t i = 0; i < wide.size(); i++) {
    int n = 1;
    if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) n = 2;
    char buf[8];
    BOOL usedDefault = FALSE;
    int len = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(&wide[i]), n, buf, sizeof buf, nullptr, &usedDefault);
    if (len <= 0 || usedDefault) {
      // Read on with a stand-in, the text would come back with a "?" the
      // file never held: the reading stops here and says where.
      unsigned code = n == 2 ? 0x10000u + ((unsigned(wide[i]) - 0xD800u) << 10) + (unsigned(wide[i + 1]) - 0xDC00u)
                             : unsigned(wide[i]);
      m_failure.Format("「%s」 %d 行目：文字 U+%04X は Shift_JIS にないため読み込めません。",
                       static_cast<LPCTSTR>(GetFileName()), m_line, code);
      return FALSE;
    }
    // Counted after the conversion succeeded, so m_line is the line of the character being
    // converted when a failure is reported.
    if (wide[i] == u'\n') ++m_line;
    m_text.append(buf, size_t(len));
    i += size_t(n - 1);
  }
  return TRUE;
}

BOOL CStdFile::FillBlock() {
  memset(m_block, 0, sizeof m_block);
  m_readPos = nullptr;
  if (Failed()) {
    m_endFlag = 1;
    return FALSE;
  }
  UINT n = CFile::Read(m_block, 1024);
  // A short read marks the end. A file of exactly 1024 bytes needs a second read, which returns 0
  // and sets the flag then.
  if (n < 1024) m_endFlag = 1;
  char* start = m_block;
  int len = int(n);
  // The encoding is settled once, on the first block: FF FE means UTF-16 little endian and is
  // skipped, anything else is read as bytes.
  if (m_encoding == 0) {
    if (len >= 2 && BYTE(m_block[0]) == 0xFF && BYTE(m_block[1]) == 0xFE) {
      m_encoding = 2;
      start += 2;
      len -= 2;
    } else {
      m_encoding = 1;
    }
  }
  if (m_encoding == 2) {
    // The text before a character that could not be converted is read;
    // nothing after it.
    if (!Utf16ToAnsi(start, len)) m_endFlag = 1;
    // Empty text is not always the end: a block may hold nothing but a held-back surrogate. Gather
    // therefore looks at m_endFlag, not at this result.
    if (m_text.empty()) return FALSE;
    m_readPos = &m_text[0];
    m_blockEnd = m_readPos + m_text.size();
    return TRUE;
  }
  m_readPos = start;
  m_blockEnd = start + len;
  if (len == 0) m_readPos = nullptr;
  return len > 0;
}

// Collects bytes up to a carriage return, the end of the text, or the point after a closed
// element. An empty line returns TRUE with an empty record; FALSE means nothing is left or the
// record was cut.
BOOL CStdFile::Gather(CString& record) {
  std::string r;
  bool cut = false;  // the text ended at a character that could not be read
  for (;;) {
    if (!m_readPos || m_readPos >= m_blockEnd) {
      m_readPos = nullptr;
      if (m_endFlag) {
        cut = Failed();
        break;
      }
      FillBlock();
      if (!m_readPos) {
        if (m_endFlag) {
          cut = Failed();
          break;
        }
        continue;
      }
    }
    char c = *m_readPos;
    if (c == '\r') {
      m_readPos++;
      // The line feed after it belongs to the same line end, also across blocks.
      if (m_readPos >= m_blockEnd && !m_endFlag) FillBlock();
      if (m_readPos && m_readPos < m_blockEnd && *m_readPos == '\n') m_readPos++;
      record = r.c_str();
      return TRUE;
    }
    // Tested before the next byte is added, so "<a>1</a><b>2</b>" yields "<a>1</a>" and then
    // "<b>2</b>". A carriage return straight after the element is handled above and ends the same
    // record.
    if (!r.empty() && r.back() == '>' && r.find("</") != std::string::npos) break;
    r += c;
    m_readPos++;
  }
  // A record cut by a character that could not be read is not handed out.
  if (r.empty() || cut) return FALSE;
  record = r.c_str();
  return TRUE;
}

BOOL CStdFile::ReadString(CString& rString) {
  // Position 0 with nothing pending means a first read or a rewind, so state left from an earlier
  // pass must go.
  if (!m_pending && CFile::GetPosition() == 0) StartOver();
  if (!m_pending) {
    CString rec;
    if (!Gather(rec)) return FALSE;
    m_record = rec;
    // m_pending points into the buffer of m_record, so m_record may only be assigned while
    // m_pending is null.
    m_cursor = m_record;
    m_pending = m_cursor;
  }
  const char* cr = strchr(m_pending, '\r');
  if (cr) {
    rString = CString(m_pending, int(cr - m_pending));
    m_pending = cr + 1;
    if (!*m_pending) m_pending = nullptr;
  } else {
    rString = m_pending;
    m_pending = nullptr;
  }
  return TRUE;
}

// ---- CStdMemFile ----------------------------------------------------------

namespace {
// One reading state for every memory file of the process.
struct MemReadState {
  char block[1024];
  int pos = 0;
  int end = 0;
  int endFlag = 0;
} g_memState;
}  // namespace

CStdMemFile::CStdMemFile(UINT nGrowBytes) : CMemFile(nGrowBytes) {}

// Writes each line feed as CR LF, the line end ReadString looks for: "a\nb" is stored as the four
// bytes a, CR, LF, b. Null or empty text adds nothing.
void CStdMemFile::WriteString(LPCTSTR text) {
  std::string out;
  for (const char* p = text; p && *p; p++) {
    if (*p == '\n') out += '\r';
    out += *p;
  }
  try {
    Write(out.data(), UINT(out.size()));
  } catch (CException* e) {
    e->Delete();
  }
}

BOOL CStdMemFile::ReadString(CString& line) {
  MemReadState& s = g_memState;
  std::string r;
  line.Empty();
  // The shared state carries no file identity; standing at position 0 is what makes it start
  // again, so rewind a file before reading it.
  if (GetPosition() == 0) {
    s.pos = s.end = 0;
    s.endFlag = 0;
  }
  for (;;) {
    if (s.pos >= s.end) {
      if (s.endFlag) break;
      UINT n = Read(s.block, sizeof s.block);
      if (n < sizeof s.block) s.endFlag = 1;
      s.pos = 0;
      s.end = int(n);
      if (n == 0) break;
    }
    char c = s.block[s.pos];
    if (c == '\r' && s.pos + 1 < s.end && s.block[s.pos + 1] == '\n') {
      s.pos += 2;
      line = r.c_str();
      return TRUE;
    }
    r += c;
    s.pos++;
  }
  line = r.c_str();
  // A last line without a line end is still returned; FALSE comes only when no bytes were left.
  return r.empty() ? FALSE : TRUE;
}

// ---- one-line XML tags --------------------------------------------------------

int SerchStr(CStdioFile& file, LPCTSTR tag) {
  CString wanted = kagisub(tag);
  CString record;
  while (file.ReadString(record)) {
    if (stristr(record, wanted)) return 1;
  }
  return 0;
}

CString Rmrkagi(LPCTSTR line) {
  const char* open = strchr(line, '<');
  if (!open) return CString();
  const char* close = strchr(open + 1, '>');
  if (!close) return CString();
  return CString(open + 1, int(close - open - 1));
}

// Takes the value between the first tag and its closing tag: "<n>12</n>" gives the name "n", then
// "12". An empty value and a missing closing tag both give an empty string.
CString GetData(LPCTSTR line) {
  CString name = Rmrkagi(line);
  if (name.IsEmpty()) return CString();
  const char* gt = strchr(line, '>');
  if (!gt) return CString();
  CString closing = "</" + name;
  const char* end = stristr(gt + 1, closing);
  if (!end || end == gt + 1) return CString();
  return CString(gt + 1, int(end - gt - 1));
}

CString kagisub(LPCTSTR name) { return CString("<") + name + ">"; }
CString skagisub(LPCTSTR name) { return CString("</") + name + ">"; }

CString strrep(int ch, int count) {
  CString r;
  for (int i = 0; i < count; i++) {
    char c = char(ch);
    r += CString(&c, 1);
  }
  return r;
}

// Four spaces a level, so level 2 indents by 8; a level of 0 or less gives no indent.
CString mktab(int level) { return strrep(' ', level * 4); }
CString kagi(int level, LPCTSTR name) { return mktab(level) + kagisub(name); }
CString rkagi(int level, LPCTSTR name) { return kagi(level, name) + "\n"; }
CString skagi(int level, LPCTSTR name) { return mktab(level) + skagisub(name) + "\n"; }

void delcrlf(char* text) {
  size_t n = text ? strlen(text) : 0;
  if (n && text[n - 1] == '\n') text[n - 1] = '\0';
}

static const XmlYoyaku kYoyaku[] = {
  XmlYoyaku("&", "&amp", "&amp;"),  XmlYoyaku("<", "&lt", "&lt;"),     XmlYoyaku(">", "&gt", "&gt;"),
  XmlYoyaku("'", "&apos", "&apos;"), XmlYoyaku("\"", "&quot", "&quot;"), XmlYoyaku(nullptr, nullptr, nullptr),
};

// Works in one pass and does not scan what it has inserted, so replacing "&" by "&amp;" ends. The
// pattern must not be empty, or i would stand still.
static void ReplaceAll(CString& s, const char* from, const char* to) {
  std::string in = (LPCTSTR)s, out;
  size_t n = strlen(from);
  for (size_t i = 0; i < in.size();) {
    if (in.compare(i, n, from) == 0) {
      out += to;
      i += n;
    } else {
      out += in[i++];
    }
  }
  s = out.c_str();
}

CString XmlYoyaku::XmlYoyaku2Str(LPCTSTR text) {
  CString s = text;
  // The table starts with "&" for this loop: were "<" turned into "&lt;" first, its ampersand
  // would be escaped again to "&amp;lt;".
  for (const XmlYoyaku* y = kYoyaku; y->m_ch; y++) ReplaceAll(s, y->m_ch, y->m_entitySemi);
  return s;
}

CString XmlYoyaku::XmlStr2Yoyaku(LPCTSTR text) {
  CString s = text;
  // Every name starts with '&': a text without one stays as it is.
  if (!text || !strchr(text, '&')) return s;
  for (const XmlYoyaku* y = kYoyaku; y->m_ch; y++) {
    // The form with the semicolon goes first; otherwise "&lt;" would match "&lt" and leave a stray
    // ";" behind.
    ReplaceAll(s, y->m_entitySemi, y->m_ch);
    ReplaceAll(s, y->m_entity, y->m_ch);
  }
  return s;
}
