// The restore of a backup: business and construction matched by name,
// every row with a new number and its references rewritten through maps of
// old to new numbers, photo, drawing and album files copied into the data
// folder, and the construction's document folder with its data tree
// renumbered. A backup split over several folders is read one folder per
// Start; the maps live for the whole restore.
#include "Restore.h"
#include "TableIndex.h"

#include <afxwin.h>
#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "AlbumConvert.h"
#include "Cabinet.h"
#include "Construction.h"
#include "CsvTableFile.h"
#include "DBSystem.h"
#include "Draft.h"
#include "Enterprise.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "Normalise.h"
#include "PathFunc.h"
#include "Picture.h"
#include "Recset.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace xfer {

namespace {

// Each list names the columns that MakeColumnList keeps out of the copy into a row, and ends with
// NULL because no count is passed along with it. The row's own number is in every list, since a
// restored row gets a fresh one.
const char* const kEntLeftOut[] = {"ENT_RECNO", NULL};
// CON_ACCESS stays out so that the access bits saved with the backup do not replace those of the
// open construction, which Constructions sets itself.
const char* const kConLeftOut[] = {"CON_RECNO", "CON_ACCESS", NULL};
const char* const kInsLeftOut[] = {"INS_RECNO", NULL};
const char* const kRouLeftOut[] = {"ROU_RECNO", NULL};
// BKRS_LEVEL is the depth of the box in the tree. It tells PlaceBox where the row belongs and is
// not copied into the row.
const char* const kCabLeftOut[] = {"CAB_RECNO", "BKRS_LEVEL", NULL};
// Box, construction and label are written separately by Pictures, because their values depend on
// the maps and on where the photo file was stored. If they were copied, old numbers would remain
// wherever a map has no entry.
const char* const kPicLeftOut[] = {"PIC_RECNO", "PIC_IMAGE", "CAB_RECNO", "CON_RECNO", "PIC_MEDIA", "PIC_LABEL", NULL};
const char* const kAlbLeftOut[] = {"ALB_RECNO", NULL};
const char* const kDlkLeftOut[] = {"DLK_RECNO", NULL};
const char* const kDcbLeftOut[] = {"DCB_RECNO", NULL};
const char* const kDraLeftOut[] = {"DRA_RECNO", "DRA_MEDIA", "DRA_LABEL", NULL};

// Owner texts of older constructions, by CON_USER / 10.
const char* const kTekiyo[13] = {"国土交通省(一般土木)",         "国土交通省港湾局",
                                 "農林水産省",                   "水資源機構",
                                 "日本道路公団",                 "東京都下水道局",
                                 "国土交通省(電気通信設備)",     "国土交通省(営繕工事)",
                                 "国土交通省(一般土木H16)",      "国土交通省(電気通信設備H16)",
                                 "国土交通省(機械設備工事H16)",  "農林水産省(電気通信設備H16)",
                                 "地方自治体"};


// Adds the rows of one table through a recordset that only inserts. A row's
// number is drawn while the table is locked for the open transaction (the
// highest number plus one) and the whole row goes in with one INSERT once
// its values are set, instead of inserting an empty row, reading it back and
// writing it again. While one group of rows holds the table's lock, the next
// number is the one after the row added last, without a new lock or query.
// A row given up leaves nothing behind; its number goes to the next row.
// Inside a group the rows written are held and go in many at a time, each
// INSERT carrying up to kHeldRows of them, and whatever is held is written
// before the group commits; a step that reads its own table while it adds
// rows holds none (hold false).
class RowAdder : private WriteBatch::Holder {
public:
    static const int kHeldRows = 100;

