// Writing what an import read: the construction's fields, its facilities
// and buildings, its water routes, and the photos with their boxes, fields
// and reference drawings. Every value goes to the column of its element's
// name, and only to the columns of the record's field definitions.
#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DiskInfo.h"
#include "Draft.h"
#include "FieldInfo.h"
#include "ImpJob.h"
#include "ImpModel.h"
#include "Institution.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "Picture.h"
#include "PictureLookAhead.h"
#include "Recset.h"
#include "Settings.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace pe {

bool ImportableColumn(const CFieldNameDef& table, const char* name)
{
    if (!name || !*name) return false;
    int i = table.FindIndex(name);
    if (i < 0) return false;
    const FIELDINFO& f = table[i];
    if (f.SQLKey() != 0 || f.Type() == FIELD_KIND_SYSTEM) return false;
    // The columns that say who a record is or who owns it.
    for (const char* own : {"写真GUID", "参考図GUID", "登録ユーザ", "更新ユーザ", "DB_CONNECT", "SYS_FLAG"})
        if (CString(name).CompareNoCase(own) == 0) return false;
    return true;
}

}  // namespace pe

namespace {

struct Rename {
    const char* from;
    const char* to;  // empty: not written
};
const Rename kRenames[] = {{"河川路線名等", "路線水系名等"}, {"河川-路線名等", "路線水系名等"}, {"工事箇所", "住所1"},
                           {"発注者備考", ""},               {"請負者備考", "予備1"},           {"写真整理フラグ", ""},
                           {"フィルム番号", ""},             {"コマ番号", ""},                  {"発注者説明文", ""},
                           {"付加情報予備", ""},             {"案件番号", "工事番号"},          {"請負者名称", "請負者名"},
                           {"工事実績システムバージョン番号", "CORINSバージョン番号"},
                           {"施工金額", "契約金額"}};

CString Translate(const CString& name)
{
    for (const Rename& r : kRenames)
        if (name == r.from) return r.to;
    return name;
}

CString DateValue(const CString& name, CString value)
{
    if (name == "工期開始日" || name == "工期終了日" || name == "撮影年月日") value.Remove('-');
    return value;
}

bool OneOf(const CString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

void Put(CDBRecord* rec, const CFieldNameDef& table, const char* column, const CString& value)
{
    if (!pe::ImportableColumn(table, column)) return;
    CString v = value;
    rec->SetField(column, v);
}

void PutNumbered(CDBRecord* rec, const CFieldNameDef& table, const CString& name, CXmlInfo& info, int row, int limit)
{
    int repeats = info.GetNames().Count(row);
    for (int k = 0; k < repeats && k < limit; ++k) {
        CString column;
        column.Format("%s%d", (LPCTSTR)name, k + 1);
        Put(rec, table, column, info.GetValues().Get(row, k));
    }
}

int Rows(CXmlInfo& info) { return std::min(info.GetNames().GetSize(), info.GetValues().GetSize()); }

// Closes a record whose pending change the database may refuse again.
void ExitQuietly(CDBRecord* record)
{
    try {
        record->Exit();
    } catch (CDBException* e) {
        e->Delete();
    }
}

const char* const kRouteNumbered[] = {"左右岸上下線コード", "対象河川コード", "起点側測点-n",   "起点側測点-m",
                                      "終点側測点-n",       "終点側測点-m",   "起点側距離標-n", "起点側距離標-m",
                                      "終点側距離標-n",     "終点側距離標-m"};

}  // namespace

int CXmlImpJob::WriteCon(CConstruction* con)
{
    CXmlConInfo& info = pe::Import().con;
    for (int i = 0; i < Rows(info); ++i) {
        CString name = info.GetNames().TextAt(i);
        if (OneOf(name, {"工種", "工法型式", "住所コード", "住所", "予備"})) {
            PutNumbered(con, tblConstruction, name, info, i, INT_MAX);
            continue;
        }
        CString value = info.GetValues().Get(i, 0);
        if (value.IsEmpty()) continue;
        CString column = Translate(name);
        if (!column.IsEmpty()) Put(con, tblConstruction, column, DateValue(name, value));
    }
    return 1;
}

int CXmlImpJob::WriteIns(CConstruction* con, int standard)
{
    for (auto& facility : pe::Import().con.facilities) {
        CInstitution* ins = con->CreateIns("");
        if (!ins) {
            Box("施設データの作成に失敗しました。", MB_OK | MB_ICONWARNING);
            return 0;
        }
        ins->Init();
        for (int i = 0; i < Rows(*facility); ++i) {
            CString name = facility->GetNames().TextAt(i);
            if (standard == 10 && name == "施設コード") name = "施設識別コード";
            Put(ins, tblInstitution, name, facility->GetValues().Get(i, 0));
        }
        for (auto& building : facility->buildings) {
            CInstitution* b = ins->Create("");
            if (!b) {
                ins->Exit();
                Box("建築物データの作成に失敗しました。", MB_OK | MB_ICONWARNING);
                return 0;
            }
            b->Init();
            for (int i = 0; i < Rows(*building); ++i)
                Put(b, tblInstitution, building->GetNames().TextAt(i), building->GetValues().Get(i, 0));
            b->Exit();
        }
        ins->Exit();
    }
    return 1;
}

int CXmlImpJob::WriteRou(CConstruction* con)
{
    for (auto& route : pe::Import().con.routes) {
        CWaterRoute* rou = con->CreateRou();
        if (!rou) {
            Box("水系-路線情報データの作成に失敗しました。", MB_OK | MB_ICONWARNING);
            return 0;
        }
        rou->Init();
        for (int i = 0; i < Rows(*route); ++i) {
            CString name = route->GetNames().TextAt(i);
            bool numbered = false;
            for (const char* n : kRouteNumbered) numbered |= name == n;
            if (numbered)
                PutNumbered(rou, tblWaterRoute, name, *route, i, INT_MAX);
            else
                Put(rou, tblWaterRoute, name, route->GetValues().Get(i, 0));
        }
        rou->Exit();
    }
    return 1;
}

// ---- photos --------------------------------------------------------------------------

int CXmlImpJob::WritePicFields(CPicture* pic, CXmlPicInfo* info, const CXmlItemTable& names)
{
    int rows = std::min(names.GetSize(), info->GetValues().GetSize());
    // Looked up once a photo: a resource text is searched for through the
    // module chain.
    const CString fileName = pe::Str(IDS_PHOTOFILENAME), mediaNumber = pe::Str(IDS_MEDIANUMBER);
    for (int i = 0; i < rows; ++i) {
        CString name = names.TextAt(i);
        if (name.IsEmpty() || name == fileName || name == mediaNumber ||
            name == "写真MIME" || name.Find("参考図") >= 0)
            continue;
        if (OneOf(name, {"工種区分予備", "撮影情報予備", "施工管理値予備", "写真情報予備"})) {
            int repeats = names.Count(i);
            for (int k = 0; k < repeats && k < 3; ++k) {
                CString column;
                column.Format("%s%d", (LPCTSTR)name, k + 1);
                Put(pic, tblPicture, column, info->GetValues().Get(i, k));
            }
            continue;
        }
        CString column = Translate(name);
        if (!column.IsEmpty()) Put(pic, tblPicture, column, DateValue(name, info->GetValues().Get(i, 0)));
    }
    return 1;
}

void CXmlImpJob::WriteDrawings(CPicture* pic, CXmlPicInfo* info)
{
    CDraft* current = NULL;
    for (auto& dra : info->drawings) {
        for (int i = 0; i < Rows(*dra); ++i) {
            CString name = dra->GetNames().TextAt(i);
            CString value = dra->GetValues().Get(i, 0);
            if (name == "参考図MIME") continue;
            if (name != "参考図ファイル名") {
                if (current) {
                    current->Init();
                    Put(current, tblDraft, name, value);
                    current->Exit();
                }
                continue;
            }
            current = NULL;
            if (value.IsEmpty()) continue;
            // A drawing is a file of the DRA folder: a name that leads
            // elsewhere is not taken.
            if (!pe::IsPlainName(value)) continue;
            void* found = NULL;
            if (!drawings.Lookup(value, found)) {
                CDraft* made = pic->CreateDra(value);
                if (!made) {
                    CString text;
                    text.Format(pe::Str(IDS_DRAWINDEX), (LPCTSTR)value);
                    Box(text, MB_OK | MB_ICONWARNING);
                    return;
                }
                drawings.SetAt(value, made);
                madeDrawings.Add(value);
                made->Init();
                char source[MAX_PATH];
                addpath(source, photoDraPath, value);
                if (made->AddDraft(source) < 1) {
                    made->DelDraFile();
                    if (made->GetRecset()) made->GetRecset()->Erase();
                    made->Exit();
                    drawings.RemoveKey(value);
                    delete made;
                    return;
                }
                made->Exit();
                found = made;
            }
            CDraft* drawing = static_cast<CDraft*>(found);
            pic->CreateDlk(drawing, NULL);
            CArray<DRAINFO, DRAINFO&> all;
            int count = construction->EnumDra(all);
            drawing->Init();
            drawing->SetField("DRA_SORT", count);
            drawing->Exit();
            current = drawing;
        }
    }
}

void CXmlImpJob::TakeBackDrawings()
{
    for (int i = 0; i < madeDrawings.GetSize(); ++i) {
        void* found = NULL;
        if (!drawings.Lookup(madeDrawings[i], found)) continue;
        CDraft* made = static_cast<CDraft*>(found);
        made->Init();
        made->DelDraFile();
        if (made->GetRecset()) made->GetRecset()->Erase();
        ExitQuietly(made);
        drawings.RemoveKey(madeDrawings[i]);
        delete made;
    }
    madeDrawings.RemoveAll();
}

CString CXmlImpJob::LocatePhoto(const CString& name, const CString& media)
{
    char full[MAX_PATH];
    addpath(full, photoPicPath, name);
    for (;;) {
        char root[MAX_PATH] = "";
        UINT type = 0;
        if (!DrvInit(photoFolderPath, root, type) || type == 0 || type == 1) return CString();
        if (IsPathExist(full, 0)) return full;
        CString mediaText;
        mediaText.Format("メディア番号: %s ", (LPCTSTR)media);
        CString text;
        if ((type == DRIVE_CDROM || type == DRIVE_REMOVABLE) && !diskExchanged) {
            ULONGLONG at = textOpen ? textFile.GetPosition() : 0;
            if (textOpen) {
                textFile.Close();
                textOpen = FALSE;
            }
            StopAnimation();
            text.Format("アクセスランプが消えてから%sのディスクを挿入して下さい。", (LPCTSTR)mediaText);
            if (Box(text, MB_OKCANCEL | MB_ICONINFORMATION, "ディスクの交換") != IDOK) return CString();
            StartAnimation();
            if (OpenTextFile()) textFile.Seek((LONGLONG)at, CFile::begin);
            diskExchanged = true;
            continue;
        }
        text.Format("%sの提出データがあるPhotoフォルダを指定してください。", (LPCTSTR)mediaText);
        if (Box(text, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return CString();
        const char* chosen = SelectFolder(NULL, photoFolderPath, 0, NULL);
        if (!chosen || !*chosen) return CString();
        CString folder = chosen;
        path::AddPathDelimiter(folder);
        SetPhotoFolder(folder);
        if (diskExchanged) {
            CString index = folder + "..\\";
            strncpy(indexFolder, index, MAX_PATH - 1);
        }
        addpath(full, photoPicPath, name);
    }
}

// ---- batches of photos ---------------------------------------------------------------

namespace {

// Photos in one transaction: a commit waits for the disk, a dozen times a
// photo when each row commits alone, and on a server for a round trip as
// well. The batch holds the write lock of the local database and, on a
// server, the table locks its new rows take until it ends, so it is also
// kept short in time: other users of a shared database wait for it.
const int kBatchPhotos = 50;
const long long kBatchMilliseconds = 500;
// The PostgreSQL driver's connection attribute: whether it prepares
// statements with bound values on the server.
const SQLINTEGER kServerSidePrepare = 65540;

long long Milliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RunSql(CDatabase* db, const char* sql)
{
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Exec(sql);
        return true;
    } catch (const dbms::Error&) {
        return false;
    }
}

// The query timeout a database gives its recordsets (it has no reader).
struct QueryTimeout : CDatabase {
    static DWORD Of(const CDatabase& db) { return db.*(&QueryTimeout::m_dwQueryTimeout); }
};

// The photo code tolerates some failed statements. On a server a failed
// statement voids the whole transaction unless the driver takes back only
// that statement (its statement-level rollback, the usual setting of the
// PostgreSQL driver, which sets a savepoint before each statement inside a
// transaction): inside the transaction begun, a statement that fails must
// leave the transaction open and usable. A driver set to take back the
// transaction, or to leave it failed, does not qualify.
bool FailedStatementKeepsTransaction(CDatabase* db)
{
    if (RunSql(db, "SELECT 1/0")) return false;
    return RunSql(db, "SAVEPOINT import_probe") && RunSql(db, "RELEASE SAVEPOINT import_probe");
}

}  // namespace

void CXmlImpJob::BeginBatch()
{
    if (batch || statementRollback < 0) return;
    CDatabase* db = CDBSystem::GetDatabase();
    if (construction && construction->GetDatabase()) db = construction->GetDatabase();
    if (!db || !db->IsOpen()) return;
    if (!db->BeginTrans()) return;
    // A failed statement leaves a transaction of the local engine as it was;
    // on a server that is asked of the connection once.
    if (db->GetDialect().GetEngine() != dbms::Engine::SQLite && statementRollback == 0) {
        statementRollback = FailedStatementKeepsTransaction(db) ? 1 : -1;
        if (statementRollback < 0) {
            db->Rollback();
            return;
        }
    }
    batch = db;
    batched = 0;
    batchBegun = Milliseconds();
    // The PostgreSQL driver sets the server's statement timeout anew
    // whenever a statement's query timeout differs from the last one's, a
    // round trip each way: the batch's reads and writes take the writes'
    // (none) until it ends. Inside the batch's own transaction a read waits
    // only for another session's schema change.
    batchQueryTimeout = QueryTimeout::Of(*db);
    if (db->GetDialect().GetEngine() == dbms::Engine::PostgreSQL) {
        db->SetQueryTimeout(0);
        // A statement the PostgreSQL driver prepares on the server runs in
        // two round trips inside a transaction: one for the savepoint it
        // sets before each statement, one for the statement. Prepared by the
        // driver itself (its values still bound, and quoted by the driver),
        // the savepoint goes with the statement. So the batch's new
        // statements are; the connection prepares as before when it ends.
        SQLULEN onServer = 0;
        batchPrepare = SQL_SUCCEEDED(SQLGetConnectAttr(db->m_hdbc, kServerSidePrepare, &onServer, 0, NULL)) &&
                       onServer &&
                       SQL_SUCCEEDED(SQLSetConnectAttr(db->m_hdbc, kServerSidePrepare, (SQLPOINTER)0, 0));
    }
}

bool CXmlImpJob::BatchFull() const
{
    return batch && (batched >= kBatchPhotos || Milliseconds() - batchBegun >= kBatchMilliseconds);
}

void CXmlImpJob::BeginBatchPhoto()
{
    BeginBatch();
    if (!batch) return;
    // A photo that fails is taken back to here, with every row it made. On
    // a server the last photo's savepoint is released in the same round
    // trip: what was written since (a new box) stays with that photo.
    const char* sql = photoKept ? "RELEASE SAVEPOINT import_photo; SAVEPOINT import_photo" : "SAVEPOINT import_photo";
    photoKept = false;
    if (!RunSql(batch, sql)) CommitBatch();
}

void CXmlImpJob::EndBatchPhoto(bool keep)
{
    if (!batch) return;
    ++batched;
    if (keep && batch->GetDialect().GetEngine() == dbms::Engine::PostgreSQL) {
        photoKept = true;
        return;
    }
    if (!keep) RunSql(batch, "ROLLBACK TO SAVEPOINT import_photo");
    RunSql(batch, "RELEASE SAVEPOINT import_photo");
}

int CXmlImpJob::CommitBatch()
{
    if (!batch) return 1;
    CDatabase* db = batch;
    batch = NULL;
    batched = 0;
    photoKept = false;  // the commit releases its savepoint
    db->SetQueryTimeout(batchQueryTimeout);
    if (batchPrepare) SQLSetConnectAttr(db->m_hdbc, kServerSidePrepare, (SQLPOINTER)1, 0);
    batchPrepare = false;
    return db->CommitTrans() ? 1 : 0;
}

namespace {

// Photos read ahead of the one being written, and the threads reading
// them: enough that the writer never waits for a picture, few enough that
// the reduced pictures waiting stay small.
const int kLookAheadPhotos = 24;

int LookAheadThreads()
{
    const int cores = (int)std::thread::hardware_concurrency();
    return std::max(1, std::min(4, cores / 2));
}

}  // namespace

int CXmlImpJob::WritePics()
{
    pe::ImportModel& m = pe::Import();
    CConstruction* con = construction;
    if (!con) return 0;
    con->Init(1, 1);
    int ok = 1;
    CCabinet* previous = NULL;
    int sort = 0;
    // The photos' files are read in order, ahead of the writing, where the
    // delivery puts them; a photo found elsewhere is read when written.
    CPictureLookAhead ahead(LookAheadThreads(), kLookAheadPhotos);
    size_t queued = 0;
    auto queueAhead = [&](size_t upTo) {
        for (; queued < m.photos.size() && queued < upTo && !ahead.Full(); ++queued) {
            const CXmlItemTable& values = m.photos[queued]->GetValues();
            CString file = values.Get(m.photos[queued]->GetNames().FindByResource(IDS_PHOTOFILENAME), 0);
            CString full;
            if (pe::IsPlainName(file)) {
                char path[MAX_PATH];
                addpath(path, photoPicPath, file);
                full = path;
            }
            ahead.Add(full);
        }
    };
    // What the batch holds when the writing stops, ends or fails is
    // committed: the photos written so far stay, as each did before.
    struct BatchEnd {
        CXmlImpJob* job;
        ~BatchEnd() { job->CommitBatch(); }
    } batchEnd{this};
    for (size_t p = 0; p < m.photos.size() && running; ++p) {
        CXmlPicInfo* info = m.photos[p].get();
        queueAhead(p + kLookAheadPhotos);
        std::unique_ptr<rec::PreparedImage> read = ahead.Take();
        ++writtenCount;
        if (!SetProgress(writtenCount)) {
            ok = 0;
            break;
        }
        CXmlItemTable names;
        names.Copy(info->GetNames());
        const CXmlItemTable& values = info->GetValues();
        // The box path: work kind, kind and detail, then the work kind reserves.
        CString levels[6];
        int level = 0;
        for (UINT id : {IDS_KOSYU, IDS_SYUBETU, IDS_SAIBETU}) {
            int row = names.FindByResource(id);
            if (row < 0) {
                ok = 0;
                break;
            }
            levels[level++] = values.Get(row, 0);
        }
        if (!ok) break;
        for (int row = names.FindContaining(0, "工種区分予備"); row >= 0 && level < 6;
             row = names.FindContaining(row + 1, "工種区分予備")) {
            if (row >= values.GetSize()) break;
            if (!values.GetAt(row)) {
                ++level;
                continue;
            }
            for (int k = 0; k < values.Count(row) && level < 6; ++k) levels[level++] = values.Get(row, k);
        }
        const char* path[7] = {};
        for (int i = 0; i < 6 && !levels[i].IsEmpty(); ++i) path[i] = levels[i];
        CCabinet* box = con->CreateXmlCab(path);
        if (!box) {
            ok = 0;
            break;
        }
        // A box stays open while its photos follow one another: its row is
        // read once for them.
        if (box != previous) {
            sort = box->CountPicture();
            if (previous) previous->Exit();
            box->Init(0);
        }
        previous = box;
        CString file = values.Get(names.FindByResource(IDS_PHOTOFILENAME), 0);
        CString media = values.Get(names.FindByResource(IDS_MEDIANUMBER), 0);
        // A photo is a file of the PIC folder: a name that leads elsewhere is
        // not looked for.
        if (!pe::IsPlainName(file)) {
            CString text;
            text.Format("写真ファイル名『%s』にはファイル名として使えない文字【%s】が含まれています。", (LPCTSTR)file,
                        pe::kBadNameChars);
            Box(text, MB_OK | MB_ICONWARNING);
            ok = 0;
            break;
        }
        CString full = LocatePhoto(file, media);
        if (full.IsEmpty()) {
            ok = 0;
            break;
        }
        int exif = CDBSystem::GetExifMode(), memo = CDBSystem::GetRicohDCMemo();
        CDBSystem::SetExifMode(0);
        CDBSystem::SetRicohDCMemo(0);
        BeginBatchPhoto();
        madeDrawings.RemoveAll();
        CString refused;
        CPicture* pic = NULL;
        CPictureLookAhead::Use use(read.get());
        try {
            // The delivery's fields, drawings and place go into the new row
            // before it is first written back.
            pic = box->AddPicture(full, [&](CPicture* added) {
                CDBSystem::SetExifMode(exif);
                CDBSystem::SetRicohDCMemo(memo);
                WritePicFields(added, info, names);
                WriteDrawings(added, info);
                int next = sort + 1;
                added->SetField("PIC_SORT", next);
            });
        } catch (CDBException* e) {
            // The database refused a row of the photo: the photo was taken
            // back whole, and so are the drawings first stored for it.
            refused = e->m_strError.IsEmpty() ? CString("?") : e->m_strError;
            e->Delete();
            TakeBackDrawings();
            pic = NULL;
        }
        CDBSystem::SetExifMode(exif);
        CDBSystem::SetRicohDCMemo(memo);
        if (pic) {
            ++sort;
            box->DelAllItem();
        }
        EndBatchPhoto(pic != NULL);
        if (!refused.IsEmpty()) {
            CString text;
            text.Format("写真ファイル『%s』のデータをデータベースに書き込めませんでした。\n%s", (LPCTSTR)file,
                        (LPCTSTR)refused);
            Box(text, MB_OK | MB_ICONWARNING);
            ok = 0;
            break;
        }
        if (BatchFull() && !CommitBatch()) {
            ok = 0;
            break;
        }
    }
    if (previous) previous->Exit();
    if (!CommitBatch()) ok = 0;
    con->Exit();
    return ok && running;
}
