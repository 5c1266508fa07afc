// STEP physical file syntax: a header and data sections of instances
// "#n = TYPE(parameters);" or complex instances "#n = (A(...) B(...));".
// Strings may hold code page 932 bytes as written by Japanese CAD programs,
// or the standard's escapes (\X2\ UTF-16, \X4\ UTF-32, \X\ and \S\ Latin-1).
#include "p21.h"

#include <win/codepage.h>

#include <cstdlib>
#include <cstring>

namespace sxf {

namespace {

// A byte in either range opens a two-byte character. The second byte of such a pair can be 0x5C,
// the code of the backslash, so String and Cp932Prefix have to step over both bytes together.
// Single-byte katakana lies between the two ranges and counts as one byte.
bool IsLead932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Takes both letter cases and returns -1 for anything else, so callers test the sign before using
// the value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A recursive descent parser that makes one pass from p_ to end_. Body walks the sections,
// Instance reads one "#n = ..." record, and Parameters and Value call each other for nested lists.
// A null output pointer switches the same code to checking alone: it moves p_ and reports errors
// but stores nothing. That is how entities outside keep_ are verified without being held in
// memory.
class Parser {
public:
    // The parser copies neither the data nor the set, the result or the limits, so all four must
    // outlive it.
    Parser(const char* data, size_t size, const std::set<std::string>& keep, P21File& out,
           const P21Limits& limits)
        : p_(data), end_(data + size), keep_(keep), out_(out), limits_(limits) {}

    bool Run(std::string& error)
    {
        bool ok = Body();
        if (!ok) error = error_.empty() ? std::string("ファイルの形式が正しくありません。") : error_;
        return ok;
    }

private:
    // The next unread byte. The data has no terminator, so a look at *p_ needs p_ < end_ checked
    // first.
    const char* p_;
    const char* end_;
    const std::set<std::string>& keep_;
    P21File& out_;
    const P21Limits& limits_;
    // Values stored so far over the whole file, nested ones and those of FILE_NAME included.
    // CARTESIAN_POINT('',(x,y)) adds 4: the name, the list and its two numbers.
    size_t values_ = 0;
    std::string error_;

    // The first message wins. An outer method may fail again while the calls unwind, and its
    // general text must not replace the precise one set deeper down. The result is false in all
    // cases, so callers can return it directly.
    bool Fail(const char* what)
    {
        if (error_.empty()) error_ = what;
        return false;
    }

