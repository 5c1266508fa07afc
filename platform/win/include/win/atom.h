// Global atoms: a table of names the programs pass in messages. Names are
// compared without regard to case; each add counts a reference that a
// delete takes back. The table is this process's: the programs of the suite
// pass atoms between their own windows.
#pragma once
#include "win/types.h"

ATOM GlobalAddAtom(LPCSTR lpString);
ATOM GlobalFindAtom(LPCSTR lpString);
UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize);
ATOM GlobalDeleteAtom(ATOM nAtom);
#define GlobalAddAtomA GlobalAddAtom
#define GlobalFindAtomA GlobalFindAtom
#define GlobalGetAtomNameA GlobalGetAtomName
