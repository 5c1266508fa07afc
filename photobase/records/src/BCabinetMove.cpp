// Adding photos to a box, and moving and copying them between boxes: the
// new PICTURE row with its keys, order, classification, identifier, box
// information and automatic title; the copy of the file into the data
// folder through the picture record; moves, copies and edited images.
#include "Cabinet.h"

#include "Construction.h"
#include "DBSystem.h"
#include "Draft.h"
#include "KeyPath.h"
#include "Picture.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"
#include "StrExt.h"
#include "FileFuncs.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kNoTreeValue[] = "(指定なし)";

// The classification columns a box passes on to its photos start after the
// box's own columns (CAB_RECNO ... CAB_NAME).
const int kFirstInfoColumn = 7;

BOOL HasTreeFilterValue(CConstruction* con)
{
    return con && (con->GetTreeDspMode() & 0x01) && !con->m_strTreeValue.IsEmpty() &&
           con->m_strTreeValue != kNoTreeValue;
}

// Sets the construction's tree filter column so that the photo stays visible
// under the filter.
void SetTreeFilterColumn(CConstruction* con, CRecset* rs)
{
    if (!HasTreeFilterValue(con) || !rs) return;
    CString column = rec::CheckColumn(tblPicture, con->m_strTreeField);
    if (column.IsEmpty()) return;
    CString value = con->m_strTreeValue;
    rs->SetField(column, value);
}

BOOL IsNoFillingBox(CCabinet* box) { return box && box->ItemCon() && box->ItemCon()->IsNoFilling(); }

// Columns of a photo that a copy does not take over.
BOOL IsOwnColumn(const char* name, const char* const* skip)
{
    for (const char* const* p = skip; *p; ++p)
        if (strcmp(*p, name) == 0) return TRUE;
    return FALSE;
}

// The PICTURE columns without the ones listed, NULL-terminated.
std::vector<const char*> ColumnsBut(const char* const* skip)
{
    std::vector<const char*> names;
    for (int i = 0; i < tblPicture.GetSize(); ++i)
        if (!IsOwnColumn(tblPicture[i].Name(), skip) && strcmp(tblPicture[i].Name(), "PIC_RECNO") != 0 &&
            strcmp(tblPicture[i].Name(), "CAB_RECNO") != 0 && strcmp(tblPicture[i].Name(), "PIC_SORT") != 0 &&
            strcmp(tblPicture[i].Name(), "CON_RECNO") != 0 && strcmp(tblPicture[i].Name(), "DB_CONNECT") != 0)
            names.push_back(tblPicture[i].Name());
    names.push_back(NULL);
    return names;
}

}  // namespace

// ---------------------------------------------------------------- adding

CPicture* CBCabinet::CreatePic(const char* source) { return CreatePic(source, false); }

