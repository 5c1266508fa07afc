// Path texts shared by the parts of the network layer.
#pragma once
#include <string>

namespace net {

// Folder texts of the suite may use "\"; no trailing "/" but for the root.
inline std::string PosixPath(std::string p)
{
    for (char& c : p)
        if (c == '\\') c = '/';
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace net
