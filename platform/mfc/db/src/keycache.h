// The recordsets' caches of table keys and of prepared write statements,
// shared by the database class.
#pragma once

class CDatabase;

// Forgets the keys read over a connection that closes.
void ForgetTableKeys(const CDatabase* db);

// Lets go of the write statements kept for a connection that closes.
void ForgetWriteStatements(const CDatabase* db);