CPicture* CBCabinet::CreatePic(const char* source, bool keepRow)
{
    // Named as the user knows the file, never by the alias that reached it.
    CString base = rec::BaseName(rec::ShownName(source));
    CConstruction* con = m_pCabinet ? m_pCabinet->ItemCon() : NULL;
    const int mode = con ? con->GetTreeDspMode() : 0;
    std::unique_ptr<CRecset> row(new CRecset(m_pDatabase));
    CRecset& rs = *row;
    rs.SetLockingMode(1);
    long id = -1;
    try {
        id = rs.AppendAutoNum("PICTURE", "PIC_RECNO");
        if (id < 0) return NULL;
        int box = m_pCabinet ? (int)m_pCabinet->ID() : 0;
        int sort = (int)m_aryAll.GetSize() + 1;
        int conNo = con ? (int)con->ID() : 0;
        CString serial, title = base, guid = rec::NewGuid(), flag = "0", user = CDBSystem::m_connect_name;
        serial.Format("%ld", id);
        rec::ConvStd(title);
        rs.SetField("CAB_RECNO", box);
        rs.SetField("PIC_SORT", sort);
        rs.SetField("CON_RECNO", conNo);
        rs.SetField("写真区分", m_strPicPart);
        rs.SetField("シリアル番号", serial);
        rs.SetField("写真タイトル", title);
        SetTreeFilterColumn(con, &rs);
        rs.SetField("写真GUID", guid);
        rs.SetField("写真整理フラグ", flag);
        CopyCabInfo(m_pCabinet, &rs, 1);
        rs.SetField("登録ユーザ", user);
        if (!keepRow) rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        // A numbered row without its keys would stand for a photo that does
        // not exist; it goes again.
        if (id > 0) rec::TryExec(m_pDatabase, "DELETE FROM PICTURE WHERE PIC_RECNO = ?", {id});
        return NULL;
    }

    CPicture* pic = new CPicture(id, m_pCabinet, m_pDatabase, NULL, 0, NULL);
    pic->SetName(base);
    if (keepRow) {
        // The picture is open on the new row, its first values not yet
        // written: they go with the caller's, in one write.
        pic->SetSelectMode(1);
        pic->m_pRecset = row.release();
        pic->m_nOpen = 1;
    }
    m_mapPicture.SetAt((int)id, pic);
    PICTUREINFO e;
    e.lNo = id;
    e.strTitle = base;
    e.pPic = pic;
    m_aryView.Add(e);
    SetModify(1);
    if (mode & 0x01) {
        int at = (int)m_arySort.GetSize();
        m_arySort.Add((DWORD)++m_nMaxSort);
        if (at < m_aryAll.GetSize())
            m_aryAll.InsertAt(at, e);
        else
            m_aryAll.Add(e);
    } else {
        m_aryAll.Add(e);
    }
    if ((mode & 0x10) && !(m_pCabinet && m_pCabinet->IsTrashBox())) ++m_nOwnCount;
    return pic;
}

CPicture* CBCabinet::AddPicture(const char* source) { return AddPicture(source, nullptr); }

CPicture* CBCabinet::AddPicture(const char* source, const std::function<void(CPicture*)>& fill)
{
    // The row and its file go in whole or not at all.
    CPhotoWrite write(m_pDatabase);
    // With more to write, the new row stays open from its numbering on.
    CPicture* pic = CreatePic(source, fill != nullptr);
    if (!pic) return NULL;
    int result = 0;
    if (!pic->IsInit()) pic->Init(1);
    if (pic->IsInit()) {
        {
            // With more to write, the row is written back once, below.
            std::unique_ptr<rec::HoldImageWrite> hold;
            if (fill) hold = std::make_unique<rec::HoldImageWrite>();
            result = pic->AddPicture(source);
        }
        SetFnameByIDPic((int)pic->ID(), pic->GetPicFileName(1));
        if (!fill || result <= 0) {
            rec::SafeExit(pic);
        } else {
            CString stored;
            pic->GetField("PIC_SAVEPATH", stored);
            try {
                fill(pic);
                pic->Exit();
            } catch (CDBException*) {
                // Nothing of it stays: row, links, file (the row that was
                // refused may never have held the file's name).
                rec::SafeExit(pic);
                DeletePic(pic);
                rec::DeleteDataFile(stored);
                throw;
            }
        }
    }
    if (result > 0 && write.Commit()) {
        SetModify(1);
        return pic;
    }
    // Nothing of a photo that could not be added stays: row, links, file.
    DeletePic(pic);
    return NULL;
}

void CBCabinet::CopyCabInfo(CCabinet* box, CRecset* rs, int flag)
{
    if (!box || !rs || IsNoFillingBox(box)) return;
    // Photos are added by the thousand: the library stays loaded.
    static rec::SiteFields lib;
    PFN_GetSiteFieldsAttr attr = lib.Get<PFN_GetSiteFieldsAttr>("GetSiteFieldsAttr");
    box->Init(0);
    for (int i = kFirstInfoColumn; i < tblCabinet.GetSize(); ++i) {
        const char* name = tblCabinet[i].Name();
        if (strcmp(name, "写真区分") == 0) continue;
        CString value;
        if (box->GetField(name, value) < 0) break;
        BOOL always = attr && (attr(2, name) & 0xFF00) == 0x100;
        if (!always && value.IsEmpty()) continue;
        if (rs->GetFieldIndex(name) < 0) continue;
        if (rs->SetField(name, value) < 0) break;
    }

    CString title, jpn;
    rs->GetField("写真タイトル", title);
    rs->GetField("写真ファイル日本語名", jpn);
    if (!jpn.IsEmpty()) {
        jpn = rec::BaseName(jpn);
    } else if (flag == 1) {
        jpn = title;
        title.Empty();
    }
    rec::ConvStd(jpn);
    if (title.IsEmpty() || !(CDBSystem::m_TitleUpd & 1)) {
        if ((CDBSystem::m_TitleUpd & 2) && rec::HasDoubleByte(jpn))
            title = jpn;
        else if (CDBSystem::m_AutoTitle != 0)
            title = CConstruction::MakeAutoTitle(box, box->ItemCon() ? box->ItemCon()->GetEnterKbn() : 0);
        rs->SetField("写真タイトル", title);
    }
    rec::SafeExit(box);
}

