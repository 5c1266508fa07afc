// The recordsets' cache of table keys, shared by the database class.
#pragma once

class CDatabase;

// Forgets the keys read over a connection that closes.
void ForgetTableKeys(const CDatabase* db);