    // The filter asks for the number -1, which Begin does not hand out, so opening the recordset
    // brings in no existing rows, however large the table is.
    RowAdder(CDatabase* db, const char* table, const char* key, bool hold = true)
        : m_pDatabase(db), m_table(table), m_key(key), m_rows(db), m_bHold(hold)
    {
        m_rows.m_strFilter.Format("%s = -1", key);
    }
    // A row still in edit and any rows still held are discarded, not written. The close may raise
    // a database exception, which must not leave a destructor, so it is swallowed here.
    ~RowAdder()
    {
        Cancel();
        m_rows.DropAdds();
        try {
            if (m_rows.IsOpen()) m_rows.RClose();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    RowAdder(const RowAdder&) = delete;
    RowAdder& operator=(const RowAdder&) = delete;

    // A new row in edit, inside group when one is open: its number, or -1
    // when no row can be added.
    int Begin(WriteBatch* group)
    {
        // The recordset is opened with the first row, so a step whose table is absent from the
        // folder does not touch the database table. A failed open is tried again at the next call.
        if (!m_rows.IsOpen()) {
            try {
                m_rows.Open("SELECT * FROM " + m_table);
            } catch (CDBException* e) {
                e->Delete();
            }
            if (!m_rows.IsOpen()) return -1;
        }
        // A true result means that this row started its own transaction and that EndTrans has to
        // finish it. Otherwise a transaction is already open and its owner decides when it ends.
        m_bOwn = m_pDatabase->BeginTrans();
        const bool grouped = !m_bOwn && group && group->IsOpen();
        int n = -1;
        // The number can be counted on only while the same group still holds the table lock. Say
        // the highest number is 120: the first row of a group queries and gets 121, End sets the
        // next to 122, and the second row takes 122 unasked. After a commit the serial differs, so
        // the table is locked and queried again, because others may have added rows in between.
        if (grouped && m_nGroup == group->Serial() && m_nNext > 0) {
            n = m_nNext;
        } else {
            try {
                m_pDatabase->GetDialect().LockTable(m_pDatabase->m_hdbc, (LPCTSTR)m_table);
                // The lock comes before the query. In the reverse order another user could add a
                // row between the two, and both would get the same number.
                n = m_rows.GetIdentity(m_table, m_key) + 1;
                m_nGroup = grouped ? group->Serial() : 0;
            } catch (const dbms::Error&) {
                n = -1;
            }
            m_nNext = n;
        }
        // A failed lock or query arrives here as -1. It is also kept in m_nNext, which makes the
        // next call ask the database again.
        if (n <= 0 || !m_rows.Append()) {
            EndTrans(false);
            return -1;
        }
        // Joining lets the group call WriteHeld before it commits and DropHeld when its rows are
        // to be given up. Outside a group nobody would make those calls, so the batch size is 1
        // there and the row is not held back.
        if (grouped && m_bHold) group->Join(this);
        m_rows.SetAddBatch(grouped && m_bHold ? kHeldRows : 1);
        m_nRow = n;
        return n;
    }
    CRecset& Rows() { return m_rows; }
    // Writes the row begun last under its number; a database error is
    // raised.
    void End()
    {
        // Calling End without a row in edit does nothing, as with Cancel.
        if (m_nRow <= 0) return;
        try {
            int n = m_nRow;
            // The key is among the columns left out of the copy, so this is where the row receives
            // the number drawn by Begin.
            m_rows.SetField(m_key, n);
            m_rows.Dispose();
        } catch (CDBException*) {
            // Cleared before the exception goes on, so that the Cancel in the destructor does not
            // try to give up the same row again.
            m_nRow = 0;
            EndTrans(false);
            throw;
        }
        // The next number moves on only after the row was accepted. Cancel leaves it alone, which
        // is how the number of a row given up passes to the following one.
        m_nNext = m_nRow + 1;
        m_nRow = 0;
        EndTrans(true);
    }
    // Gives up the row begun last: nothing of it is written.
    void Cancel()
    {
        if (m_nRow <= 0) return;
        m_rows.CancelUpdate();
        m_nRow = 0;
        EndTrans(false);
    }

    // Writes the rows held now (before the step reads its own table).
    void WriteHeld() override { m_rows.FlushAdds(); }

private:
    void DropHeld() override { m_rows.DropAdds(); }
    void EndTrans(bool commit)
    {
        // Inside a group this returns at once: neither a finished nor a cancelled row may end the
        // transaction that the other rows of the group share.
        if (!m_bOwn) return;
        // The flag is cleared first, so a commit that raises an exception is not followed by a
        // second attempt to end the same transaction.
        m_bOwn = FALSE;
        if (commit)
            m_pDatabase->CommitTrans();
        else
            m_pDatabase->Rollback();
    }

    CDatabase* m_pDatabase;
    CString m_table, m_key;
    CRecset m_rows;
    bool m_bHold;
    BOOL m_bOwn = FALSE;
    unsigned m_nGroup = 0;   // the group whose lock the next number relies on
    int m_nNext = 0;
    int m_nRow = 0;          // the row in edit
};

}  // namespace

// The database is the shared one of CDBSystem, not one owned here. With m_bAskKeys off, an unknown
// data folder key becomes "Pic" instead of opening the key dialog. The hash tables are sized here
// because that has to happen before the first entry goes in.
CRestoreEngine::CRestoreEngine(CDBSystem* sys)
    : m_nEntNo(0), m_nConNo(0), m_pSys(sys), m_pEnt(NULL), m_pRestored(NULL), m_nOldCon(0)
{
    m_pDatabase = CDBSystem::GetDatabase();
    m_bAskKeys = false;
    m_bComBox = true;
    m_mapEnt.InitHashTable(17);
    m_mapCon.InitHashTable(17);
    m_mapIns.InitHashTable(17);
    m_mapDcb.InitHashTable(17);
}

CRestoreEngine::~CRestoreEngine() {}

// Ends the restore: closes the construction and takes back access bit 8, then closes the business
// it was found through. Database exceptions are swallowed one by one so that a failed Exit does
// not keep the bit set. The destructor does not call this, so whoever deletes the engine must call
// it first.
void CRestoreEngine::Release()
{
    CloseRecset();
    if (m_pRestored) {
        try {
            m_pRestored->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
        m_pRestored->ClrAccess(8);
        m_pRestored = NULL;
    }
    if (m_pEnt) {
        try {
            m_pEnt->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
        m_pEnt = NULL;
    }
}

// An old number without an entry falls back to the construction being restored, and to 0 when
// there is none yet. Rows of a later folder therefore find their construction even if that folder
// has no construction table.
long CRestoreEngine::NewCon(long old) const
{
    long n = 0;
    if (m_mapCon.Lookup(old, n)) return n;
    return m_pRestored ? m_pRestored->ID() : 0;
}

// Looks for a construction in the database with the business and construction names of the backup
// and returns how many entries the user table has for it. The result is 0 when a table is missing
// or no name matches. If several match, the last one found counts.
int CRestoreEngine::Check(const char* folder)
{
    m_strFolder = folder ? folder : "";
    CCsvTableFile ents;
    if (!OpenTable(ents, m_strFolder, "ENTERPRISE")) return 0;
    long found = 0;
    for (; !ents.IsEOF(); ents.MoveNext()) {
        CString entName;
        ents.GetField("ENT_NAME", entName);
        if (m_pSys) m_pSys->ReBuildEnt();
        CEnterprise* ent = m_pSys ? m_pSys->FindByName(entName) : NULL;
        if (!ent) continue;
        CCsvTableFile cons;
        if (!OpenTable(cons, m_strFolder, "CONSTRUCTION")) continue;
        for (; !cons.IsEOF(); cons.MoveNext()) {
            CString conName;
            cons.GetField("工事名称", conName);
            // The business has to be initialised before its constructions can be searched by name,
            // and each Init here is paired with an Exit. The number is taken before Exit, so the
            // construction pointer is not used afterwards.
            ent->Init(0);
            if (CConstruction* con = ent->FindByName(conName)) found = con->ID();
            ent->Exit();
        }
    }
    if (!found) return 0;
    CString condition;
    condition.Format("%s = %ld", "CON_RECNO", found);
    int count = CDBSystem::GetCountUserTbl(condition);
    // Nobody may be entered in the user table while the construction's document file is locked.
    // That lock counts as one user, so the caller sees the construction as busy.
    if (count == 0) {
        CConstruction con(found, NULL, NULL, m_pDatabase);
        CString holder;
        if (con.IsDlvFileLocked(holder)) count = 1;
    }
    return count;
}

// Counts the files below the backup's document folder at any depth, for the text of the question.
// Construction 42 has the folder Dlv00042. Its tree file Dlv00042.dlv describes the documents and
// is not counted as one.
int CRestoreEngine::DocumentCount(long oldCon)
{
    CString docs, tree;
    docs.Format("%s\\Dlv%05ld", (LPCTSTR)m_strFolder, oldCon);
    tree.Format("Dlv%05ld.dlv", oldCon);
    if (!FolderExists(docs)) return 0;
    int n = 0;
    // The lambda calls itself for subfolders and so needs a named std::function. A plain auto
    // variable could not be used inside its own initialiser.
    std::function<void(const CString&)> count = [&](const CString& folder) {
        for (const PlainEntry& e : ListPlain(folder)) {
            if (e.folder)
                count(Join(folder, e.name));
            else if (e.name.CompareNoCase(tree) != 0)
                ++n;
        }
    };
    count(docs);
    return n;
}

// Shows what the first folder holds and asks whether to go on. A folder without its index file or
// without the business or construction table is turned down with 0 and no question.
int CRestoreEngine::Confirm()
{
    int number = 0, last = 0;
    unsigned serial = 0;
    if (!ReadIndex(m_strFolder, "BACKUP.INF", number, serial, last)) return 0;
    CString entName, conName;
    int oldCon = 0;
    {
        CCsvTableFile ents, cons;
        if (!OpenTable(ents, m_strFolder, "ENTERPRISE") || !OpenTable(cons, m_strFolder, "CONSTRUCTION")) return 0;
        if (!ents.IsEOF()) ents.GetField("ENT_NAME", entName);
        if (!cons.IsEOF()) {
            cons.GetField("CON_RECNO", oldCon);
            cons.GetField("工事名称", conName);
        }
    }
    int docs = DocumentCount(oldCon);
    CString docText, splitText, text;
    if (docs) docText.Format("、完成図書ファイル数【%d】", docs);
    // A last value of 0 in the index file means that more folders follow, so the counts shown
    // cover the first one alone and the text says so.
    if (last == 0) splitText = "\n\t（分割されている場合は１枚目の情報を表示しています）";
    text.Format("以下の内容のバックアップデータを回復します。\n\n\t事業名『%s』\n\t工事名『%s』\n\t写真枚数 【%d】、参考図数【%d】"
                "、アルバム数【%d】%s%s\n\n処理を実行してもよろしいですか？",
                (LPCTSTR)entName, (LPCTSTR)conName, TableRows(m_strFolder, "PICTURE"), TableRows(m_strFolder, "DRAFT"),
                TableRows(m_strFolder, "ALBUM"), (LPCTSTR)docText, (LPCTSTR)splitText);
    // Questions in this engine stand between Pause(0) and Pause(1), and a new way out must not
    // skip the second call. The second button is the default, so pressing Enter answers No.
    m_cb.Pause(0);
    int answer = Message(text, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    m_cb.Pause(1);
    return answer == IDYES;
}

// Handles one folder of the backup and returns 1 only if every step succeeded and none of them
// left another code in m_nResult. Callers go through the folders in order with the same engine,
// because the maps filled by one folder resolve references in the next. lastDisk has to be set for
// the final folder, or the closing corrections do not run.
int CRestoreEngine::Start(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                          XFER_STATUS status, XFER_PAUSE pause, int lastDisk)
{
    KeepCallbacks(ctx, folder, cont, progress, status, pause);
    ++m_nDisk;
    m_nResult = R_DONE;
    CString problem;
    // The folder is checked before the first question and the first write, so a damaged one is
    // rejected without changing the database. The disk number has already been counted up by then
    // and appears in the message.
    if (!CheckTableIndex(m_strFolder, problem)) {
        CString text;
        text.Format("DISK%dのバックアップデータが壊れているため、回復できません。\n%s", m_nDisk, (LPCTSTR)problem);
        m_cb.Pause(0);
        Message(text, MB_OK | MB_ICONSTOP);
        m_cb.Pause(1);
        return 0;
    }
    // The user confirms once, at the first folder. Later folders continue the same restore.
    if (m_nDisk == 1 && !Confirm()) return 0;
    // Resolving keys may change the picture folder entry. It is put back after the catch block, so
    // a database exception in a step does not leave it changed.
    SavePictureKey();
    int ok = 0;
    try {
        ok = Steps(lastDisk);
    } catch (CDBException* e) {
        e->Delete();
        // The recordset of ForConstructionRows is a member and is not closed by unwinding, so an
        // exception out of that loop needs this call.
        CloseRecset();
        ok = 0;
    }
    RestorePictureKey();
    ReportRefused();
    return ok && m_nResult == R_DONE ? 1 : 0;
}

// The order follows the maps. Businesses come before constructions and boxes before photos,
// because the later rows look up numbers the earlier ones were given. Drawings come before photos
// so that older photo rows can be linked to drawings already known. The first step that fails ends
// the chain.
int CRestoreEngine::Steps(int lastDisk)
{
    if (!Businesses() || !Constructions() || !Facilities() || !WaterRoutes() || !Boxes() || !Drawings() ||
        !Pictures() || !Links() || !DrawingBoxes() || !Albums() || !Documents())
        return 0;
    // The corrections wait for the last folder, since a link or a drawing may refer to a row that
    // arrives in a later one. Box parents go first: that step maps 0 to the top drawing box, which
    // the drawings without a box need.
    if (!lastDisk) return 1;
    return FixDrawingBoxParents() && FixLinkGuids() && FixDrawingBoxesOfDrawings();
}

// Runs work for each row of one table file and keeps the callbacks informed. A table that is
// absent counts as done. work returns 1 to go on, also for a row it skipped, and 0 to stop after
// setting m_nResult.
int CRestoreEngine::ForRows(const char* table, const char* statusFormat,
                            const std::function<int(CCsvTableFile&)>& work)
{
    CCsvTableFile file;
    if (!OpenTable(file, m_strFolder, table)) return 1;
    const int n = file.GetRecordCount();
    m_cb.Progress(0);
    // The business and the construction are written row by row; the rows of
    // the other tables in groups.
    std::unique_ptr<WriteBatch> batch;
    if (strcmp(table, "ENTERPRISE") != 0 && strcmp(table, "CONSTRUCTION") != 0)
        batch = std::make_unique<WriteBatch>(m_pDatabase);
    // m_pRowBatch points at a local object. This guard clears it on every way out, exceptions
    // included, and is destroyed before the batch because it is declared after it, so the member
    // does not dangle.
    struct Current {
        WriteBatch*& slot;
        ~Current() { slot = nullptr; }
    } current{m_pRowBatch};
    m_pRowBatch = batch.get();
    int ok = 1;
    for (int k = 1; ok && !file.IsEOF(); ++k) {
        // The stop request is asked for before each row, so a row is either restored whole or not
        // begun.
        if (!m_cb.Continue()) {
            m_nResult = R_STOPPED;
            ok = 0;
        } else if (!work(file)) {
            ok = 0;
        } else {
            CString text;
            text.Format(statusFormat, m_nDisk, k, n);
            // Whole percent, rounded down: row 3 of 8 gives 300 / 8 = 37.
            m_cb.Progress(n > 0 ? 100 * k / n : 100);
            m_cb.Status(text);
            file.MoveNext();
            // The group may commit here, between two rows. Doing it inside work could split a row
            // from the changes that belong to it.
            if (batch) batch->Tick();
        }
    }
    // The rows held back go in with the last group, here rather than when
    // the batch goes, so that a failure reaches the caller.
    if (batch) batch->Commit();
    // A stopped or failed run gets here too, after the commit, so the rows finished before the
    // stop stay in the database.
    return ok;
}

// Finds the business by name or creates it, then copies the saved values over it. An existing
// business is thus reused and updated, not added a second time.
int CRestoreEngine::Businesses()
{
    ColumnList list;
    return ForRows("ENTERPRISE", "DISK%d 事業リストア中(%d/%d)", [&](CCsvTableFile& f) {
        // The column list depends on the columns this table file has, so it is built at the first
        // row and reused for the rest.
        if (list.names.empty()) MakeColumnList(f, kEntLeftOut, list);
        int old = 0;
        CString name;
        f.GetField("ENT_RECNO", old);
        f.GetField("ENT_NAME", name);
        // The name is normalised before the search, so that a different spelling of the same name
        // does not create a second business.
        PbConvStdString(name);
        CEnterprise* ent = m_pSys ? m_pSys->FindByName(name) : NULL;
        if (!ent && m_pSys) ent = m_pSys->Create(name);
        if (!ent) {
            m_nResult = R_STOPPED;
            return 0;
        }
        // One business is kept open at a time. The previous one is closed before the new one is
        // initialised, and the last stays open for Constructions.
        if (ent != m_pEnt) {
            if (m_pEnt) m_pEnt->Exit();
            ent->Init(0);
            m_pEnt = ent;
        }
        if (ent->GetRecset()) f.CopyToRecset(ent->GetRecset(), list.Get());
        // The old number leads to the number in this database. Constructions uses the entry to
        // rewrite the business number of its rows.
        m_mapEnt.SetAt(old, ent->ID());
        m_nEntNo = ent->ID();
        return 1;
    });
}

// Restores the construction row. One of the same name is deleted after the user agreed twice, and
// a new one is created, so the rows of the old and the restored construction do not mix. The
// construction then stays open under access bit 8 until Release.
int CRestoreEngine::Constructions()
{
    ColumnList list;
    int ok = ForRows("CONSTRUCTION", "DISK%d 工事リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kConLeftOut, list);
        int old = 0;
        CString name;
        f.GetField("CON_RECNO", old);
        f.GetField("工事名称", name);
        // Kept beyond this step because the document folder and archive files of the backup are
        // named by the old number.
        m_nOldCon = old;
        if (!m_pEnt) {
            m_nResult = R_STOPPED;
            return 0;
        }
        if (CConstruction* same = m_pEnt->FindByName(name)) {
            m_cb.Pause(0);
            int a = Message("既に同名の工事が存在します。\n現在の工事内容は回復する工事に書き換えられます。\n処理を続行してもよろしいですか？",
                            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            // The second question is asked only after a yes to the first. Any other answer, or a
            // failed deletion, stops the restore before anything of this construction is written.
            int b = a == IDYES ? Message("現在編集中の工事内容は回復される工事に書き換えられ、元に戻すことはできません。\n本当に実行してもよろしいですか？",
                                         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                               : IDNO;
            m_cb.Pause(1);
            if (b != IDYES || !m_pEnt->DeleteItem(same, 0)) {
                m_nResult = R_STOPPED;
                return 0;
            }
        }
        // The name is searched again because the construction found above has been deleted, which
        // makes its pointer useless.
        CConstruction* con = m_pEnt->FindByName(name);
        if (!con) con = m_pEnt->CreateItem(name, NULL, 0);
        if (!con) {
            m_nResult = R_STOPPED;
            return 0;
        }
        // A construction restored earlier in this run gives back its access bit before the new one
        // takes its place. Release knows only the current one.
        if (m_pRestored && m_pRestored != con) {
            m_pRestored->Exit();
            m_pRestored->ClrAccess(8);
            m_pRestored = NULL;
        }
        con->m_bUserTable = 1;
        con->Init(1, 0);
        CRecset* rs = con->GetRecset();
        if (!rs) {
            m_nResult = R_OPENFAIL;
            return 0;
        }
        f.CopyToRecset(rs, list.Get());
        m_mapCon.SetAt(old, con->ID());
        int ent = 0;
        long mapped = 0;
        // The business number copied from the backup belongs to the old database. It is replaced
        // when the map knows it.
        if (f.GetField("ENT_RECNO", ent) && m_mapEnt.Lookup(ent, mapped)) {
            int value = (int)mapped;
            rs->SetField("ENT_RECNO", value);
        }
        // Older backups lack this column, so the owner text is derived from CON_USER. A value of
        // 23 gives kind 2, the third text of the table. Kind 6 is treated as kind 0, so 62 gives
        // the first text. A kind outside the range leaves the text empty.
        if (f.GetFieldIndex("CON_TEKIYO") < 0) {
            int user = 0;
            f.GetField("CON_USER", user);
            int kind = user / 10;
            if (kind == 6) kind = 0;
            CString text = kind >= 0 && kind < CConstruction::GetEnterKbnNum() ? kTekiyo[kind] : "";
            rs->SetField("CON_TEKIYO", text);
        }
        rs->Dispose();
        // Opening the construction again resets the access bits of a
        // construction nobody else has open: the restore's bit is set after.
        con->Exit();
        con->Init(1, 0);
        con->SetAccess(8);
        m_pRestored = con;
        m_nConNo = con->ID();
        return 1;
    });
    // A later folder may have no construction table. The construction of an earlier folder is then
    // still set, and archive files in this folder are copied for it.
    if (!ok || !m_pRestored) return ok;
    // The construction's archive files of the document tools.
    for (const char* ext : {"lgc", "miz"}) {
        CString target, source;
        // The doubled percent signs leave the key in the path: construction 57 gives
        // %pic%lgc00057.lgc, and ExpandKeyPath puts the folder in place of the key. Source and
        // target names differ in the construction number.
        target.Format("%%pic%%lgc%05ld.%s", m_pRestored->ID(), ext);
        source.Format("%s\\lgc%05ld.%s", (LPCTSTR)m_strFolder, m_nOldCon, ext);
        // An archive file that is absent or cannot be copied does not fail the step. An existing
        // target is overwritten.
        if (ExpandKeyPath(target, NULL) && FileExists(source)) CopyFile(source, target, FALSE);
    }
    return 1;
}

// Call this after CopyToRecset, which brings in the old construction number. In the reverse order
// the copy would overwrite the new one.
void CRestoreEngine::SetConstruction(CCsvTableFile& f, CRecset& rs)
{
    int old = 0;
    f.GetField("CON_RECNO", old);
    int value = (int)NewCon(old);
    rs.SetField("CON_RECNO", value);
}

// Restores the facilities and rewrites the reference of a row to its parent. Say old facility 3
// has no parent and gets number 51: a later row with INS_PARENT 3 is then written with 51. A
// parent must come before its children, in the same folder or an earlier one.
int CRestoreEngine::Facilities()
{
    ColumnList list;
    // The adder is declared outside ForRows because the batch in there calls back into it when it
    // commits. It has to outlive that batch, which holds for the adders of the other steps as
    // well.
    RowAdder adder(m_pDatabase, "INSTITUTION", "INS_RECNO");
    return ForRows("INSTITUTION", "DISK%d 施設情報リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kInsLeftOut, list);
        int n = adder.Begin(m_pRowBatch);
        if (n < 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rs = adder.Rows();
        f.CopyToRecset(&rs, list.Get());
        SetConstruction(f, rs);
        int old = 0, parent = 0;
        f.GetField("INS_RECNO", old);
        f.GetField("INS_PARENT", parent);
        long mapped = 0;
        if (parent != 0) {
            if (m_mapIns.Lookup(parent, mapped)) {
                int value = (int)mapped;
                rs.SetField("INS_PARENT", value);
            }
        } else {
            // Only rows without a parent are entered in the map, so it can resolve one level of
            // nesting.
            m_mapIns.SetAt(old, n);
        }
        adder.End();
        return 1;
    });
}

// Nothing in this restore refers to a water route by its number, so the old number is not mapped.
int CRestoreEngine::WaterRoutes()
{
    ColumnList list;
    RowAdder adder(m_pDatabase, "WATERROUTE", "ROU_RECNO");
    return ForRows("WATERROUTE", "DISK%d 水系情報リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kRouLeftOut, list);
        if (adder.Begin(m_pRowBatch) < 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rs = adder.Rows();
        f.CopyToRecset(&rs, list.Get());
        SetConstruction(f, rs);
        adder.End();
        return 1;
    });
}

// Restores the photo boxes. PlaceBox finds or makes the box first and the saved values are then
// copied onto its row, so there is no RowAdder here. The rows have to come in tree order, as path
// carries the names from one row to the next.
int CRestoreEngine::Boxes()
{
    ColumnList list;
    CStringArray path;
    return ForRows("CABINET", "DISK%d 写真箱リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kCabLeftOut, list);
        if (!m_pRestored) {
            m_nResult = R_STOPPED;
            return 0;
        }
        int old = 0, level = 0, oldParent = 0;
        CString name;
        f.GetField("CAB_RECNO", old);
        f.GetField("BKRS_LEVEL", level);
        f.GetField("CAB_PARENT", oldParent);
        f.GetField("CAB_NAME", name);
        PbConvStdString(name);
        CCabinet* parent = NULL;
        CCabinet* box = PlaceBox(m_pRestored, path, level, oldParent, name, &parent);
        CRecset* rs = OpenBox(box);
        if (!rs) return 0;
        f.CopyToRecset(rs, list.Get());
        int self = (int)box->ID();
        // The number of the box actually found or made is written, whatever the copy brought in.
        rs->SetField("CAB_RECNO", self);
        // Pictures needs this entry to put a photo in its box, and PlaceBox needs it for child
        // boxes, including those in later folders.
        m_mapBox.SetAt(old, box->ID());
        // The row lies where it was placed: under its mapped parent.
        if (parent) {
            // The copied CAB_PARENT is a number of the old database. Left as it is, it could point
            // at a box of another construction.
            int value = (int)parent->ID();
            rs->SetField("CAB_PARENT", value);
        }
        int con = (int)m_pRestored->ID();
        rs->SetField("CON_RECNO", con);
        box->Exit();
        return 1;
    });
}

namespace {

// GUIDs that only hold characters every engine stores and gives back as
// they are; others are looked up one at a time.
bool PlainGuid(const CString& guid)
{
    for (int i = 0; i < guid.GetLength(); ++i)
        if ((unsigned char)guid[i] >= 0x80) return false;
    // An empty GUID is not plain either, so FindUsedGuids and GuidAdded do not collect it.
    return !guid.IsEmpty();
}

}  // namespace

// Restores the drawings. A GUID that is already taken, or an older row that knows its drawing by
// name only, leads to a new identity, and the maps keep the old one so that links can follow. A
// row without a usable file is left out and the restore goes on.
int CRestoreEngine::Drawings()
{
    ColumnList list;
    RowAdder adder(m_pDatabase, "DRAFT", "DRA_RECNO");
    // Read before the first row goes in, so the set starts with the GUIDs that other constructions
    // already use.
    FindUsedGuids(m_usedDrawingGuids);
    return ForRows("DRAFT", "DISK%d 参考図リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kDraLeftOut, list);
        int n = adder.Begin(m_pRowBatch);
        if (n < 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rs = adder.Rows();
        CString guid, draName;
        bool used = false, old = false;
        if (f.GetFieldIndex("参考図GUID") >= 0) {
            f.GetField("参考図GUID", guid);
            // Such a GUID is looked up in the table, which must hold the
            // rows added before it.
            if (!guid.IsEmpty() && !PlainGuid(guid)) adder.WriteHeld();
            used = !guid.IsEmpty() && GuidUsed(m_usedDrawingGuids, guid);
        } else {
            // Without a GUID column the drawing is known by its name only. In that case
            // RenewDrawing derives title and file name and maps the new GUID from the name.
            old = f.GetField("DRA_NAME", draName) == 1;
        }
        RowFile rf = DataSetFile(f, "DRAFT");
        if (!rf.take || Unsupported(rf.source)) {
            // The number was already drawn, since Begin comes before the file is known to be
            // usable. Cancel frees it for the next drawing.
            adder.Cancel();
            return 1;
        }
        f.CopyToRecset(&rs, list.Get());
        CString stored = guid;
        // This has to follow CopyToRecset, or the copied values would overwrite the new identity.
        if (used || old) stored = RenewDrawing(rs, guid, old ? &draName : nullptr, rf.source, draName);
        SetConstruction(f, rs);
        // A drawing whose file could not be copied is left out like a photo.
        if (!StoreDrawing(rs, rf.source, n)) {
            adder.Cancel();
            return 1;
        }
        adder.End();
        // Two rows of one backup may carry the same GUID. The first keeps it and enters it here,
        // and the second then finds it used and is given a new one.
        GuidAdded(m_usedDrawingGuids, stored);
        return 1;
    });
}

// Restores the photos. The number is drawn first because the file is stored under it. Then the
// file is copied, and after that the row is completed and added. References to box and
// construction go through the maps, and a replaced GUID is noted for the links.
int CRestoreEngine::Pictures()
{
    ColumnList list;
    // Each photo goes in whole, in one statement, once its file is in the
    // data folder (RowAdder). A photo whose file cannot be stored leaves no
    // row, as when its row is added first and removed again.
    RowAdder adder(m_pDatabase, "PICTURE", "PIC_RECNO");
    FindUsedGuids(m_usedPhotoGuids);
    // What a restore killed before left: files of photos whose rows never
    // went in. The files this one copies keep their temporary names as
    // marks until their group of rows is committed (WriteBatch settles it).
    ClearPhotoLeftovers(m_pDatabase, 0);
    CPhotoWrite write(nullptr);
    const int ok = ForRows("PICTURE", "DISK%d 写真情報リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kPicLeftOut, list);
        CString guid;
        f.GetField("写真GUID", guid);
        // Such a GUID is looked up in the table, which must hold the rows
        // added before it.
        if (!guid.IsEmpty() && !PlainGuid(guid)) adder.WriteHeld();
        bool used = !guid.IsEmpty() && GuidUsed(m_usedPhotoGuids, guid);
        // The file is judged before a number is drawn, so a photo left out at this point has
        // nothing to cancel.
        RowFile rf = DataSetFile(f, "PICTURE");
        if (!rf.take) return 1;
        if (Unsupported(rf.source)) return 1;
        int n = adder.Begin(m_pRowBatch);
        if (n <= 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rows = adder.Rows();
        CString source = rf.source, dest;
        unsigned long serial = 0;
        unsigned int type = 0;
        // The call takes the row's number for the file and hands back the stored path, the volume
        // serial and the drive type. When it fails, the row is given up and the restore continues
        // with the next photo.
        if (!CPicture::LarkspanFile(dest, source, n, serial, type)) {
            adder.Cancel();
            return 1;
        }
        f.CopyToRecset(&rows, list.Get());
        CString label;
        // A serial of 1A2B3C4D on a drive of type 3 gives "[1A2B3C4D][3]". The label describes the
        // volume of the new copy, and for that reason the saved label is not among the copied
        // columns.
        label.Format("[%X][%d]", (unsigned)serial, (int)type);
        rows.SetField("PIC_LABEL", label);
        if (!dest.IsEmpty()) rows.SetField("PIC_SAVEPATH", dest);
        CString stored = guid;
        if (used) {
            stored = NewGuid();
            rows.SetField("写真GUID", stored);
            // FixLinkGuids uses this entry at the end to turn links from the old GUID to the new
            // one.
            m_mapPhotoGuid.SetAt(guid, stored);
        }
        if (CDBSystem::m_CreateThumb) CreateThumbnail(&rows, source);
        int oldBox = 0;
        long box = 0;
        // CAB_RECNO is not copied, so a photo whose box is unknown is left without a box number
        // instead of getting a foreign one.
        if (f.GetField("CAB_RECNO", oldBox) && m_mapBox.Lookup(oldBox, box)) {
            int value = (int)box;
            rows.SetField("CAB_RECNO", value);
        }
        SetConstruction(f, rows);
        adder.End();
        GuidAdded(m_usedPhotoGuids, stored);
        // Called after End, so the links are made only for a photo that has been added. The GUID
        // passed is the one from the backup, which is also the key of the map.
        OldDrawingRefs(f, m_pRestored ? m_pRestored->ID() : 0, guid);
        return 1;
    });
    // The rows went in with their groups (or each by itself).
    write.Commit();
    return ok;
}

// Collects which GUIDs of the table file the database already holds, with a few large queries
// instead of one per row. The set is emptied first because each folder brings its own table file.
// If the file or the column is missing, it stays empty.
void CRestoreEngine::FindUsedGuids(UsedGuids& used)
{
    used.known.clear();
    CCsvTableFile file;
    if (!OpenTable(file, m_strFolder, used.table) || file.GetFieldIndex(used.column) < 0) return;
    std::vector<std::string> guids;
    for (; !file.IsEOF(); file.MoveNext()) {
        CString guid;
        file.GetField(used.column, guid);
        if (PlainGuid(guid)) guids.push_back((LPCTSTR)guid);
    }
    file.Close();
    CString select;
    select.Format("SELECT [%s] FROM %s WHERE [%s] IN (", used.column, used.table, used.column);
    // A query takes at most 400 parameters, which bounds its length: 900 GUIDs go out as 400, 400
    // and 100.
    const size_t group = 400;
    for (size_t at = 0; at < guids.size(); at += group) {
        CString sql = select;
        dbms::Params params;
        for (size_t i = at; i < guids.size() && i < at + group; ++i) {
            sql += i == at ? "?" : ",?";
            params.push_back(guids[i]);
        }
        sql += ")";
        // If a group query fails, its GUIDs are looked up one at a time, so an error does not make
        // a used GUID appear free.
        try {
            dbms::Stmt st(m_pDatabase->m_hdbc);
            st.Query((LPCTSTR)m_pDatabase->TranslateSQL(sql), params);
            while (st.Fetch()) used.known.insert(st.Text(1));
        } catch (const dbms::Error&) {
            // Unknown: these GUIDs are looked up one at a time.
            for (size_t i = at; i < guids.size() && i < at + group; ++i)
                if (GuidInTable(used, guids[i].c_str())) used.known.insert(guids[i]);
        }
    }
}

bool CRestoreEngine::GuidInTable(const UsedGuids& used, const CString& guid) const
{
    CString sql;
    sql.Format("SELECT COUNT(*) FROM %s WHERE [%s] = %s", used.table, used.column, (LPCTSTR)Lit(guid));
    return Exists(sql);
}

// For a plain GUID the set alone decides. It covers the GUIDs of the current table file and those
// added since, so asking about a GUID from elsewhere could wrongly give false. Other GUIDs are
// looked up in the table, and rows still held must be written before that.
bool CRestoreEngine::GuidUsed(const UsedGuids& used, const CString& guid) const
{
    if (!PlainGuid(guid)) return GuidInTable(used, guid);
    return used.known.count((LPCTSTR)guid) > 0;
}

void CRestoreEngine::GuidAdded(UsedGuids& used, const CString& guid)
{
    if (PlainGuid(guid)) used.known.insert((LPCTSTR)guid);
}

// Copies the links with the GUIDs of the backup. FixLinkGuids rewrites them after the last folder,
// once it is known which photos arrived and which GUIDs were replaced.
int CRestoreEngine::Links()
{
    ColumnList list;
    RowAdder adder(m_pDatabase, "DRAFTLINK", "DLK_RECNO");
    return ForRows("DRAFTLINK", "DISK%d 参考図リンク情報リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kDlkLeftOut, list);
        if (adder.Begin(m_pRowBatch) < 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rs = adder.Rows();
        f.CopyToRecset(&rs, list.Get());
        SetConstruction(f, rs);
        adder.End();
        return 1;
    });
}

int CRestoreEngine::DrawingBoxes()
{
    ColumnList list;
    RowAdder adder(m_pDatabase, "DRAFTCAB", "DCB_RECNO");
    return ForRows("DRAFTCAB", "DISK%d 参考図箱情報リストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kDcbLeftOut, list);
        int old = 0;
        f.GetField("DCB_RECNO", old);
        int n = adder.Begin(m_pRowBatch);
        if (n < 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rs = adder.Rows();
        f.CopyToRecset(&rs, list.Get());
        // The row keeps the old number of its parent for now. This map lets FixDrawingBoxParents
        // replace it later, whichever of the two boxes came first.
        m_mapDcb.SetAt(old, n);
        SetConstruction(f, rs);
        adder.End();
        return 1;
    });
}

// Restores the albums together with their files. It runs after Pictures because CopyAlbum rewrites
// the photo references in the file for the photos of this run. Unlike a photo, an album whose file
// cannot be copied ends the restore.
int CRestoreEngine::Albums()
{
    ColumnList list;
    RowAdder adder(m_pDatabase, "ALBUM", "ALB_RECNO");
    return ForRows("ALBUM", "DISK%d アルバムリストア中(%d/%d)", [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kAlbLeftOut, list);
        CString stored;
        f.GetField("ALB_FILENAME", stored);
        CString key = GetPathKeyName(stored);
        // The key comes from the data set, so it is resolved only if it is a plain name. A path
        // without a usable key gives 0: its row is restored with the path as it stands and no file
        // is copied.
        int keyed = !key.IsEmpty() && IsPlainName(key) ? ResolveKeyPath(stored) : 0;
        CString name = NameOf(stored), source = Join(m_strFolder, name);
        // Only the last part of the path is used to find the file in the backup folder. If that
        // part is not a plain name it could lead out of the folder, so the row is noted for the
        // report and skipped.
        if (keyed == 1 && !IsPlainName(name)) {
            Refuse(stored);
            return 1;
        }
        int n = adder.Begin(m_pRowBatch);
        if (n < 0) {
            m_nResult = R_APPEND;
            return 0;
        }
        CRecset& rs = adder.Rows();
        CString target;
        // The new number is part of the file's name, so the copy has to wait for Begin. Without a
        // construction the owner kind passed is 13.
        if (keyed == 1 && !CopyAlbum(source, stored, n, m_pRestored ? m_pRestored->GetEnterKbn() : 13, target)) {
            adder.Cancel();
            m_nResult = R_APPEND;
            return 0;
        }
        f.CopyToRecset(&rs, list.Get());
        if (keyed == 1) {
            CString stored2 = target;
            // The absolute path is turned back into its key form before it is stored, so the row
            // still fits when the data folder moves.
            CollapseKeyPath(stored2);
            rs.SetField("ALB_FILENAME", stored2);
        }
        SetConstruction(f, rs);
        adder.End();
        return 1;
    });
}

// Writes the document tree with the number of the new construction in its number element and in
// its document paths, line by line. Returns 0 when the file cannot be read or written, or is
// larger than 64 MiB. Until the final rename, a file already at the target stays untouched.
int CRestoreEngine::RewriteTree(const CString& from, const CString& to, long oldCon, long newCon)
{
    // Read in binary so that the line ends stay as they are; the new text
    // goes to a private file beside the target, renamed over it.
    std::string in;
    {
        CFile f;
        if (!f.Open(from, CFile::modeRead | CFile::shareDenyWrite)) return 0;
        ULONGLONG size = f.GetLength();
        if (size > 64u * 1024 * 1024) return 0;
        in.resize((size_t)size);
        if (size && f.Read(&in[0], (UINT)size) != size) return 0;
    }
    CString oldDocs, newDocs;
    oldDocs.Format("documents\\Dlv%05ld", oldCon);
    newDocs.Format("documents\\Dlv%05ld", newCon);
    std::string out;
    size_t pos = 0;
    while (pos < in.size()) {
        size_t end = in.find('\n', pos);
        // A last line without a line end runs to the end of the text, so it is processed like the
        // others.
        size_t next = end == std::string::npos ? in.size() : end + 1;
        std::string line = in.substr(pos, next - pos);
        size_t bodyEnd = line.size();
        while (bodyEnd > 0 && (line[bodyEnd - 1] == '\n' || line[bodyEnd - 1] == '\r')) --bodyEnd;
        // The line end is set aside and added back unchanged, so files with CR LF, LF or a mixture
        // keep what they had.
        std::string ending = line.substr(bodyEnd);
        CString body(line.c_str(), (int)bodyEnd);
        int at = body.Find("<con_number>");
        if (at >= 0) {
            // The element keeps its indentation; the number is the new one.
            int close = body.Find("</con_number>", at);
            CString element;
            element.Format("<con_number>%ld</con_number>", newCon);
            // 13 is the length of the closing tag. With new number 57, "
            // <con_number>12</con_number>" has its opening tag at 2 and its closing tag at 16. The
            // two blanks stay, the element is replaced, and the text from position 29 on follows.
            body = body.Left(at) + element + (close >= 0 ? body.Mid(close + 13) : CString());
        }
        // Paths inside the tree name the document folder by number: for 12 and 57,
        // documents\Dlv00012 becomes documents\Dlv00057, the folder that Documents creates.
        body.Replace(oldDocs, newDocs);
        out.append((LPCTSTR)body, body.GetLength());
        out += ending;
        pos = next;
    }
    std::string target = win::ToLinuxPath(to);
    if (target.empty()) return 0;
    // The temporary file lies in the folder of the target, because rename can replace a file in
    // one step only within the same file system.
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return 0;
    // A short write, as on a full disk, counts as a failure, so a cut-off tree does not replace
    // the target.
    bool ok = write(fd, out.data(), out.size()) == (ssize_t)out.size();
    // mkstemp creates the file readable by its owner only. The mode is widened so that other users
    // of the data folder can read the tree.
    fchmod(fd, 0644);
    // close comes first in the expression so that it runs even after a failed write. Its own
    // result counts too, as some write errors show up only then.
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok ? 1 : 0;
}

// Copies a document folder with its subfolders and gives the tree file its new name and content on
// the way. The first file that fails ends the copy, and what was copied before it stays.
int CRestoreEngine::CopyDocuments(const CString& from, const CString& to, long oldCon, long newCon)
{
    CString tree;
    tree.Format("Dlv%05ld.dlv", oldCon);
    for (const PlainEntry& e : ListPlain(from)) {
        CString source = Join(from, e.name), target = Join(to, e.name);
        if (e.folder) {
            // A folder that already exists is fine: an earlier folder of the backup may have
            // created it.
            if (!CreateDirectory(target, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
                Message("フォルダが作成できません。", MB_OK);
                return 0;
            }
            if (!CopyDocuments(source, target, oldCon, newCon)) return 0;
            // Copies from a CD-ROM may arrive marked read-only. The attributes are reset so that
            // the documents can be edited and replaced later.
            SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
            continue;
        }
        if (!m_cb.Continue()) {
            m_nResult = R_STOPPED;
            return 0;
        }
        // The tree file is recognised without regard to case, by the same rule as in
        // DocumentCount. It goes through RewriteTree because a plain copy would keep the old
        // number inside.
        if (e.name.CompareNoCase(tree) == 0) {
            CString renamed;
            renamed.Format("Dlv%05ld.dlv", newCon);
            target = Join(to, renamed);
            if (!RewriteTree(source, target, oldCon, newCon)) {
                ShowLastErrorMsgF("%s を書き込めませんでした。", target, NULL);
                m_nResult = R_APPEND;
                return 0;
            }
        } else if (!CopyFile(source, target, FALSE)) {
            ShowLastErrorMsgF("%s を\n%s にコピーできませんでした。", source, target);
            m_nResult = R_APPEND;
            return 0;
        }
        SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    }
    return 1;
}

// Copies the documents of this folder of the backup, if it has any. Both numbers stay known
// between folders, so documents split over several folders end up together. Nothing to copy, or a
// key that cannot be expanded, counts as done.
int CRestoreEngine::Documents()
{
    CString status;
    status.Format("DISK%d 完成図書ファイルリストア中", m_nDisk);
    m_cb.Status(status);
    CString source;
    source.Format("%s\\Dlv%05ld", (LPCTSTR)m_strFolder, m_nOldCon);
    if (!m_nOldCon || !m_pRestored || !FolderExists(source)) return 1;
    CString target;
    target.Format("%%pic%%documents\\Dlv%05ld", m_pRestored->ID());
    if (!ExpandKeyPath(target, NULL)) return 1;
    spPath().LmkDir(target);
    return CopyDocuments(source, target, m_nOldCon, m_pRestored->ID());
}

// Runs work for each row of the restored construction in a table. The recordset is the engine's
// member, so Start can close it after an exception. work returns 0 to have the loop move on, 1
// when it has moved itself, and a negative value to stop.
int CRestoreEngine::ForConstructionRows(const char* sql, const char* sort, const char* statusFormat,
                                         const std::function<int(CRecset&)>& work)
{
    CloseRecset();
    m_pRecset = new CRecset(m_pDatabase);
    m_pRecset->m_strFilter.Format("%s = %ld", "CON_RECNO", m_pRestored ? m_pRestored->ID() : 0L);
    m_pRecset->m_strSort = sort;
    if (!m_pRecset->Open(sql)) {
        CloseRecset();
        m_nResult = R_OPENFAIL;
        return 0;
    }
    const int n = (int)m_pRecset->GetRecordCount();
    m_cb.Progress(0);
    // The rows are changed in groups, not one commit each.
    WriteBatch batch(m_pDatabase);
    for (int k = 1; !m_pRecset->IsEOF(); ++k) {
        CString text;
        text.Format(statusFormat, k, n);
        m_cb.Progress(n > 0 ? 100 * k / n : 100);
        m_cb.Status(text);
        // work moves on itself (1) or leaves the row for MoveNext (0).
        int moved = work(*m_pRecset);
        // The changes made before the stop are still committed, as in ForRows.
        if (moved < 0) {
            batch.Commit();
            CloseRecset();
            return 0;
        }
        if (!moved && m_pRecset->MoveNext() < 0) break;
        batch.Tick();
    }
    batch.Commit();
    CloseRecset();
    return 1;
}

// Rewrites the parent of each restored drawing box and finds the top box, whose parent is -1. If
// old box 7 became 41, a box with parent 7 gets 41. It also maps 0 to the top box, which
// FixDrawingBoxesOfDrawings relies on.
int CRestoreEngine::FixDrawingBoxParents()
{
    if (!m_pRestored) return 1;
    CString count;
    count.Format("SELECT COUNT(*) FROM DRAFTCAB WHERE CON_RECNO = %ld", m_pRestored->ID());
    // The construction has no drawing boxes at all, as when the backup had none. A top box is made
    // so that its drawings have a place, and it is mapped from 0 like a restored one.
    if (QueryLong(m_pDatabase, count, 0) == 0) {
        CRecset rs(m_pDatabase);
        int n = NewRow(rs, "DRAFTCAB", "DCB_RECNO");
        if (n < 0) return 0;
        int parent = -1, sort = 0, con = (int)m_pRestored->ID();
        CString name = "参考図箱";
        rs.SetField("DCB_PARENT", parent);
        rs.SetField("DCB_SORT", sort);
        rs.SetField("CON_RECNO", con);
        rs.SetField("DCB_NAME", name);
        rs.RClose();
        m_mapDcb.SetAt(0, n);
        return 1;
    }
    return ForConstructionRows("SELECT * FROM DRAFTCAB", "DCB_RECNO", "参考図箱情報更新中(%d/%d)", [&](CRecset& rs) {
        int parent = 0, self = 0;
        long mapped = 0;
        rs.GetField("DCB_PARENT", parent);
        rs.GetField("DCB_RECNO", self);
        if (parent == -1) {
            // 0 stands for a drawing without a box, so such drawings go into the top box.
            m_mapDcb.SetAt(0, self);
        } else if (m_mapDcb.Lookup(parent, mapped)) {
            int value = (int)mapped;
            rs.SetField("DCB_PARENT", value);
        }
        return 0;
    });
}

// Turns the links to the new photo and drawing GUIDs. It needs the complete maps and all photos in
// place, so it runs after the last folder.
int CRestoreEngine::FixLinkGuids()
{
    if (!m_pRestored) return 1;
    // The construction's photo GUIDs, read once; a GUID an engine might give
    // back otherwise than stored is looked up by itself.
    std::unordered_set<std::string> photos;
    // Stays false if the query fails. Each GUID is then looked up by itself, so a partly filled
    // set does not cause links to be deleted.
    bool known = false;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL("SELECT [写真GUID] FROM PICTURE WHERE CON_RECNO = ?"),
                 {(long)m_pRestored->ID()});
        while (st.Fetch()) photos.insert(st.Text(1));
        known = true;
    } catch (const dbms::Error&) {
    }
    auto hasPhoto = [&](const CString& guid) {
        if (known && PlainGuid(guid)) return photos.count((LPCTSTR)guid) > 0;
        CString sql;
        sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND [写真GUID] = %s", m_pRestored->ID(),
                   (LPCTSTR)Lit(guid));
        return Exists(sql);
    };
    return ForConstructionRows("SELECT * FROM DRAFTLINK", "DLK_RECNO", "参考図リンク情報更新中(%d/%d)", [&](CRecset& rs) {
        CString photo, drawing, mapped;
        rs.GetField("写真GUID", photo);
        // A replaced GUID is known to belong to a photo of this run, so it needs no further check.
        // The others must be found among the construction's photos.
        if (m_mapPhotoGuid.Lookup(photo, mapped)) {
            rs.SetField("写真GUID", mapped);
        } else {
            // After an erase the result is 1, as the recordset has moved on by itself and another
            // MoveNext would skip a link. A failed erase stops the loop.
            if (!hasPhoto(photo)) {
                // A link of a photo that was not restored.
                return rs.Erase() ? 1 : -1;
            }
        }
        rs.GetField("参考図GUID", drawing);
        // A drawing that kept its GUID has no entry, and its link is already right.
        if (m_mapDrawGuid.Lookup(drawing, mapped)) rs.SetField("参考図GUID", mapped);
        return 0;
    });
}

int CRestoreEngine::FixDrawingBoxesOfDrawings()
{
    if (!m_pRestored) return 1;
    return ForConstructionRows("SELECT * FROM DRAFT", "DRA_RECNO", "参考図箱情報更新中(%d/%d)", [&](CRecset& rs) {
        int box = 0;
        long mapped = 0;
        // A NULL box is read as 0, and the map leads 0 to the top box. A drawing with old box 7,
        // which became 41, gets 41.
        if (rs.IsFieldNull((short)rs.GetFieldIndex("DCB_RECNO")) != 1) rs.GetField("DCB_RECNO", box);
        if (m_mapDcb.Lookup(box, mapped)) {
            int value = (int)mapped;
            rs.SetField("DCB_RECNO", value);
        }
        return 0;
    });
}

}  // namespace xfer

// ------------------------------------------------------------ entries

namespace {

// The one engine of the process. It lives from InitRestore to ExitRestore, across the StartRestore
// calls for the folders, because it holds the maps of the restore.
xfer::CRestoreEngine* s_pRestore = NULL;

}  // namespace

// Begins a restore with empty maps. While a run is in progress the call does nothing, since
// replacing the engine would delete the one at work.
void InitRestore(void* dbSystem, int)
{
    if (xfer::IsRunning()) return;
    if (s_pRestore) {
        // An engine left over from a restore that was not ended is ended now:
        // its construction does not keep the restore's access bit.
        s_pRestore->Release();
        delete s_pRestore;
    }
    s_pRestore = new xfer::CRestoreEngine(static_cast<CDBSystem*>(dbSystem));
}

// Answers 0 without an engine or during a run, which is the same answer as for a construction
// nobody uses.
int CheckRestore(const char* folder)
{
    if (!s_pRestore || xfer::IsRunning()) return 0;
    return s_pRestore->Check(folder);
}

int StartRestore(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
                 XFER_PAUSE pause, int lastDisk)
{
    CRegReadScope settings;   // read once for the whole run
    // Held until the function returns. A callback that calls ExitRestore or InitRestore meanwhile
    // finds a run in progress and leaves the engine alone.
    xfer::RunGuard guard;
    if (!guard.Acquired() || !s_pRestore) return 0;
    return s_pRestore->Start(ctx, folder, cont, progress, status, pause, lastDisk);
}

// Gives the new numbers of the restored business and construction, 0 for one not restored yet.
// Call it before ExitRestore: without an engine both arguments stay as they were.
void GetEntConID(long& business, long& construction)
{
    if (!s_pRestore) return;
    business = s_pRestore->m_nEntNo;
    construction = s_pRestore->m_nConNo;
}

void ExitRestore()
{
    if (xfer::IsRunning() || !s_pRestore) return;
    // Release has to come before the delete, as the destructor neither closes the construction nor
    // clears its access bit.
    s_pRestore->Release();
    delete s_pRestore;
    s_pRestore = NULL;
}
