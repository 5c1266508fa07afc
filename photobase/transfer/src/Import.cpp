// The photo box import (an export into a box) and the construction import
// (a backup into the open construction): boxes merged by their names,
// drawings, photos, links and albums added with new numbers, their files
// copied into the data folder.
#include "Import.h"
#include "TableIndex.h"

#include <afxwin.h>
#include <windows.h>

#include <strings.h>

#include "AlbumConvert.h"
#include "Cabinet.h"
#include "Construction.h"
#include "CsvTableFile.h"
#include "DBSystem.h"
#include "DraCab.h"
#include "Draft.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "MessageDlg.h"
#include "Normalise.h"
#include "PathFunc.h"
#include "Picture.h"
#include "Recset.h"
#include "RegLayout.h"

namespace xfer {

namespace {

// Each list ends with NULL and goes to MakeColumnList for one table. The record numbers in them
// belong to the source database, and the import functions give every row its own number here.
const char* const kCabLeftOut[] = {"CAB_RECNO", "CAB_SORT", "BKRS_LEVEL", NULL};
const char* const kPicLeftOut[] = {"PIC_RECNO", "PIC_IMAGE", "CAB_RECNO", "CON_RECNO", "PIC_MEDIA", "PIC_LABEL", NULL};
const char* const kDlkLeftOut[] = {"DLK_RECNO", NULL};
const char* const kDraLeftOut[] = {"DRA_RECNO", "DRA_MEDIA", "DRA_LABEL", NULL};
const char* const kAlbLeftOut[] = {"ALB_RECNO", "ALB_NAME", NULL};

// Looks for a byte in the lead ranges of Shift_JIS, 0x81 to 0x9F and 0xE0 to 0xFC. Half-width
// katakana, 0xA1 to 0xDF, do not count. The scan ends at the first lead byte, so a trail byte is
// never mistaken for one: 写 (0x8E 0xCA) is true at its first byte, "ABC" is false.
bool HasDoubleByte(const CString& text)
{
    const unsigned char* p = (const unsigned char*)(LPCTSTR)text;
    for (; *p; ++p)
        if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) return true;
    return false;
}

}  // namespace

CImportEngine::CImportEngine(CDatabase* db, bool intoConstruction) : m_bCon(intoConstruction), m_pTarget(NULL)
{
    m_pDatabase = db;
    m_bAskKeys = true;
    m_bComBox = false;
}

// Must run before the first Start. It sets the disk count back to 0, which is what makes the next
// Start ask the user, and it empties the photo identifiers that links are matched against.
void CImportEngine::Init(CConstruction* con, CCabinet* target)
{
    m_pConstruction = con;
    m_pTarget = target;
    CloseRecset();
    m_nResult = R_FAILED;
    m_nDisk = 0;
    m_mapKeys.RemoveAll();
    m_strSavedKey.Empty();
    m_bKeySaved = false;
    m_mapPhotoGuid.RemoveAll();
}

