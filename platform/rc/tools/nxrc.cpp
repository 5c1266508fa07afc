// nxrc: the resource compiler. Reads a resource script (.rc) in the usual
// syntax, runs it through the C preprocessor (with RC_INVOKED defined, as
// resource compilers do), parses the resource statements and writes one C++
// file holding the module's resource tables (rc/resdata.h), which registers
// them with the resource runtime when the module is loaded.
//
//   nxrc --module <name> [--cpp <preprocessor>] [--script-include <dir>]
//        [-I <dir>]... [-D <macro>]... [--depfile <file>]
//        [--version-table <dir>] -o <out.cpp> <script.rc>
//
// Texts are turned into code page 932 bytes and written as byte escapes, so
// the generated file means the same whatever the compiler's character sets.
// Errors are reported as "file:line: error: message" with a non-zero exit.
#include <errno.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "rc/resdata.h"
#include "rc/verblock.h"
#include "win/winres.h"

namespace {

// ---- Errors ----------------------------------------------------------------

struct Location {
  std::string file;
  int line = 0;
};

struct CompileError : std::runtime_error {
  Location where;
  CompileError(const Location& w, const std::string& msg) : std::runtime_error(msg), where(w) {}
};

[[noreturn]] void Fail(const Location& w, const std::string& msg) { throw CompileError(w, msg); }

std::string ReadFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (ok) *ok = false;
    return {};
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (ok) *ok = true;
  return ss.str();
}

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    int n;
    if (c < 0x80) n = 0;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2) n = 1;
    else if ((c & 0xF0) == 0xE0) n = 2;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) n = 3;
    else return false;
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size() || ((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

bool HasNonAscii(const std::string& s) {
  for (unsigned char c : s) if (c >= 0x80) return true;
  return false;
}

// ---- Text conversion to code page 932 ---------------------------------------

// Characters that Windows' code page 932 maps but the iconv table may not
// (the Microsoft variants of a few symbols).
const std::map<char32_t, uint16_t> kCp932Extra = {
    {0x301C, 0x8160}, {0x2016, 0x8161}, {0x2212, 0x817C}, {0x00A2, 0x8191},
    {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x2014, 0x815C}, {0x00A6, 0xFA55}};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) out += char(cp);
  else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
  else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
}

// UTF-8 -> CP932; false with the offending character on failure.
bool Utf8ToCp932(const std::string& in, std::string& out, std::string& bad) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == (iconv_t)-1) { bad = "(no CP932 converter)"; return false; }
  size_t i = 0;
  bool ok = true;
  while (i < in.size()) {
    // Convert one character at a time so that unmapped ones can fall back.
    unsigned char c = (unsigned char)in[i];
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    if (i + len > in.size()) { ok = false; bad = in.substr(i); break; }
    std::string ch = in.substr(i, len);
    char buf[8];
    char* src = &ch[0];
    size_t srcLeft = ch.size();
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) {
      char32_t cp = 0;
      if (len == 1) cp = c;
      else if (len == 2) cp = ((c & 0x1F) << 6) | (in[i + 1] & 0x3F);
      else if (len == 3) cp = ((c & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
      else cp = ((c & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) | ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F);
      auto it = kCp932Extra.find(cp);
      if (it == kCp932Extra.end()) { ok = false; bad = ch; break; }
      out += char(it->second >> 8);
      out += char(it->second & 0xFF);
    } else {
      out.append(buf, sizeof buf - dstLeft);
    }
    i += len;
  }
  iconv_close(cd);
  return ok;
}

// Text of a script in another code page -> UTF-8.
bool ToUtf8(const std::string& in, const std::string& codePage, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", codePage.c_str());
  if (cd == (iconv_t)-1) return false;
  std::string src = in;
  std::vector<char> buf(in.size() * 4 + 8);
  char* s = &src[0];
  size_t sl = src.size();
  char* d = buf.data();
  size_t dl = buf.size();
  bool ok = iconv(cd, &s, &sl, &d, &dl) != (size_t)-1;
  iconv_close(cd);
  if (ok) out.assign(buf.data(), buf.size() - dl);
  return ok;
}

// CP932 -> UTF-16LE bytes (wide strings in raw data).
bool Cp932ToUtf16(const std::string& in, std::string& out) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  if (cd == (iconv_t)-1) return false;
  std::string src = in;
  std::vector<char> buf(in.size() * 4 + 8);
  char* s = &src[0];
  size_t sl = src.size();
  char* d = buf.data();
  size_t dl = buf.size();
  bool ok = iconv(cd, src.empty() ? nullptr : &s, &sl, &d, &dl) != (size_t)-1;
  iconv_close(cd);
  if (ok) out.assign(buf.data(), buf.size() - dl);
  return ok;
}

// ---- Tokens ------------------------------------------------------------------

enum class Tok { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;      // identifier, punctuation, or the string's CP932 bytes
  uint32_t value = 0;    // numbers
  bool isLong = false;   // number with an L suffix
  bool wide = false;     // L"..." string
  Location where;
};

struct SourceFile {
  bool utf8 = true;      // encoding of the file's texts: UTF-8,
  std::string codePage;  // or this iconv code page ("CP932", "CP1252", ...)
};

