/*
 * Makes and checks stored password texts. HashPassword makes new ones with libsodium's Argon2id,
 * while CheckPassword tells from the form of a stored text whether to verify it that way or to
 * compare a SHA-1 digest in hex. A match on a digest has its own result, so a caller can tell it
 * from a match on a hash.
 */
#include "PasswordHash.h"

#include <sodium.h>
#include <string.h>
#include <strings.h>

#include "Sha1.h"

namespace {

bool Ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

// An empty result means failure, such as too little memory for the hash. CheckPassword matches no
// password against an empty text.
CString HashPassword(const char* password)
{
    if (!Ready()) return CString();
    const char* pw = password ? password : "";
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw, strlen(pw), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return CString();
    return out;
}

bool IsLegacyDigest(const char* text)
{
    if (!text || strlen(text) != 40) return false;
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

bool IsPasswordHash(const char* text)
{
    // "$argon2id$v=19$m=<n>,t=<n>,p=<n>$<salt>$<hash>", salt and hash in
    // unpadded base64.
    if (!text || strncmp(text, "$argon2id$v=19$m=", 17) != 0) return false;
    const char* p = text + 17;
    for (const char* key : {",t=", ",p="}) {
        if (!(*p >= '0' && *p <= '9')) return false;
        while (*p >= '0' && *p <= '9') ++p;
        if (strncmp(p, key, 3) != 0) return false;
        p += 3;
    }
    if (!(*p >= '0' && *p <= '9')) return false;
    while (*p >= '0' && *p <= '9') ++p;
    for (int part = 0; part < 2; ++part) {
        if (*p++ != '$') return false;
        const char* b = p;
        while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '+' ||
               *p == '/')
            ++p;
        // Eleven unpadded base64 characters hold 8 bytes, the least accepted for salt and hash.
        if (p - b < 11) return false;
    }
    return *p == 0;
}

PasswordMatch CheckPassword(const char* stored, const char* password)
{
    const char* pw = password ? password : "";
    if (IsPasswordHash(stored)) {
        if (!Ready()) return kPasswordWrong;
        return crypto_pwhash_str_verify(stored, pw, strlen(pw)) == 0 ? kPasswordRight : kPasswordWrong;
    }
    if (IsLegacyDigest(stored)) {
        char digest[41];
        CSha1().GetHexDigest(pw, digest);
        // The digest comes in capitals, while IsLegacyDigest lets small letters through too.
        return strcasecmp(stored, digest) == 0 ? kPasswordLegacy : kPasswordWrong;
    }
    return kPasswordWrong;
}