// Returns 1 only when the user answers Yes. A table or index that cannot be opened also gives 0,
// which Start reports as R_STOPPED. The No button is the default, because the text warns that the
// import cannot be undone.
int CImportEngine::Confirm()
{
    CString text;
    if (!m_bCon) {
        CCsvTableFile boxes;
        if (!OpenTable(boxes, m_strFolder, "CABINET")) return 0;
        text.Format("写真箱「%s」の子階層に以下の内容のエクスポートデータ（写真箱、写真、参考図）を取り込みます。\n"
                    "処理実行後は工事を元に戻すことはできません。必要であれば工事のバックアップをとってください。（推奨）\n\n"
                    "\t写真箱数【%d】、写真枚数【%d】、参考図数【%d】\n\n処理を実行してもよろしいですか？",
                    m_pTarget ? (LPCTSTR)m_pTarget->Name() : "", boxes.GetRecordCount(),
                    TableRows(m_strFolder, "PICTURE"), TableRows(m_strFolder, "DRAFT"));
    } else {
        // A last of 0 means that this folder is one part of a split backup. The counts then cover
        // the first disk only, and the message says so.
        int number = 0, last = 0;
        unsigned serial = 0;
        if (!ReadIndex(m_strFolder, "BACKUP.INF", number, serial, last)) return 0;
        CString entName, conName;
        CCsvTableFile ents, cons;
        if (!OpenTable(ents, m_strFolder, "ENTERPRISE") || !OpenTable(cons, m_strFolder, "CONSTRUCTION")) return 0;
        if (!ents.IsEOF()) ents.GetField("ENT_NAME", entName);
        if (!cons.IsEOF()) cons.GetField("工事名称", conName);
        text.Format("現在編集中の工事に以下の内容のバックアップデータ（写真、参考図、アルバム）を取り込みます。\n"
                    "処理実行後は工事を元に戻すことはできません。必要であれば工事のバックアップをとってください。（推奨）\n\n"
                    "\t事業名『%s』\n\t工事名『%s』\n\t写真枚数 【%d】、参考図数【%d】、アルバム数【%d】%s\n\n"
                    "処理を実行してもよろしいですか？",
                    (LPCTSTR)entName, (LPCTSTR)conName, TableRows(m_strFolder, "PICTURE"),
                    TableRows(m_strFolder, "DRAFT"), TableRows(m_strFolder, "ALBUM"),
                    last == 0 ? "\n\t（分割されている場合は１枚目の情報を表示しています）" : "");
    }
    return ComMessageBox(text, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
}

// Takes in one folder. A split import calls it once per folder on the same engine, as the maps
// from old to new numbers and identifiers are carried from one call to the next. It returns R_DONE
// or the reason for the stop.
int CImportEngine::Start(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                         XFER_STATUS status, XFER_PAUSE pause, int lastDisk)
{
    KeepCallbacks(ctx, folder, cont, progress, status, pause);
    ++m_nDisk;
    m_nResult = R_DONE;
    // Only the box import turns away a folder without a DRAFTLINK table. This comes before the
    // question to the user and before any row is written.
    if (!m_bCon && GetFileAttributes(Join(m_strFolder, "DRAFTLINK")) == INVALID_FILE_ATTRIBUTES) {
        AfxMessageBox("旧バージョンで作成されたデータのためインポートすることができません。", MB_OK | MB_ICONERROR);
        return R_FAILED;
    }
    CString problem;
    // The tables are checked against their index before the first write, so a damaged folder is
    // reported with its disk number and leaves the database untouched.
    if (!CheckTableIndex(m_strFolder, problem)) {
        CString text;
        text.Format(m_bCon ? "DISK%dのバックアップデータが壊れているため、取り込めません。\n%s"
                           : "EXPORT%dのエクスポートデータが壊れているため、インポートできません。\n%s",
                    m_nDisk, (LPCTSTR)problem);
        if (m_bCon)
            ComMessageBox(text, MB_OK | MB_ICONSTOP);
        else
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return R_FAILED;
    }
    // The user is asked once, for the first folder; the later ones continue an import already
    // agreed to.
    if (m_nDisk == 1 && !Confirm()) return R_STOPPED;
    // Paired with RestorePictureKey below the catch block, so the key is put back after a stop or
    // a database exception too. A return placed between the two would skip that.
    SavePictureKey();
    int ok = 0;
    try {
        if (m_bCon) {
            // The order matters: photos look up their boxes in m_mapBox, and links need the photos
            // and drawings to be in place. The chain ends at the first step that returns 0.
            ok = ImportCabinets() && ImportDrawings() && ImportPictures() && ImportDrawingLinks() && ImportAlbums();
            // Links can be given their new identifiers only when every disk is in, since a link
            // may come on an earlier disk than its photo or drawing.
            if (ok && lastDisk) {
                UpdateDrawingLinks();
                UpdateDrawingBoxes();
            }
        } else {
            // The links come last here as well: they are matched against m_mapPhotoGuid, which
            // ImportPictures fills, and against the drawings. They are rewritten at once, so no
            // pass follows.
            ok = ImportCabinets() && ImportPictures() && ImportDrawings() && ImportDrawingLinks();
        }
    } catch (CDBException* e) {
        // MFC throws this exception as a pointer, and the handler has to release it with Delete.
        // The record set is closed here because the exception jumped over the closing in ForRows.
        e->Delete();
        CloseRecset();
        m_nResult = R_FAILED;
        ok = 0;
    }
    RestorePictureKey();
    if (m_pConstruction) {
        CCabinet* box = m_bCon ? m_pConstruction->ItemCab(0) : m_pTarget;
        m_pConstruction->ClrDefferentField(box ? box->ID() : 0);
    }
    ReportRefused();
    return ok ? R_DONE : m_nResult;
}

// Runs work on each row of a table and shows the progress. Work returns 1 to go on, also for a row
// it skipped, and 0 to end the table; a callback that stops for a reason of its own sets m_nResult
// first. The status format takes the disk number before the two counts only if withDisk is true.
int CImportEngine::ForRows(const char* table, const char* statusFormat, bool withDisk,
                           const std::function<int(CCsvTableFile&)>& work)
{
    CCsvTableFile file;
    // A table that cannot be opened counts as having no rows, so the steps after it still run.
    if (!OpenTable(file, m_strFolder, table)) return 1;
    const int n = file.GetRecordCount();
    m_cb.Progress(0);
    WriteBatch batch(m_pDatabase);
    for (int i = 1; !file.IsEOF(); ++i) {
        // The wish to stop is asked for between rows, so a row already begun is finished first.
        if (!m_cb.Continue()) {
            m_nResult = R_STOPPED;
            CloseRecset();
            return 0;
        }
        CString text;
        if (withDisk)
            text.Format(statusFormat, m_nDisk, i, n);
        else
            text.Format(statusFormat, i, n);
        // Row 3 of 8 shows 37 percent. The test on n keeps a record count of 0 from causing a
        // division by zero.
        m_cb.Progress(n > 0 ? 100 * i / n : 100);
        m_cb.Status(text);
        if (!work(file)) {
            CloseRecset();
            return 0;
        }
        file.MoveNext();
        // Reached only after the work on a row is complete, so a batch never ends in the middle of
        // a row.
        batch.Tick();
    }
    CloseRecset();
    return 1;
}

// Finds or creates a box for each row, copies the row into the box's record and notes the new
// number under the old one in m_mapBox. The path, the previous level and the column list live
// outside the lambda because they carry over from row to row, so the rows must come with parents
// before their children.
int CImportEngine::ImportCabinets()
{
    ColumnList list;
    CStringArray path;
    long remembered = 0;
    int previous = -1;
    if (!m_bCon) {
        // The names from below the root down to the target box.
        CCabinet* box = m_pTarget;
        // Climbs from the target towards the root, which is why each name goes in front of those
        // found so far. A target C inside B, which lies directly below the root, gives the path B,
        // C.
        while (box && !box->IsRootCab()) {
            if (!box->Name().IsEmpty()) path.InsertAt(0, box->Name());
            box = m_pConstruction->FindByPID(box->ID());
        }
    }
    return ForRows("CABINET", "DISK%d 写真箱インポート中(%d/%d)", true, [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kCabLeftOut, list);
        int old = 0, level = 0, oldParent = 0;
        CString name;
        f.GetField("CAB_RECNO", old);
        f.GetField("CAB_NAME", name);
        f.GetField("BKRS_LEVEL", level);
        f.GetField("CAB_PARENT", oldParent);
        CCabinet* box = NULL;
        CCabinet* parent = NULL;
        long mapped = 0;
        if (m_bCon) {
            PbConvStdString(name);
            box = PlaceBox(m_pConstruction, path, level, oldParent, name, &parent);
        } else {
            // The path follows the levels; it never loses more names than
            // it holds.
            // The first row, level 0, is the exported box itself: it lands
            // on the target box.
            if (level <= previous) {
                // Takes off the names of the previous row down to this row's own level. After a
                // row of level 2, a row of level 1 drops 2 - 1 + 1 = 2 names and then adds its
                // own; a sibling on the same level drops one. The limit keeps SetSize from getting
                // a negative size.
                int drop = previous - level + 1;
                if (drop > path.GetSize()) drop = (int)path.GetSize();
                path.SetSize(path.GetSize() - drop);
            }
            previous = level;
            if (level > 0) path.Add(name);
            if (level <= 0) {
                box = m_pTarget;
            } else if (m_mapBox.Lookup(oldParent, mapped) && (parent = m_pConstruction->FindByID((int)mapped))) {
                // Rows continued from an earlier folder find their parent by
                // its old number.
                box = ChildByName(parent, name);
            } else {
                box = FindOrCreateBoxPath(path);
                parent = box ? m_pConstruction->FindByPID(box->ID()) : NULL;
            }
        }
        CRecset* rs = OpenBox(box);
        if (!rs) return 0;
        bool top = !m_bCon && level <= 0;
        // The target box keeps its identity. Its own name replaces the exported one in the row
        // before the copy, and its parent number is read now because the copy may overwrite it.
        if (top) {
            CString own = box->Name();
            f.SetField("CAB_NAME", own);
            int p = 0;
            rs->GetField("CAB_PARENT", p);
            remembered = p;
        }
        f.CopyToRecset(rs, list.Get());
        if (!m_bCon && CDBSystem::m_EditCab && !box->IsRootCab()) m_pConstruction->EditChildCabInf(box);
        int self = (int)box->ID();
        rs->SetField("CAB_RECNO", self);
        m_mapBox.SetAt(old, box->ID());
        // Counted before the photos of this folder are added. ImportPictures uses the number to
        // place the new photos behind those the box already holds.
        m_mapBoxCount.SetAt(old, box->CountPicAll());
        // A box lies under the box it was placed under; the target box keeps
        // its own parent.
        int parentNo = top ? (int)remembered : parent ? (int)parent->ID() : 0;
        if (top || parent) rs->SetField("CAB_PARENT", parentNo);
        // The copied row may carry the construction number of its source, so the number of the
        // open construction is written after the copy. The other imports do the same.
        int con = (int)m_pConstruction->ID();
        rs->SetField("CON_RECNO", con);
        box->Exit();
        if (!m_bCon) box->SetModify(1);
        return 1;
    });
}

