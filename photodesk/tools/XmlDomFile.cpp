// The editable XML file of the CD label formats.
#include "XmlDomFile.h"


#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which plain char
// can give for bytes above 0x7F.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)tolower(c); });
  return s;
}

// The encoding named by the XML declaration, lower case; empty without one.
std::string DeclaredEncoding(const std::string& bytes) {
  // The declaration counts only at byte 0, so a file that starts with a byte order mark gives an
  // empty name. An unclosed declaration leaves decl empty and also ends with an empty name.
  if (bytes.compare(0, 5, "<?xml") != 0) return std::string();
  size_t end = bytes.find("?>");
  std::string decl = bytes.substr(0, end == std::string::npos ? 0 : end);
  size_t at = decl.find("encoding");
  if (at == std::string::npos) return std::string();
  size_t q = decl.find_first_of("\"'", at);
  if (q == std::string::npos) return std::string();
  // The value ends at the same kind of quote that opened it, since XML allows either kind.
  size_t q2 = decl.find(decl[q], q + 1);
  if (q2 == std::string::npos) return std::string();
  return Lower(decl.substr(q + 1, q2 - q - 1));
}

// Works byte by byte in both encodings SetNodeText writes: no byte of a multibyte UTF-8 or
// Shift_JIS character equals one of these three. Quotes stay as they are because the result is
// used as element content, not as an attribute value.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Splits a location path into its names and needs a leading slash. "//a/b" sets anywhere and gives
// a, b; "/a/b" gives the same names but clears it, so the match must then start at the root. A
// trailing slash adds an empty step, which matches no element.
std::vector<std::string> Steps(const char* path, bool& anywhere) {
  std::vector<std::string> steps;
  anywhere = path[1] == '/';
  std::string rest = path + (anywhere ? 2 : 1);
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    steps.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return steps;
}

// Compares the steps with the innermost open elements. With root, a, b open and the steps a, b,
// off is 1: the path matches if anywhere is set, and fails otherwise because the depths differ. A
// step of "*" accepts any name.
bool StackMatches(const std::vector<std::string>& stack, const std::vector<std::string>& steps, bool anywhere) {
  if (stack.size() < steps.size() || (!anywhere && stack.size() != steps.size())) return false;
  size_t off = stack.size() - steps.size();
  for (size_t k = 0; k < steps.size(); k++)
    if (steps[k] != "*" && stack[off + k] != steps[k]) return false;
  return true;
}

// Where the content of the first matching element lies in the bytes. For an
// empty-element tag, begin is the tag's start and end its end, and empty is
// set.
struct Span {
  size_t begin = 0, end = 0;
  bool empty = false;
  std::string name;
};

// Skips a markup construct starting at i; returns the index after it, or
// npos when it is not closed.
size_t SkipTo(const std::string& b, size_t i, const char* close) {
  size_t at = b.find(close, i);
  return at == std::string::npos ? at : at + strlen(close);
}

// The end of a tag starting at i (the index after its ">"), quotes skipped.
size_t TagEnd(const std::string& b, size_t i) {
  // A ">" inside a quoted attribute value is legal XML and must not end the tag.
  char quote = 0;
  for (size_t k = i; k < b.size(); k++) {
    char c = b[k];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return k + 1;
    }
  }
  return std::string::npos;
}

// Scans the raw bytes while keeping the names of the open elements on a stack, and stops at the
// first match in document order. End tag names are not compared, so the bytes must already have
// parsed as well-formed. An unclosed construct sets i to npos, which ends the loop with false.
bool FindElement(const std::string& b, const std::vector<std::string>& steps, bool anywhere, Span& span) {
  std::vector<std::string> stack;
  size_t target = std::string::npos;  // stack depth of the open match
  size_t i = 0;
  while (i < b.size()) {
    size_t lt = b.find('<', i);
    if (lt == std::string::npos) return false;
    // Comments and CDATA sections must be tested before the general "<!" case, which would take
    // them for declarations. Tags written inside them are skipped and never match.
    if (b.compare(lt, 4, "<!--") == 0) {
      i = SkipTo(b, lt + 4, "-->");
    } else if (b.compare(lt, 9, "<![CDATA[") == 0) {
      i = SkipTo(b, lt + 9, "]]>");
    } else if (b.compare(lt, 2, "<?") == 0) {
      i = SkipTo(b, lt + 2, "?>");
    } else if (b.compare(lt, 2, "<!") == 0) {
      // A declaration, with an internal subset in brackets.
      int depth = 0;
      char quote = 0;
      size_t k = lt + 2;
      for (; k < b.size(); k++) {
        char c = b[k];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          depth++;
        } else if (c == ']') {
          depth--;
        } else if (c == '>' && depth <= 0) {
          break;
        }
      }
      i = k < b.size() ? k + 1 : std::string::npos;
    } else if (b.compare(lt, 2, "</") == 0) {
      size_t end = TagEnd(b, lt);
      if (end == std::string::npos || stack.empty()) return false;
      // Only the end tag that brings the stack back to the depth of the match closes it, so nested
      // elements of the same name do not end the span early.
      if (target == stack.size()) {
        span.end = lt;
        return true;
      }
      stack.pop_back();
      i = end;
    } else {
      size_t end = TagEnd(b, lt);
      if (end == std::string::npos) return false;
      size_t n = lt + 1;
      while (n < end && !isspace((unsigned char)b[n]) && b[n] != '/' && b[n] != '>') n++;
      std::string name = b.substr(lt + 1, n - lt - 1);
      // end is the index after ">", so end - 2 is the character just before it: in "<a/>" end is 4
      // and index 2 holds the slash.
      bool selfClosing = b[end - 2] == '/';
      stack.push_back(name);
      if (target == std::string::npos && StackMatches(stack, steps, anywhere)) {
        span.name = name;
        if (selfClosing) {
          span.begin = lt;
          span.end = end;
          span.empty = true;
          return true;
        }
        span.begin = end;
        target = stack.size();
      }
      if (selfClosing) stack.pop_back();
      i = end;
    }
  }
  return false;
}

}  // namespace

