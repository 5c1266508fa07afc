// The reading engines: restore of a backup, import of an exported photo
// box tree, import of a backup into the open construction, and the merge
// of another construction of the database. They share the operations of
// this base: column lists, stored paths and their data folder keys, media,
// refused image files, thumbnails, new identifiers, boxes found by their
// path of names, and the rules that keep a data set (outside input) from
// reaching files outside its folder.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <set>
#include <string>
#include <vector>

#include "XferEngine.h"

class CCabinet;
class CConstruction;
class CCsvTableFile;
class CRecset;

namespace xfer {

// Reader status codes.
enum {
    R_FAILED = 0,     // declined, refused, database exception
    R_DONE = 1,
    R_STOPPED = 2,    // stopped by the user or the callback; no box
    R_APPEND = -1,    // a row cannot be added; a file cannot be copied
    R_OPENFAIL = -2   // a table cannot be opened
};

// Where a row's file is read from.
struct RowFile {
    CString stored;   // the stored path as the row holds it (key resolved)
    CString source;   // the file to read
    int keyed = 0;    // 1: the path named a data folder file (copy in the data set)
    DWORD serial = 0;
    int driveType = 0;
    bool take = false;       // the file may be read
    bool refused = false;    // left out by the data set rules (reported)
    bool cancelled = false;  // the key dialog was cancelled: the run stops
    bool noMedium = false;   // the user did not insert the medium
};

// A column list for CopyToRecset: the names, and the null-terminated
// array of pointers to them.
struct ColumnList {
    std::vector<std::string> text;
    std::vector<const char*> names;
    const char** Get() { return names.data(); }
};

class CReaderEngine {
public:
    CReaderEngine();
    virtual ~CReaderEngine();

    void CloseRecset();

protected:
    void KeepCallbacks(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                       XFER_STATUS status, XFER_PAUSE pause);

    // The column list of a table file for CopyToRecset: every column but
    // the given ones (compared without regard to case).
    static void MakeColumnList(CCsvTableFile& file, const char* const* leftOut, ColumnList& list);

    // Data folder keys of stored paths. askKeys: a key without a folder is
    // asked for with the database key dialog (imports, merge); otherwise it
    // becomes "Pic" (restore). -1 cancelled, 1 expanded, 0 otherwise.
    int ResolveKeyPath(CString& path);
    void SavePictureKey();
    void RestorePictureKey();

    // Finds a file on the removable disk or CD-ROM its label names.
    int WaitForMedia(const CString& medium, DWORD serial, int type, CString& path);
    static int IsUnsupportedFile(const char* path);
    // True, after saying so, when a file is of a kind that is not taken in;
    // common: through the common message box.
    bool Unsupported(const CString& path) { return Unsupported(path, m_bComBox); }
    bool Unsupported(const CString& path, bool common);
    static int CreateThumbnail(CRecset* rs, const char* path);
    static CString NewGuid();
    CCabinet* FindOrCreateBoxPath(const CStringArray& names);
    // The box of a box row below a construction's root: level 0 is the
    // root; other rows go under their parent's box, known by the parent's
    // old number (rows follow their parents, also across disks), else under
    // the path of names the rows before them gave, never under a missing
    // name. The path is kept up to date for the next row.
    CCabinet* PlaceBox(CConstruction* con, CStringArray& path, int level, long oldParent, const CString& name,
                       CCabinet** parentOut = nullptr);
    // The open row of a box that a box row lands on; null (with the reason
    // in m_nResult) when there is no box or its row cannot be opened.
    CRecset* OpenBox(CCabinet* box);
    // A box under a parent by its exact name, made when there is none.
    static CCabinet* ChildByName(CCabinet* parent, const CString& name);

    // The file of a data set row: a keyed path's copy in the data set
    // folder (a plain file name only), or a path on the medium its label
    // names, or, after one question per run, another path. Rows whose file
    // the rules refuse are noted for the report at the end of the Start.
    RowFile DataSetFile(CCsvTableFile& file, const char* table);
    // The same for a path read from the database (merge): no data set rules.
    RowFile DatabaseFile(const CString& stored, const CString& label, const CString& medium);
    void Refuse(const CString& what);
    // Shows the rows left out during this Start, if any.
    void ReportRefused();