// Gives an imported photo the classification of its box and then settles its title. Only the six
// listed columns are copied, and only if the photo row has them too. The bits of m_TitleUpd decide
// about the title: 1 keeps one that exists, 2 prefers the file name.
void CImportEngine::CopyBoxInfoToPicture(CCabinet* box, CRecset& rs)
{
    static const char* const kColumns[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};
    for (int i = 7; i < box->FieldCount(); ++i) {
        CString name = box->FieldName(i);
        bool listed = false;
        for (const char* c : kColumns) listed = listed || name == c;
        if (!listed) continue;
        CString value;
        if (box->GetField(name, value) < 0) break;
        if (rs.GetFieldIndex(name) < 0) continue;
        if (rs.SetField(name, value) < 0) break;
    }
    CString title, jpn;
    rs.GetField("写真タイトル", title);
    rs.GetField("写真ファイル日本語名", jpn);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    // Only the name without folder and extension can become a title: 橋脚.jpg gives 橋脚.
    _splitpath(jpn, drive, dir, fname, ext);
    CString candidate = fname;
    // Without a Japanese file name the old title becomes the candidate. Emptying title makes the
    // test for bit 1 below let it through, so it is judged like a file name instead of being kept
    // as it is.
    if (candidate.IsEmpty()) {
        candidate = title;
        title.Empty();
    }
    PbConvStdString(candidate);
    if (!title.IsEmpty() && (CDBSystem::m_TitleUpd & 1)) return;
    CString fresh;
    // The candidate is used only if it holds a double-byte character, so a camera name such as
    // DSC00012 does not become a title. Otherwise the automatic title is used if it is switched
    // on, and failing that the title is written empty.
    if ((CDBSystem::m_TitleUpd & 2) && HasDoubleByte(candidate))
        fresh = candidate;
    else if (CDBSystem::m_AutoTitle != 0)
        fresh = CConstruction::MakeAutoTitle(box, m_pConstruction->GetEnterKbn());
    rs.SetField("写真タイトル", fresh);
}

