// What the server itself refuses a user's login on the photo tables, so that
// a login used outside the programs (psql, another ODBC program) cannot do
// more than the programs let that user do:
// - an operation-log row names the login that writes it;
// - a client row (or a queued message) of a session that still runs under
//   another login is not deleted, moved to another session or box, or
//   renamed; a client row is written only for a session of the writer's
//   own login, under that login's name;
// - a record's holder mark (DB_CONNECT) held by a live session of another
//   login is not cleared or taken over, and a mark names only a session of
//   the writer's own login;
// - photos go into a construction's trash box only with the delete right
//   on constructions, boxes and photos (the unsorted boxes have no rights).
// The server's administrators (superusers, logins that may create logins)
// and the tables' owner are not held. Sessions are known by the presence
// key every session of the programs holds (dbms/presence.h), so this rests
// on nothing a plain login cannot see.
#pragma once
#include <afxdb.h>

#ifndef LOGINADMIN_API
#define LOGINADMIN_API __attribute__((visibility("default")))
#endif

// Installs (or brings up to date) the guards on the tables of the server
// database that exist, through a connection of the tables' owner. Nothing
// to do on a local file. 1 on success; on failure why tells the server's
// reason and nothing is changed.
LOGINADMIN_API int InstallLaneGuards(CDatabase* db, CString* why = nullptr);
