// The tables of the server's photo database, written as one script
// ("TABLE.SQL") from the photo database's column tables and run with the
// command-line client.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <string>

#include "ServerTools.h"

class CFieldNameDef;

class HOSTADMIN_API CServerSchemaScript {
public:
    // dbName: the server database (the computer name); dbFile: kept only.
    CServerSchemaScript(const CString& dbName, const CString& dbFile);

    // The script text (code page 932), one statement a line.
    CString BuildText();
    // The statements of one table: CREATE TABLE and its indexes.
    CString TableText(const char* table, const CFieldNameDef& fields);
    // Writes the script into file (UTF-8, the client's encoding) and runs
    // it on the server; 1 when every statement ran, 0 with the client's
    // message in errors otherwise.
    int Build(const ServerLogin& login, const std::string& file, std::string* errors = nullptr);

    // The server's own column table of the operation log.
    static CFieldNameDef& LogTableFields();
    // The column naming the user an unsorted box belongs to (CABINET's
    // 更新ユーザ): part of the script, and added to a database made before.
    static CString UnsortedOwnerColumn();

private:
    CString m_dbName;
    CString m_dbFile;
};