// Adds a row for each photo whose file can be taken, with a new number, a new identifier and the
// new box. A photo that cannot be used is skipped and the table goes on; only a cancel or a
// negative result from NewPhoto ends it.
int CImportEngine::ImportPictures()
{
    ColumnList list;
    // As the restore: an import killed before leaves no file without its
    // row, and this one's files are marked until their rows are committed.
    ClearPhotoLeftovers(m_pDatabase, 0);
    CPhotoWrite write(nullptr);
    const int ok = ForRows("PICTURE", "DISK%d 写真情報インポート中(%d/%d)", true, [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kPicLeftOut, list);
        CString oldGuid;
        f.GetField("写真GUID", oldGuid);
        RowFile rf = DataSetFile(f, "PICTURE");
        if (rf.cancelled) {
            m_nResult = R_STOPPED;
            return 0;
        }
        if (!rf.take) return 1;
        if (Unsupported(rf.source, m_bCon)) return 1;
        CRecset rs(m_pDatabase);
        CString source = rf.source;
        // Negative ends the import, while 0 leaves out this photo only.
        int n = NewPhoto(rs, f, list, source);
        if (n <= 0) return n < 0 ? 0 : 1;
        // Each photo gets a new identifier, so importing the same data twice gives separate
        // photos. The old one is kept as the key to the new one for the links. An empty one is not
        // noted, as all photos without an identifier would share that key.
        CString fresh = NewGuid();
        rs.SetField("写真GUID", fresh);
        if (!oldGuid.IsEmpty()) m_mapPhotoGuid.SetAt(oldGuid, fresh);
        if (CDBSystem::m_CreateThumb) CreateThumbnail(&rs, source);
        int oldBox = 0;
        long box = 0, count = 0;
        f.GetField("CAB_RECNO", oldBox);
        // A photo whose box is not in the map still needs a place: the first box of the
        // construction, or the target box in a box import.
        if (!m_mapBox.Lookup(oldBox, box)) {
            CCabinet* fallback = m_bCon ? m_pConstruction->ItemCab(0) : m_pTarget;
            box = fallback ? fallback->ID() : 0;
        }
        // If the box is unknown, Lookup leaves count at 0 and the sort number stays as it is. In a
        // box that held 12 photos, an imported photo with sort number 3 gets 15.
        m_mapBoxCount.Lookup(oldBox, count);
        int boxNo = (int)box, sort = 0;
        rs.SetField("CAB_RECNO", boxNo);
        rs.GetField("PIC_SORT", sort);
        sort += (int)count;
        rs.SetField("PIC_SORT", sort);
        if (!m_bCon && CDBSystem::m_CopyMove) {
            if (CCabinet* cab = m_pConstruction->FindByID(boxNo)) {
                cab->Init(0);
                CopyBoxInfoToPicture(cab, rs);
                cab->Exit();
            }
        }
        int con = (int)m_pConstruction->ID();
        rs.SetField("CON_RECNO", con);
        rs.RClose();
        if (m_bCon) OldDrawingRefs(f, m_pConstruction->ID(), fresh);
        return 1;
    });
    // ForRows has returned and its batch has ended by now, so the rows are settled before the
    // files lose their mark. This also runs after a cancel, but not after a database exception.
    write.Commit();
    return ok;
}

