// The photo database library keeps one open photo per process. Every opening
// of a photo record in the album program goes through these functions, so
// that one caller at a time holds the open photo: the user-interface thread
// and the page thumbnail threads alike.
#pragma once
#include <afxwin.h>

// Waits until no caller holds the open photo, then opens the record; a
// non-zero result means the photo is open and must be closed with
// ClosePicSync by the same caller. A thread that already holds the open
// photo gets 0 at once instead of waiting for itself.
int OpenPicSync(long record, long construction);
int OpenPicSyncByGuid(const char* guid);
void ClosePicSync();
// TRUE while some caller holds the open photo.
BOOL IsPicSyncBusy();

// The opening functions the lock calls; the photo database library's by
// default. Tests put their own in place.
struct PicSyncBackend {
  int (*openByRecord)(long record, long construction);
  int (*openByGuid)(const char* guid);
  void (*close)();
};
void SetPicSyncBackend(const PicSyncBackend* backend);  // null: the library's
