// Business masters from the owners' classification tables: a CSV file of
// leaf paths (levels 0 to 4) becomes rows of ENTMASTER (level 0) and
// MASTER (levels 1 to 4), written as tab-separated data files and loaded
// with the server's bulk loader.
#pragma once
#include <afx.h>

#include <string>
#include <vector>

#include "ServerTools.h"

class HOSTADMIN_API CMasterImport {
public:
    // Record numbers go on from these (the largest numbers in the tables;
    // kept across imports of one run).
    CMasterImport(long lastEmsRecno, long lastMstRecno);

    // Converts the CSV lines (code page 932, the header first) of master
    // number masterNo into the two data files' texts. FALSE when the header
    // is missing or wrong.
    BOOL Convert(const std::vector<std::string>& lines, int masterNo, std::string& emst, std::string& mst);

    // The whole import on the server: reads the CSV file, writes "emst.sql"
    // and "mst.sql" into workDir and loads them. 1 when both tables were
    // loaded (the data files are then removed); 0 otherwise, with the
    // reason in message.
    int ImportBusinessMaster(const std::string& csvFile, int masterNo, const ServerLogin& login,
                             const std::string& workDir, CString* message = nullptr);

    long LastEmsRecno() const { return m_lastEms; }
    long LastMstRecno() const { return m_lastMst; }

    static const char* HeaderError() { return "ファイルが正しくありません。内容を確認の上もう一度実行してください。"; }

private:
    long m_lastEms;
    long m_lastMst;
};

// The largest value of a number column of a server table, 0 for none or
// on failure.
HOSTADMIN_API long MaxRecno(const ServerLogin& login, const char* column, const char* table);