class Lexer {
 public:
  Lexer(const std::string& text, std::set<std::string>& files) : text_(text), files_(files) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    bool lineStart = true;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') { ++line_; ++pos_; lineStart = true; continue; }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') { ++pos_; continue; }
      if (c == '#' && lineStart) { Directive(); continue; }
      lineStart = false;
      Token t;
      t.where = {file_, line_};
      if (std::isalpha((unsigned char)c) || c == '_') {
        if ((c == 'L' || c == 'l') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          ++pos_;
          t.kind = Tok::String;
          t.wide = true;
          t.text = StringLiteral(t.where, true);
        } else {
          size_t b = pos_;
          while (pos_ < text_.size() && (std::isalnum((unsigned char)text_[pos_]) || text_[pos_] == '_')) ++pos_;
          t.kind = Tok::Ident;
          t.text = text_.substr(b, pos_ - b);
        }
      } else if (std::isdigit((unsigned char)c)) {
        t.kind = Tok::Number;
        Number(t);
      } else if (c == '"') {
        t.kind = Tok::String;
        t.text = StringLiteral(t.where, false);
      } else if (c == '\'') {
        Fail(t.where, "character constants are not supported in resource scripts");
      } else {
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++pos_;
      }
      out.push_back(std::move(t));
    }
    Token end;
    end.where = {file_, line_};
    out.push_back(end);
    return out;
  }

 private:
  void Directive() {
    size_t eol = text_.find('\n', pos_);
    if (eol == std::string::npos) eol = text_.size();
    std::string d = text_.substr(pos_ + 1, eol - pos_ - 1);
    pos_ = eol;
    size_t i = d.find_first_not_of(" \t");
    if (i == std::string::npos) return;
    d = d.substr(i);
    if (d.compare(0, 5, "line ") == 0) d = d.substr(5);
    if (std::isdigit((unsigned char)d[0])) {
      // Line marker: # <line> "<file>" flags — the next line has that number.
      int ln = std::atoi(d.c_str());
      size_t q1 = d.find('"');
      if (q1 != std::string::npos) {
        size_t q2 = d.find('"', q1 + 1);
        std::string f = d.substr(q1 + 1, q2 - q1 - 1);
        SetFile(f);
      }
      line_ = ln - 1;  // the newline that ends the marker advances it
      return;
    }
    if (d.compare(0, 6, "pragma") == 0) {
      std::string p = d.substr(6);
      p.erase(std::remove_if(p.begin(), p.end(), [](char ch) { return ch == ' ' || ch == '\t'; }), p.end());
      if (p.compare(0, 10, "code_page(") == 0) {
        std::string arg = p.substr(10, p.find(')') - 10);
        if (arg == "65001") current_->utf8 = true;
        else if (arg == "932" || arg == "1252" || arg == "1200") {
          // Scripts kept as UTF-8 often still carry the code page they were
          // made with; a file that is valid UTF-8 with non-ASCII text is
          // read as UTF-8 (Shift-JIS text with kanji never is).
          current_->utf8 = fileIsUtf8WithText_[file_];
          current_->codePage = "CP" + arg;
          if (arg == "1200") Fail({file_, line_}, "UTF-16 scripts are not supported; save the script as UTF-8");
        } else if (arg != "DEFAULT") {
          Fail({file_, line_}, "unsupported code page " + arg);
        }
      }
    }
  }

  void SetFile(const std::string& f) {
    file_ = f;
    if (f.empty() || f[0] == '<') { current_ = &builtin_; return; }
    auto it = sources_.find(f);
    if (it == sources_.end()) {
      files_.insert(f);
      bool ok = false;
      std::string content = ReadFile(f, &ok);
      SourceFile s;
      s.utf8 = !ok || IsValidUtf8(content);
      s.codePage = "CP932";
      fileIsUtf8WithText_[f] = ok && s.utf8 && HasNonAscii(content);
      it = sources_.emplace(f, s).first;
    }
    current_ = &it->second;
  }

  void Number(Token& t) {
    size_t b = pos_;
    uint64_t v = 0;
    if (text_[pos_] == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
      pos_ += 2;
      size_t digits = 0;
      while (pos_ < text_.size() && std::isxdigit((unsigned char)text_[pos_])) {
        v = v * 16 + (std::isdigit((unsigned char)text_[pos_]) ? text_[pos_] - '0' : (std::tolower(text_[pos_]) - 'a' + 10));
        ++pos_;
        ++digits;
      }
      if (!digits) Fail(t.where, "malformed number '" + text_.substr(b, pos_ - b) + "'");
    } else {
      while (pos_ < text_.size() && std::isdigit((unsigned char)text_[pos_])) {
        v = v * 10 + (text_[pos_] - '0');
        ++pos_;
      }
    }
    while (pos_ < text_.size() && (text_[pos_] == 'L' || text_[pos_] == 'l' || text_[pos_] == 'U' || text_[pos_] == 'u')) {
      if (text_[pos_] == 'L' || text_[pos_] == 'l') t.isLong = true;
      ++pos_;
    }
    if (pos_ < text_.size() && (std::isalnum((unsigned char)text_[pos_]) || text_[pos_] == '_'))
      Fail(t.where, "malformed number '" + text_.substr(b, pos_ - b + 1) + "'");
    if (v > 0xFFFFFFFFull) Fail(t.where, "number too large: " + text_.substr(b, pos_ - b));
    t.value = uint32_t(v);
    t.text = text_.substr(b, pos_ - b);
  }

  // Decodes a literal: "" is a quote, the usual backslash escapes; numeric
  // escapes give bytes as they are, the rest is converted from the file's
  // encoding to code page 932.
  std::string StringLiteral(const Location& where, bool wide) {
    ++pos_;  // opening quote
    std::string out, pending;
    auto flush = [&]() {
      if (pending.empty()) return;
      std::string utf8;
      if (current_->utf8) {
        utf8 = pending;
      } else if (current_->codePage == "CP932") {
        out += pending;
      } else if (!ToUtf8(pending, current_->codePage, utf8)) {
        Fail(where, "text is not valid in code page " + current_->codePage.substr(2));
      }
      std::string bad;
      if (!utf8.empty() && !Utf8ToCp932(utf8, out, bad)) Fail(where, "text cannot be represented in code page 932: '" + bad + "'");
      pending.clear();
    };
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') Fail(where, "unterminated string");
      char c = text_[pos_];
      if (c == '"') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          pending += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      if (c != '\\') {
        pending += c;
        ++pos_;
        continue;
      }
      ++pos_;
      if (pos_ >= text_.size()) Fail(where, "unterminated string");
      char e = text_[pos_++];
      switch (e) {
        case 'n': pending += '\n'; break;
        case 't': pending += '\t'; break;
        case 'r': pending += '\r'; break;
        case 'a': pending += '\a'; break;
        case 'b': pending += '\b'; break;
        case 'f': pending += '\f'; break;
        case 'v': pending += '\v'; break;
        case '\\': pending += '\\'; break;
        case '"': pending += '"'; break;
        case '\'': pending += '\''; break;
        case 'x': case 'X': {
          unsigned v = 0;
          int n = 0, maxDigits = wide ? 4 : 2;
          while (n < maxDigits && pos_ < text_.size() && std::isxdigit((unsigned char)text_[pos_])) {
            char h = text_[pos_++];
            v = v * 16 + (std::isdigit((unsigned char)h) ? h - '0' : (std::tolower(h) - 'a' + 10));
            ++n;
          }
          if (!n) Fail(where, "\\x used with no following hex digits");
          if (wide && v >= 0x80) {
            flush();
            std::string u, bad;
            AppendUtf8(u, v);
            if (!Utf8ToCp932(u, out, bad)) Fail(where, "text cannot be represented in code page 932");
          } else {
            flush();
            out += char(v);
          }
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned v = unsigned(e - '0');
            int n = 1;
            while (n < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7') {
              v = v * 8 + unsigned(text_[pos_++] - '0');
              ++n;
            }
            flush();
            out += char(v & 0xFF);
          } else {
            // Unknown escapes keep their backslash, as resource compilers do.
            pending += '\\';
            pending += e;
          }
      }
    }
    flush();
    return out;
  }

  const std::string& text_;
  std::set<std::string>& files_;
  size_t pos_ = 0;
  int line_ = 1;
  std::string file_ = "<input>";
  SourceFile builtin_;
  SourceFile* current_ = &builtin_;
  std::map<std::string, SourceFile> sources_;
  std::map<std::string, bool> fileIsUtf8WithText_;
};

// ---- Output helpers ------------------------------------------------------

// A C++ string literal made of the bytes, with everything but plain ASCII
// written as octal escapes.
std::string CLiteral(const std::string& bytes) {
  std::string out = "\"";
  size_t col = 0;
  for (unsigned char c : bytes) {
    if (col > 100) {
      out += "\"\n    \"";
      col = 0;
    }
    if (std::isalnum(c) || (c >= 0x20 && c < 0x7F && std::strchr(" !#%&'()*+,-./:;<=>[]^_{|}~@$`", c))) {
      out += char(c);
      ++col;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
      col += 4;
    }
  }
  out += "\"";
  return out;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = (char)std::toupper((unsigned char)c);
  return s;
}

// ---- Parsed resources ------------------------------------------------------

struct ResName {
  bool isName = false;
  uint16_t id = 0;
  std::string name;   // upper-cased
  std::string Describe() const { return isName ? name : std::to_string(id); }
  bool operator<(const ResName& o) const { return std::tie(isName, id, name) < std::tie(o.isName, o.id, o.name); }
};

struct OutEntry {
  uint16_t typeId = 0;
  std::string typeName;  // upper-cased, empty for ordinal types
  ResName name;
  uint16_t language = 0;
  std::string dataExpr;  // C++ expression of the data pointer
  std::string sizeExpr;
  Location where;
};

class Compiler {
 public:
  Compiler(std::vector<Token> tokens, std::string module, std::string scriptDir)
      : toks_(std::move(tokens)), module_(std::move(module)), scriptDir_(std::move(scriptDir)) {}

  void Run() {
    while (Peek().kind != Tok::End) Statement();
  }

  std::string Generate() const;
  const std::vector<std::string>& EmbeddedFiles() const { return embedded_; }
  bool HasVersion() const { return hasVersion_; }
  const rc::VersionInfo& Version() const { return versionView_; }

