// The merge of another construction of the database into the open one:
// its boxes by their path of names, its photos, drawings, links and albums
// with new numbers and identities, their files copied into the data folder.
// The source construction is not changed.
#include <afxwin.h>
#include <windows.h>

#include <strings.h>

#include <functional>
#include <string>

#include "AlbumConvert.h"
#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DraCab.h"
#include "Draft.h"
#include "Enterprise.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "MessageDlg.h"
#include "PathFunc.h"
#include "Picture.h"
#include "Reader.h"
#include "Recset.h"
#include "RegLayout.h"
#include "XferDialogs.h"

namespace xfer {

namespace {

// Columns that the field copy must not carry over. A box keeps the number and sort position it has
// in the open construction. Each list ends with NULL, which is where ColumnsOf stops comparing.
const char* const kCabLeftOut[] = {"CAB_RECNO", "CAB_SORT", NULL};
// The thumbnail is left out because it is made anew from the copied file, and the box and
// construction numbers because MergePictures sets them itself. PIC_SORT is copied on purpose,
// since the new position is computed from it.
const char* const kPicLeftOut[] = {"PIC_RECNO", "PIC_IMAGE", "CAB_RECNO", "CON_RECNO", NULL};
const char* const kDlkLeftOut[] = {"DLK_RECNO", NULL};
const char* const kDraLeftOut[] = {"DRA_RECNO", NULL};
// The album name is left out so that the column copy cannot overwrite the free name already set in
// the new row.
const char* const kAlbLeftOut[] = {"ALB_RECNO", "ALB_NAME", NULL};

}  // namespace

// Reads the source construction row by row through ForSource and writes each row anew into the
// open construction. The steps hand results on through maps of the base class: boxes fill old
// number to new number, photos and drawings fill old GUID to new GUID, and links and albums are
// translated with these. File access, key dialogs and row insertion come from CReaderEngine. The
// constructor already opens the source, Start runs the steps once the user agrees, and the
// destructor closes what the constructor opened.
class CMergeEngine : public CReaderEngine {
public:
    CMergeEngine(CDBSystem* sys, CConstruction* con, long business, long construction);
    ~CMergeEngine() override;
    int Start(void* ctx, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status, XFER_PAUSE pause);

private:
    int Confirm();
    int ForSource(const char* table, const char* sort, const char* extraFilter, const char* statusFormat,
                  const std::function<int(CRecset&)>& work);
    int MergeCabinets();
    int MergePictures();
    int MergeDrawings();
    int MergeDrawingLinks();
    int MergeAlbums();
    CString SourceBoxes();
    // The file of a source row: -1 the key dialog was cancelled (the run
    // stops), 0 the row is left out (no medium, refused file), 1 read it.
    int SourceFile(const CString& stored, const CString& label, const CString& medium, RowFile& rf);

