// Groups of registry writes that take effect together.
//
// After RegBeginTransaction(key) every write to the key's hive made by this
// process (through any handle) belongs to one transaction held by that key
// handle; RegFlushKey(key) or RegCloseKey(key) commits it, and
// RegRollbackTransaction(key) takes it back. A process that ends before the
// commit leaves the hive as it was before the group began. While a group is
// open, other processes' writes to the hive wait for it (up to the store's
// busy timeout), so a group is kept short: one save of a set of values.
#pragma once
#include "win/types.h"

namespace win {

// ERROR_BUSY when the hive already has a group; ERROR_ACCESS_DENIED when the
// hive is read-only.
LONG RegBeginTransaction(HKEY key);
LONG RegRollbackTransaction(HKEY key);

}  // namespace win