// ------------------------------------------------- moving and copying

void CBCabinet::IfNoFillingCabThenPicInfoInit(CCabinet* from, CCabinet* to, CPicture* pic)
{
    if (!pic || !to) return;
    const BOOL fromNo = IsNoFillingBox(from), toNo = IsNoFillingBox(to);
    if (fromNo && !toNo) {
        if (to->IsTrashBox()) return;
        CString none;
        pic->SetField("写真タイトル", none);
        CopyCabInfo(to, pic->m_pRecset, 0);
    } else if (toNo) {
        pic->GetItemDlk();
        for (int k = pic->CountDlk() - 1; k >= 0; --k) pic->DeleteDlk(k);
        CString none;
        pic->SetField("代表写真", none);
    } else if (CDBSystem::m_CopyMove && !to->IsTrashBox()) {
        CopyCabInfo(to, pic->m_pRecset, 0);
    }
}

namespace {

// Where an entry goes in a list: at the target's index, one after it when
// asked (at the end when that is past the last).
int PlaceOf(CArray<PICTUREINFO, PICTUREINFO&>& list, CPicture* target, int after)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].pPic == target) return after ? i + 1 : i;
    return (int)list.GetSize();
}

}  // namespace

namespace {

// What a move between two boxes changed on a photo, kept until the photo goes
// back to the box it came from: a photo moved by mistake and moved back
// takes its old place among the photos still there, and the information and
// title the other box gave it (columns not changed by hand since) return to
// what they were. The trash box is a stop on the way (cut and paste): the
// photo's trail from the box it left stays.
struct MoveTrail {
    long origin = 0;                 // the box the photo left
    std::vector<long> order;         // that box's photos in order, the photo among them
    std::map<std::string, std::string> before, given;  // columns before the move, and as the move left them
};

std::map<std::pair<const void*, long>, MoveTrail>& Trails()
{
    static std::map<std::pair<const void*, long>, MoveTrail> trails;
    return trails;
}

// The photo columns a move may change: the box's information columns and the
// title.
std::vector<const char*> MovedColumns(CRecset* rs)
{
    std::vector<const char*> names;
    for (int i = kFirstInfoColumn; i < tblCabinet.GetSize(); ++i)
        if (strcmp(tblCabinet[i].Name(), "写真区分") != 0 && rs && rs->GetFieldIndex(tblCabinet[i].Name()) >= 0)
            names.push_back(tblCabinet[i].Name());
    names.push_back("写真タイトル");
    return names;
}

std::map<std::string, std::string> ColumnValues(CRecset* rs)
{
    std::map<std::string, std::string> values;
    for (const char* name : MovedColumns(rs)) {
        CString v;
        if (rs && rs->GetField(name, v) >= 0) values[name] = (LPCTSTR)v;
    }
    return values;
}

BOOL IsOrdinaryBox(CCabinet* box) { return box && box->ItemCon() && !box->ItemCon()->IsNoFilling(); }

}  // namespace

namespace {

// What a move changes in the memory of a box, kept so that a move the
// database refuses leaves the box as it was: the photo's entries and places
// (the move changes no other entry; boxes hold thousands, so the lists are
// not copied), the order numbers and the counters.
struct BoxState {
    int allAt = -1, viewAt = -1;
    PICTUREINFO all, view;
    CDWordArray sort;
    int maxSort = 0, ownCount = 0;
    BOOL mapped = FALSE;

