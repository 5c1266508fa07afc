// The backup library: backup and restore of a construction, export and
// import of a photo box, import of a backup into the open construction and
// merge of another construction into it. Each entry asks for its folder,
// then runs the transfer disk by disk under a progress dialog. Callers bind
// the entries by name at run time.
#pragma once

class CConstruction;
class CDBSystem;

#define SAFEKEEP_API extern "C" __attribute__((visibility("default")))

// Backup of the photo box (the construction's top box for the whole
// construction); 1 when the backup was written, 0 when cancelled or failed.
SAFEKEEP_API int DtBackUp(CConstruction* con, int unused, long box);
// Restore of a backup as a new construction; 1 when restored. The numbers
// of the business and construction the restore created are written also
// after a failure, so that the caller can offer to delete what was read.
SAFEKEEP_API int DtRestore(CDBSystem* sys, long* business, long* construction);
// Import of a backup into the open construction: 1 imported, 0 failed, -1
// the folder dialog was cancelled.
SAFEKEEP_API int DtImportCon(CDBSystem* sys, CConstruction* con);
// Export of a photo box: 1 when written, 0 when cancelled or failed.
SAFEKEEP_API int DtExport(CConstruction* con, long box);
// Import of an exported photo box into a box: 1 imported, 0 failed, -1 the
// folder dialog was cancelled.
SAFEKEEP_API int DtImport(CConstruction* con, long box);
// Merge of another construction into the open one: 1 merged, 0 failed, -1
// nothing or the open construction was chosen.
SAFEKEEP_API int DtMerge(CDBSystem* sys, CConstruction* con);
