// ODBC connect texts. Every value that goes into a connect text is quoted
// here, so that no value (a password with ";", a file name with "=") can end
// its attribute and add attributes of its own.
#pragma once
#include "dbms/sqlinc.h"
#include <string>
#include <utility>
#include <vector>

namespace dbms {

// One "KEY=value" attribute of a connect text; the value unquoted.
using ConnectAttr = std::pair<std::string, std::string>;

// A value quoted by the ODBC rules: as it is when it holds none of ";{}="
// and no blank at either end, else in braces with each "}" doubled. With
// always, braces in every case (passwords: the PostgreSQL driver decodes
// "%xx" and "+" in a password that is not in braces).
std::string QuoteConnectValue(const std::string& value, bool always = false);

// "KEY=value;KEY=value" with every value quoted; "PWD" and "DRIVER" values
// always in braces.
std::string ConnectText(const std::vector<ConnectAttr>& attrs);

// The attributes of a connect text, braces removed and "}}" made "}" again.
// Keys keep their spelling.
std::vector<ConnectAttr> ParseConnectText(const std::string& text);

// The value of one attribute (key in any letter case); empty when missing.
std::string ConnectValue(const std::string& text, const std::string& key);
// The connect text without the attributes of that key.
std::string RemoveConnectValue(const std::string& text, const std::string& key);

// The connect text of a data source with a login (none when uid is empty)
// and further attributes. The empty name is the local database's source
// and is written as its section name, so that an empty "DSN=" never
// reaches the driver manager. A name that CheckDataSourceName refuses
// gives an empty text.
std::string DataSourceConnect(const std::string& dsn, const std::string& uid, const std::string& pwd,
                              const std::vector<ConnectAttr>& extra = {});

// A connect text naming a data source of the SQLite driver, written out for
// the driver itself: "DRIVER=" and every attribute of the data source's
// entry in place of "DSN=", with the defaults the driver would look up for
// the two attributes that have one, the text's own values first. The same
// file opens the same way, but neither the driver manager nor the driver
// reads odbc.ini again for each attribute it wants. Empty when the text
// names no such source, or its entry holds a value the driver could not
// take from a connect text (";", braces, an empty value): the text is then
// used as it is.
std::string DriverConnectText(const std::string& text);

// What every connection of this layer gets right after it opened: on
// PostgreSQL, standard_conforming_strings on (the literal quoting of the
// dialects leaves backslashes as they are). Throws dbms::Error.
void PrepareConnection(SQLHDBC dbc);

}  // namespace dbms
