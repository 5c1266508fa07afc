// The business master library: the selection of a master node and the
// editor of the business masters (master sets, business categories and
// their classification trees).
#pragma once
#include <afxwin.h>

class CDBSystem;
class CDatabase;

// The selection dialog over the database system object's business
// categories; on OK the chosen node becomes the library's chosen master.
// Returns IDOK or IDCANCEL.
int DlgMaster(CWnd* parent, CDBSystem* system);
// The master node chosen last (0 until one was chosen) and its name.
long IdMaster();
CString StrMaster();
// The master editor. All changes go through the caller's connection, whose
// transaction the caller commits on 1 or 10 and rolls back otherwise.
// Returns 1 (OK), 2 (cancel) or 10 (写真箱へ追加: IdMaster is the node whose
// subtree the caller adds to the construction's photo boxes).
int EditMaster(CWnd* parent, CDatabase* database, int construction, int category, int readOnly);