    void Keep(CBCabinet* box, CPicture* pic)
    {
        for (int i = 0; i < box->m_aryAll.GetSize() && allAt < 0; ++i)
            if (box->m_aryAll[i].pPic == pic) all = box->m_aryAll[allAt = i];
        for (int i = 0; i < box->m_aryView.GetSize() && viewAt < 0; ++i)
            if (box->m_aryView[i].pPic == pic) view = box->m_aryView[viewAt = i];
        sort.Copy(box->m_arySort);
        maxSort = box->m_nMaxSort;
        ownCount = box->m_nOwnCount;
        CPicture* p = NULL;
        mapped = box->m_mapPicture.Lookup((int)pic->ID(), p);
    }
    static void Drop(CArray<PICTUREINFO, PICTUREINFO&>& list, CPicture* pic)
    {
        for (int i = (int)list.GetSize() - 1; i >= 0; --i)
            if (list[i].pPic == pic) list.RemoveAt(i);
    }
    // First every box loses what the move gave it (Drop), then each puts
    // back what it had.
    void Restore(CBCabinet* box, CPicture* pic)
    {
        if (allAt >= 0) box->m_aryAll.InsertAt(std::min(allAt, (int)box->m_aryAll.GetSize()), all);
        if (viewAt >= 0) box->m_aryView.InsertAt(std::min(viewAt, (int)box->m_aryView.GetSize()), view);
        box->m_arySort.Copy(sort);
        box->m_nMaxSort = maxSort;
        box->m_nOwnCount = ownCount;
        if (mapped)
            box->m_mapPicture.SetAt((int)pic->ID(), pic);
        else
            box->m_mapPicture.RemoveKey((int)pic->ID());
    }
};

}  // namespace

