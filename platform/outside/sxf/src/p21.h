// A reader of STEP physical files (ISO 10303-21) that keeps the instances of
// the entity types a caller asks for and checks the syntax of the rest.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace sxf {

struct P21Value {
    enum Kind { Unset, Derived, Integer, Real, String, Reference, Enumeration, Binary, List, Typed };
    Kind kind = Unset;
    double number = 0;        // Integer and Real
    long long ref = 0;        // Reference: the instance number
    std::string text;         // String (code page 932), Enumeration, Binary, Typed: the type name
    std::vector<P21Value> items;  // List; Typed: its one parameter
};

struct P21Instance {
    std::string type;             // upper case
    std::vector<P21Value> params;
};

struct P21File {
    // FILE_NAME of the header: name, author, organization, originating system.
    std::string fileName, author, organization, system;
    std::vector<long long> order;  // kept instances in file order
    std::unordered_map<long long, P21Instance> instances;
};

// Bounds of what one file may hold; beyond them the file is refused.
struct P21Limits {
    size_t maxDepth = 32;          // nesting of lists and typed parameters
    size_t maxValues = 4000000;    // values kept over all kept instances
    size_t maxText = 4096;         // bytes kept of one string; the rest is read over
};

// The length of the longest prefix of s of at most max bytes that does not
// split a double-byte character.
size_t Cp932Prefix(const std::string& s, size_t max);

// Parses data (not NUL-terminated) and keeps the instances whose type is in
// keep. Returns false with a message (code page 932) for a file that is not
// a complete STEP physical file.
bool ParseP21(const char* data, size_t size, const std::set<std::string>& keep, P21File& out,
              std::string& error, const P21Limits& limits = P21Limits());

}  // namespace sxf