    // NULL when the source was not found or is the open construction itself; Start then returns 0
    // before asking anything.
    CConstruction* m_pSource;
    CEnterprise* m_pSourceEnt;   // opened by the engine when it is another business
    CCabinet* m_pRoot;
    // Box numbers of the source tree, parents before their children; m_aryDepth holds the depth of
    // the same index, 0 for the root box.
    CArray<long, long> m_aryBox;
    CArray<int, int> m_aryDepth;
};

// Finds and opens the source. A construction of the same business is taken from the enterprise
// that is already loaded; any other business is opened through sys and remembered in m_pSourceEnt
// for the destructor.
CMergeEngine::CMergeEngine(CDBSystem* sys, CConstruction* con, long business, long construction)
    : m_pSource(NULL), m_pSourceEnt(NULL), m_pRoot(NULL)
{
    m_bDataSet = false;
    m_bComBox = false;
    m_pConstruction = con;
    if (!con) return;
    m_pDatabase = con->GetDatabase();
    int own = 0;
    con->GetField("ENT_RECNO", own);
    if (business == own && con->ItemEnt()) {
        m_pSource = con->ItemEnt()->FindByID((int)construction);
    } else if (sys) {
        if (CEnterprise* ent = sys->FindByID((int)business)) {
            ent->Init(0);
            m_pSourceEnt = ent;
            m_pSource = ent->FindByID((int)construction);
        }
    }
    if (m_pSource == con) m_pSource = NULL;   // never into itself
    if (m_pSource) m_pSource->Init(1, 1);
    m_pRoot = con->ItemCab(0);
    // Walks in pre-order, so a root with boxes A (holding A1) and B gives root 0, A 1, A1 2, B 1.
    // MergeCabinets relies on this order: PlaceBox finds a parent by the new number recorded when
    // the parent's own turn came.
    std::function<void(CCabinet*, int)> walk = [&](CCabinet* box, int depth) {
        m_aryBox.Add(box->ID());
        m_aryDepth.Add(depth);
        for (int i = 0; i < box->CountCab(); ++i)
            if (box->ItemCab(i)) walk(box->ItemCab(i), depth + 1);
    };
    if (m_pSource && m_pSource->ItemCab(0)) walk(m_pSource->ItemCab(0), 0);
}

// The source construction is closed before the enterprise it was taken from. The exceptions are
// swallowed because one leaving a destructor would end the program.
CMergeEngine::~CMergeEngine()
{
    CloseRecset();
    if (m_pSource) {
        try {
            m_pSource->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    if (m_pSourceEnt) {
        try {
            m_pSourceEnt->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
}

// Turns the flags of DatabaseFile into one number. The row callbacks return it plus one when it is
// not positive: -1 becomes 0, which stops ForSource, and 0 becomes 1, which goes on with the next
// row.
int CMergeEngine::SourceFile(const CString& stored, const CString& label, const CString& medium, RowFile& rf)
{
    rf = DatabaseFile(stored, label, medium);
    if (rf.cancelled) return -1;
    if (!rf.take) return 0;
    if (Unsupported(rf.source)) return 0;
    return 1;
}

// Gives the box numbers for an SQL IN list, such as 12,15,18. Without boxes it gives 0, because an
// empty pair of brackets would be a syntax error.
CString CMergeEngine::SourceBoxes()
{
    CString list;
    for (int i = 0; i < m_aryBox.GetSize(); ++i) list.AppendFormat("%s%ld", i ? "," : "", m_aryBox[i]);
    return list.IsEmpty() ? CString("0") : list;
}

// Shows what will be merged and asks for consent. Photos are counted by the boxes of the source
// tree, drawings and albums by the construction number. No is the default button, since the merge
// cannot be undone.
int CMergeEngine::Confirm()
{
    CString sql, text, entName;
    sql = "SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO IN (" + SourceBoxes() + ")";
    int pictures = (int)QueryLong(m_pDatabase, sql, 0);
    sql.Format("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = %ld", m_pSource->ID());
    int drawings = (int)QueryLong(m_pDatabase, sql, 0);
    sql.Format("SELECT COUNT(*) FROM ALBUM WHERE CON_RECNO = %ld", m_pSource->ID());
    int albums = (int)QueryLong(m_pDatabase, sql, 0);
    if (CEnterprise* ent = m_pSourceEnt ? m_pSourceEnt : m_pConstruction->ItemEnt()) entName = ent->Name();
    text.Format("現在編集中の工事に以下の内容の工事データ（写真、参考図、アルバム）を取り込みます。\n"
                "処理実行後は工事を元に戻すことはできません。必要であれば工事のバックアップをとってください。（推奨）\n\n"
                "\t事業名『%s』\n\t工事名『%s』\n\t写真枚数 【%d】、参考図数【%d】、アルバム数【%d】\n\n"
                "処理を実行してもよろしいですか？",
                (LPCTSTR)entName, (LPCTSTR)m_pSource->Name(), pictures, drawings, albums);
    return ComMessageBox(text, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
}

// Returns 1 when all steps finished, and 0 on refusal, cancellation or failure. The folder is kept
// empty because the files are found through the paths in the database, not in a data set.
int CMergeEngine::Start(void* ctx, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
                        XFER_PAUSE pause)
{
    KeepCallbacks(ctx, "", cont, progress, status, pause);
    if (!m_pSource || !m_pRoot) return 0;
    if (!Confirm()) return 0;
    // ResolveKeyPath may point the Picture role at other keys during the run, so the setting is
    // saved first and put back after success, failure and a caught database exception alike.
    SavePictureKey();
    int ok = 0;
    try {
        // The order is fixed by the maps: photos need the box numbers, links need the new photo
        // and drawing GUIDs, and albums need the photo GUIDs. The first step that returns 0 keeps
        // the later ones from running.
        ok = MergeCabinets() && MergePictures() && MergeDrawings() && MergeDrawingLinks() && MergeAlbums();
    } catch (CDBException* e) {
        e->Delete();
        CloseRecset();
        ok = 0;
    }
    RestorePictureKey();
    m_pConstruction->ClrDefferentField(m_pRoot->ID());
    return ok ? 1 : 0;
}

// Runs work on each row of one table that belongs to the source construction. A 0 from work or
// from the continue callback ends the whole merge. extraFilter is appended as it is, so it must
// begin with its own AND; statusFormat takes the row number and the total.
int CMergeEngine::ForSource(const char* table, const char* sort, const char* extraFilter,
                            const char* statusFormat, const std::function<int(CRecset&)>& work)
{
    CRecset reader(m_pDatabase);
    reader.m_strFilter.Format("%s = %ld%s", "CON_RECNO", m_pSource->ID(), extraFilter ? extraFilter : "");
    reader.m_strSort = sort;
    CString sql;
    sql.Format("SELECT * FROM %s", table);
    if (!reader.Open(sql)) return 0;
    const int total = (int)reader.GetRecordCount();
    m_cb.Progress(0);
    WriteBatch batch(m_pDatabase);
    for (int n = 1; !reader.IsEOF(); ++n) {
        if (!m_cb.Continue()) return 0;
        CString text;
        text.Format(statusFormat, n, total);
        // Row 3 of 8 reports 37; the test keeps a total of 0 from being a divisor.
        m_cb.Progress(total > 0 ? 100 * n / total : 100);
        m_cb.Status(text);
        if (!work(reader)) return 0;
        if (reader.MoveNext() < 0) break;
        batch.Tick();
    }
    return 1;
}

// Places each source box by name below the open root. A box of the same name under the same parent
// is used again and takes over the source's columns; otherwise PlaceBox creates it.
int CMergeEngine::MergeCabinets()
{
    if (m_aryBox.GetSize() == 0) return 1;
    CStringArray path;
    ColumnList list;
    m_cb.Progress(0);
    const int count = (int)m_aryBox.GetSize();
    for (int n = 0; n < count; ++n) {
        if (!m_cb.Continue()) return 0;
        CCabinet* source = m_pSource->FindByID((int)m_aryBox[n]);
        if (!source) return 0;
        source->Init(1);
        CRecset* from = source->GetRecset();
        if (!from) {
            source->Exit();
            return 0;
        }
        // The column list is built from the first box and reused, as all boxes have the same
        // columns.
        if (list.names.empty()) ColumnsOf(*from, kCabLeftOut, list);
        int old = 0, parent = 0, depth = m_aryDepth[n];
        CString name;
        from->GetField("CAB_RECNO", old);
        from->GetField("CAB_NAME", name);
        from->GetField("CAB_PARENT", parent);
        if (depth == 0) {
            // The source's root box stands for the current root box.
            m_pRoot->Init(1);
            m_mapBox.SetAt(old, m_pRoot->ID());
            // The number of photos the box holds before any is merged; MergePictures adds it to
            // the sort position so that new photos follow the old ones.
            m_mapBoxCount.SetAt(old, m_pRoot->CountPicAll());
            m_pRoot->Exit();
            source->Exit();
            continue;
        }
        CCabinet* under = NULL;
        // path must live across the loop, because PlaceBox keeps the names of the boxes above the
        // current one in it.
        CCabinet* box = PlaceBox(m_pConstruction, path, depth, parent, name, &under);
        if (!box) {
            source->Exit();
            return 0;
        }
        CString text;
        text.Format("写真箱取り込み中(%d/%d)", n + 1, count);
        m_cb.Progress(100 * (n + 1) / count);
        m_cb.Status(text);
        box->Init(1);
        CRecset* to = box->GetRecset();
        if (!to) {
            box->Exit();
            source->Exit();
            return 0;
        }
        from->CopyFieldsByList2(to, list.Get());
        int self = (int)box->ID(), con = (int)m_pConstruction->ID();
        to->SetField("CAB_RECNO", self);
        m_mapBox.SetAt(old, box->ID());
        m_mapBoxCount.SetAt(old, box->CountPicAll());
        // CAB_PARENT and CON_RECNO came over with the source's values and must be overwritten
        // after the copy, or the box would still point into the source construction.
        int parentNo = under ? (int)under->ID() : (int)m_pRoot->ID();
        to->SetField("CAB_PARENT", parentNo);
        to->SetField("CON_RECNO", con);
        box->Exit();
        box->SetModify(1);
        source->Exit();
    }
    return 1;
}

// Copies photo rows and their files. A row whose file cannot be stored is dropped and the run goes
// on; only a cancelled key dialog or a failed insertion stops it.
int CMergeEngine::MergePictures()
{
    ColumnList list;
    CString trash;
    // Photos in the source's trash box are not merged.
    trash.Format(" AND %s <> %ld", "CAB_RECNO", m_pSource->TrashBoxID());
    return ForSource("PICTURE", "PIC_RECNO", trash, "写真情報取り込み中(%d/%d)", [&](CRecset& from) {
        if (list.names.empty()) ColumnsOf(from, kPicLeftOut, list);
        CString guid, stored, label, medium;
        from.GetField("写真GUID", guid);
        from.GetField("PIC_SAVEPATH", stored);
        from.GetField("PIC_LABEL", label);
        from.GetField("PIC_MEDIA", medium);
        RowFile rf;
        int take = SourceFile(stored, label, medium, rf);
        if (take <= 0) return take + 1;
        CRecset to(m_pDatabase);
        int n = NewRow(to, "PICTURE", "PIC_RECNO");
        if (n < 0) return 0;
        // The label comes with the source row like the other columns.
        from.CopyFieldsByList2(&to, list.Get());
        // StorePhoto takes the path by reference, so it gets a variable of its own, from which the
        // thumbnail is then read.
        CString source = rf.source;
        if (!StorePhoto(to, source, n, false)) {
            DropRow(to, "PICTURE", "PIC_RECNO", n);
            return 1;
        }
        CString fresh = NewGuid();
        to.SetField("写真GUID", fresh);
        // Recorded only once the file is stored, so links of photos that were left out find no
        // entry and are skipped later.
        if (!guid.IsEmpty()) m_mapPhotoGuid.SetAt(guid, fresh);
        if (CDBSystem::m_CreateThumb) CreateThumbnail(&to, source);
        int oldBox = 0, sort = 0, con = (int)m_pConstruction->ID();
        long box = 0, count = 0;
        from.GetField("CAB_RECNO", oldBox);
        // A photo whose box was not merged goes into the root box; count then stays 0 unless that
        // old number has an entry.
        if (!m_mapBox.Lookup(oldBox, box)) box = m_pRoot->ID();
        m_mapBoxCount.Lookup(oldBox, count);
        int boxNo = (int)box;
        to.SetField("CAB_RECNO", boxNo);
        to.GetField("PIC_SORT", sort);
        // With 12 photos already in the target box, a source photo at position 3 moves to 15.
        sort += (int)count;
        to.SetField("PIC_SORT", sort);
        to.SetField("CON_RECNO", con);
        to.RClose();
        return 1;
    });
}

// Copies the drawings the open construction does not hold yet. The test goes by GUID, so a drawing
// without one is copied each time.
int CMergeEngine::MergeDrawings()
{
    ColumnList list;
    return ForSource("DRAFT", "DRA_RECNO", NULL, "参考図取り込み中(%d/%d)", [&](CRecset& from) {
        if (list.names.empty()) ColumnsOf(from, kDraLeftOut, list);
        CString guid, stored, label, medium;
        from.GetField("参考図GUID", guid);
        from.GetField("DRA_SAVEPATH", stored);
        from.GetField("DRA_LABEL", label);
        from.GetField("DRA_MEDIA", medium);
        // Gives the number of the open construction when it holds a drawing of this GUID, else -1.
        long owner = guid.IsEmpty() ? -1 : QueryLong(m_pDatabase, "SELECT CON_RECNO FROM DRAFT WHERE [参考図GUID] = " +
                                                                       Lit(guid) + " AND CON_RECNO = " +
                                                                       CString(std::to_string(m_pConstruction->ID()).c_str()),
                                                     -1);
        // A drawing the current construction holds already is not copied;
        // links of merged photos keep pointing to it.
        if (owner >= 0) return 1;
        RowFile rf;
        int take = SourceFile(stored, label, medium, rf);
        if (take <= 0) return take + 1;
        CRecset to(m_pDatabase);
        int n = NewRow(to, "DRAFT", "DRA_RECNO");
        if (n < 0) return 0;
        from.CopyFieldsByList2(&to, list.Get());
        if (!guid.IsEmpty()) {
            // The drawing exists in the source construction: the copy is a
            // new drawing.
            CString fresh = NewGuid();
            to.SetField("参考図GUID", fresh);
            m_mapDrawGuid.SetAt(guid, fresh);
        }
        int con = (int)m_pConstruction->ID();
        to.SetField("CON_RECNO", con);
        // Comes after the column copy, since it replaces the source's path and label with those of
        // the new file.
        if (!StoreDrawing(to, rf.source, n)) {
            DropRow(to, "DRAFT", "DRA_RECNO", n);
            return 1;
        }
        IntoFirstDrawingBox(to);
        to.RClose();
        return 1;
    });
}

// Writes the links of merged photos with the new GUIDs. It must run after photos and drawings,
// whose maps it reads.
int CMergeEngine::MergeDrawingLinks()
{
    ColumnList list;
    return ForSource("DRAFTLINK", "DLK_RECNO", NULL, "参考図リンク情報取り込み中(%d/%d)", [&](CRecset& from) {
        if (list.names.empty()) ColumnsOf(from, kDlkLeftOut, list);
        CString photo, drawing, mapped;
        from.GetField("写真GUID", photo);
        // Only links of merged photos are written.
        if (!m_mapPhotoGuid.Lookup(photo, mapped)) return 1;
        CRecset to(m_pDatabase);
        if (NewRow(to, "DRAFTLINK", "DLK_RECNO") < 0) return 0;
        from.CopyFieldsByList2(&to, list.Get());
        int con = (int)m_pConstruction->ID();
        to.SetField("CON_RECNO", con);
        to.SetField("写真GUID", mapped);
        from.GetField("参考図GUID", drawing);
        // A drawing without a map entry, such as one the open construction held already, keeps the
        // GUID copied from the source row.
        if (m_mapDrawGuid.Lookup(drawing, mapped)) to.SetField("参考図GUID", mapped);
        to.RClose();
        return 1;
    });
}

// Copies album rows under a free name. Only a file whose path has a key with a folder is copied;
// for other paths the stored value is kept. Unlike a photo, an album that cannot be copied stops
// the merge, after its new row is dropped.
int CMergeEngine::MergeAlbums()
{
    ColumnList list;
    return ForSource("ALBUM", "ALB_RECNO", NULL, "アルバム取り込み中(%d/%d)", [&](CRecset& from) {
        if (list.names.empty()) ColumnsOf(from, kAlbLeftOut, list);
        CString base;
        from.GetField("ALB_NAME", base);
        CString name = FreeAlbumName(base);
        CRecset to(m_pDatabase);
        int n = NewRow(to, "ALBUM", "ALB_RECNO");
        if (n < 0) return 0;
        to.SetField("ALB_NAME", name);
        CString stored;
        from.GetField("ALB_FILENAME", stored);
        int keyed = ResolveKeyPath(stored);
        if (keyed < 0) {
            DropRow(to, "ALBUM", "ALB_RECNO", n);
            return 0;
        }
        CString target;
        if (keyed == 1 && !CopyAlbum(stored, stored, n, m_pConstruction->GetEnterKbn(), target)) {
            DropRow(to, "ALBUM", "ALB_RECNO", n);
            return 0;
        }
        from.CopyFieldsByList2(&to, list.Get());
        if (keyed == 1) {
            CollapseKeyPath(target);
            // Set after the column copy, which has just written the source's file name into this
            // column.
            to.SetField("ALB_FILENAME", target);
        }
        int con = (int)m_pConstruction->ID();
        to.SetField("CON_RECNO", con);
        to.RClose();
        return 1;
    });
}

}  // namespace xfer

// ------------------------------------------------------------ entries

namespace {

// The one prepared merge: InitMerge creates it, StartMerge runs it and ExitMerge deletes it.
xfer::CMergeEngine* s_pMerge = NULL;

}  // namespace

int SelectMergeCon(CDBSystem* sys, long& business, long& construction)
{
    return xfer::SelectConstruction(sys, business, construction);
}

// Replaces an engine left from an earlier call. It does nothing during a run, because deleting the
// engine would pull it away from under Start. The source is opened here already, not in
// StartMerge.
void InitMerge(CDBSystem* sys, CConstruction* con, long business, long construction)
{
    if (xfer::IsRunning()) return;
    delete s_pMerge;
    s_pMerge = con ? new xfer::CMergeEngine(sys, con, business, construction) : NULL;
}

// Returns 0 when the guard is not acquired or InitMerge has prepared nothing. The engine is kept
// after the run until ExitMerge or the next InitMerge.
int StartMerge(void* ctx, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status, XFER_PAUSE pause)
{
    CRegReadScope settings;   // read once for the whole run
    xfer::RunGuard guard;
    if (!guard.Acquired() || !s_pMerge) return 0;
    return s_pMerge->Start(ctx, cont, progress, status, pause);
}

// Also closes the source construction, through the engine's destructor; a call during a run is
// ignored.
void ExitMerge()
{
    if (xfer::IsRunning() || !s_pMerge) return;
    delete s_pMerge;
    s_pMerge = NULL;
}