int CBCabinet::MovePic(CCabinet* dest, CPicture* pic, CPicture* target, int after)
{
    if (!dest || !pic) return 0;
    m_strMoveError.Empty();
    const auto key = std::make_pair((const void*)m_pDatabase, pic->ID());
    // Both boxes' lists and the photo's trail as they are before the move.
    BoxState keptHere, keptThere;
    keptHere.Keep(this, pic);
    if (dest != this) keptThere.Keep(dest, pic);
    BOOL hadTrail = FALSE;
    MoveTrail keptTrail;
    {
        auto t = Trails().find(key);
        if (t != Trails().end()) {
            hadTrail = TRUE;
            keptTrail = t->second;
        }
    }
    BOOL opened = FALSE;
    try {
        // A photo going back to the box it was moved out of, and what that
        // move changed.
        MoveTrail* trail = NULL;
        {
            auto t = Trails().find(key);
            if (t != Trails().end()) trail = &t->second;
        }
        const BOOL home = trail && trail->origin == dest->ID() && IsOrdinaryBox(dest);
        // (Not where a box lists its sub-boxes' photos after its own: there a
        // moved photo joins the box's own ones.)
        if (!target && home && !(dest->ItemCon()->GetTreeDspMode() & 0x10)) {
            // Before the first photo that followed it there and is there still.
            auto self = std::find(trail->order.begin(), trail->order.end(), pic->ID());
            for (auto i = self == trail->order.end() ? self : self + 1; i != trail->order.end() && !target; ++i)
                for (int k = 0; k < dest->m_aryAll.GetSize(); ++k)
                    if (dest->m_aryAll[k].lNo == *i) {
                        target = dest->m_aryAll[k].pPic;
                        break;
                    }
            after = 0;
        }
        const BOOL leaving = !home && IsOrdinaryBox(m_pCabinet) && IsOrdinaryBox(dest) && m_pCabinet &&
                             !m_pCabinet->IsTrashBox() && !(dest->IsTrashBox() && trail);
        std::vector<long> order;
        if (leaving)
            for (int i = 0; i < m_aryAll.GetSize(); ++i) order.push_back(m_aryAll[i].lNo);

        int index = -1;
        for (int i = 0; i < m_aryAll.GetSize(); ++i)
            if (m_aryAll[i].pPic == pic) {
                index = i;
                break;
            }
        if (index < 0) return 0;
        m_aryAll.RemoveAt(index);
        for (int i = 0; i < m_aryView.GetSize(); ++i)
            if (m_aryView[i].pPic == pic) {
                m_aryView.RemoveAt(i);
                break;
            }
        m_mapPicture.RemoveKey((int)pic->ID());
        PICTUREINFO e;
        e.lNo = pic->ID();
        e.strTitle = pic->Name();
        e.pPic = pic;

        CConstruction* destCon = dest->ItemCon();
        CConstruction* srcCon = m_pCabinet ? m_pCabinet->ItemCon() : NULL;
        const int destMode = destCon ? destCon->GetTreeDspMode() : 0;
        const int srcMode = srcCon ? srcCon->GetTreeDspMode() : 0;
        int at;
        if (target) {
            at = PlaceOf(dest->m_aryAll, target, after);
            dest->m_aryAll.InsertAt(at, e);
            int v = PlaceOf(dest->m_aryView, target, after);
            dest->m_aryView.InsertAt(v, e);
        } else {
            if ((destMode & 0x10) && destCon && !destCon->IsNoFilling() && !dest->IsTrashBox()) {
                at = dest->m_nOwnCount < dest->m_aryAll.GetSize() ? dest->m_nOwnCount : (int)dest->m_aryAll.GetSize();
                dest->m_aryAll.InsertAt(at, e);
                dest->m_aryView.InsertAt(at <= dest->m_aryView.GetSize() ? at : (int)dest->m_aryView.GetSize(), e);
                ++dest->m_nOwnCount;
            } else {
                at = (int)dest->m_aryAll.GetSize();
                dest->m_aryAll.Add(e);
                dest->m_aryView.Add(e);
            }
            if ((srcMode & 0x10) && srcCon && !srcCon->IsNoFilling() && m_pCabinet && !m_pCabinet->IsTrashBox()) {
                pic->Init(0);
                if (pic->ItemOwnerCab() == m_pCabinet) --m_nOwnCount;
                rec::SafeExit(pic);
            }
        }
        dest->m_mapPicture.SetAt((int)pic->ID(), pic);
        if (destMode & 0x01) {
            ++dest->m_nMaxSort;
            if (target && at < dest->m_arySort.GetSize())
                dest->m_arySort.InsertAt(at, (DWORD)dest->m_nMaxSort);
            else
                dest->m_arySort.Add((DWORD)dest->m_nMaxSort);
        }
        if ((srcMode & 0x01) && index < m_arySort.GetSize()) m_arySort.RemoveAt(index);

        pic->Init(1);
        opened = TRUE;
        std::map<std::string, std::string> was = ColumnValues(pic->m_pRecset);
        CCabinet* current = pic->ItemOwnerCab();
        IfNoFillingCabThenPicInfoInit(current ? current : m_pCabinet, dest, pic);
        if (CDBSystem::m_CopyMove && !dest->IsTrashBox()) CopyCabInfo(dest, pic->m_pRecset, 0);
        if (home) {
            // Back: what the move gave and nobody changed since goes back.
            for (auto& [name, value] : trail->before) {
                auto given = trail->given.find(name);
                auto now = was.find(name);
                if (given == trail->given.end() || now == was.end() || given->second != now->second) continue;
                CString v = value.c_str();
                pic->SetField(name.c_str(), v);
            }
            Trails().erase(key);
            trail = NULL;
        } else if (leaving) {
            MoveTrail t;
            t.origin = m_pCabinet->ID();
            t.order = std::move(order);
            t.before = was;
            if (Trails().size() > 100000) Trails().clear();
            trail = &(Trails()[key] = std::move(t));
        } else if (!IsOrdinaryBox(dest) || !IsOrdinaryBox(m_pCabinet)) {
            Trails().erase(key);
            trail = NULL;
        }
        // What the box the photo arrives in gave it (the trash box gives
        // nothing, and a title typed meanwhile stays the person's own).
        if (trail && (leaving || !dest->IsTrashBox())) trail->given = ColumnValues(pic->m_pRecset);
        if ((srcMode & 0x10) && current) {
            int cab = 0;
            pic->GetField("CAB_RECNO", cab);
            CCabinet* owner = srcCon ? srcCon->FindByID(cab) : NULL;
            if (owner) owner->SetModify(1);
        }
        if (HasTreeFilterValue(destCon)) SetTreeFilterColumn(destCon, pic->m_pRecset);
        opened = FALSE;
        pic->Exit();
        // The photo keeps its file; only its box and construction change.
        rec::Exec(m_pDatabase, "UPDATE PICTURE SET CAB_RECNO = ?, CON_RECNO = ? WHERE PIC_RECNO = ?",
                  {dest->ID(), destCon ? destCon->ID() : 0L, pic->ID()});
        pic->m_pCabinet = dest;
        SetModify(1);
        dest->SetModify(1);
        return 1;
    } catch (CDBException* e) {
        // Refused (the server may withhold the delete right, or the link went):
        // the photo stays where the database keeps it, in memory too.
        m_strMoveError = e->m_strError.IsEmpty() ? CString("データベースが写真の移動を受け付けませんでした。")
                                                 : e->m_strError;
        e->Delete();
        if (opened) rec::SafeExit(pic);
        for (CBCabinet* box : {(CBCabinet*)this, (CBCabinet*)dest}) {
            BoxState::Drop(box->m_aryAll, pic);
            BoxState::Drop(box->m_aryView, pic);
        }
        keptHere.Restore(this, pic);
        if (dest != this) keptThere.Restore(dest, pic);
        if (hadTrail)
            Trails()[key] = keptTrail;
        else
            Trails().erase(key);
        return 0;
    }
}

