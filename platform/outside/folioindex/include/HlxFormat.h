// Album files (".hlx"): the byte layout of the header, the page, card and
// object records and the object payloads, with little-endian readers and
// writers over memory. Header only, so that every program that reads or
// writes albums shares one description without linking anything.
//
// File: header, then per page a PAGE record followed by its cards; per card
// a CARD record followed by its objects; per object an OBJ1 record followed
// by its payload. Numbers are little-endian, records are packed. Strings are
// Shift-JIS bytes after a length: one byte below 255, else 0xFF and 16 bits;
// a 16-bit length of 0 or of 32768 and more stands for an empty string with
// no bytes after it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace hlx {

constexpr char kMagic[4] = {'H', 'L', 'X', '1'};
constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 0;

constexpr size_t kHeaderSize = 24;   // magic, u16 major, u16 minor, u32 classification,
                                     // u32 direction, u32 edit-prohibited, u32 pages
constexpr size_t kPageSize = 14;     // "PAGE", u16 columns, u16 rows, u16 cards, u32 flags
constexpr size_t kCardSize = 12;     // "CARD", u32 colour, u32 objects
constexpr size_t kObjectSize = 44;   // "OBJ1", u32 type, u32 group, 4 x double position
constexpr size_t kCaptionFormatSize = 76;
constexpr size_t kMaxString = 32767;

// Offsets inside the header and the records.
constexpr size_t kHeaderClassification = 8;
constexpr size_t kHeaderDirection = 12;
constexpr size_t kHeaderNoEdit = 16;
constexpr size_t kHeaderPages = 20;
constexpr size_t kCardObjects = 8;
constexpr size_t kObjectType = 4;

enum ObjectType : uint32_t { kPhoto = 2, kText = 3, kLine = 4 };

// Fixed parts of the payloads.
constexpr size_t kPhotoFrame = 4 * 8 + 4 + 4;   // crop (4 doubles), flags, frame colour
constexpr size_t kPhotoImage = 4 * 4;           // link, rotation, width, height
constexpr size_t kLinePayload = 3 * 2 + 8 + 4 + 4;
constexpr size_t kTextTail = 4 * 4;             // link, show value, border, gap

inline uint16_t GetU16(const unsigned char* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline void PutU16(std::string& out, uint16_t v)
{
    out += (char)(v & 0xFF);
    out += (char)(v >> 8);
}
inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += (char)((v >> (8 * i)) & 0xFF);
}
inline void SetU32(std::string& buf, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) buf[at + i] = (char)((v >> (8 * i)) & 0xFF);
}

// The encoded form of a string (cut to the longest length the format holds).
inline std::string EncodeString(const std::string& text)
{
    size_t n = text.size() > kMaxString ? kMaxString : text.size();
    std::string out;
    if (n < 255) {
        out += (char)n;
    } else {
        out += (char)0xFF;
        PutU16(out, (uint16_t)n);
    }
    out.append(text, 0, n);
    return out;
}

// A cursor over the bytes of a file. Every read checks the bytes left and
// fails (leaving the cursor where it was) when they do not suffice.
class Reader {
public:
    Reader(const unsigned char* data, size_t size) : m_data(data), m_size(size), m_pos(0) {}

    size_t Pos() const { return m_pos; }
    size_t Left() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos == m_size; }

    bool Skip(size_t n)
    {
        if (Left() < n) return false;
        m_pos += n;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (Left() < 4) return false;
        v = GetU32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    bool Tag(const char* tag)
    {
        return Left() >= 4 && memcmp(m_data + m_pos, tag, 4) == 0;
    }
    // A string: its text, and the bytes it spans from start to the end.
    bool String(std::string& text)
    {
        if (Left() < 1) return false;
        size_t p = m_pos;
        size_t n = m_data[p++];
        if (n == 0xFF) {
            if (m_size - p < 2) return false;
            int16_t len = (int16_t)GetU16(m_data + p);
            p += 2;
            n = len <= 0 ? 0 : (size_t)len;
        }
        if (m_size - p < n) return false;
        text.assign((const char*)m_data + p, n);
        m_pos = p + n;
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos;
};

}  // namespace hlx
