// A construction's lock file: where it lies beside a data tree file and how
// it is taken (shared by the document program and the delivery input job of
// the standard modules).
#pragma once

#include <afx.h>

namespace conlock {

// The lock file beside a data tree file: its last three characters become
// "lck".
CString LockPathOf(const CString& dlvPath);

// How taking a construction's lock ended.
enum class LockResult {
  Created,     // a new lock with our owner text, held
  Adopted,     // a lock nobody held, ours or empty, now held by us
  OtherOwner,  // a lock of another owner, or one another program holds
  Unreadable,  // a lock that cannot be read: open the construction read-only
  Failed,      // no lock could be created (the folder cannot be written)
};

// Takes the lock of a data tree file for the owner text. The lock comes
// into being in one step together with its text and is then held open:
// others may read it, nobody may write or delete it. *held receives the
// open file (the caller owns it) on Created and Adopted; holder receives
// the existing lock's text on OtherOwner.
LockResult TakeLock(const CString& dlvPath, const CString& owner, CFile** held, CString* holder);

// Reads an open file from its start; false when a read fails.
bool ReadAll(HANDLE h, CString& text);

}  // namespace conlock