// Returns 0 if no drawing has this identifier, 1 if one in the open construction has it, and 2 if
// it belongs to another construction.
int CImportEngine::FindDrawing(const CString& guid)
{
    CString sql = "SELECT CON_RECNO FROM DRAFT WHERE [参考図GUID] = " + Lit(guid);
    long con = QueryLong(m_pDatabase, sql, -1);
    if (con < 0) return 0;
    return con == m_pConstruction->ID() ? 1 : 2;
}

// The new row is made before the drawing is examined, so each way out that does not keep the
// drawing has to remove it with DropRow first.
int CImportEngine::ImportDrawings()
{
    ColumnList list;
    return ForRows("DRAFT", "DISK%d 参考図インポート中(%d/%d)", true, [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kDraLeftOut, list);
        CRecset rs(m_pDatabase);
        int n = NewRow(rs, "DRAFT", "DRA_RECNO");
        if (n < 0) return 0;
        CString guid, draName;
        int found = 0;
        bool old = false;
        // A box import skips a drawing found in this construction (1) but takes in one known only
        // from another (2), which then goes through RenewDrawing. If the identifier cannot be
        // read, a construction import goes by DRA_NAME instead.
        if (f.GetField("参考図GUID", guid)) {
            found = guid.IsEmpty() ? 0 : FindDrawing(guid);
        } else if (m_bCon) {
            old = f.GetField("DRA_NAME", draName) == 1;
        }
        RowFile rf = DataSetFile(f, "DRAFT");
        if (rf.cancelled) {
            DropRow(rs, "DRAFT", "DRA_RECNO", n);
            m_nResult = R_STOPPED;
            return 0;
        }
        if (!rf.take) {
            DropRow(rs, "DRAFT", "DRA_RECNO", n);
            return 1;
        }
        if (Unsupported(rf.source, m_bCon)) {
            DropRow(rs, "DRAFT", "DRA_RECNO", n);
            return 1;
        }
        // The photo box import adds a drawing of this construction once.
        if (!m_bCon && found == 1) {
            DropRow(rs, "DRAFT", "DRA_RECNO", n);
            return 1;
        }
        f.CopyToRecset(&rs, list.Get());
        // Has to follow the copy, which would otherwise put the source's values back over the
        // renewed ones.
        if (found || old) RenewDrawing(rs, guid, old ? &draName : nullptr, rf.source, draName);
        int con = (int)m_pConstruction->ID();
        rs.SetField("CON_RECNO", con);
        // A drawing whose file could not be copied is left out like a photo.
        if (!StoreDrawing(rs, rf.source, n)) {
            DropRow(rs, "DRAFT", "DRA_RECNO", n);
            return 1;
        }
        IntoFirstDrawingBox(rs);
        rs.RClose();
        return 1;
    });
}