CPicture* CBCabinet::Larkspan(CCabinet* dest, CPicture* source, CPicture* target, int after, int copyAll)
{
    if (!dest || !source) return NULL;
    CPicture* copy = NULL;
    try {
        source->Init(1);
        source->GetItemDlk();
        CString file = source->GetPicFileName(1);
        if (!CPicture::IsExistFile(file)) {
            rec::SafeExit(source);
            return NULL;
        }
        CString jpn;
        source->GetField("写真ファイル日本語名", jpn);
        copy = dest->CreatePic(jpn);
        if (!copy) {
            rec::SafeExit(source);
            return NULL;
        }
        copy->Init(1);

        CString path, label, media;
        source->GetField("PIC_SAVEPATH", path);
        source->GetField("PIC_LABEL", label);
        source->GetField("PIC_MEDIA", media);
        if (!ExpandKeyPath(path, NULL) && !rec::FindOnMedium(path, label, media)) {
            rec::SafeExit(copy);
            rec::SafeExit(source);
            dest->DeletePic(copy);
            return NULL;
        }
        // A copy whose file could not be stored is not kept: it would stand
        // for a photo without a file of its own.
        if (copy->AddPicture(path) <= 0) {
            rec::SafeExit(copy);
            rec::SafeExit(source);
            dest->DeletePic(copy);
            return NULL;
        }
        dest->SetFnameByIDPic((int)copy->ID(), copy->GetPicFileName(1));

        if (copyAll) {
            static const char* const kSkip[] = {"シリアル番号", "写真GUID", "PIC_IMAGE", "PIC_SAVEPATH", "PIC_LABEL",
                                                "PIC_MEDIA", "PIC_FILESIZE", "PIC_WIDTH", "PIC_HEIGHT", "PIC_COLOR",
                                                "PIC_IMAGETYPE", NULL};
            std::vector<const char*> names = ColumnsBut(kSkip);
            copy->CopyFieldsByList(source->m_pRecset, names.data());
            CString title;
            copy->GetField("写真タイトル", title);
            copy->SetName(title.IsEmpty() ? "(" + jpn + ")" : title);
        } else {
            CString stored = copy->GetPicFileName(1);
            CString name = rec::BaseName(stored);
            rec::ConvStd(name);
            CString withExt = name + rec::ExtName(stored);
            copy->SetField("写真ファイル日本語名", withExt);
            copy->SetName("(" + name + ")");
        }
        for (int k = 0; k < source->CountDlk(); ++k) {
            CDraft* drawing = source->GetDraft(k);
            if (!drawing) continue;
            copy->CreateDlk(drawing, NULL);
            delete drawing;
        }
        IfNoFillingCabThenPicInfoInit(source->ItemCab(), dest, copy);
        if (CDBSystem::m_CopyMove && !dest->IsTrashBox()) CopyCabInfo(dest, copy->m_pRecset, 0);
        SetTreeFilterColumn(dest->ItemCon(), copy->m_pRecset);
        copy->Exit();
        source->Exit();
        dest->SetModify(1);

        CConstruction* destCon = dest->ItemCon();
        if (target) {
            int last = (int)dest->m_aryAll.GetSize() - 1;
            PICTUREINFO e = dest->m_aryAll[last];
            dest->m_aryAll.RemoveAt(last);
            dest->m_aryAll.InsertAt(PlaceOf(dest->m_aryAll, target, after), e);
            for (int i = 0; i < dest->m_aryView.GetSize(); ++i)
                if (dest->m_aryView[i].pPic == copy) {
                    dest->m_aryView.RemoveAt(i);
                    break;
                }
            dest->m_aryView.InsertAt(PlaceOf(dest->m_aryView, target, after), e);
            dest->SetSortAfterMove();
        } else if (destCon && (destCon->GetTreeDspMode() & 0x01)) {
            dest->SetSortAfterMove();
        }
        return copy;
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}

CPicture* CBCabinet::EffectCopy(tagBITMAPINFO* image, CPicture* source, int nextToSource, CSize* size)
{
    if (!source || !m_pCabinet) return NULL;
    try {
        source->Init(1);
        source->GetItemDlk();
        CString jpn;
        source->GetField("写真ファイル日本語名", jpn);
        CPicture* pic = CreatePic(jpn);
        if (!pic) {
            rec::SafeExit(source);
            return NULL;
        }
        pic->Init(1);
        auto drop = [&]() -> CPicture* {
            rec::SafeExit(pic);
            rec::SafeExit(source);
            DeletePic(pic);
            return NULL;
        };
        CString path, label, media;
        source->GetField("PIC_SAVEPATH", path);
        BOOL inData = ExpandKeyPath(path, NULL);
        if (!CPicture::IsExistFile(source->GetPicFileName(1))) return drop();
        source->GetField("PIC_LABEL", label);
        source->GetField("PIC_MEDIA", media);
        if (!inData && !rec::FindOnMedium(path, label, media)) return drop();
        if (!image || pic->CreatePictureFromBits(image, size) <= 0) return drop();

        static const char* const kSkip[] = {"ExifDate1", "ExifDate2", "ExifDate3", "ExifDateSub1", "ExifDateSub2",
                                            "ExifDateSub3", "ExifInfo1", "ExifInfo2", "ExifInfo3", "ExifInfo4",
                                            "シリアル番号", "写真GUID", "PIC_IMAGE", "PIC_SAVEPATH", "PIC_LABEL",
                                            "PIC_MEDIA", "PIC_FILESIZE", "PIC_WIDTH", "PIC_HEIGHT", "PIC_COLOR",
                                            "PIC_IMAGETYPE", NULL};
        std::vector<const char*> names = ColumnsBut(kSkip);
        pic->CopyFieldsByList(source->m_pRecset, names.data());
        CString title;
        pic->GetField("写真タイトル", title);
        pic->SetName(title.IsEmpty() ? "(" + jpn + ")" : title);
        for (int k = 0; k < source->CountDlk(); ++k) {
            CDraft* drawing = source->GetDraft(k);
            if (!drawing) continue;
            pic->CreateDlk(drawing, NULL);
            delete drawing;
        }
        pic->Exit();
        source->Exit();
        SetModify(1);

        CConstruction* con = m_pCabinet->ItemCon();
        if (nextToSource) {
            int at = ItemIdxPic((int)source->ID());
            if (at >= 0 && at < m_aryView.GetSize() - 2) {
                long id = pic->ID();
                MovePicSameCab(1, &id, at + 1);
            }
        } else if (con && (con->GetTreeDspMode() & 0x01)) {
            SetSortAfterMove();
        }
        SetFnameByIDPic((int)pic->ID(), pic->GetPicFileName(1));
        return pic;
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}