    // Skips white space and comments.
    bool Skip()
    {
        while (p_ < end_) {
            unsigned char c = (unsigned char)*p_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
                const char* close = nullptr;
                for (const char* q = p_ + 2; q + 1 < end_; ++q)
                    if (q[0] == '*' && q[1] == '/') { close = q; break; }
                if (!close) return Fail("コメントが閉じられていません。");
                p_ = close + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool Expect(char c)
    {
        if (!Skip()) return false;
        if (p_ >= end_ || *p_ != c) return Fail("ファイルの形式が正しくありません。");
        ++p_;
        return true;
    }

    // Looks without consuming c. False can also mean the end of the data or an unclosed comment,
    // so the caller goes on to a call that skips again and fails there.
    bool Peek(char c)
    {
        return Skip() && p_ < end_ && *p_ == c;
    }

    // A keyword: letters, digits, "_" and "-" (the file's own markers use
    // "-"), starting with a letter or "!" for user-defined entities.
    bool Keyword(std::string& word)
    {
        if (!Skip()) return false;
        const char* b = p_;
        if (p_ < end_ && *p_ == '!') ++p_;
        while (p_ < end_) {
            char c = *p_;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-' ||
                (c >= '0' && c <= '9' && p_ > b))
                ++p_;
            else
                break;
        }
        if (p_ == b) return Fail("ファイルの形式が正しくありません。");
        word.assign(b, p_);
        // Upper-casing here lets the markers and the type names in keep_ be compared directly,
        // whatever case the file uses.
        for (auto& ch : word)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        return true;
    }

    // At most one of inHeader and inData is true. HEADER and DATA are accepted when both are
    // false, ENDSEC clears whichever is set, and the end marker is refused while a section is
    // open. Several DATA sections may therefore follow one another. Reading stops at the semicolon
    // after the end marker, and bytes behind it are not looked at.
    bool Body()
    {
        std::string word;
        if (!Keyword(word) || word != "ISO-10303-21" || !Expect(';'))
            return Fail("STEPファイルではありません。");
        bool inHeader = false, inData = false;
        for (;;) {
            if (!Skip()) return false;
            if (p_ >= end_) return Fail("ファイルが途中で終わっています。");
            if (*p_ == '#') {
                if (!inData) return Fail("ファイルの形式が正しくありません。");
                if (!Instance()) return false;
                continue;
            }
            if (!Keyword(word)) return false;
            if (word == "END-ISO-10303-21") {
                if (inHeader || inData) return Fail("ファイルが途中で終わっています。");
                return Expect(';');
            }
            if (word == "HEADER" && !inHeader && !inData) {
                inHeader = true;
                if (!Expect(';')) return false;
            } else if (word == "DATA" && !inHeader && !inData) {
                inData = true;
                // A data section may carry a parameter list of its own; it is checked and dropped.
                if (Peek('(') && !Parameters(nullptr, 0)) return false;
                if (!Expect(';')) return false;
            } else if (word == "ENDSEC" && (inHeader || inData)) {
                inHeader = inData = false;
                if (!Expect(';')) return false;
            } else if (inHeader) {
                std::vector<P21Value> params;
                // FILE_NAME is the one header entity whose parameters are stored; the others pass
                // through Parameters with a null output.
                bool fileName = word == "FILE_NAME";
                if (!Parameters(fileName ? &params : nullptr, 0) || !Expect(';')) return false;
                if (fileName) HeaderName(params);
            } else {
                return Fail("ファイルの形式が正しくありません。");
            }
        }
    }

    // Author and organization are written as lists, the name as a plain string. For a list the
    // first string directly inside it is taken; without one the result is empty.
    static std::string FirstText(const P21Value& v)
    {
        if (v.kind == P21Value::String) return v.text;
        if (v.kind == P21Value::List)
            for (const auto& item : v.items)
                if (item.kind == P21Value::String) return item.text;
        return std::string();
    }

    void HeaderName(const std::vector<P21Value>& params)
    {
        // FILE_NAME(name, time stamp, (author), (organization), preprocessor, originating system, authorization)
        if (params.size() > 0) out_.fileName = FirstText(params[0]);
        // The sizes are checked one by one, so a FILE_NAME with too few parameters leaves the
        // later fields empty instead of failing the file.
        if (params.size() > 2) out_.author = FirstText(params[2]);
        if (params.size() > 3) out_.organization = FirstText(params[3]);
        if (params.size() > 5) out_.system = FirstText(params[5]);
    }

    // Reads digits at p_ without skipping blanks, so the number must follow the "#" directly.
    bool Number(long long& n)
    {
        const char* b = p_;
        n = 0;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            // Tested before the multiplication, so n stays far below the range of long long.
            // Fifteen nines are above the bound, so a sixteenth digit is refused; the largest
            // number accepted is 1000000000000009.
            if (n > 100000000000000LL) return Fail("インスタンス番号が大きすぎます。");
            n = n * 10 + (*p_ - '0');
            ++p_;
        }
        return p_ > b ? true : Fail("ファイルの形式が正しくありません。");
    }

    // The caller has already seen the "#" at p_. The record is stored after its closing semicolon
    // has been read, so a broken instance never reaches out_.
    bool Instance()
    {
        ++p_;  // '#'
        long long id = 0;
        if (!Number(id) || !Expect('=')) return false;
        if (Peek('(')) {
            // A complex instance: a list of partial records, none of them kept.
            ++p_;
            for (;;) {
                if (Peek(')')) { ++p_; break; }
                std::string word;
                if (!Keyword(word) || !Parameters(nullptr, 0)) return false;
            }
            return Expect(';');
        }
        std::string type;
        if (!Keyword(type)) return false;
        // When an instance number comes twice, the first kept instance stays and the later one is
        // checked but not stored.
        bool keep = keep_.count(type) && !out_.instances.count(id);
        P21Instance inst;
        inst.type = type;
        if (!Parameters(keep ? &inst.params : nullptr, 0) || !Expect(';')) return false;
        if (keep) {
            // The number goes into order and instances together. Code that walks order relies on
            // finding each number in the map.
            out_.order.push_back(id);
            out_.instances.emplace(id, std::move(inst));
        }
        return true;
    }

    // "(" values ")"; out null: only checked.
    bool Parameters(std::vector<P21Value>* out, size_t depth)
    {
        // The outer parameter list has depth 0 and each nested list or typed parameter adds 1.
        // With a limit of 32, depths 0 to 31 pass and the next "(" is refused, which bounds the
        // recursion on the stack.
        if (depth >= limits_.maxDepth) return Fail("入れ子が深すぎます。");
        if (!Expect('(')) return false;
        if (Peek(')')) { ++p_; return true; }
        for (;;) {
            P21Value v;
            if (!Value(out ? &v : nullptr, depth)) return false;
            if (out) {
                // Counted before the push, and by nested calls too, so the limit covers a file of
                // many small lists as well as one long list.
                if (++values_ > limits_.maxValues) return Fail("データが大きすぎます。");
                out->push_back(std::move(v));
            }
            if (!Skip()) return false;
            if (p_ >= end_) return Fail("ファイルが途中で終わっています。");
            if (*p_ == ',') { ++p_; continue; }
            if (*p_ == ')') { ++p_; return true; }
            return Fail("ファイルの形式が正しくありません。");
        }
    }