// Adds the link rows. A box import translates both identifiers at once; a construction import
// leaves them for UpdateDrawingLinks.
int CImportEngine::ImportDrawingLinks()
{
    ColumnList list;
    return ForRows("DRAFTLINK", "DISK%d 参考図リンク情報インポート中(%d/%d)", true, [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kDlkLeftOut, list);
        CString photo, drawing, mapped;
        f.GetField("写真GUID", photo);
        // Box import: a link of a photo this run did not import is not
        // added: it would tie a drawing of this construction to a photo of
        // another one, or to none.
        if (!m_bCon && !m_mapPhotoGuid.Lookup(photo, mapped)) return 1;
        CRecset rs(m_pDatabase);
        int n = NewRow(rs, "DRAFTLINK", "DLK_RECNO");
        if (n < 0) return 0;
        f.CopyToRecset(&rs, list.Get());
        int con = (int)m_pConstruction->ID();
        rs.SetField("CON_RECNO", con);
        // Construction import: the row keeps the backup's identifiers until
        // the link pass after the last disk, as a split backup may carry the
        // link's photo or drawing on a later disk.
        if (!m_bCon) {
            rs.SetField("写真GUID", mapped);
            f.GetField("参考図GUID", drawing);
            // Without an entry the copied identifier stands. That is right for a drawing this
            // construction already held: ImportDrawings does not add it again, and the link finds
            // it under its old identifier.
            if (m_mapDrawGuid.Lookup(drawing, mapped)) rs.SetField("参考図GUID", mapped);
        }
        rs.RClose();
        // Remembers the new row, so that UpdateDrawingLinks can tell the links of this run from
        // those the construction had before.
        m_links.insert(n);
        return 1;
    });
}

