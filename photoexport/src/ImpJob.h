// One import of delivered photo data: the delivery's files, the target
// construction and the writing of what was read.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "StdFile.h"
#include "XmlItems.h"
#include "XmlExpJob.h"

class CEnterprise;
class CConstruction;
class CPicture;
class CXmlPicInfo;
class CDatabase;

class CXmlImpJob : public CXmlFolderBase {
public:
    CXmlImpJob();
    ~CXmlImpJob() override;
    void MakeSubFolderPaths(int standard) override;
    int OpenTextFile() override;

    // Steps of the import (1 on success).
    void SetUp(int kind, const char* chosen);
    void SetPhotoFolder(const char* folder);
    int DetectStandard();
    int Prepare();
    int Main();
    int ChooseConstruction();
    int Documents();
    int ReadIndex(const CString& path);
    int ReadPhotoXml(const CString& path);

    // Writing into the database.
    int WriteCon(CConstruction* con);
    int WriteIns(CConstruction* con, int standard);
    int WriteRou(CConstruction* con);
    int WritePics();
    int WritePicFields(CPicture* pic, CXmlPicInfo* info, const CXmlItemTable& names);
    void WriteDrawings(CPicture* pic, CXmlPicInfo* info);
    // Removes the drawings first stored for a photo that was taken back:
    // their rows and files.
    void TakeBackDrawings();
    // Finds a photo file, asking for another disk or folder when it is not
    // where the delivery puts it; empty when the user gives up.
    CString LocatePhoto(const CString& name, const CString& media);
    // A message or question of the import, above the progress dialog.
    int Box(const char* text, UINT flags, const char* caption = NULL);
    // Says that a delivered XML file could not be read, naming a code of
    // it that Shift_JIS leaves unassigned.
    void ReadFailed(const CString& path);
    // The photos' rows are committed a batch at a time (a commit waits for
    // the disk, and on a server for a round trip); each photo in the batch
    // can be taken back whole. CommitBatch returns 0 when the commit failed.
    void BeginBatch();
    void BeginBatchPhoto();
    void EndBatchPhoto(bool keep);
    bool BatchFull() const;
    int CommitBatch();

    int kind = 0;
    CEnterprise* business = NULL;
    CConstruction* construction = NULL;
    CMapStringToPtr drawings;
    CStringArray madeDrawings;  // the drawings first stored for the photo being written
    CStdFile textFile;
    BOOL textOpen = FALSE;
    char xmlPath[MAX_PATH] = "";
    char indexFolder[MAX_PATH] = "";
    bool diskExchanged = false;
    CDatabase* batch = NULL;  // the database whose transaction holds the batch
    int batched = 0;          // photos in it
    long long batchBegun = 0;  // when it began (steady clock, ms)
    DWORD batchQueryTimeout = 0;  // the database's query timeout outside the batch
    bool batchPrepare = false;  // the driver's preparing on the server was turned off for the batch
    bool photoKept = false;  // the last photo's savepoint is still to be released
    // Whether a failed statement inside a transaction of the server takes
    // back only itself: 0 not yet known, 1 yes, -1 no (photos then commit
    // one by one).
    int statementRollback = 0;
};

UINT ImportWorker(LPVOID job);

namespace pe {
// The target construction of the import that runs (in: the caller's number,
// -1 for a new one; out: the construction written).
long& ImportTarget();
// Whether a delivered element may be written to a column of a table: a
// column of its field definitions, never a key, a system column or one of
// the columns that name a record's identity or owner.
bool ImportableColumn(const class CFieldNameDef& table, const char* name);
}  // namespace pe