 private:
  // -- token access
  const Token& Peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  const Token& Next() {
    const Token& t = toks_[pos_];
    if (pos_ + 1 < toks_.size()) ++pos_;
    return t;
  }
  bool IsPunct(const Token& t, char c) const { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c; }
  bool IsKeyword(const Token& t, const char* kw) const { return t.kind == Tok::Ident && Upper(t.text) == kw; }
  bool AcceptPunct(char c) {
    if (IsPunct(Peek(), c)) { Next(); return true; }
    return false;
  }
  bool AcceptKeyword(const char* kw) {
    if (IsKeyword(Peek(), kw)) { Next(); return true; }
    return false;
  }
  void ExpectComma() {
    if (!AcceptPunct(',')) Fail(Peek().where, "expected ',' before " + Describe(Peek()));
  }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::End: return "end of file";
      case Tok::String: return "string";
      case Tok::Number: return "'" + t.text + "'";
      default: return "'" + t.text + "'";
    }
  }
  bool AtBegin() const { return IsKeyword(Peek(), "BEGIN") || IsPunct(Peek(), '{'); }
  bool AtEnd() const { return IsKeyword(Peek(), "END") || IsPunct(Peek(), '}'); }
  void ExpectBegin() {
    if (!AtBegin()) Fail(Peek().where, "expected BEGIN or '{', found " + Describe(Peek()));
    Next();
  }
  void ExpectEndOf(const Location& start, const char* what) {
    if (Peek().kind == Tok::End) Fail(start, std::string("missing END of ") + what);
  }

  std::string ExpectString() {
    if (Peek().kind != Tok::String) Fail(Peek().where, "expected a string, found " + Describe(Peek()));
    std::string s = Next().text;
    while (Peek().kind == Tok::String) s += Next().text;  // adjacent literals join
    return s;
  }

  // -- expressions
  struct Value {
    uint32_t v = 0;
    bool isLong = false;
  };
  bool StartsExpr(const Token& t) const {
    return t.kind == Tok::Number || IsPunct(t, '(') || IsPunct(t, '-') || IsPunct(t, '~') || IsPunct(t, '+') || IsPunct(t, '!');
  }
  Value Primary() {
    const Token& t = Peek();
    if (t.kind == Tok::Number) {
      Next();
      return {t.value, t.isLong};
    }
    if (IsPunct(t, '(')) {
      Next();
      Value v = Expr();
      if (!AcceptPunct(')')) Fail(Peek().where, "expected ')'");
      return v;
    }
    if (t.kind == Tok::Ident) Fail(t.where, "undefined symbol '" + t.text + "'");
    Fail(t.where, "expected a number, found " + Describe(t));
  }
  Value Unary() {
    if (AcceptPunct('-')) { Value v = Unary(); v.v = 0u - v.v; return v; }
    if (AcceptPunct('+')) return Unary();
    if (AcceptPunct('~')) { Value v = Unary(); v.v = ~v.v; return v; }
    if (AcceptPunct('!')) { Value v = Unary(); v.v = !v.v; return v; }
    return Primary();
  }
  Value Mul() {
    Value a = Unary();
    for (;;) {
      if (IsPunct(Peek(), '*')) { Next(); Value b = Unary(); a.v *= b.v; a.isLong |= b.isLong; }
      else if (IsPunct(Peek(), '/') || IsPunct(Peek(), '%')) {
        bool div = IsPunct(Next(), '/');
        const Location w = Peek().where;
        Value b = Unary();
        if (b.v == 0) Fail(w, "division by zero");
        a.v = div ? a.v / b.v : a.v % b.v;
        a.isLong |= b.isLong;
      } else return a;
    }
  }
  Value Add() {
    Value a = Mul();
    for (;;) {
      if (IsPunct(Peek(), '+')) { Next(); Value b = Mul(); a.v += b.v; a.isLong |= b.isLong; }
      else if (IsPunct(Peek(), '-')) { Next(); Value b = Mul(); a.v -= b.v; a.isLong |= b.isLong; }
      else return a;
    }
  }
  Value And() {
    Value a = Add();
    while (IsPunct(Peek(), '&')) { Next(); Value b = Add(); a.v &= b.v; a.isLong |= b.isLong; }
    return a;
  }
  Value Xor() {
    Value a = And();
    while (IsPunct(Peek(), '^')) { Next(); Value b = And(); a.v ^= b.v; a.isLong |= b.isLong; }
    return a;
  }
  Value Expr() {
    Value a = Xor();
    while (IsPunct(Peek(), '|')) { Next(); Value b = Xor(); a.v |= b.v; a.isLong |= b.isLong; }
    return a;
  }
  uint32_t Number() { return Expr().v; }
  // A number that must fit in the given largest value.
  uint32_t Bounded(uint32_t max, const char* what) {
    const Location w = Peek().where;
    uint32_t v = Number();
    if (v > max) Fail(w, std::string(what) + " out of range: " + std::to_string(v));
    return v;
  }

  // Style expression: terms joined by '|', "NOT x" clears x from what came
  // before (starting with the statement's default style).
  uint32_t Style(uint32_t start) {
    uint32_t v = start;
    for (;;) {
      if (AcceptKeyword("NOT")) v &= ~Xor().v;
      else v |= Xor().v;
      if (!AcceptPunct('|')) return v;
    }
  }

  // -- names
  ResName Name() {
    const Token& t = Peek();
    ResName n;
    if (t.kind == Tok::Ident) {
      n.isName = true;
      n.name = Upper(Next().text);
    } else if (t.kind == Tok::String) {
      n.isName = true;
      n.name = Upper(ExpectString());
    } else {
      const Location w = t.where;
      uint32_t v = Number();
      if (v > 0xFFFF) Fail(w, "resource number out of range: " + std::to_string(v));
      n.id = uint16_t(v);
    }
    return n;
  }

  // Memory options and the optional LANGUAGE / CHARACTERISTICS / VERSION
  // statements of a resource header.
  void ResourceOptions(uint16_t& language) {
    static const char* kMem[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};
    for (;;) {
      bool any = false;
      for (const char* m : kMem) {
        if (AcceptKeyword(m)) { any = true; break; }
      }
      if (any) continue;
      if (AcceptKeyword("LANGUAGE")) { language = Language(); continue; }
      if (AcceptKeyword("CHARACTERISTICS") || AcceptKeyword("VERSION")) { Number(); continue; }
      return;
    }
  }

  uint16_t Language() {
    uint32_t primary = Number();
    ExpectComma();
    uint32_t sub = Number();
    return uint16_t((sub << 10) | (primary & 0x3FF));
  }

  // -- statements
  void Statement();
  void StringTable(const Location& start);
  void Dialog(const ResName& name, bool ex, const Location& start);
  void Menu(const ResName& name, bool ex, const Location& start);
  std::string MenuItems(bool ex, const Location& start, int& count);
  void Accelerators(const ResName& name, const Location& start);
  void Toolbar(const ResName& name, const Location& start);
  void VersionInfo(const ResName& name, const Location& start);
  void DlgInit(const ResName& name, const Location& start);
  void FileOrData(const ResName& name, uint16_t typeId, const std::string& typeName, const Location& start);
  std::string RawData(const Location& start);
  void SkipBlock(const Location& start);
  std::string LoadFile(const std::string& fileName, const Location& where);

  void AddEntry(OutEntry e) {
    for (const OutEntry& o : entries_) {
      if (o.typeId == e.typeId && o.typeName == e.typeName && o.name.isName == e.name.isName && o.name.id == e.name.id &&
          o.name.name == e.name.name && o.language == e.language) {
        Fail(e.where, "duplicate resource: " + (e.typeName.empty() ? "type " + std::to_string(e.typeId) : e.typeName) +
                          ", name " + e.name.Describe() + " (first defined at " + o.where.file + ":" + std::to_string(o.where.line) + ")");
      }
    }
    entries_.push_back(std::move(e));
  }
  std::string NewName(const char* prefix) { return std::string(prefix) + std::to_string(counter_++); }

  std::vector<Token> toks_;
  size_t pos_ = 0;
  std::string module_;
  std::string scriptDir_;
  uint16_t language_ = 0;
  int counter_ = 0;
  std::ostringstream defs_;
  std::vector<OutEntry> entries_;
  std::vector<std::string> embedded_;
  // Version information kept for the program folder's version table.
  bool hasVersion_ = false;
  struct VerTable {
    std::string lang;
    std::vector<std::pair<std::string, std::string>> values;
  };
  std::vector<VerTable> verTables_;
  std::vector<DWORD> verTranslations_;
  std::vector<std::vector<rc::VersionValue>> verValueViews_;
  std::vector<rc::VersionStringTable> verTableViews_;
  rc::VersionInfo versionView_{};
};