// Adds each album under a name from FreeAlbumName. If its stored path begins with a path key, the
// album file is copied as well and the row points to the copy.
int CImportEngine::ImportAlbums()
{
    ColumnList list;
    return ForRows("ALBUM", "アルバム取り込み中(%d/%d)", false, [&](CCsvTableFile& f) {
        if (list.names.empty()) MakeColumnList(f, kAlbLeftOut, list);
        CString base;
        f.GetField("ALB_NAME", base);
        CString name = FreeAlbumName(base);
        CString stored;
        f.GetField("ALB_FILENAME", stored);
        CString key = GetPathKeyName(stored);
        int keyed = 0;
        if (!key.IsEmpty()) {
            // A key that is not a plain name is refused before it is resolved. The album is left
            // out and the next row follows.
            if (!IsPlainName(key)) {
                Refuse(stored);
                return 1;
            }
            keyed = ResolveKeyPath(stored);
            if (keyed < 0) {
                m_nResult = R_STOPPED;
                return 0;
            }
        }
        // Only the name part of the stored path is used: the file is looked for directly in the
        // import folder, wherever it lay on the source machine.
        CString source = Join(m_strFolder, NameOf(stored));
        if (keyed == 1 && !IsPlainName(NameOf(stored))) {
            Refuse(stored);
            return 1;
        }
        CRecset rs(m_pDatabase);
        int n = NewRow(rs, "ALBUM", "ALB_RECNO");
        if (n < 0) return 0;
        rs.SetField("ALB_NAME", name);
        CString target;
        // Unlike a photo or a drawing, an album whose file cannot be copied ends the import. Its
        // empty row is removed first.
        if (keyed == 1 && !CopyAlbum(source, stored, n, m_pConstruction->GetEnterKbn(), target)) {
            DropRow(rs, "ALBUM", "ALB_RECNO", n);
            m_nResult = R_APPEND;
            return 0;
        }
        f.CopyToRecset(&rs, list.Get());
        // Set after the copy, which brings the path of the source. It is stored with a path key
        // again, as the other album paths are expected to be.
        if (keyed == 1) {
            CollapseKeyPath(target);
            rs.SetField("ALB_FILENAME", target);
        }
        int con = (int)m_pConstruction->ID();
        rs.SetField("CON_RECNO", con);
        rs.RClose();
        return 1;
    });
}

int CImportEngine::UpdateDrawingLinks()
{
    // The links this run added get their photos' and drawings' new
    // identifiers. One whose photo was not imported goes, unless a photo of
    // the construction carries that identifier; links the construction held
    // before are left as they are.
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("%s = %ld", "CON_RECNO", m_pConstruction->ID());
    rs.m_strSort = "DLK_RECNO";
    if (!rs.Open("SELECT * FROM DRAFTLINK")) {
        m_nResult = R_OPENFAIL;
        return 0;
    }
    const int n = (int)rs.GetRecordCount();
    m_cb.Progress(0);
    WriteBatch batch(m_pDatabase);
    for (int i = 1; !rs.IsEOF(); ++i) {
        CString text;
        text.Format("参考図リンク情報更新中(%d/%d)", i, n);
        m_cb.Progress(n > 0 ? 100 * i / n : 100);
        m_cb.Status(text);
        int no = 0;
        CString photo, drawing, mapped;
        rs.GetField("DLK_RECNO", no);
        rs.GetField("写真GUID", photo);
        // Rows that are not in m_links were there before this run and are passed over.
        if (m_links.count(no)) {
            if (m_mapPhotoGuid.Lookup(photo, mapped)) {
                rs.SetField("写真GUID", mapped);
                rs.GetField("参考図GUID", drawing);
                if (m_mapDrawGuid.Lookup(drawing, mapped)) rs.SetField("参考図GUID", mapped);
            } else {
                CString sql;
                sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND [写真GUID] = %s",
                           m_pConstruction->ID(), (LPCTSTR)Lit(photo));
                if (!Exists(sql)) {
                    // There is no MoveNext after an erase: the loop relies on Erase leaving the
                    // set on the row that follows. A second step would pass over a link
                    // unexamined.
                    if (!rs.Erase()) break;
                    batch.Tick();
                    continue;
                }
            }
        }
        if (rs.MoveNext() < 0) break;
        batch.Tick();
    }
    return 1;
}

