// A look at the test server from outside the programs: one statement text
// in a session of its own, printed as `psql -X -q -A -t -w -c` prints it
// (a row a line, its fields joined by "|", NULL as nothing, the rows of
// every statement of the text, nothing from the statement that failed).
// The session goes through the server's own client library, loaded when
// first needed, instead of a psql process per statement; without that
// library the psql program runs as before.
#pragma once
#include <dlfcn.h>

#include <cstdint>

#include <string>
#include <vector>

#include "dbms_testdb.h"
#include "psql_program.h"

namespace hostadmin_testing {

class PgClientLibrary {
public:
    static const PgClientLibrary* Get()
    {
        static const PgClientLibrary* lib = [] {
            static PgClientLibrary l;
            return l.Load() ? &l : nullptr;
        }();
        return lib;
    }

    // The rows of the statements, or nothing when the login is refused.
    std::vector<std::string> Run(const std::string& db, const std::string& user, const std::string& password,
                                 const std::string& sql) const
    {
        using dbms_testing::Env;
        const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
        const char* values[] = {Env("SUITE_PG_HOST"), Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432",
                                db.c_str(), user.c_str(), password.c_str(), "UTF8", nullptr};
        void* conn = connectdbParams(keys, values, 0);
        std::vector<std::string> lines;
        if (conn && status(conn) == 0 /* CONNECTION_OK */ && sendQuery(conn, sql.c_str())) {
            std::string text;
            while (void* res = getResult(conn)) {
                if (resultStatus(res) == 2 /* PGRES_TUPLES_OK */)
                    for (int r = 0; r < ntuples(res); ++r) {
                        std::string row;
                        for (int f = 0; f < nfields(res); ++f) {
                            if (f) row += '|';
                            if (!getisnull(res, r, f)) row += getvalue(res, r, f);
                        }
                        text += row + "\n";
                    }
                clear(res);
            }
            // Split as the program's output is split.
            for (size_t start = 0; start < text.size();) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                lines.push_back(text.substr(start, end - start));
                start = end + 1;
            }
        }
        if (conn) finish(conn);
        return lines;
    }

private:
    bool Load()
    {
        void* h = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!h) return false;
        auto sym = [h](const char* name) { return reinterpret_cast<uintptr_t>(dlsym(h, name)); };
        connectdbParams = reinterpret_cast<decltype(connectdbParams)>(sym("PQconnectdbParams"));
        status = reinterpret_cast<decltype(status)>(sym("PQstatus"));
        sendQuery = reinterpret_cast<decltype(sendQuery)>(sym("PQsendQuery"));
        getResult = reinterpret_cast<decltype(getResult)>(sym("PQgetResult"));
        resultStatus = reinterpret_cast<decltype(resultStatus)>(sym("PQresultStatus"));
        ntuples = reinterpret_cast<decltype(ntuples)>(sym("PQntuples"));
        nfields = reinterpret_cast<decltype(nfields)>(sym("PQnfields"));
        getvalue = reinterpret_cast<decltype(getvalue)>(sym("PQgetvalue"));
        getisnull = reinterpret_cast<decltype(getisnull)>(sym("PQgetisnull"));
        clear = reinterpret_cast<decltype(clear)>(sym("PQclear"));
        finish = reinterpret_cast<decltype(finish)>(sym("PQfinish"));
        return connectdbParams && status && sendQuery && getResult && resultStatus && ntuples && nfields &&
               getvalue && getisnull && clear && finish;
    }

    void* (*connectdbParams)(const char* const*, const char* const*, int) = nullptr;
    int (*status)(const void*) = nullptr;
    int (*sendQuery)(void*, const char*) = nullptr;
    void* (*getResult)(void*) = nullptr;
    int (*resultStatus)(const void*) = nullptr;
    int (*ntuples)(const void*) = nullptr;
    int (*nfields)(const void*) = nullptr;
    char* (*getvalue)(const void*, int, int) = nullptr;
    int (*getisnull)(const void*, int, int) = nullptr;
    void (*clear)(void*) = nullptr;
    void (*finish)(void*) = nullptr;
};

// The statement text on that database as that login (the test server's
// login when none is given).
inline std::vector<std::string> PgQuery(const std::string& db, const std::string& sql, const std::string& user = "",
                                        const std::string& password = "")
{
    using dbms_testing::Env;
    const std::string login = user.empty() ? Env("SUITE_PG_USER") : user;
    const std::string pw = user.empty() ? (Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "") : password;
    if (const PgClientLibrary* lib = PgClientLibrary::Get()) return lib->Run(db, login, pw, sql);
    return dbms_testing::RunProgram({dbms_testing::PsqlProgram(), "-X", "-q", "-A", "-t", "-w", "-h", Env("SUITE_PG_HOST"),
                                     "-p", Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432", "-U", login, "-d", db,
                                     "-c", sql},
                                    {"PGPASSWORD=" + pw});
}

}  // namespace hostadmin_testing
