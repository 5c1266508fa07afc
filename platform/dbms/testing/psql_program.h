// The PostgreSQL client program itself, for tests that look at the server
// from outside: /usr/bin/psql is a Perl script that looks for the newest
// installed client and starts it, which costs a Perl start-up per query.
// SUITE_PG_BINDIR names the server's programs when set.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace dbms_testing {

inline const std::string& PsqlProgram()
{
    static const std::string path = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        const char* bindir = getenv("SUITE_PG_BINDIR");
        if (bindir && *bindir && fs::exists(fs::path(bindir) / "psql", ec)) return (fs::path(bindir) / "psql").string();
        std::string best = "/usr/bin/psql";
        int bestVersion = -1;
        for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end; it.increment(ec)) {
            int version = atoi(it->path().filename().c_str());
            std::error_code missing;
            if (version > bestVersion && fs::exists(it->path() / "bin" / "psql", missing)) {
                bestVersion = version;
                best = (it->path() / "bin" / "psql").string();
            }
        }
        return best;
    }();
    return path;
}

}  // namespace dbms_testing
