// What the suite asks of its database engine beyond plain SQL, one dialect
// object per engine: sessions (the server's list of connections), state
// signals, locks and transactions, logins and rights, databases and data
// sources. Texts are code page 932.
#pragma once
#include "dbms/sqlinc.h"
#include <string>
#include <vector>

namespace dbms {

enum class Engine { SQLite, PostgreSQL };

// One live connection as the server lists it.
struct Session {
    int spid = 0;              // server process number (SQLite: a number of this layer)
    std::string loginTime;     // text, at most 30 characters
    std::string host;          // computer name of the client
    std::string program;       // application name given at connection
    std::string login;         // login name
};

// Right bits of a login on a table.
enum : int { RightSelect = 1, RightInsert = 2, RightDelete = 4, RightUpdate = 8,
             RightExecute = 0x10, RightReferences = 0x20 };

class Dialect {
public:
    virtual ~Dialect() = default;

    // The dialect of the engine behind an open connection (by SQL_DBMS_NAME).
    static Dialect& For(SQLHDBC dbc);
    static Dialect& Get(Engine engine);

    virtual Engine GetEngine() const = 0;
    virtual const char* Name() const = 0;

    // Quoting: identifiers in double quotes, literals in single quotes with
    // the quote doubled. The only way text enters an SQL statement unbound.
    std::string QuoteIdent(const std::string& name) const;
    // A name quoted exactly as it is, its case kept (role names; a database
    // the server has in capitals), on either engine.
    static std::string QuoteExact(const std::string& name);
    std::string QuoteLiteral(const std::string& text) const;
    // A LIKE pattern matching the text literally, with "%" added as asked,
    // and the escape clause that goes after it: "... LIKE ? ESCAPE '\'".
    std::string LikeLiteral(const std::string& text, bool prefix, bool suffix) const;
    const char* LikeEscapeClause() const { return " ESCAPE '\\'"; }

    // Column type text for an ODBC SQL type and length (-1: no length).
    virtual std::string ColumnType(short sqlType, int length) const = 0;

    // Called right after a connection opened: names the session (program
    // and computer) so that other clients can list it. Throws dbms::Error.
    virtual void OnConnect(SQLHDBC dbc, const std::string& program, const std::string& host,
                           const std::string& login) = 0;
    // Called right before a connection closes.
    virtual void OnDisconnect(SQLHDBC dbc) = 0;
    // This connection's session.
    virtual Session OwnSession(SQLHDBC dbc) = 0;
    // Every live session of the server (of this database for SQLite).
    virtual std::vector<Session> Sessions(SQLHDBC dbc) = 0;

    // Transactions: BEGIN (taking the write lock at once where the engine
    // locks the whole database), COMMIT, ROLLBACK. Throw dbms::Error.
    virtual void Begin(SQLHDBC dbc) = 0;
    void Commit(SQLHDBC dbc);
    void Rollback(SQLHDBC dbc);
    // Exclusive lock of a table until the transaction ends.
    virtual void LockTable(SQLHDBC dbc, const std::string& table) = 0;
    // The statement LockTable sends, for a caller that sends it together
    // with others; "" where the engine locks without one.
    virtual std::string LockTableText(const std::string& table) = 0;
    // The table hint that lets a count read rows other transactions have
    // not committed yet, written after the table name (" WITH (...)"); ""
    // where the engine has no such reads: SQLite reads what is committed,
    // PostgreSQL never reads uncommitted rows.
    virtual std::string DirtyReadHint() const { return ""; }

    // Database state signals: read only while a backup runs; the
    // maintenance signal while the server utility runs or restores.
    virtual bool IsReadOnly(SQLHDBC dbc) = 0;
    virtual void SetReadOnly(SQLHDBC dbc, bool on) = 0;
    virtual bool IsMaintenance(SQLHDBC dbc) = 0;
    virtual void SetMaintenance(SQLHDBC dbc, bool on) = 0;

    // Logins, database users and rights. Passwords never appear in logs.
    virtual bool LoginExists(SQLHDBC dbc, const std::string& login) = 0;
    virtual void CreateLogin(SQLHDBC dbc, const std::string& login, const std::string& password) = 0;
    virtual void ChangePassword(SQLHDBC dbc, const std::string& login, const std::string& password) = 0;
    virtual void DropLogin(SQLHDBC dbc, const std::string& login) = 0;
    // Gives the login what the suite needs: read and write on every table.
    virtual void GrantUser(SQLHDBC dbc, const std::string& login) = 0;
    virtual std::vector<std::string> Logins(SQLHDBC dbc) = 0;
    // Revokes everything of the login on the table, then grants the rights
    // of the bits (Execute is never granted).
    virtual void GrantTable(SQLHDBC dbc, const std::string& table, const std::string& login, int rights) = 0;
    virtual int TableRights(SQLHDBC dbc, const std::string& login, const std::string& table) = 0;

    // Databases (SQLite: files; PostgreSQL: databases of the server).
    virtual bool DatabaseExists(SQLHDBC dbc, const std::string& name) = 0;
    virtual void CreateDatabase(SQLHDBC dbc, const std::string& name) = 0;
    virtual void DropDatabase(SQLHDBC dbc, const std::string& name) = 0;
    virtual std::string CurrentDatabase(SQLHDBC dbc) = 0;
};

// Whether a text may name a data source. Names go into "DSN=..." connect
// texts, the sections of odbc.ini, the suite's settings keys and file
// names: the characters that ODBC forbids in names ([]{}(),;?*=!@\), the
// "/" of key and file paths, control characters and the names "." and ".."
// are refused, with the user's message in *message.
bool CheckDataSourceName(const std::string& name, std::string* message = nullptr);

// ODBC data sources of the user (unixODBC's odbc.ini). Attributes are
// "KEY=value" texts. Return false with the installer's message on failure;
// names that CheckDataSourceName refuses are refused with its message.
bool AddDataSource(const std::string& name, const std::string& driver,
                   const std::vector<std::string>& attributes, std::string* error = nullptr);
bool RemoveDataSource(const std::string& name, std::string* error = nullptr);
std::string DataSourceAttribute(const std::string& name, const std::string& key);
// Changes one attribute of an existing user data source in place, the
// others staying as they are; a null value removes the attribute.
bool SetDataSourceAttribute(const std::string& name, const std::string& key, const std::string* value,
                            std::string* error = nullptr);
std::vector<std::string> UserDataSources();
// Whether the driver manager knows an ODBC driver of that name.
bool DriverInstalled(const std::string& driver);

// The local database's data source has the empty name, which the driver
// manager cannot store: it is kept under this section name, and the
// functions above and connect texts with an empty "DSN=" map between them.
extern const char kLocalDataSourceSection[];

// Connect text for a SQLite database file, with the busy wait that lets
// concurrent clients queue on the database lock.
std::string SQLiteConnect(const std::string& path);

}  // namespace dbms

namespace dbms {

// Statement text for the engine: "[name]" identifiers (the suite's way of
// writing names with signs or Japanese letters) become the engine's quoted
// identifiers; text inside string literals is left alone.
std::string TranslateSql(Engine engine, const std::string& sql);

// Names as the suite spells them. PostgreSQL folds unquoted names to lower
// case, so result column names come back folded; the class library maps
// them back through this list, which the owners of table layouts fill.
void RegisterCanonicalName(const char* name);
std::string CanonicalName(const std::string& name);

}  // namespace dbms
