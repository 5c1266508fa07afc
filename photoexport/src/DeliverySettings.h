// What the delivery wizard asks for, as the job takes it over: output
// location and conditions, the documents and photos chosen, and the numbers
// of media and photos.
#pragma once
#include <afx.h>
#include <afxtempl.h>

#include "FolderTables.h"

// Everything but the photo list: what the pages answered.
struct CXmlExpAnswers {
    int photoOnly = 0;
    int photosReselected = 0;
    CString outputFolder;
    int splitBySize = 0;
    double splitSizeMB = 0;
    int attachPhotoViewer = 1;
    int attachDocViewer = 0;
    int attachAutorun = 0;
    int oldFormat = 0;
    int reduceSizeIndex = -1;
    int orderByClass = 0;
    int documentFlags[pe::kMaxKinds] = {};
    CString layerListS, layerListO;
    int convertToJpeg = 0;
    int omitShootingDate = 0;
    int omitJapaneseNames = 0;
    int exifDate = 0;
    CString mediaReserve;
    int startMedia = 1;
    int startSerial = 1;
    int useStartNumbers = 0;
    int mediaNumber = 1;
    int mediaTotal = 1;
    int useMediaNumbers = 0;
    int totalDisk = 0;
};

struct CXmlExpSettings : CXmlExpAnswers {
    CArray<long, long&> photoIds;
};

class CXmlExpJob;

namespace pe {
// The numbers of the next delivery once the plan is final (Finish): start
// media and serial, total of disks and, where it grew, the media total.
void TakeFinishNumbers(CXmlExpSettings& s, CXmlExpJob& job, int standard);
// The registry key of a construction's start numbers (below the suite's
// key of the current user).
CString StartNumberKey(const CString& business, const CString& construction);
// Reads the start numbers; values that are missing or of another type keep
// the settings' defaults. 0 when the key does not open.
int LoadStartNumbers(CXmlExpSettings& s, const CString& business, const CString& construction);
// Writes them (the key is created when missing); 0 when it cannot be.
int SaveStartNumbers(const CXmlExpSettings& s, const CString& business, const CString& construction);
}  // namespace pe
