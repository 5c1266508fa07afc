// The name of a file as the user knows it, in code page 932.
//
// A name that code page 932 cannot hold ("café.jpg") is reached through a
// short alias ("CA36AF~1.JPG", see the file layer); the alias opens the
// file but is not its name. DisplayNameOf gives the entry's own name with
// each character code page 932 lacks written by its closest letters, as a
// program of the Windows design sees such a name ("café.jpg" -> "cafe.jpg",
// "Straße" -> "Strasse"; anything without a close letter becomes "_").
//
// Not part of the Win32 names: include it explicitly.
#pragma once
#include <string>

namespace win {

// The last name of a path (code page 932, as the file layer gives it, an
// alias or not), as the entry is really named. A name that is no alias, or
// an alias that names nothing, is given back as it is.
std::string DisplayNameOf(const char* winPath);

// What DisplayNameOf changed of the entry's own name, so that the user can
// be told: each character code page 932 lacks with what took its place
// ("U+00E9→e", several joined by "、"); empty when the name is kept whole.
std::string DisplayNameChanges(const char* winPath);

// A UTF-8 name in code page 932, characters that code page lacks by their
// closest letters.
std::string NearestCp932(const std::string& utf8);

}  // namespace win