CXmlDomFile::CXmlDomFile() = default;
CXmlDomFile::~CXmlDomFile() = default;

// m_shiftJis keeps its value here; Load sets it again before it parses.
void CXmlDomFile::Release() {
  m_doc.Clear();
  m_bytes.clear();
  m_loaded = false;
}

// Rebuilds m_doc from m_bytes, so that reading and editing see the same content. After a failure
// m_loaded is false, and reading, editing and saving are refused until a file loads.
bool CXmlDomFile::Parse() {
  m_loaded = m_doc.LoadBuffer(m_bytes.data(), m_bytes.size(), "", false) == pfxml::kOk;
  return m_loaded;
}

bool CXmlDomFile::Load(const char* path) {
  // The previous file is dropped first, so a failed load leaves the object empty instead of
  // holding old content.
  Release();
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
  ULONGLONG size = file.GetLength();
  // Label formats are small; a file beyond this is not one.
  if (size > 16 * 1024 * 1024) return false;
  m_bytes.resize((size_t)size);
  // The size test keeps an empty file from indexing into an empty string; a short read counts as
  // failure.
  if (size && file.Read(&m_bytes[0], (UINT)size) != size) {
    m_bytes.clear();
    return false;
  }
  file.Close();
  std::string enc = DeclaredEncoding(m_bytes);
  // Decides how SetNodeText stores new text: as the CP932 bytes it was given, or converted to
  // UTF-8.
  m_shiftJis = enc == "shift_jis" || enc == "sjis" || enc == "x-sjis" || enc == "windows-31j" || enc == "cp932" ||
               enc == "ms_kanji";
  return Parse();
}

bool CXmlDomFile::GetNodeText(const char* xpath, CString& text) const {
  text.Empty();
  if (!m_loaded) return false;
  pfxml::DomNode n = m_doc.SelectSingleNode(xpath);
  if (!n) return false;
  text = n.Text().c_str();
  return true;
}

// The text is expected in CP932. The parsed document confirms that the element exists, then
// FindElement locates it in m_bytes, where the edit is made.
bool CXmlDomFile::SetNodeText(const char* xpath, const char* text) {
  if (!m_loaded || !xpath || xpath[0] != '/') return false;
  if (!m_doc.SelectSingleNode(xpath)) return false;
  // UTF-16 files are read but not edited in place.
  if (m_bytes.size() >= 2 && ((unsigned char)m_bytes[0] == 0xFF || (unsigned char)m_bytes[0] == 0xFE)) return false;
  bool anywhere = false;
  std::vector<std::string> steps = Steps(xpath, anywhere);
  Span span;
  if (!FindElement(m_bytes, steps, anywhere, span)) return false;
  std::string value = text ? text : "";
  if (!m_shiftJis) {
    std::u16string wide = pfxml::Cp932ToUtf16(value);
    std::string utf8;
    for (size_t k = 0; k < wide.size(); k++) {
      unsigned cp = wide[k];
      // Joins a surrogate pair into one code point: D842 DF9F gives 0x10000 + (0x42 << 10) + 0x39F
      // = 0x20B9F. The increment of k consumes the second half.
      if (cp >= 0xD800 && cp <= 0xDBFF && k + 1 < wide.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++k] - 0xDC00);
      if (cp < 0x80) {
        utf8 += (char)cp;
      } else if (cp < 0x800) {
        utf8 += (char)(0xC0 | (cp >> 6));
        utf8 += (char)(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        // Three bytes for the rest of the basic plane, which holds the kanji of CP932: U+5DE5
        // becomes E5 B7 A5.
        utf8 += (char)(0xE0 | (cp >> 12));
        utf8 += (char)(0x80 | ((cp >> 6) & 0x3F));
        utf8 += (char)(0x80 | (cp & 0x3F));
      } else {
        utf8 += (char)(0xF0 | (cp >> 18));
        utf8 += (char)(0x80 | ((cp >> 12) & 0x3F));
        utf8 += (char)(0x80 | ((cp >> 6) & 0x3F));
        utf8 += (char)(0x80 | (cp & 0x3F));
      }
    }
    value = utf8;
  }
  value = Escape(value);
  if (span.empty) {
    // <name attrs/> becomes <name attrs>text</name>.
    std::string tag = m_bytes.substr(span.begin, span.end - span.begin);
    // The last slash is the one of "/>", so slashes in attribute values survive: <t a="x/y" />
    // becomes <t a="x/y">text</t>.
    size_t slash = tag.rfind('/');
    std::string open = tag.substr(0, slash);
    while (!open.empty() && isspace((unsigned char)open.back())) open.pop_back();
    m_bytes.replace(span.begin, span.end - span.begin, open + ">" + value + "</" + span.name + ">");
  } else {
    // Everything between the two tags goes, child elements and comments included.
    m_bytes.replace(span.begin, span.end - span.begin, value);
  }
  // Parsing again lets GetNodeText return the new text and makes the spans of later edits refer to
  // current bytes.
  return Parse();
}

bool CXmlDomFile::Save(const char* path) const {
  if (!m_loaded || !path) return false;
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  // CFile reports a failed write or close by throwing, so both calls are inside the try; the
  // caught exception object has to be released with Delete.
  try {
    file.Write(m_bytes.data(), (UINT)m_bytes.size());
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    return false;
  }
  return true;
}