void Compiler::Statement() {
  const Token& first = Peek();
  const Location start = first.where;
  if (AcceptKeyword("LANGUAGE")) {
    language_ = Language();
    return;
  }
  if (AcceptKeyword("STRINGTABLE")) {
    StringTable(start);
    return;
  }
  if (first.kind != Tok::Ident && first.kind != Tok::String && !StartsExpr(first))
    Fail(start, "expected a resource statement, found " + Describe(first));
  ResName name = Name();
  const Token& typeTok = Peek();
  if (typeTok.kind == Tok::End) Fail(typeTok.where, "expected a resource type after '" + name.Describe() + "'");
  if (typeTok.kind == Tok::Ident) {
    std::string kw = Upper(typeTok.text);
    Next();
    if (kw == "DIALOG" || kw == "DIALOGEX") return Dialog(name, kw == "DIALOGEX", start);
    if (kw == "MENU" || kw == "MENUEX") return Menu(name, kw == "MENUEX", start);
    if (kw == "ACCELERATORS") return Accelerators(name, start);
    if (kw == "TOOLBAR") return Toolbar(name, start);
    if (kw == "VERSIONINFO") return VersionInfo(name, start);
    if (kw == "DLGINIT") return DlgInit(name, start);
    if (kw == "TEXTINCLUDE" || kw == "DESIGNINFO" || kw == "AFX_DIALOG_LAYOUT" || kw == "DLGINCLUDE" || kw == "GUIDELINES") {
      uint16_t lang = language_;
      ResourceOptions(lang);
      if (Peek().kind == Tok::String) ExpectString();
      else SkipBlock(start);
      return;
    }
    static const std::map<std::string, uint16_t> kTypes = {
        {"BITMAP", rc::kBitmap}, {"ICON", rc::kIcon}, {"CURSOR", rc::kCursor}, {"RCDATA", rc::kRcData},
        {"HTML", rc::kHtml}, {"MESSAGETABLE", rc::kMessageTable}, {"FONT", rc::kFont}, {"MANIFEST", rc::kManifest},
        {"ANICURSOR", 21}, {"ANIICON", 22}, {"PLUGPLAY", 19}, {"VXD", 20}};
    auto it = kTypes.find(kw);
    if (it != kTypes.end()) return FileOrData(name, it->second, "", start);
    return FileOrData(name, 0, kw, start);  // a type of the module's own
  }
  if (typeTok.kind == Tok::String) {
    std::string t = Upper(ExpectString());
    return FileOrData(name, 0, t, start);
  }
  if (StartsExpr(typeTok)) {
    const Location w = typeTok.where;
    uint32_t t = Number();
    if (t == 0 || t > 0xFFFF) Fail(w, "resource type out of range: " + std::to_string(t));
    return FileOrData(name, uint16_t(t), "", start);
  }
  Fail(typeTok.where, "expected a resource type, found " + Describe(typeTok));
}

void Compiler::SkipBlock(const Location& start) {
  while (!AtBegin()) {
    if (Peek().kind == Tok::End) Fail(start, "missing BEGIN");
    Next();
  }
  int depth = 0;
  do {
    if (Peek().kind == Tok::End) Fail(start, "missing END");
    if (AtBegin()) ++depth;
    else if (AtEnd()) --depth;
    Next();
  } while (depth > 0);
}

void Compiler::StringTable(const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  ExpectBegin();
  while (!AtEnd()) {
    ExpectEndOf(start, "STRINGTABLE");
    const Location w = Peek().where;
    uint32_t id = Number();
    if (id > 0xFFFF) Fail(w, "string id out of range: " + std::to_string(id));
    AcceptPunct(',');
    std::string text = ExpectString();
    OutEntry e;
    e.typeId = rc::kString;
    e.name.id = uint16_t(id);
    e.language = lang;
    e.where = w;
    e.dataExpr = CLiteral(text);
    e.sizeExpr = std::to_string(std::strlen(text.c_str()));
    for (const OutEntry& o : entries_) {
      if (o.typeId == rc::kString && o.typeName.empty() && o.name.id == id && o.language == lang)
        Fail(w, "duplicate string id " + std::to_string(id) + " (first defined at " + o.where.file + ":" + std::to_string(o.where.line) + ")");
    }
    entries_.push_back(std::move(e));
  }
  Next();
}