    // The first character alone decides the kind. The depth grows for lists and typed parameters,
    // the two cases that recurse.
    bool Value(P21Value* v, size_t depth)
    {
        if (!Skip()) return false;
        if (p_ >= end_) return Fail("ファイルが途中で終わっています。");
        char c = *p_;
        // Takes the kind, number and reference when nothing is to be kept, so the branches below
        // can write to out without asking. Text and items are guarded by v instead.
        P21Value ignored;
        P21Value& out = v ? *v : ignored;
        if (c == '$') { ++p_; out.kind = P21Value::Unset; return true; }
        if (c == '*') { ++p_; out.kind = P21Value::Derived; return true; }
        if (c == '#') {
            ++p_;
            out.kind = P21Value::Reference;
            return Number(out.ref);
        }
        if (c == '\'') return String(v ? &out.text : nullptr) && ((out.kind = P21Value::String), true);
        if (c == '"') {
            const char* b = ++p_;
            while (p_ < end_ && HexDigit(*p_) >= 0) ++p_;
            if (p_ >= end_ || *p_ != '"') return Fail("ファイルの形式が正しくありません。");
            // A binary value longer than the limit is read to its closing quote but leaves text
            // empty; it is not cut as strings are.
            if (v && size_t(p_ - b) <= limits_.maxText) out.text.assign(b, p_);
            ++p_;
            out.kind = P21Value::Binary;
            return true;
        }
        if (c == '.') {
            const char* b = ++p_;
            // An enumeration name ends at the next dot. After 256 characters the loop stops, and
            // the test below then refuses the file unless that dot follows.
            while (p_ < end_ && *p_ != '.' && p_ - b < 256) {
                char d = *p_;
                if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z') || (d >= '0' && d <= '9') || d == '_'))
                    return Fail("ファイルの形式が正しくありません。");
                ++p_;
            }
            if (p_ >= end_ || *p_ != '.') return Fail("ファイルの形式が正しくありません。");
            if (v) out.text.assign(b, p_);
            ++p_;
            out.kind = P21Value::Enumeration;
            return true;
        }
        if (c == '(') {
            out.kind = P21Value::List;
            return Parameters(v ? &out.items : nullptr, depth + 1);
        }
        if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return NumberValue(out);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '!') {
            // The type name goes into text, and the parenthesised part is read as an ordinary
            // parameter list one level deeper.
            out.kind = P21Value::Typed;
            return Keyword(out.text) && Parameters(v ? &out.items : nullptr, depth + 1);
        }
        return Fail("ファイルの形式が正しくありません。");
    }

    // The decimal point makes a value Real: "30" is Integer, "98.5E0" is Real. An exponent is
    // looked for after a point and nowhere else, so in "1E5" the number ends at the E and
    // Parameters then refuses the file.
    bool NumberValue(P21Value& out)
    {
        const char* b = p_;
        if (*p_ == '+' || *p_ == '-') ++p_;
        const char* digits = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        if (p_ == digits) return Fail("ファイルの形式が正しくありません。");
        bool real = false;
        if (p_ < end_ && *p_ == '.') {
            real = true;
            ++p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ < end_ && (*p_ == 'E' || *p_ == 'e')) {
                ++p_;
                if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
                const char* e = p_;
                while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
                if (p_ == e) return Fail("ファイルの形式が正しくありません。");
            }
        }
        // strtod on a bounded copy: the data is not NUL-terminated.
        if (p_ - b > 64) return Fail("数値が長すぎます。");
        char buf[72];
        memcpy(buf, b, size_t(p_ - b));
        buf[p_ - b] = 0;
        out.kind = real ? P21Value::Real : P21Value::Integer;
        out.number = strtod(buf, nullptr);
        return true;
    }

    void Append16(std::string* out, const std::u16string& u)
    {
        if (out && !u.empty()) out->append(win::FromUtf16(u));
    }