int CImportEngine::UpdateDrawingBoxes()
{
    const int n = (int)QueryLong(m_pDatabase, [&] {
        CString sql;
        sql.Format("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = %ld", m_pConstruction->ID());
        return sql;
    }(), 0);
    m_cb.Progress(0);
    for (int i = 1; i <= n; ++i) {
        CString text;
        text.Format("参考図箱情報更新中(%d/%d)", i, n);
        m_cb.Progress(100 * i / n);
        m_cb.Status(text);
    }
    return 1;
}

}  // namespace xfer

// ------------------------------------------------------------ entries

namespace {

// One engine for each kind of import lives from its Init call to its Exit call. It must outlast
// the single Start calls, as it holds the maps that join the folders of one import.
xfer::CImportEngine* s_pImport = NULL;
xfer::CImportConEngine* s_pImportCon = NULL;

}  // namespace

// Replaces an engine left from an earlier import, but does nothing while a run is active. With no
// box or no construction no engine is made, and StartImport then returns 0.
void InitImport(CCabinet* box)
{
    if (xfer::IsRunning()) return;
    delete s_pImport;
    s_pImport = NULL;
    if (!box || !box->ItemCon()) return;
    s_pImport = new xfer::CImportEngine(box->GetDatabase(), false);
    s_pImport->Init(box->ItemCon(), box);
}

// Returns 1 only for a completed folder; a cancel, a failure, a missing engine or another active
// run all give 0. The last argument to Start is 0 because a box import has no pass after the last
// disk.
int StartImport(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
                XFER_PAUSE pause)
{
    CRegReadScope settings;   // read once for the whole run
    xfer::RunGuard guard;
    if (!guard.Acquired() || !s_pImport) return 0;
    return s_pImport->Start(ctx, folder, cont, progress, status, pause, 0) == xfer::R_DONE ? 1 : 0;
}

// Does nothing during a run, since a callback could get here while Start is still working on the
// engine.
void ExitImport()
{
    if (xfer::IsRunning() || !s_pImport) return;
    s_pImport->CloseRecset();
    delete s_pImport;
    s_pImport = NULL;
}

void InitImportCon(CDBSystem*, CConstruction* con)
{
    if (xfer::IsRunning()) return;
    delete s_pImportCon;
    s_pImportCon = NULL;
    if (!con) return;
    s_pImportCon = new xfer::CImportConEngine(con->GetDatabase());
    s_pImportCon->Init(con, con->ItemCab(0));
}

// Called once for each disk of a backup, in order. A nonzero lastDisk starts the pass that gives
// the links their new identifiers, so it belongs to the final disk only.
int StartImportCon(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
                   XFER_PAUSE pause, int lastDisk)
{
    CRegReadScope settings;   // read once for the whole run
    xfer::RunGuard guard;
    if (!guard.Acquired() || !s_pImportCon) return 0;
    return s_pImportCon->Start(ctx, folder, cont, progress, status, pause, lastDisk) == xfer::R_DONE ? 1 : 0;
}

void ExitImportCon()
{
    if (xfer::IsRunning() || !s_pImportCon) return;
    s_pImportCon->CloseRecset();
    delete s_pImportCon;
    s_pImportCon = NULL;
}
