// SHA-1 of a password's bytes as 40 upper-case hexadecimal digits: the
// form in which the server's login table keeps passwords.
#pragma once

#ifndef LOGINADMIN_API
#define LOGINADMIN_API __attribute__((visibility("default")))
#endif

class LOGINADMIN_API CSha1 {
public:
    // Digest of the bytes before the terminator, written into out (at least
    // 41 bytes) as "%08X%08X%08X%08X%08X".
    void GetHexDigest(const char* text, char* out);
};

// 1 when every byte is a half-width digit, letter or "_" (also for an
// empty text), 0 for a null pointer or any other character.
LOGINADMIN_API int PasswdCharChk(const char* text);
// As PasswdCharChk, but double-byte characters are allowed as well.
LOGINADMIN_API int UserNameCharChk(const char* text);