// Standard window classes by the names and numbers scripts use for them.
std::string ControlClass(const std::string& s) {
  static const char* kStd[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  for (const char* c : kStd) {
    if (Upper(s) == Upper(c)) return c;
  }
  return s;
}

void Compiler::Dialog(const ResName& name, bool ex, const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  int coords[4];
  for (int i = 0; i < 4; ++i) {
    if (i) ExpectComma();
    coords[i] = int32_t(Number());
  }
  uint32_t helpId = 0;
  if (ex && AcceptPunct(',')) helpId = Number();

  bool haveStyle = false, haveCaption = false, haveFont = false;
  uint32_t style = 0, exStyle = 0;
  std::string caption, fontFace, menuName, className;
  uint32_t menuOrdinal = 0, pointSize = 0, weight = 0, italic = 0, charset = 1;
  bool menuIsName = false, haveClass = false;
  for (;;) {
    if (AcceptKeyword("STYLE")) { style = Style(0); haveStyle = true; }
    else if (AcceptKeyword("EXSTYLE")) exStyle = Style(exStyle);
    else if (AcceptKeyword("CAPTION")) { caption = ExpectString(); haveCaption = true; }
    else if (AcceptKeyword("FONT")) {
      pointSize = Bounded(0xFFFF, "font size");
      ExpectComma();
      fontFace = ExpectString();
      haveFont = true;
      if (AcceptPunct(',')) {
        if (!IsPunct(Peek(), ',')) weight = Bounded(0xFFFF, "font weight");
        if (AcceptPunct(',')) {
          if (!IsPunct(Peek(), ',')) italic = Bounded(0xFF, "font italic flag");
          if (AcceptPunct(',')) charset = Bounded(0xFF, "font character set");
        }
      }
    } else if (AcceptKeyword("MENU")) {
      ResName m = Name();
      menuIsName = m.isName;
      menuName = m.name;
      menuOrdinal = m.id;
    } else if (AcceptKeyword("CLASS")) {
      if (Peek().kind == Tok::String) className = ExpectString();
      else className = std::to_string(Number());
      haveClass = true;
    } else if (AcceptKeyword("LANGUAGE")) lang = Language();
    else if (AcceptKeyword("CHARACTERISTICS") || AcceptKeyword("VERSION")) Number();
    else break;
  }
  if (!haveStyle) style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  if (haveCaption) style |= WS_CAPTION;
  if (haveFont) style |= DS_SETFONT;

  ExpectBegin();
  std::ostringstream items;
  int count = 0;
  while (!AtEnd()) {
    ExpectEndOf(start, "DIALOG");
    const Token& kwTok = Peek();
    if (kwTok.kind != Tok::Ident) Fail(kwTok.where, "expected a control statement, found " + Describe(kwTok));
    const std::string kw = Upper(kwTok.text);
    const Location cw = kwTok.where;
    Next();

    struct Form { const char* cls; uint32_t style; bool text; };
    static const std::map<std::string, Form> kForms = {
        {"LTEXT", {"Static", SS_LEFT | WS_GROUP, true}},
        {"RTEXT", {"Static", SS_RIGHT | WS_GROUP, true}},
        {"CTEXT", {"Static", SS_CENTER | WS_GROUP, true}},
        {"PUSHBUTTON", {"Button", BS_PUSHBUTTON | WS_TABSTOP, true}},
        {"DEFPUSHBUTTON", {"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true}},
        {"PUSHBOX", {"Button", BS_PUSHBOX | WS_TABSTOP, true}},
        {"CHECKBOX", {"Button", BS_CHECKBOX | WS_TABSTOP, true}},
        {"AUTOCHECKBOX", {"Button", BS_AUTOCHECKBOX | WS_TABSTOP, true}},
        {"STATE3", {"Button", BS_3STATE | WS_TABSTOP, true}},
        {"AUTO3STATE", {"Button", BS_AUTO3STATE | WS_TABSTOP, true}},
        {"RADIOBUTTON", {"Button", BS_RADIOBUTTON | WS_TABSTOP, true}},
        {"AUTORADIOBUTTON", {"Button", BS_AUTORADIOBUTTON | WS_TABSTOP, true}},
        {"GROUPBOX", {"Button", BS_GROUPBOX, true}},
        {"ICON", {"Static", SS_ICON, true}},
        {"EDITTEXT", {"Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false}},
        {"LISTBOX", {"ListBox", LBS_NOTIFY | WS_BORDER, false}},
        {"COMBOBOX", {"ComboBox", CBS_SIMPLE | WS_TABSTOP, false}},
        {"SCROLLBAR", {"ScrollBar", SBS_HORZ, false}},
    };
    const uint32_t base = WS_CHILD | WS_VISIBLE;
    bool textIsOrdinal = false;
    std::string text, cls;
    uint32_t textOrdinal = 0, id = 0, cstyle = 0, cexStyle = 0, chelp = 0;
    int pos[4] = {0, 0, 0, 0};

    auto controlText = [&]() {
      if (Peek().kind == Tok::String) text = ExpectString();
      else if (Peek().kind == Tok::Ident && !IsPunct(Peek(1), '|') && !IsPunct(Peek(1), '+')) text = Next().text;
      else {
        const Location w = Peek().where;
        uint32_t v = Number();
        if (v > 0xFFFF) Fail(w, "resource number out of range: " + std::to_string(v));
        textOrdinal = v;
        textIsOrdinal = true;
      }
    };
    auto coordinates = [&](int n) {
      for (int i = 0; i < n; ++i) {
        ExpectComma();
        pos[i] = int32_t(Number());
      }
    };
    if (kw == "CONTROL") {
      controlText();
      ExpectComma();
      id = Number();
      ExpectComma();
      if (Peek().kind == Tok::String) cls = ControlClass(ExpectString());
      else if (Peek().kind == Tok::Ident) cls = ControlClass(Next().text);
      else {
        const Location w = Peek().where;
        uint32_t c = Number();
        static const std::map<uint32_t, const char*> kAtoms = {{0x80, "Button"}, {0x81, "Edit"}, {0x82, "Static"},
                                                               {0x83, "ListBox"}, {0x84, "ScrollBar"}, {0x85, "ComboBox"}};
        auto it = kAtoms.find(c);
        if (it == kAtoms.end()) Fail(w, "unknown control class " + std::to_string(c));
        cls = it->second;
      }
      ExpectComma();
      cstyle = Style(base);
      coordinates(4);
      if (AcceptPunct(',')) cexStyle = Style(0);
      if (AcceptPunct(',')) chelp = Number();
    } else {
      auto it = kForms.find(kw);
      if (it == kForms.end()) Fail(cw, "unknown control statement '" + kwTok.text + "'");
      const Form& f = it->second;
      cls = f.cls;
      if (f.text) {
        controlText();
        ExpectComma();
      }
      id = Number();
      if (kw == "ICON") {
        coordinates(2);
        if (AcceptPunct(',')) {
          pos[2] = int32_t(Number());
          ExpectComma();
          pos[3] = int32_t(Number());
        }
      } else {
        coordinates(4);
      }
      cstyle = base | f.style;
      // A combo box's type (simple, drop-down, drop-down list) is the one
      // its style names; the default type applies only when it names none.
      const bool combo = kw == "COMBOBOX";
      if (combo) cstyle &= ~uint32_t(CBS_DROPDOWNLIST);
      if (AcceptPunct(',')) cstyle = Style(cstyle);
      if (combo && !(cstyle & CBS_DROPDOWNLIST)) cstyle |= CBS_SIMPLE;
      if (AcceptPunct(',')) cexStyle = Style(0);
      if (AcceptPunct(',')) chelp = Number();
    }
    std::string creation = "nullptr", creationSize = "0";
    if (ex && AtBegin()) {
      std::string data = RawData(cw);
      std::string n = NewName("cd");
      defs_ << "static const char " << n << "[] = " << CLiteral(data) << ";\n";
      creation = "reinterpret_cast<const BYTE*>(" + n + ")";
      creationSize = std::to_string(data.size());
    }
    if (!ex) id &= 0xFFFF;  // classic templates keep 16-bit ids
    items << "  {" << CLiteral(cls) << ", " << (textIsOrdinal ? "nullptr" : CLiteral(text)) << ", " << textOrdinal << ", "
          << id << "u, 0x" << std::hex << cstyle << "u, 0x" << cexStyle << std::dec << "u, " << int16_t(pos[0]) << ", "
          << int16_t(pos[1]) << ", " << int16_t(pos[2]) << ", " << int16_t(pos[3]) << ", " << chelp << "u, " << creation
          << ", " << creationSize << "},\n";
    ++count;
  }
  Next();

  std::string itemsName = NewName("dlgitems");
  if (count) defs_ << "static const rc::DialogItem " << itemsName << "[] = {\n" << items.str() << "};\n";
  std::string dlg = NewName("dlg");
  defs_ << "static const rc::DialogTemplate " << dlg << " = {" << (ex ? "true" : "false") << ", 0x" << std::hex << style
        << "u, 0x" << exStyle << std::dec << "u, " << int16_t(coords[0]) << ", " << int16_t(coords[1]) << ", "
        << int16_t(coords[2]) << ", " << int16_t(coords[3]) << ", " << (haveCaption ? CLiteral(caption) : "nullptr") << ", "
        << (menuIsName ? CLiteral(menuName) : "nullptr") << ", " << menuOrdinal << ", "
        << (haveClass ? CLiteral(className) : "nullptr") << ", " << (haveFont ? CLiteral(fontFace) : "nullptr") << ", "
        << pointSize << ", " << weight << ", " << italic << ", " << charset << ", " << helpId << "u, " << count << ", "
        << (count ? itemsName : "nullptr") << "};\n";
  OutEntry e;
  e.typeId = rc::kDialog;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = "&" + dlg;
  e.sizeExpr = "sizeof(" + dlg + ")";
  AddEntry(std::move(e));
}

std::string Compiler::MenuItems(bool ex, const Location& start, int& count) {
  ExpectBegin();
  std::ostringstream items;
  count = 0;
  while (!AtEnd()) {
    ExpectEndOf(start, "MENU");
    const Token& kwTok = Peek();
    const Location w = kwTok.where;
    bool popup;
    if (AcceptKeyword("MENUITEM")) popup = false;
    else if (AcceptKeyword("POPUP")) popup = true;
    else Fail(w, "expected MENUITEM or POPUP, found " + Describe(kwTok));

    std::string text;
    bool separator = false;
    uint32_t id = 0, flags = 0, help = 0;
    if (!popup && AcceptKeyword("SEPARATOR")) {
      separator = true;
      flags = MF_SEPARATOR;
    } else {
      text = ExpectString();
      if (ex) {
        // MENUITEM "text" [, id [, type [, state]]]; POPUP adds [, helpId].
        uint32_t* fields[4] = {&id, &flags, &flags, &help};
        for (int i = 0; i < (popup ? 4 : 3); ++i) {
          if (!AcceptPunct(',')) break;
          if (IsPunct(Peek(), ',') || AtBegin() || AtEnd() || IsKeyword(Peek(), "MENUITEM") || IsKeyword(Peek(), "POPUP")) continue;
          uint32_t v = Number();
          if (i == 1 || i == 2) *fields[i] |= v;
          else *fields[i] = v;
        }
      } else {
        if (!popup) {
          ExpectComma();
          id = Number();
        }
        // Options, separated by commas or blanks.
        for (;;) {
          bool comma = AcceptPunct(',');
          const Token& o = Peek();
          std::string kw = o.kind == Tok::Ident ? Upper(o.text) : "";
          uint32_t f = kw == "CHECKED" ? MF_CHECKED : kw == "GRAYED" ? MF_GRAYED : kw == "INACTIVE" ? MF_DISABLED
                     : kw == "MENUBARBREAK" ? MF_MENUBARBREAK : kw == "MENUBREAK" ? MF_MENUBREAK : kw == "HELP" ? MF_HELP : 0;
          if (!f) {
            if (comma) Fail(o.where, "unknown menu option " + Describe(o));
            break;
          }
          Next();
          flags |= f;
        }
      }
    }
    std::string children = "nullptr";
    int childCount = 0;
    if (popup) {
      flags |= MF_POPUP;
      std::string list = MenuItems(ex, start, childCount);
      if (childCount) {
        children = NewName("menuitems");
        defs_ << "static const rc::MenuItem " << children << "[] = {\n" << list << "};\n";
      } else {
        children = "nullptr";
      }
    }
    items << "  {" << (separator ? "nullptr" : CLiteral(text)) << ", " << id << "u, 0x" << std::hex << flags << std::dec
          << "u, " << childCount << ", " << children << ", " << help << "u},\n";
    ++count;
  }
  Next();
  return items.str();
}

void Compiler::Menu(const ResName& name, bool ex, const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  int count = 0;
  std::string list = MenuItems(ex, start, count);
  std::string itemsName = NewName("menuitems");
  if (count) defs_ << "static const rc::MenuItem " << itemsName << "[] = {\n" << list << "};\n";
  std::string menu = NewName("menu");
  defs_ << "static const rc::MenuTemplate " << menu << " = {" << count << ", " << (count ? itemsName : "nullptr") << ", "
        << (ex ? "true" : "false") << "};\n";
  OutEntry e;
  e.typeId = rc::kMenu;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = "&" + menu;
  e.sizeExpr = "sizeof(" + menu + ")";
  AddEntry(std::move(e));
}

void Compiler::Accelerators(const ResName& name, const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  ExpectBegin();
  std::ostringstream list;
  int count = 0;
  while (!AtEnd()) {
    ExpectEndOf(start, "ACCELERATORS");
    const Location w = Peek().where;
    bool isString = Peek().kind == Tok::String;
    std::string event;
    uint32_t key = 0;
    if (isString) {
      event = ExpectString();
      if (event.size() == 2 && event[0] == '^') {
        char c = (char)std::toupper((unsigned char)event[1]);
        if (c < '@' || c > '_') Fail(w, "invalid control character in accelerator \"" + event + "\"");
        key = uint32_t(c - '@');
      } else if (event.size() == 1) {
        key = (unsigned char)event[0];
      } else {
        Fail(w, "invalid accelerator key \"" + event + "\"");
      }
    } else {
      key = Number();
    }
    ExpectComma();
    uint32_t cmd = Number();
    uint32_t fVirt = 0;
    bool virtKey = false, ascii = false;
    while (AcceptPunct(',')) {
      const Token& o = Peek();
      std::string kw = o.kind == Tok::Ident ? Upper(o.text) : "";
      if (kw == "VIRTKEY") virtKey = true;
      else if (kw == "ASCII") ascii = true;
      else if (kw == "NOINVERT") fVirt |= FNOINVERT;
      else if (kw == "ALT") fVirt |= FALT;
      else if (kw == "SHIFT") fVirt |= FSHIFT;
      else if (kw == "CONTROL") fVirt |= FCONTROL;
      else Fail(o.where, "unknown accelerator option " + Describe(o));
      Next();
    }
    if (virtKey && ascii) Fail(w, "accelerator cannot be both ASCII and VIRTKEY");
    if (virtKey) {
      fVirt |= FVIRTKEY;
      if (isString && event[0] != '^') key = (unsigned char)std::toupper((unsigned char)event[0]);
    }
    if (key > 0xFFFF || cmd > 0xFFFF) Fail(w, "accelerator key or command out of range");
    list << "  {0x" << std::hex << fVirt << ", 0x" << key << std::dec << ", " << cmd << "},\n";
    ++count;
  }
  Next();
  std::string entries = NewName("accelentries");
  if (count) defs_ << "static const rc::AccelEntry " << entries << "[] = {\n" << list.str() << "};\n";
  std::string table = NewName("accel");
  defs_ << "static const rc::AccelTable " << table << " = {" << count << ", " << (count ? entries : "nullptr") << "};\n";
  OutEntry e;
  e.typeId = rc::kAccelerator;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = "&" + table;
  e.sizeExpr = "sizeof(" + table + ")";
  AddEntry(std::move(e));
}

void Compiler::Toolbar(const ResName& name, const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  uint32_t cx = Bounded(0xFFFF, "button width");
  ExpectComma();
  uint32_t cy = Bounded(0xFFFF, "button height");
  ResourceOptions(lang);
  ExpectBegin();
  std::vector<uint32_t> ids;
  while (!AtEnd()) {
    ExpectEndOf(start, "TOOLBAR");
    if (AcceptKeyword("SEPARATOR")) {
      ids.push_back(0);
    } else if (AcceptKeyword("BUTTON")) {
      const Location w = Peek().where;
      uint32_t id = Number();
      if (id == 0 || id > 0xFFFF) Fail(w, "tool bar button id out of range: " + std::to_string(id));
      ids.push_back(id);
    } else {
      Fail(Peek().where, "expected BUTTON or SEPARATOR, found " + Describe(Peek()));
    }
  }
  Next();
  std::string items = NewName("tbitems");
  if (!ids.empty()) {
    defs_ << "static const WORD " << items << "[] = {";
    for (size_t i = 0; i < ids.size(); ++i) defs_ << (i ? ", " : "") << ids[i];
    defs_ << "};\n";
  }
  std::string tb = NewName("toolbar");
  defs_ << "static const rc::ToolbarTemplate " << tb << " = {1, " << cx << ", " << cy << ", " << ids.size() << ", "
        << (ids.empty() ? "nullptr" : items) << "};\n";
  OutEntry e;
  e.typeId = rc::kToolbar;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = "&" + tb;
  e.sizeExpr = "sizeof(" + tb + ")";
  AddEntry(std::move(e));
}

void Compiler::VersionInfo(const ResName& name, const Location& start) {
  if (hasVersion_) Fail(start, "more than one VERSIONINFO in the module");
  uint16_t lang = language_;
  ResourceOptions(lang);
  WORD fileVersion[4] = {0, 0, 0, 0}, productVersion[4] = {0, 0, 0, 0};
  DWORD mask = 0, flags = 0, os = 0, type = 0, subtype = 0;
  auto version = [&](WORD* out) {
    for (int i = 0; i < 4; ++i) {
      if (i && !AcceptPunct(',')) break;
      const Location w = Peek().where;
      uint32_t v = Number();
      if (v > 0xFFFF) Fail(w, "version number part out of range: " + std::to_string(v));
      out[i] = WORD(v);
    }
  };
  for (;;) {
    if (AcceptKeyword("FILEVERSION")) version(fileVersion);
    else if (AcceptKeyword("PRODUCTVERSION")) version(productVersion);
    else if (AcceptKeyword("FILEFLAGSMASK")) mask = Number();
    else if (AcceptKeyword("FILEFLAGS")) flags = Number();
    else if (AcceptKeyword("FILEOS")) os = Number();
    else if (AcceptKeyword("FILETYPE")) type = Number();
    else if (AcceptKeyword("FILESUBTYPE")) subtype = Number();
    else break;
  }
  ExpectBegin();
  while (!AtEnd()) {
    ExpectEndOf(start, "VERSIONINFO");
    if (!AcceptKeyword("BLOCK")) Fail(Peek().where, "expected BLOCK, found " + Describe(Peek()));
    const Location bw = Peek().where;
    std::string block = ExpectString();
    ExpectBegin();
    if (Upper(block) == "STRINGFILEINFO") {
      while (!AtEnd()) {
        ExpectEndOf(start, "VERSIONINFO");
        if (!AcceptKeyword("BLOCK")) Fail(Peek().where, "expected BLOCK, found " + Describe(Peek()));
        VerTable table;
        const Location lw = Peek().where;
        table.lang = ExpectString();
        if (table.lang.size() != 8 || !std::all_of(table.lang.begin(), table.lang.end(), [](char c) { return std::isxdigit((unsigned char)c); }))
          Fail(lw, "string table block name must be 8 hex digits (language and code page), not \"" + table.lang + "\"");
        ExpectBegin();
        while (!AtEnd()) {
          ExpectEndOf(start, "VERSIONINFO");
          if (!AcceptKeyword("VALUE")) Fail(Peek().where, "expected VALUE, found " + Describe(Peek()));
          std::string key = ExpectString();
          std::string value;
          while (AcceptPunct(',')) {
            if (Peek().kind == Tok::String) value += ExpectString();
            else value += std::to_string(Number());
          }
          while (!value.empty() && value.back() == '\0') value.pop_back();
          size_t nul = value.find('\0');
          if (nul != std::string::npos) value.erase(nul);
          table.values.emplace_back(key, value);
        }
        Next();
        verTables_.push_back(std::move(table));
      }
      Next();
    } else if (Upper(block) == "VARFILEINFO") {
      while (!AtEnd()) {
        ExpectEndOf(start, "VERSIONINFO");
        if (!AcceptKeyword("VALUE")) Fail(Peek().where, "expected VALUE, found " + Describe(Peek()));
        std::string key = ExpectString();
        std::vector<uint32_t> words;
        while (AcceptPunct(',')) words.push_back(Number());
        if (Upper(key) == "TRANSLATION") {
          if (words.size() % 2) Fail(start, "Translation needs language and code page pairs");
          for (size_t i = 0; i + 1 < words.size(); i += 2)
            verTranslations_.push_back(DWORD((words[i] & 0xFFFF) | ((words[i + 1] & 0xFFFF) << 16)));
        }
      }
      Next();
    } else {
      Fail(bw, "unknown version block \"" + block + "\"");
    }
  }
  Next();
  hasVersion_ = true;

  // Tables for the generated code, and a view for the version table file.
  std::string tablesName = NewName("vertables");
  std::ostringstream tables;
  for (const VerTable& t : verTables_) {
    std::string values = NewName("vervalues");
    defs_ << "static const rc::VersionValue " << values << "[] = {\n";
    for (auto& kv : t.values) defs_ << "  {" << CLiteral(kv.first) << ", " << CLiteral(kv.second) << "},\n";
    if (t.values.empty()) defs_ << "  {nullptr, nullptr},\n";
    defs_ << "};\n";
    tables << "  {" << CLiteral(t.lang) << ", " << t.values.size() << ", " << values << "},\n";
  }
  if (!verTables_.empty()) defs_ << "static const rc::VersionStringTable " << tablesName << "[] = {\n" << tables.str() << "};\n";
  std::string trans = NewName("vertrans");
  if (!verTranslations_.empty()) {
    defs_ << "static const DWORD " << trans << "[] = {";
    for (size_t i = 0; i < verTranslations_.size(); ++i) defs_ << (i ? ", " : "") << "0x" << std::hex << verTranslations_[i] << std::dec << "u";
    defs_ << "};\n";
  }
  std::string vi = NewName("version");
  defs_ << "static const rc::VersionInfo " << vi << " = {{" << fileVersion[0] << ", " << fileVersion[1] << ", "
        << fileVersion[2] << ", " << fileVersion[3] << "}, {" << productVersion[0] << ", " << productVersion[1] << ", "
        << productVersion[2] << ", " << productVersion[3] << "}, 0x" << std::hex << mask << "u, 0x" << flags << "u, 0x"
        << os << "u, 0x" << type << "u, 0x" << subtype << std::dec << "u, " << verTables_.size() << ", "
        << (verTables_.empty() ? "nullptr" : tablesName) << ", " << verTranslations_.size() << ", "
        << (verTranslations_.empty() ? "nullptr" : trans) << "};\n";

  for (const VerTable& t : verTables_) {
    std::vector<rc::VersionValue> v;
    for (auto& kv : t.values) v.push_back({kv.first.c_str(), kv.second.c_str()});
    verValueViews_.push_back(std::move(v));
  }
  for (size_t i = 0; i < verTables_.size(); ++i)
    verTableViews_.push_back({verTables_[i].lang.c_str(), int(verValueViews_[i].size()), verValueViews_[i].data()});
  std::copy(fileVersion, fileVersion + 4, versionView_.fileVersion);
  std::copy(productVersion, productVersion + 4, versionView_.productVersion);
  versionView_.fileFlagsMask = mask;
  versionView_.fileFlags = flags;
  versionView_.fileOS = os;
  versionView_.fileType = type;
  versionView_.fileSubtype = subtype;
  versionView_.tableCount = int(verTableViews_.size());
  versionView_.tables = verTableViews_.data();
  versionView_.translationCount = int(verTranslations_.size());
  versionView_.translations = verTranslations_.data();

  OutEntry e;
  e.typeId = rc::kVersion;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = "&" + vi;
  e.sizeExpr = "sizeof(" + vi + ")";
  AddEntry(std::move(e));
}

// Raw data block: numbers are 16-bit words (32-bit with an L suffix),
// narrow strings their bytes without terminator, wide strings UTF-16.
std::string Compiler::RawData(const Location& start) {
  ExpectBegin();
  std::string out;
  while (!AtEnd()) {
    ExpectEndOf(start, "data block");
    if (Peek().kind == Tok::String) {
      const Token& t = Next();
      if (t.wide) {
        std::string u;
        if (!Cp932ToUtf16(t.text, u)) Fail(t.where, "text cannot be converted to UTF-16");
        out += u;
      } else {
        out += t.text;
      }
    } else {
      Value v = Expr();
      if (v.isLong) {
        for (int i = 0; i < 4; ++i) out += char((v.v >> (8 * i)) & 0xFF);
      } else {
        out += char(v.v & 0xFF);
        out += char((v.v >> 8) & 0xFF);
      }
    }
    AcceptPunct(',');
  }
  Next();
  return out;
}

void Compiler::DlgInit(const ResName& name, const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  std::string data = RawData(start);
  // Entries: WORD control, WORD message, DWORD size, the text; a zero
  // control id ends the list.
  std::ostringstream list;
  int count = 0;
  size_t pos = 0;
  auto word = [&](size_t at) { return uint32_t((unsigned char)data[at]) | (uint32_t((unsigned char)data[at + 1]) << 8); };
  while (pos + 2 <= data.size()) {
    uint32_t id = word(pos);
    if (id == 0) break;
    if (pos + 8 > data.size()) Fail(start, "DLGINIT entry for control " + std::to_string(id) + " is truncated");
    uint32_t msg = word(pos + 2);
    uint32_t size = word(pos + 4) | (word(pos + 6) << 16);
    pos += 8;
    if (size > data.size() - pos) Fail(start, "DLGINIT entry for control " + std::to_string(id) + " is longer than its data");
    std::string text = data.substr(pos, size);
    pos += size;
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.erase(nul);
    list << "  {" << id << ", 0x" << std::hex << msg << std::dec << ", " << CLiteral(text) << ", " << text.size() << "},\n";
    ++count;
  }
  std::string items = NewName("dlginititems");
  if (count) defs_ << "static const rc::DlgInitItem " << items << "[] = {\n" << list.str() << "};\n";
  std::string table = NewName("dlginit");
  defs_ << "static const rc::DlgInitTable " << table << " = {" << count << ", " << (count ? items : "nullptr") << "};\n";
  OutEntry e;
  e.typeId = rc::kDlgInit;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = "&" + table;
  e.sizeExpr = "sizeof(" + table + ")";
  AddEntry(std::move(e));
}

// Finds an embedded file: relative names are taken from the script's folder;
// "\" separators are accepted and names match without regard to case.
std::string Compiler::LoadFile(const std::string& fileName, const Location& where) {
  std::string rel = fileName;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  std::string path = (!rel.empty() && rel[0] == '/') ? rel : scriptDir_ + "/" + rel;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Case-insensitive walk, component by component.
    std::string cur = (!rel.empty() && rel[0] == '/') ? "" : scriptDir_;
    std::stringstream parts(rel);
    std::string part;
    bool found = true;
    while (std::getline(parts, part, '/')) {
      if (part.empty() || part == ".") continue;
      DIR* d = opendir(cur.empty() ? "/" : cur.c_str());
      std::string match;
      if (d) {
        while (dirent* de = readdir(d)) {
          if (Upper(de->d_name) == Upper(part)) { match = de->d_name; break; }
        }
        closedir(d);
      }
      if (match.empty()) { found = false; break; }
      cur += "/" + match;
    }
    if (!found) Fail(where, "cannot open file \"" + fileName + "\"");
    path = cur;
  }
  bool ok = false;
  std::string data = ReadFile(path, &ok);
  if (!ok) Fail(where, "cannot read file \"" + fileName + "\"");
  embedded_.push_back(path);
  return data;
}

void Compiler::FileOrData(const ResName& name, uint16_t typeId, const std::string& typeName, const Location& start) {
  uint16_t lang = language_;
  ResourceOptions(lang);
  std::string data;
  const Location w = Peek().where;
  if (Peek().kind == Tok::String) {
    std::string fileName = ExpectString();
    data = LoadFile(fileName, w);
    if (typeName.empty() && typeId == rc::kBitmap) {
      if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M') Fail(w, "\"" + fileName + "\" is not a bitmap file");
      data.erase(0, 14);  // kept as a packed DIB, without the file header
    } else if (typeName.empty() && (typeId == rc::kIcon || typeId == rc::kCursor)) {
      unsigned kind = data.size() >= 6 ? (unsigned char)data[2] | ((unsigned char)data[3] << 8) : 0;
      if (data.size() < 6 || data[0] != 0 || data[1] != 0 || kind != (typeId == rc::kIcon ? 1u : 2u))
        Fail(w, "\"" + fileName + "\" is not " + (typeId == rc::kIcon ? "an icon" : "a cursor") + " file");
    }
  } else if (AtBegin()) {
    if (typeName.empty() && (typeId == rc::kBitmap || typeId == rc::kIcon || typeId == rc::kCursor))
      Fail(w, "expected a file name for this resource");
    data = RawData(start);
  } else {
    Fail(w, "expected a file name or BEGIN, found " + Describe(Peek()));
  }
  std::string n = NewName("data");
  defs_ << "static const char " << n << "[] = " << CLiteral(data) << ";\n";
  OutEntry e;
  e.typeId = typeId;
  e.typeName = typeName;
  e.name = name;
  e.language = lang;
  e.where = start;
  e.dataExpr = n;
  e.sizeExpr = std::to_string(data.size());
  AddEntry(std::move(e));
}

std::string Compiler::Generate() const {
  std::ostringstream out;
  out << "// Generated by nxrc: the compiled resources of module " << module_ << ". Do not edit.\n"
      << "#include \"rc/resources.h\"\n\n"
      << "namespace {\n\n"
      << defs_.str() << "\n"
      << "static const rc::Entry entries[] = {\n";
  for (const OutEntry& e : entries_) {
    out << "  {" << e.typeId << ", " << (e.typeName.empty() ? "nullptr" : CLiteral(e.typeName)) << ", "
        << (e.name.isName ? 0 : e.name.id) << ", " << (e.name.isName ? CLiteral(e.name.name) : "nullptr") << ", 0x"
        << std::hex << e.language << std::dec << ", " << e.dataExpr << ", " << e.sizeExpr << "},\n";
  }
  if (entries_.empty()) out << "  {0, nullptr, 0, nullptr, 0, nullptr, 0},\n";
  out << "};\n\n"
      << "const rc::Module module = {" << CLiteral(module_) << ", " << entries_.size() << ", entries};\n\n"
      << "struct Registration {\n"
      << "  Registration() { rc::RegisterModule(&module); }\n"
      << "  ~Registration() { rc::UnregisterModule(&module); }\n"
      << "} registration;\n\n"
      << "}  // namespace\n\n"
      << "namespace rc {\n"
      << "__attribute__((weak, visibility(\"hidden\"))) HINSTANCE ThisModule() { return rc::ModuleOf(&module); }\n"
      << "}  // namespace rc\n";
  return out.str();
}

// ---- Driver -----------------------------------------------------------------

struct Options {
  std::string module, cpp = "cpp", output, depfile, versionTable, script;
  std::vector<std::string> includes, defines;
};

void Usage() {
  std::fprintf(stderr,
               "usage: nxrc --module <name> [--cpp <preprocessor>] [--script-include <dir>] [-I <dir>]...\n"
               "            [-D <macro>]... [--depfile <file>] [--version-table <dir>] -o <out.cpp> <script.rc>\n");
}

bool ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> scriptIncludes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--module") { if (!value(o.module)) return false; }
    else if (a == "--cpp") { if (!value(o.cpp)) return false; }
    else if (a == "-o") { if (!value(o.output)) return false; }
    else if (a == "--depfile") { if (!value(o.depfile)) return false; }
    else if (a == "--version-table") { if (!value(o.versionTable)) return false; }
    else if (a == "--script-include") { if (!value(v)) return false; scriptIncludes.push_back(v); }
    else if (a == "-I") { if (!value(v)) return false; o.includes.push_back(v); }
    else if (a.compare(0, 2, "-I") == 0) o.includes.push_back(a.substr(2));
    else if (a == "-D") { if (!value(v)) return false; o.defines.push_back(v); }
    else if (a.compare(0, 2, "-D") == 0) o.defines.push_back(a.substr(2));
    else if (!a.empty() && a[0] == '-') return false;
    else if (o.script.empty()) o.script = a;
    else return false;
  }
  // The script headers (windows.h and the like, reduced to constants) come first.
  o.includes.insert(o.includes.begin(), scriptIncludes.begin(), scriptIncludes.end());
  if (o.module.empty()) o.module = "module";
  return !o.script.empty() && !o.output.empty();
}

// Runs the preprocessor with an argument list (no shell) and returns its output.
bool Preprocess(const Options& o, std::string& out) {
  std::vector<std::string> args = {o.cpp, "-E", "-x", "c", "-undef", "-nostdinc", "-DRC_INVOKED", "-D_WIN32"};
  for (const auto& d : o.defines) args.push_back("-D" + d);
  for (const auto& inc : o.includes) args.push_back("-I" + inc);
  args.push_back(o.script);
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "nxrc: cannot run the preprocessor '%s': %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  close(fds[1]);
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) out.append(buf, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string DepEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

bool WriteIfChanged(const std::string& path, const std::string& content) {
  bool ok = false;
  if (ReadFile(path, &ok) == content && ok) return true;
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << content;
    if (!f) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

void MakeDirs(const std::string& dir) {
  std::string cur;
  std::stringstream ss(dir);
  std::string part;
  if (!dir.empty() && dir[0] == '/') cur = "/";
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    cur += part + "/";
    mkdir(cur.c_str(), 0777);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    Usage();
    return 2;
  }
  std::string pre;
  if (!Preprocess(o, pre)) {
    std::fprintf(stderr, "%s: error: preprocessing failed\n", o.script.c_str());
    return 1;
  }
  std::set<std::string> files;
  try {
    Lexer lexer(pre, files);
    std::vector<Token> tokens = lexer.Run();
    std::string scriptDir = o.script.find('/') == std::string::npos ? "." : o.script.substr(0, o.script.find_last_of('/'));
    Compiler c(std::move(tokens), o.module, scriptDir);
    c.Run();
    if (!WriteIfChanged(o.output, c.Generate())) {
      std::fprintf(stderr, "nxrc: cannot write %s\n", o.output.c_str());
      return 1;
    }
    if (!o.versionTable.empty()) {
      std::string ver = o.versionTable + "/" + o.module + ".ver";
      if (c.HasVersion()) {
        MakeDirs(o.versionTable);
        if (!WriteIfChanged(ver, rc::BuildVersionBlock(c.Version()))) {
          std::fprintf(stderr, "nxrc: cannot write %s\n", ver.c_str());
          return 1;
        }
      }
      // A script without VERSIONINFO leaves the table alone: another script
      // of the same module may hold the module's version.
    }
    if (!o.depfile.empty()) {
      std::string dep = DepEscape(o.output) + ":";
      for (const auto& f : files) dep += " \\\n  " + DepEscape(f);
      for (const auto& f : c.EmbeddedFiles()) dep += " \\\n  " + DepEscape(f);
      dep += "\n";
      if (!WriteIfChanged(o.depfile, dep)) {
        std::fprintf(stderr, "nxrc: cannot write %s\n", o.depfile.c_str());
        return 1;
      }
    }
  } catch (const CompileError& e) {
    std::fprintf(stderr, "%s:%d: error: %s\n", e.where.file.c_str(), e.where.line, e.what());
    std::remove(o.output.c_str());
    return 1;
  }
  return 0;
}
