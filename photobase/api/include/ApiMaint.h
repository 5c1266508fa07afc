// Maintenance of the photo database and of the workstation's settings:
// creating the tables, repairing box trees and picture rows (and sweeping
// photo files that nothing refers to), clearing edit locks and thumbnails,
// deleting every construction and removing the programs' settings.
#pragma once
#include "FieldInfo.h"

PHOTOBASE_API int CreateDB(const char* dsn);
// The counters receive the repairs of constructions, boxes and pictures;
// 1 when the picture pass ran, 0 when the pictures could not be read.
PHOTOBASE_API int RepairPic(int& constructions, int& boxes, int& pictures);
PHOTOBASE_API int PermitEditCon();
// 1 cleared, 0 database error, -1 not confirmed.
PHOTOBASE_API int ClearThumnailFromDatabase();
PHOTOBASE_API void DeleteDB();
PHOTOBASE_API int RemoveAlbumReg();
PHOTOBASE_API int RemoveDBReg();
