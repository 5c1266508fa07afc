// The writing engines: backup of a construction and export of a photo box
// tree into data set folders, split over as many folders as the caller's
// space callback asks for.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "XferEngine.h"

class CCabinet;
class CConstruction;
class CCsvTableFile;
class CFieldNameDef;
class CRecset;

namespace xfer {

// Engine result codes.
enum {
    W_FAILED = 0,      // declined, cancelled, a step could not write
    W_DONE = 1,        // everything is written
    W_STOPPED = 2,     // stopped, or nothing fits into an empty folder
    W_FULL = 3,        // the folder is full and more remains
    W_OPENFAIL = -2    // a recordset or table file cannot be opened
};

// The backed-up marks of the rows a table step writes, stored a group at a
// time: one UPDATE per flag value for up to a few hundred rows, their
// numbers bound, instead of one UPDATE per row. The marks of a group are in
// the database once Flush (or an Add that fills the group) returns true.
class MarkBatch {
public:
    explicit MarkBatch(CDatabase* db) : m_pDatabase(db) {}
    // The table and its number column; marks of an earlier table are
    // flushed first.
    bool Begin(const char* table, const char* key);
    bool Add(long number, const CString& flag);
    bool Flush();
    size_t Pending() const { return m_nPending; }

private:
    CDatabase* m_pDatabase;
    std::string m_table, m_key;
    std::map<std::string, std::vector<long>> m_groups;   // flag value -> row numbers
    size_t m_nPending = 0;
};

class CWriterEngine {
public:
    CWriterEngine(CDatabase* db, bool exporting);
    virtual ~CWriterEngine();

    // Start of one folder: the engine code.
    int Start(void* ctx, const char* folder, XFER_SPACE space, XFER_CONTINUE cont, XFER_PROGRESS progress,
              XFER_STATUS status, XFER_PAUSE pause, XFER_INDEX index = nullptr);
    void CloseRecset();

protected:
    // One table step of the writer.
    struct TableStep {
        const char* table;
        CFieldNameDef* fields;   // the column table that declares the section
        CString sql;
        bool filtered;           // construction filter
        const char* sort;
        const char* beginStatus; // status when the step begins, or NULL
        int bit;                 // the step's bit in m_nTodo
    };

    virtual int RunSteps() = 0;
    // Whether the current row of a table is written.
    virtual bool TakeRow(const char* table, CRecset& rs) = 0;
    // Called for a row that was taken, before the space question.
    virtual void RowTaken(const char* table, CRecset& rs) {}
    virtual int Total(const char* table, CRecset& rs) = 0;
    // The flag a written row carries in the database from now on, given
    // the flag it had.
    virtual CString MarkedFlag(const CString& flag, bool construction) = 0;
    void MarkRow(CRecset& rs, bool construction);
    // Marks a row the table writer wrote: grouped by its number, else
    // through the recordset. False when a group cannot be written.
    bool MarkTaken(CRecset& rs, const char* numberColumn, bool construction);

    int TableWriter(const TableStep& step);
    int BoxWriter();
    int WriteSection(const char* table, CFieldNameDef& fields, bool boxLevel);
    int SpaceRefused(CCsvTableFile* file);
    int AskOverwrite();
    // The data set is written into a hidden sibling of the caller's folder
    // and swapped in only once it is complete and synced: a run killed at
    // any point leaves the earlier data set whole. Begin makes the sibling
    // (and clears the siblings of killed runs); Finish indexes, syncs and
    // swaps it in, the earlier data set then going to the trash; Discard
    // removes it.
    bool BeginSet();
    // state: what Start returns (1, 0, -1), for the caller's index file.
    bool FinishSet(int state);
    void DiscardSet();
    // The earlier data set (in its sibling after the swap) leaves: what of
    // the folder is not the data set's goes back into the folder, the rest
    // to the trash (kept beside the folder, with a message, when there is
    // no trash).
    void RetireOldSet(const std::string& old);
    // The file a row names (its stored path expanded) and what the file
    // location dialog tells of the row.
    struct RowFile {
        CString source;
        int box = 0;
        CString photoName, albumName;
    };
    void DescribeRow(const char* table, CRecset& rs, RowFile& row);
    // Copies the row's file into the folder after the free-space check.
    // 1 copied, 0 skipped, -1 cancelled.
    int CopyRowFile(const char* table, const RowFile& row);
    // The copy of the row's file failed with the code: the file location
    // dialog. 1 another file was copied in its place, 0 skipped, -1 cancelled.
    int AskForFile(const char* table, const RowFile& row, DWORD code);
    BOOL CopyChecked(const CString& from, const CString& name);
    // Whether the file fits on the target drive beside the bytes of the
    // copies under way, as the free-space check of one copy counts.
    bool RoomFor(const CString& name, unsigned long long size, const std::vector<unsigned long long>& underWay);
    int RowEstimate(const char* table, CRecset& rs, const char* const* names);
    int Message(const char* text, UINT type);
    void BuildBoxList(CCabinet* from, CCabinet* chosen);
    bool IsInSubtree(long box) const { return m_subtree.count(box) > 0; }

    CDatabase* m_pDatabase;
    bool m_bExport;
    CConstruction* m_pConstruction;
    CCabinet* m_pCabinet;
    CRecset* m_pRecset;
    int m_nTodo;
    Callbacks m_cb;
    XFER_INDEX m_index = nullptr;   // the caller's index file, written into the new set
    CString m_strFolder;            // where this Start writes (the hidden sibling)
    std::string m_strFolderLinux;   // the folder on the file system, for the file copies
    CString m_strTarget;            // the caller's folder
    std::string m_strTargetLinux;
    bool m_bOldSet = false;         // the caller's folder holds an earlier data set
    KeyFolders m_keys;
    int m_nResult;
    CArray<int, int> m_aryBoxNo;
    CArray<int, int> m_aryBoxLevel;
    std::unordered_set<long> m_subtree;   // the chosen box and every box below it
    int m_nCounter;
    int m_bWritten;
    int m_nTotal;   // of the table in progress
    MarkBatch m_marks;
    WriteBatch* m_pBatch = NULL;   // the run's groups of rows, while RunSteps runs
    std::unordered_set<std::string> m_names;   // files the Start copied into its folder
};

class CBackUpEngine : public CWriterEngine {
public:
    explicit CBackUpEngine(CDatabase* db);
    void Init(CConstruction* con, CCabinet* box, int marks);

protected:
    int RunSteps() override;
    bool TakeRow(const char* table, CRecset& rs) override;
    int Total(const char* table, CRecset& rs) override;
    CString MarkedFlag(const CString& flag, bool construction) override;
    int DocumentStep();
    int PhotoCount();

    long m_nEntNo;
    // The document files still to copy, relative to the document folder,
    // in walk order; folders are listed before what they hold.
    struct DocEntry {
        CString rel;
        bool folder;
        long long size;
    };
    CArray<DocEntry, DocEntry&> m_aryDocs;
    CString m_strDocFolder;
};

class CExportEngine : public CWriterEngine {
public:
    explicit CExportEngine(CDatabase* db);
    void Init(CConstruction* con, CCabinet* box, int treeOnly);

protected:
    int RunSteps() override;
    bool TakeRow(const char* table, CRecset& rs) override;
    void RowTaken(const char* table, CRecset& rs) override;
    int Total(const char* table, CRecset& rs) override;
    CString MarkedFlag(const CString& flag, bool construction) override;

    int m_bTreeOnly;
    std::unordered_set<std::string> m_photoIds;
    std::unordered_set<std::string> m_drawingIds;
};

}  // namespace xfer