    // A string between single quotes; text gets its code page 932 form, cut
    // to the limit.
    bool String(std::string* text)
    {
        ++p_;
        std::string s;
        std::string* dst = text ? &s : nullptr;
        // The size is tested before the append, so s can pass the limit by a byte: at 4095 of 4096
        // bytes a double-byte character makes it 4097. The cut at the end brings it back to 4095.
        auto put = [&](const char* b, size_t n) {
            if (dst && s.size() < limits_.maxText) s.append(b, n);
        };
        for (;;) {
            if (p_ >= end_) return Fail("文字列が閉じられていません。");
            unsigned char c = (unsigned char)*p_;
            if (c == '\'') {
                // Two quotes in a row stand for one quote and do not end the string.
                if (p_ + 1 < end_ && p_[1] == '\'') { put(p_, 1); p_ += 2; continue; }
                ++p_;
                break;
            }
            if (IsLead932(c) && p_ + 1 < end_ && p_[1] != '\'' && (unsigned char)p_[1] >= 0x40) {
                put(p_, 2);
                p_ += 2;
                continue;
            }
            if (c != '\\') { put(p_, 1); ++p_; continue; }
            // Escapes.
            size_t left = size_t(end_ - p_);
            if (left >= 2 && p_[1] == '\\') { put(p_, 1); p_ += 2; continue; }
            if (left >= 4 && p_[1] == 'S' && p_[2] == '\\') {
                std::u16string u(1, char16_t((unsigned char)p_[3] | 0x80));
                if (dst && s.size() < limits_.maxText) Append16(&s, u);
                p_ += 4;
                continue;
            }
            if (left >= 5 && p_[1] == 'X' && p_[2] == '\\' && HexDigit(p_[3]) >= 0 && HexDigit(p_[4]) >= 0) {
                std::u16string u(1, char16_t(HexDigit(p_[3]) * 16 + HexDigit(p_[4])));
                if (dst && s.size() < limits_.maxText) Append16(&s, u);
                p_ += 5;
                continue;
            }
            if (left >= 4 && p_[1] == 'X' && (p_[2] == '2' || p_[2] == '4') && p_[3] == '\\') {
                int width = p_[2] == '2' ? 4 : 8;
                p_ += 4;
                std::u16string u;
                for (;;) {
                    if (end_ - p_ >= 4 && memcmp(p_, "\\X0\\", 4) == 0) { p_ += 4; break; }
                    if (end_ - p_ < width) return Fail("文字列が閉じられていません。");
                    unsigned long cp = 0;
                    for (int i = 0; i < width; ++i) {
                        int d = HexDigit(p_[i]);
                        if (d < 0) return Fail("文字列の形式が正しくありません。");
                        cp = cp * 16 + unsigned(d);
                    }
                    p_ += width;
                    // Once u is past the limit the groups are still checked but no longer stored.
                    if (!dst || u.size() > limits_.maxText) continue;
                    if (cp > 0x10FFFF) cp = 0xFFFD;
                    // Values above 0xFFFF need two UTF-16 units. 0x1F600 less 0x10000 is 0xF600,
                    // which gives 0xD83D and 0xDE00.
                    if (cp >= 0x10000) {
                        cp -= 0x10000;
                        u += char16_t(0xD800 + (cp >> 10));
                        u += char16_t(0xDC00 + (cp & 0x3FF));
                    } else {
                        u += char16_t(cp);
                    }
                }
                if (dst && s.size() < limits_.maxText) Append16(&s, u);
                continue;
            }
            if (left >= 4 && p_[1] == 'P' && p_[3] == '\\') { p_ += 4; continue; }  // code page switch
            // A lone backslash is kept as it is.
            put(p_, 1);
            ++p_;
        }
        if (text) {
            s.resize(Cp932Prefix(s, limits_.maxText));
            *text = std::move(s);
        }
        return true;
    }
};

}  // namespace

// Walks from the start, because a byte in the middle cannot be told to be a lead or a trail byte
// by its value alone. With "x" and two double-byte characters and a max of 4, the walk goes 0, 1,
// 3 and stops, since 3 + 2 passes 4. A lead byte at the very end of s counts as one byte.
size_t Cp932Prefix(const std::string& s, size_t max)
{
    if (s.size() <= max) return s.size();
    size_t i = 0;
    while (i < max) {
        size_t n = IsLead932((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
        if (i + n > max) break;
        i += n;
    }
    return i;
}

// Whatever out held before is discarded. After a failure it is empty again, so a caller never sees
// the instances read before the error.
bool ParseP21(const char* data, size_t size, const std::set<std::string>& keep, P21File& out,
              std::string& error, const P21Limits& limits)
{
    out = P21File();
    Parser parser(data, size, keep, out, limits);
    if (parser.Run(error)) return true;
    out = P21File();
    return false;
}

}  // namespace sxf
