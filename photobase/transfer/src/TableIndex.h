// The table index of a data set folder (TABLES.INF): every table file the
// folder's schema.ini names, with its row count, size and checksum, and the
// schema.ini itself. The writers make it last, once the folder is complete;
// the readers check a folder against it before they change anything.
#pragma once
#include <afx.h>

namespace xfer {

extern const char kTableIndex[];

// Writes the index of a finished data set folder. False when it cannot be
// written.
bool WriteTableIndex(const CString& folder);

// True when every table the index names is in the folder with the rows,
// size and checksum it records, and schema.ini is the one it records. A
// folder without an index (written before the index existed) passes; an
// index that does not read as one does not. problem names the first fault.
bool CheckTableIndex(const CString& folder, CString& problem);

}  // namespace xfer
