/*
 * Computes the SHA-1 digest of a C string as hex text, and checks which characters a password or
 * user name holds. GetHexDigest feeds the whole 64-byte blocks to Block, then one or two padded
 * ones, with the running state kept in h. The character checks read the bytes as code page 932.
 */
#include "Sha1.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Block(uint32_t h[5], const unsigned char* p)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t)p[4 * i] << 24 | (uint32_t)p[4 * i + 1] << 16 | (uint32_t)p[4 * i + 2] << 8 | p[4 * i + 3];
    for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
        else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else { f = b ^ c ^ d; k = 0xCA62C1D6; }
        uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d; d = c; c = Rol(b, 30); b = a; a = t;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
}

// Code page 932 lead bytes.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsWordChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

// The buffer out needs 41 bytes, for 40 capital hex digits and the terminating zero. A null text
// is hashed as an empty one.
void CSha1::GetHexDigest(const char* text, char* out)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const unsigned char* p = (const unsigned char*)(text ? text : "");
    size_t len = strlen((const char*)p);
    size_t full = len / 64;
    for (size_t i = 0; i < full; ++i) Block(h, p + 64 * i);
    unsigned char tail[128] = {0};
    size_t rest = len % 64;
    memcpy(tail, p + 64 * full, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte length must fit behind the rest: 55 bytes fill one block (55 +
    // 9 = 64), 56 need two.
    size_t tailLen = rest + 1 + 8 <= 64 ? 64 : 128;
    uint64_t bits = (uint64_t)len * 8;
    for (int i = 0; i < 8; ++i) tail[tailLen - 1 - i] = (unsigned char)(bits >> (8 * i));
    Block(h, tail);
    if (tailLen == 128) Block(h, tail + 64);
    snprintf(out, 41, "%08X%08X%08X%08X%08X", h[0], h[1], h[2], h[3], h[4]);
}

// An empty text passes, here and in UserNameCharChk, so a caller that needs an entry must test for
// that itself.
int PasswdCharChk(const char* text)
{
    if (!text) return 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        if (IsLead(*p) || *p >= 0x80 || !IsWordChar(*p)) return 0;
    }
    return 1;
}

int UserNameCharChk(const char* text)
{
    if (!text) return 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        if (IsLead(*p)) {
            if (!p[1]) return 0;   // a lead byte without its trail byte
            // The trail byte is skipped unchecked, as it may equal an ASCII character: 0x83 0x5C
            // ends in the code of a backslash.
            ++p;
            continue;
        }
        if (*p >= 0x80 || !IsWordChar(*p)) return 0;
    }
    return 1;
}