    // Older data sets name up to three drawings of a photo in columns of
    // its own: each named drawing known to this run gets a link row, and
    // the photo's drawing note goes to the first one.
    void OldDrawingRefs(CCsvTableFile& f, long con, const CString& photoGuid);
    int AddLink(long con, int sort, const CString& photo, const CString& drawing);
    int SetDrawingAddInfo(long con, const CString& drawing, const CString& text);
    // A new row of a table under a fresh number, open for its values; the
    // number, or -1 (m_nResult then says so).
    int NewRow(CRecset& rs, const char* table, const char* key);
    // Removes a row made by NewRow again.
    void DropRow(CRecset& rs, const char* table, const char* key, long n);

    // The file of a new photo row copied into the data folder under the
    // row's number: its stored path, and (withLabel) the volume label of the
    // copy, into the row. source may become the file that was stored (a
    // converted copy). False when it could not be copied.
    bool StorePhoto(CRecset& rs, CString& source, long n, bool withLabel = true);
    // A new photo row with the values of a data set row and its file
    // stored: the row's number with the row open in rs, 0 when the file
    // could not be stored (no row is left), -1 when no row could be made.
    // source may become the file that was stored.
    int NewPhoto(CRecset& rs, CCsvTableFile& file, ColumnList& list, CString& source);
    // The same for a drawing row (stored path and label).
    bool StoreDrawing(CRecset& rs, const CString& source, long n);
    // A new identity for a drawing row: a new identifier, mapped from the
    // old one (when there is one). A drawing known by its name only (older
    // layouts) takes its title and Japanese file name from the name (with
    // the file's extension) and its identifier is mapped from nameKey.
    CString RenewDrawing(CRecset& rs, const CString& oldGuid, const CString* name, const CString& source,
                         const CString& nameKey);
    // A new drawing row goes last into the construction's first drawing box.
    void IntoFirstDrawingBox(CRecset& rs);
    // The first of base, base(1), base(2) ... that no album of the
    // construction carries.
    CString FreeAlbumName(const CString& base);
    // The album file of a new album row: source copied for the row's number
    // (with the extension of the stored path) and its photo references
    // rewritten for this run's photos; its path in target. False when it
    // could not be copied.
    bool CopyAlbum(const CString& source, const CString& stored, long n, int ownerKind, CString& target);
    // The columns of a recordset but the given ones (without regard to case).
    static void ColumnsOf(CRecset& rs, const char* const* leftOut, ColumnList& list);

    // SQL text of a literal of the connection's engine.
    CString Lit(const char* text) const;
    bool Exists(const CString& sql) const;
    int Message(const char* text, UINT type);

    CDatabase* m_pDatabase;
    CRecset* m_pRecset;
    CConstruction* m_pConstruction;
    Callbacks m_cb;
    CString m_strFolder;
    int m_nDisk;
    int m_nResult;
    bool m_bAskKeys;      // unknown keys are asked for (else they become "Pic")
    bool m_bComBox;       // questions through the common message box
    bool m_bDataSet;      // the rows come from a data set folder
    CMapStringToString m_mapKeys;
    CString m_strSavedKey;
    bool m_bKeySaved;
    KeyFolders m_keyFolders;   // folders of the keys, read once per Start
    CString m_strPicture;      // the "Picture" entry as this run last saw or set it
    bool m_bPictureKnown;
    // Old photo and drawing identifiers of this run to their new ones.
    CMapStringToString m_mapPhotoGuid;
    CMapStringToString m_mapDrawGuid;
    CMapStringToString m_mapDrawName;
    CMap<long, long, long, long> m_mapBox;
    CMap<long, long, long, long> m_mapBoxCount;
    // The answer to the question about files outside the data set: 0 not
    // asked yet, IDYES, IDNO.
    int m_nOutsideAnswer;
    CStringArray m_aryRefused;
};

// An entry of a data set folder.
struct PlainEntry {
    CString name;
    bool folder;
};
// The regular files and folders of a folder; symbolic links and special
// files are left out, so that nothing outside the folder is read.
std::vector<PlainEntry> ListPlain(const CString& folder);

// Reads a data set's index file line "%d,%08X,%d": false without the file.
bool ReadIndex(const CString& folder, const char* name, int& number, unsigned& serial, int& last);
// The rows of a table file of a folder (0 when it cannot be opened).
int TableRows(const CString& folder, const char* table);
// A table file of a folder opened for reading; false when absent.
bool OpenTable(CCsvTableFile& file, const CString& folder, const char* table);

}  // namespace xfer
