// The form in which the server's login table keeps passwords: a salted,
// memory-hard hash (Argon2id, in its standard encoded form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash"). Rows written by older
// versions hold the unsalted SHA-1 digest (40 hexadecimal digits); they are
// still accepted once and rewritten at the next successful login.
#pragma once
#include <afx.h>

#ifndef LOGINADMIN_API
#define LOGINADMIN_API __attribute__((visibility("default")))
#endif

// The stored form of a password, with a new random salt; empty when the
// hash cannot be made (out of memory).
LOGINADMIN_API CString HashPassword(const char* password);

enum PasswordMatch {
    kPasswordWrong = 0,    // no match (or an unknown stored form)
    kPasswordRight = 1,    // matches the stored hash
    kPasswordLegacy = 2,   // matches an old SHA-1 digest: store HashPassword anew
};
// Compares a password with what the login table holds.
LOGINADMIN_API PasswordMatch CheckPassword(const char* stored, const char* password);

// Whether a text has the stored form HashPassword writes.
LOGINADMIN_API bool IsPasswordHash(const char* text);
// Whether a text is an old SHA-1 digest (40 hexadecimal digits).
LOGINADMIN_API bool IsLegacyDigest(const char* text);
