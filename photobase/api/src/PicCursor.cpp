// The picture cursor: one picture opened by number or GUID (shared by nested
// callers through an open count) or an iteration over a construction's
// pictures; display reads, the thumbnail, drawings, and the album flags.
#include "ApiCursors.h"

#include <afxdb.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../../records/src/RecFiles.h"
#include "../../records/src/RecUtil.h"
#include "ApiConnect.h"
#include "ApiFuncs.h"
#include "ApiInternal.h"
#include "ApiKijyun.h"
#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "Dib.h"
#include "Draft.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "Picture.h"
#include "Recset.h"
#include "RegLayout.h"
#include "XRegKey.h"
#include "dbms/dialect.h"

namespace {

const char kDrawingTitle[] = "参考図タイトル";
const int kDrawingTitleBytes = sizeof kDrawingTitle - 1;   // 14 bytes in code page 932
const char kPhotoPlace[] = "撮影箇所";
const char kAlbumBox[] = "Ver2.0アルバム写真";
const char kAlbumFlag[] = "写真整理フラグ";
const UINT kMsgAlbumFlags = 1124;
const DWORD kReopenWaitMs = 5000;

// How long an open waits for a picture that another client is still
// storing; NX_PIC_REOPEN_WAIT_MS sets another span in milliseconds (tests
// of pictures that are missing for good set 0).
DWORD ReopenWaitMs()
{
    const char* env = getenv("NX_PIC_REOPEN_WAIT_MS");
    return env && *env ? (DWORD)strtoul(env, nullptr, 10) : kReopenWaitMs;
}

CPicture* Pic() { return api::App()->m_pOpenPic; }
CDatabase* ApiDb() { return api::App()->m_pApiDb; }

bool IsDrawingTitle(const char* name) { return name && strncmp(name, kDrawingTitle, kDrawingTitleBytes) == 0; }
int DrawingNumber(const char* name) { return atoi(name + kDrawingTitleBytes); }

// The picture labels (or a column name) as its column.
CString ColumnOfLabel(const char* label) { return api::ColumnOfLabel(label, 3); }
CString ItemAt(int index) { return api::FieldItemAt(index); }

// Where the three drawing-title fields stand in the picture numbering:
// before "撮影箇所", or after the last label when the standard has none.
int DrawingPlace()
{
    CPhotobaseApp* app = api::App();
    return app->m_nPhotoPlaceIndex >= 0 ? app->m_nPhotoPlaceIndex : (int)app->m_aryFieldName.GetSize();
}

bool HasDrawingFields() { return api::App()->m_nPicCategory != 7; }

CString Column(CPicture* pic, const char* name)
{
    CString v;
    if (pic && pic->m_pRecset && pic->m_pRecset->IsOpen()) pic->m_pRecset->GetField(name, v);
    return v;
}

int ColumnInt(CPicture* pic, const char* name)
{
    int v = 0;
    if (pic && pic->m_pRecset && pic->m_pRecset->IsOpen()) pic->m_pRecset->GetField(name, v);
    return v;
}

// The drawing links of the picture of the current row.
void MakeLinks(CPicture* pic)
{
    if (pic->m_nID == 0) pic->m_nID = ColumnInt(pic, "PIC_RECNO");
    pic->GetItemDlk();
}

// ------------------------------------------------------------ read-ahead

// What a read run read ahead for the photos it announced: the photo rows
// of "SELECT * FROM PICTURE" by GUID, their drawing links and the parents
// of their boxes, each read for a group of photos in one statement, and
// the standard of each construction asked for. A row serves one opening;
// a photo opened again reads its row anew.
struct ReadAhead {
    struct Link {
        long no = 0;
        long con = 0;
        CString title, guid, path;
    };
    struct Photo {
        enum State { Unread, Absent, Ready } state = Unread;
        size_t group = 0;
        long row = 0;
        bool linksRead = false;
        std::vector<Link> links;
    };
    // The thread of the run, none without one. Other threads open their
    // photos the ordinary way and leave what was read ahead alone.
    std::atomic<std::thread::id> owner{std::thread::id()};
    bool Mine() const { return owner.load() == std::this_thread::get_id(); }
    std::vector<std::string> order;                  // announced, in opening order
    std::unordered_map<std::string, size_t> place;   // GUID -> its place in order
    std::vector<char> asked;                         // its group was read (or tried)
    std::unordered_map<std::string, Photo> photos;
    std::vector<std::unique_ptr<CRecset>> groups;   // let go when every row was used
    std::vector<int> unused;                         // rows of each group not yet used
    std::unordered_map<long, long> parents;          // box -> parent box
    std::unordered_map<long, int> standards;         // construction -> its standard

    void Clear()
    {
        order.clear();
        place.clear();
        asked.clear();
        photos.clear();
        groups.clear();
        unused.clear();
        parents.clear();
        standards.clear();
    }
} s_ahead;

// Photos read in one statement: well below every engine's limit on bound
// values.
const size_t kReadAheadGroup = 100;

CString Markers(size_t n)
{
    CString text;
    for (size_t i = 0; i < n; ++i) text += i ? ",?" : "?";
    return text;
}

// The parents of the boxes not yet known, in one statement.
void ReadParents(CDatabase* db, const std::vector<long>& boxes)
{
    std::vector<long> wanted;
    for (long b : boxes)
        if (!s_ahead.parents.count(b) && std::find(wanted.begin(), wanted.end(), b) == wanted.end()) wanted.push_back(b);
    if (wanted.empty()) return;
    dbms::Params params(wanted.begin(), wanted.end());
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL("SELECT CAB_RECNO, CAB_PARENT FROM CABINET WHERE CAB_RECNO IN (" +
                                            Markers(wanted.size()) + ")"),
                 params);
        while (st.Fetch()) s_ahead.parents[(long)st.Int(1, 0)] = (long)st.Int(2, 0);
    } catch (const dbms::Error&) {
        return;   // each box is then asked for on its own
    }
    // A box that is not there has no parent, as when asked for on its own.
    for (long b : wanted) s_ahead.parents.emplace(b, 0);
}

// Reads the group of announced photos that starts with the one at place
// `at`: it and the next photos whose group was not read yet.
void ReadGroup(CDatabase* db, size_t at)
{
    std::vector<std::string> guids;
    for (size_t i = at; i < s_ahead.order.size() && guids.size() < kReadAheadGroup; ++i)
        if (!s_ahead.asked[i]) {
            s_ahead.asked[i] = 1;
            guids.push_back(s_ahead.order[i]);
        }
    if (guids.empty()) return;
    dbms::Params params(guids.begin(), guids.end());

    auto group = std::make_unique<CRecset>(db);
    group->m_strFilter = "[写真GUID] IN (" + Markers(guids.size()) + ")";
    group->m_params = params;
    try {
        if (!group->Open("SELECT * FROM PICTURE")) return;
    } catch (CDBException* e) {
        e->Delete();
        return;   // the photos are then read one by one
    }
    for (const std::string& g : guids) s_ahead.photos[g].state = ReadAhead::Photo::Absent;
    const size_t index = s_ahead.groups.size();
    const int guidColumn = group->GetFieldIndex("写真GUID"), boxColumn = group->GetFieldIndex("CAB_RECNO");
    std::vector<long> boxes;
    int ready = 0;
    long row = 0;
    for (; guidColumn >= 0 && !group->IsEOF(); group->MoveNext(), ++row) {
        CString guid;
        int box = 0;
        group->GetField((short)guidColumn, guid);
        if (boxColumn >= 0) group->GetField((short)boxColumn, box);
        auto it = s_ahead.photos.find((LPCTSTR)guid);
        if (it == s_ahead.photos.end()) continue;
        ReadAhead::Photo& p = it->second;
        if (p.state == ReadAhead::Photo::Absent) {
            p.state = ReadAhead::Photo::Ready;
            p.group = index;
            p.row = row;
            boxes.push_back(box);
            ++ready;
        } else {
            // Two rows of one GUID: the photo is opened the ordinary way.
            if (p.state == ReadAhead::Photo::Ready) --ready;
            p.state = ReadAhead::Photo::Unread;
        }
    }
    if (guidColumn < 0)
        for (const std::string& g : guids) s_ahead.photos[g].state = ReadAhead::Photo::Unread;
    s_ahead.groups.push_back(std::move(group));
    s_ahead.unused.push_back(guidColumn < 0 ? 0 : ready);
    ReadParents(db, boxes);

    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(
                     "SELECT DRAFTLINK.DLK_RECNO, DRAFT.[参考図タイトル], DRAFTLINK.[参考図GUID], DRAFT.DRA_SAVEPATH, "
                     "DRAFTLINK.[写真GUID], DRAFTLINK.CON_RECNO "
                     "FROM DRAFTLINK INNER JOIN DRAFT ON DRAFTLINK.[参考図GUID] = DRAFT.[参考図GUID] "
                     "AND DRAFTLINK.CON_RECNO = DRAFT.CON_RECNO "
                     "WHERE DRAFTLINK.[写真GUID] IN (" +
                     Markers(guids.size()) + ") ORDER BY DRAFTLINK.DLK_RECNO"),
                 params);
        std::vector<std::pair<std::string, ReadAhead::Link>> links;
        while (st.Fetch()) {
            ReadAhead::Link l;
            l.no = (long)st.Int(1, 0);
            l.title = st.Text(2).c_str();
            l.guid = st.Text(3).c_str();
            l.path = st.Text(4).c_str();
            l.con = (long)st.Int(6, 0);
            links.emplace_back(st.Text(5), l);
        }
        for (const std::string& g : guids) s_ahead.photos[g].linksRead = true;
        for (auto& l : links) {
            auto it = s_ahead.photos.find(l.first);
            if (it != s_ahead.photos.end()) it->second.links.push_back(l.second);
        }
    } catch (const dbms::Error&) {
        // The links are then read for each photo as it opens.
    }
}

// Opens the picture on the row read ahead for its GUID. Returns 1 when it
// did, -1 when the GUID has no row (known without a statement of its own),
// 0 when the picture is to be opened the ordinary way.
int OpenReadAhead(CPicture* pic, const char* guid)
{
    if (!s_ahead.Mine() || !guid) return 0;
    auto at = s_ahead.place.find(guid);
    if (at == s_ahead.place.end()) return 0;
    CDatabase* db = ApiDb();
    if (!s_ahead.asked[at->second]) ReadGroup(db, at->second);
    auto it = s_ahead.photos.find(guid);
    if (it == s_ahead.photos.end()) return 0;
    ReadAhead::Photo p = std::move(it->second);
    it->second = ReadAhead::Photo();   // used: a later opening reads anew
    if (p.state == ReadAhead::Photo::Absent) return -1;
    if (p.state != ReadAhead::Photo::Ready) return 0;
    // As CPicture::Init(guid, 1) opens it, without running the statement.
    pic->m_nSelectMode = 1;
    pic->m_pRecset = new CRecset(db);
    pic->m_pRecset->m_strFilter = "[写真GUID] = " + rec::Lit(db, guid);
    const bool opened = pic->m_pRecset->OpenOnRow(*s_ahead.groups[p.group], p.row, "SELECT * FROM PICTURE");
    if (--s_ahead.unused[p.group] <= 0) s_ahead.groups[p.group].reset();
    if (!opened) {
        delete pic->m_pRecset;
        pic->m_pRecset = NULL;
        return 0;
    }
    pic->m_nOpen = 1;
    int id = 0, con = 0;
    pic->m_pRecset->GetField("PIC_RECNO", id);
    pic->m_pRecset->GetField("CON_RECNO", con);
    pic->m_nID = id;
    if (!p.linksRead) {
        pic->GetItemDlk();
        return 1;
    }
    for (ReadAhead::Link& l : p.links) {
        if (l.con != con) continue;
        DLKINFO e;
        e.lNo = l.no;
        e.strTitle = l.title;
        e.strGuid = l.guid;
        e.strPath = l.path;
        ExpandKeyPath(e.strPath, NULL);
        e.pDlk = new CDraftLink(e.lNo, con, db);
        pic->m_aryDlk.Add(e);
    }
    return 1;
}

// The standard of a construction. Without an open construction the
// question opens it: within a run that is done once per construction.
int StandardOf(long construction)
{
    if (!s_ahead.Mine() || api::App()->m_pOpenCon) return GetKijyunNo(construction);
    auto it = s_ahead.standards.find(construction);
    if (it == s_ahead.standards.end()) it = s_ahead.standards.emplace(construction, GetKijyunNo(construction)).first;
    return it->second;
}

int BoxParent(long box)
{
    if (s_ahead.Mine()) {
        auto it = s_ahead.parents.find(box);
        if (it != s_ahead.parents.end()) return (int)it->second;
    }
    return (int)rec::QueryNumber(ApiDb(), "SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = ?", {box}, 0);
}

void DeletePicture(CPicture* pic)
{
    if (!pic) return;
    try {
        delete pic;
    } catch (CDBException* e) {
        e->Delete();
    }
}

// The label lists and the place of the drawing fields for a picture of the
// construction.
void LoadLabels(long construction)
{
    CPhotobaseApp* app = api::App();
    app->m_aryFieldName.RemoveAll();
    app->m_aryFieldItem.RemoveAll();
    if (auto names = api::SiteProc<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef"))
        names(StandardOf(construction), 2, &app->m_aryFieldName, &app->m_aryFieldItem);
    app->m_nPhotoPlaceIndex = -1;
    app->m_nPhotoPlaceIndex = FieldIndexPic(kPhotoPlace);
}

// Data folders read once per iteration: the folder of a key is a registry
// read that would otherwise cost more than the row itself.
struct FolderCache {
    bool active = false;
    // key -> its mark in a path ("%key%") and its folder with backslash,
    // "" when unset
    std::map<CString, std::pair<CString, CString>> folders;
} s_folders;

void StartFolderCache()
{
    s_folders.folders.clear();
    s_folders.active = true;
}

void EndFolderCache()
{
    s_folders.folders.clear();
    s_folders.active = false;
}

int ExpandSavePath(CString& path)
{
    if (!s_folders.active) return ExpandKeyPath(path, NULL);
    CString key = GetPathKeyName(path);
    if (key.IsEmpty()) return 0;
    auto it = s_folders.folders.find(key);
    if (it == s_folders.folders.end()) {
        const CString mark = "%" + key + "%";
        CString folder = mark;
        if (!ExpandKeyPath(folder, NULL)) folder.Empty();
        it = s_folders.folders.emplace(key, std::make_pair(mark, folder)).first;
    }
    if (it->second.second.IsEmpty()) return 0;
    path.Replace(it->second.first, it->second.second);
    return 1;
}

// A value of the open picture ready for display: drawing titles, expanded
// data-folder keys, files on removable media and dates with hyphens.
int ReadDisplay(const CString& name, CString& value)
{
    CPicture* pic = Pic();
    if (!pic || name.IsEmpty()) return 0;
    int r;
    if (IsDrawingTitle(name)) {
        int n = DrawingNumber(name);
        MakeLinks(pic);
        r = -1;
        if (n >= 1 && n <= pic->CountDlk() && pic->ItemDlk(n - 1)) {
            CDraftLink* link = pic->ItemDlk(n - 1);
            link->Init();
            value = link->DraName();
            link->Exit();
            r = 1;
        }
    } else {
        r = pic->GetField(name, value);
    }
    if (r > 0 && !ExpandSavePath(value) && name == "PIC_SAVEPATH") {
        DWORD serial = 0;
        int type = 0;
        rec::ParseLabel(Column(pic, "PIC_LABEL"), serial, type);
        if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) {
            CString media = Column(pic, "PIC_MEDIA");
            r = FindFileOnMedia(media, serial, type, value, 1);
        }
    }
    if (r > 0 && !value.IsEmpty() &&
        (name.Find("年月日") >= 0 || name.Find("開始日") >= 0 || name.Find("終了日") >= 0 || name.Find("日付") >= 0) &&
        atoi(value) > 0 && value.GetLength() >= 6) {
        // yyyy-mm-dd from the first four, the next two and the last two.
        const int n = value.GetLength();
        char out[16];
        memcpy(out, (LPCTSTR)value, 4);
        out[4] = '-';
        memcpy(out + 5, (LPCTSTR)value + 4, 2);
        out[7] = '-';
        memcpy(out + 8, (LPCTSTR)value + n - 2, 2);
        value = CString(out, 10);
    }
    return r;
}

int ReadDisplayOut(const CString& name, char* out, int size)
{
    CString value;
    int r = ReadDisplay(name, value);
    if (r > 0 && !api::CopyOut(out, size, value)) return 0;
    return r;
}

// Finds the photo management window and tells it how the album flags of a
// construction changed.
void TellAlbumFlags(WPARAM wParam, long construction, bool wait)
{
    api::EnumTopWindows(true);
    HWND photo = api::App()->m_hPhotoWnd;
    if (!photo) return;
    if (wait) Sleep(500);
    SendMessage(photo, kMsgAlbumFlags, wParam, (LPARAM)construction);
}

// A number option of the photo management program, 0 when it is missing or
// not a number.
DWORD NumberOption(CXRegKey& key, const char* name)
{
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key.m_hKey, name, NULL, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS) return 0;
    return type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN ? value : 0;
}

}  // namespace

// ------------------------------------------------------------- open, close

int OpenPic(long number, int construction)
{
    CPhotobaseApp* app = api::App();
    if (app->m_nPicOpenCount > 0) {
        ++app->m_nPicOpenCount;
        return 1;
    }
    CDatabase* db = ApiDb();
    if (!db || !db->IsOpen()) return 0;
    EndFolderCache();
    CPicture* pic = new CPicture(number, NULL, db);
    app->m_pOpenPic = pic;
    pic->Init(1);
    if (number != 0) {
        // A picture that another client is still storing shows up after a
        // moment: retry for a while before giving up.
        const DWORD start = GetTickCount(), wait = ReopenWaitMs();
        while (!pic->m_pRecset && GetTickCount() - start < wait) {
            Sleep(100);
            pic->Init(1);
        }
        if (!pic->m_pRecset || BoxParent(ColumnInt(pic, "CAB_RECNO")) == -1) {
            app->m_pOpenPic = NULL;
            DeletePicture(pic);
            return 0;
        }
        pic->GetItemDlk();
    }
    ++app->m_nPicOpenCount;
    app->m_nPicCategory = 0;
    if (number > 0) construction = ColumnInt(pic, "CON_RECNO");
    // The business kind and the standard come from one opening of the
    // construction when the caller has none open.
    const bool opened = !app->m_pOpenCon && OpenCon(construction);
    app->m_nPicCategory = GetEnterKbn(construction);
    LoadLabels(construction);
    if (opened) CloseCon();
    return 1;
}

int OpenPic(const char* guid)
{
    CPhotobaseApp* app = api::App();
    if (app->m_nPicOpenCount > 0) {
        ++app->m_nPicOpenCount;
        return 1;
    }
    CDatabase* db = ApiDb();
    if (!db || !db->IsOpen() || !guid) return 0;
    EndFolderCache();
    CPicture* pic = new CPicture(0, NULL, db);
    app->m_pOpenPic = pic;
    if (OpenReadAhead(pic, guid) == 0) pic->Init(guid, 1);
    // No picture has that identifier, or it lies in a trash box.
    if (!pic->m_pRecset || BoxParent(ColumnInt(pic, "CAB_RECNO")) == -1) {
        app->m_pOpenPic = NULL;
        DeletePicture(pic);
        return 0;
    }
    ++app->m_nPicOpenCount;
    LoadLabels(ColumnInt(pic, "CON_RECNO"));
    return 1;
}

namespace {
bool s_readTransaction = false;   // the run began the local file's read transaction
// The settings (data folders above all) read once for the whole run: each
// photo's path is expanded through them.
std::unique_ptr<CRegReadScope> s_runSettings;
}

int BeginPicReads()
{
    CDatabase* db = ApiDb();
    if (s_ahead.owner.load() != std::thread::id() || !db || !db->IsOpen()) return 0;
    s_ahead.Clear();
    s_ahead.owner = std::this_thread::get_id();
    s_runSettings = std::make_unique<CRegReadScope>();
    if (db->GetDialect().GetEngine() != dbms::Engine::SQLite) return 1;
    // Inside a transaction of the caller the BEGIN fails: the run reads
    // within the caller's.
    try {
        db->ExecuteSQL("BEGIN");
        s_readTransaction = true;
    } catch (CDBException* e) {
        e->Delete();
    }
    return 1;
}

void EndPicReads()
{
    if (s_ahead.owner.load() == std::thread::id()) return;
    s_ahead.owner = std::thread::id();
    s_ahead.Clear();
    s_runSettings.reset();
    if (!s_readTransaction) return;
    s_readTransaction = false;
    CDatabase* db = ApiDb();
    if (!db || !db->IsOpen()) return;
    try {
        db->ExecuteSQL("COMMIT");
    } catch (CDBException* e) {
        e->Delete();
    }
}

void ReadAheadPics(const CStringArray& guids)
{
    if (!s_ahead.Mine()) return;
    for (int i = 0; i < guids.GetSize(); ++i) {
        std::string g = (LPCTSTR)guids[i];
        if (g.empty() || s_ahead.place.count(g)) continue;
        s_ahead.place.emplace(g, s_ahead.order.size());
        s_ahead.order.push_back(g);
        s_ahead.asked.push_back(0);
    }
}

void ClosePic()
{
    CPhotobaseApp* app = api::App();
    if (app->m_nPicOpenCount <= 0) return;
    if (--app->m_nPicOpenCount > 0) return;
    EndFolderCache();
    CPicture* pic = app->m_pOpenPic;
    app->m_pOpenPic = NULL;
    if (pic) {
        try {
            pic->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
        DeletePicture(pic);
    }
}

// ------------------------------------------------------------------ fields

int FieldCountPic()
{
    CPhotobaseApp* app = api::App();
    return (int)app->m_aryFieldName.GetSize() + (HasDrawingFields() ? 3 : 0);
}

int FieldIndexPic(const char* label)
{
    if (!label) return -1;
    if (IsDrawingTitle(label)) return DrawingPlace() + DrawingNumber(label) - 1;
    CStringArray& names = api::App()->m_aryFieldName;
    int pos = -1;
    for (int i = 0; i < names.GetSize() && pos < 0; ++i)
        if (names[i] == label) pos = i;
    if (pos >= 0 && HasDrawingFields() && api::App()->m_nPhotoPlaceIndex >= 0 &&
        pos >= api::App()->m_nPhotoPlaceIndex)
        pos += 3;
    return pos;
}

int FieldNamePic(int index, char* out, int size)
{
    CStringArray& names = api::App()->m_aryFieldName;
    CString name;
    if (!HasDrawingFields()) {
        if (index >= 0 && index < names.GetSize()) name = names[index];
    } else {
        int p = DrawingPlace();
        if (index >= 0 && index < p)
            name = names[index];
        else if (index >= p && index < p + 3)
            name.Format("%s%d", kDrawingTitle, index - p + 1);
        else if (index >= p + 3 && index - 3 < names.GetSize())
            name = names[index - 3];
    }
    if (name.IsEmpty()) return 0;
    return api::CopyOut(out, size, name);
}

short FieldTypePic(int index) { return FieldTypePic(ItemAt(index)); }

short FieldTypePic(const char* column)
{
    if (!column || !*column) return 0;
    if (IsDrawingTitle(column)) return SQL_VARCHAR;
    CPicture* pic = Pic();
    if (!pic || !pic->m_pRecset || !pic->m_pRecset->IsOpen()) return 0;
    return pic->m_pRecset->GetFieldType(column);
}

int GetValuePic(const char* label, int& value)
{
    CString column = ColumnOfLabel(label);
    if (IsDrawingTitle(column)) return -1;
    CPicture* pic = Pic();
    return pic ? pic->GetField(column, value) : 0;
}

int GetValuePic(const char* label, char* out, int size) { return ReadDisplayOut(ColumnOfLabel(label), out, size); }

int GetValuePic(int index, int& value)
{
    CString column = ItemAt(index);
    if (IsDrawingTitle(column)) return -1;
    CPicture* pic = Pic();
    return pic && !column.IsEmpty() ? pic->GetField(column, value) : 0;
}

int GetValuePic(int index, char* out, int size) { return ReadDisplayOut(ItemAt(index), out, size); }

int SetValuePic(const char* column, int& value)
{
    if (IsDrawingTitle(column)) return -1;
    CPicture* pic = Pic();
    if (!pic || !pic->m_pRecset || !column) return 0;
    return pic->m_pRecset->SetField(column, value);
}

int SetValuePic(const char* column, const char* text)
{
    CPicture* pic = Pic();
    if (!pic || !column) return 0;
    CString v = text ? text : "";
    if (IsDrawingTitle(column)) {
        int n = DrawingNumber(column);
        MakeLinks(pic);
        CDraftLink* link = n >= 1 && n <= pic->CountDlk() ? pic->ItemDlk(n - 1) : NULL;
        if (!link) return -1;
        link->Init();
        int r = link->SetField(kDrawingTitle, v);
        link->Exit();
        return r;
    }
    return pic->m_pRecset ? pic->m_pRecset->SetField(column, v) : 0;
}

int SetValuePic(int index, int& value) { return SetValuePic(ItemAt(index), value); }

int SetValuePic(int index, const char* text) { return SetValuePic(ItemAt(index), text); }

int GetValueOrgFile(char* out, int size) { return ReadDisplayOut("写真ファイル日本語名", out, size); }
int GetValueSavePath(char* out, int size) { return ReadDisplayOut("PIC_SAVEPATH", out, size); }
int GetValueTitle(char* out, int size) { return ReadDisplayOut("写真タイトル", out, size); }
int GetValueFlag(char* out, int size) { return ReadDisplayOut(kAlbumFlag, out, size); }
int GetValueGuid(char* out, int size) { return ReadDisplayOut("写真GUID", out, size); }

int GetConstNo(int& construction)
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    CString v;
    if (!rec::QueryText(ApiDb(), "SELECT CON_RECNO FROM CABINET WHERE CAB_RECNO = ?", {ColumnInt(pic, "CAB_RECNO")}, v))
        return 0;
    construction = atoi(v);
    return 1;
}

int GetCabTreePic(char* out, int size)
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    long con = ColumnInt(pic, "CON_RECNO");
    int box = ColumnInt(pic, "CAB_RECNO");
    if (!api::App()->m_pOpenCon && !OpenCon(con)) return 0;
    CCabinet* cab = api::App()->m_pOpenCon->FindByID(box);
    if (!cab) return 0;
    CString path;
    cab->Init(0);
    cab->GetTreePath(path, 1);
    cab->Exit();
    return api::CopyOut(out, size, path);
}

int GetFileInfoPic(int& fileSize, int& width, int& height)
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    fileSize = ColumnInt(pic, "PIC_FILESIZE");
    width = ColumnInt(pic, "PIC_WIDTH");
    height = ColumnInt(pic, "PIC_HEIGHT");
    return 1;
}

int GetDriveTypePic()
{
    DWORD serial = 0;
    int type = 0;
    if (!Pic() || !rec::ParseLabel(Column(Pic(), "PIC_LABEL"), serial, type)) return 0;
    return type;
}

int GetFileNameFromMedia(CString& volume, unsigned long serial, unsigned int driveType, CString& path)
{
    return FindFileOnMedia(volume, (unsigned)serial, (int)driveType, path, 1);
}

// ----------------------------------------------------- reading without a row

long GetLastNoPic()
{
    return (long)rec::QueryNumber(ApiDb(), "SELECT MAX(PIC_RECNO) FROM PICTURE", {}, 0);
}

long CountPic(long construction)
{
    return (long)rec::QueryNumber(ApiDb(), "SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = ?", {construction}, 0);
}

int IsTrash(long construction, long box)
{
    CDatabase* db = ApiDb();
    if (!db) return 0;
    CConstruction con(construction, NULL, NULL, db);
    con.Init(0, 1);
    long trash = con.TrashBoxID();
    con.Exit();
    return trash > 0 && trash == box ? 1 : 0;
}

int IsAlbumFlagUpdate() { return AskAlbumFlagUpdate(); }

int SetFlagPic(long construction, const char* flags, long length)
{
    CDatabase* db = ApiDb();
    if (!db || !flags || length <= 0) return 0;
    CRecset rs(db);
    rs.m_strFilter.Format("%s = %ld", "CON_RECNO", construction);
    rs.m_strSort = "PIC_RECNO";
    try {
        if (!rs.Open("SELECT * FROM PICTURE") || rs.IsEOF()) return 0;
        CString one = "1";
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int no = -1;
            rs.GetField("PIC_RECNO", no);
            // Numbers beyond the caller's array are left as they are.
            if (no >= 0 && no < length && flags[no]) rs.SetField(kAlbumFlag, one);
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    TellAlbumFlags(0, construction, true);
    return 1;
}

int SetFlagPic(long construction, CStringArray* guids)
{
    CDatabase* db = ApiDb();
    if (!db) return 0;
    DWORD except = 0;
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, api::kOptionsPath) == ERROR_SUCCESS && NumberOption(key, "AUTOALBFLAG") &&
        NumberOption(key, "ALBFLAGMSG"))
        except = NumberOption(key, "ALBFLAGEXCEPT");
    CString sql = "UPDATE PICTURE SET [写真整理フラグ] = '1' WHERE CON_RECNO = ? AND [写真GUID] = ?";
    if (except) sql += " AND [写真整理フラグ] IS NOT NULL";
    // An update that fails leaves that picture unmarked; the callers take
    // the count from the photo management window's notice.
    for (int i = 0; guids && i < guids->GetSize(); ++i) rec::TryExec(db, sql, {construction, (LPCTSTR)guids->GetAt(i)});
    long count = (long)rec::QueryNumber(
        db, "SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = ? AND [写真整理フラグ] = '1'", {construction}, 0);
    TellAlbumFlags(LOWORD(count), construction, false);
    return 1;
}

long ConvertPic(const char* path, long construction)
{
    CDatabase* db = ApiDb();
    if (!db || !path) return 0;
    CConstruction con(construction, NULL, NULL, db);
    con.Init(1, 1);
    long number = 0;
    if (CCabinet* root = con.ItemCab(0)) {
        root->Init(1);
        CCabinet* box = root->FindByNameCab(kAlbumBox);
        if (!box) box = root->CreateCab(kAlbumBox, 0);
        if (box) {
            box->Init(1);
            if (CPicture* pic = box->CreatePic(path)) {
                number = pic->ID();
                pic->Init(1);
                // A picture that could not be added (unreadable, cut short,
                // no data folder) leaves neither its row nor a number.
                const bool added = pic->AddPicture(path) > 0;
                pic->Exit();
                if (!added) {
                    box->DeletePic(pic);
                    number = 0;
                }
            }
            box->Exit();
        }
        root->Exit();
    }
    con.Exit();
    return number;
}

// --------------------------------------------------------------- iteration

int StartPic(long construction, int mode)
{
    if (construction < 0) return 0;
    CPhotobaseApp* app = api::App();
    CDatabase* db = ApiDb();
    if (!db || !db->IsOpen()) return 0;
    CPicture* pic = new CPicture(0, NULL, db);
    CRecset* rs = new CRecset(db);
    pic->m_pRecset = rs;
    app->m_pOpenPic = pic;
    rs->m_strFilter.Format("%s = %ld", "CON_RECNO", construction);
    StartFolderCache();
    CString sql = "SELECT * FROM PICTURE";
    if (mode != 1) {
        sql = "SELECT ";
        for (int i = 0, n = 0; i < tblPicture.GetSize(); ++i) {
            if (strcmp(tblPicture[i].Name(), "PIC_IMAGE") == 0) continue;
            sql += CString(n++ ? "," : "") + "[" + tblPicture[i].Name() + "]";
        }
        sql += " FROM PICTURE";
        for (int i = 0; i < CPicture::m_picfieldarray.GetSize(); ++i)
            if (CPicture::m_picfieldarray[i].m_strName.CompareNoCase("PIC_IMAGE") == 0) pic->SetImageIndex(i);
        pic->SetSelectMode(0);
    }
    {
        CConstruction con(construction, NULL, NULL, db);
        con.Init(0, 0);
        app->m_nTrashCab = con.TrashBoxID();
        con.Exit();
    }
    int opened = 0;
    try {
        opened = rs->Open(sql);
    } catch (CDBException* e) {
        e->Delete();
    }
    if (!opened || rs->IsEOF()) {
        EndPic();
        return 0;
    }
    if (ColumnInt(pic, "CAB_RECNO") == app->m_nTrashCab && NextPic() <= 0) {
        EndPic();
        return 0;
    }
    return 1;
}

int NextPic()
{
    CPicture* pic = Pic();
    if (!pic || !pic->m_pRecset) return 0;
    CRecset* rs = pic->m_pRecset;
    int r;
    for (;;) {
        r = rs->MoveNext();
        if (r <= 0 || rs->IsEOF()) break;
        if (ColumnInt(pic, "CAB_RECNO") != api::App()->m_nTrashCab) break;
    }
    pic->m_nID = 0;
    pic->EmptyThumbNail();
    // Past the last row the iteration is no longer positioned.
    return r > 0 && !rs->IsEOF() ? r : 0;
}

int IsEOFPic()
{
    CPicture* pic = Pic();
    return !pic || !pic->m_pRecset || !pic->m_pRecset->IsOpen() || pic->m_pRecset->IsEOF() ? 1 : 0;
}

int EndPic()
{
    CPhotobaseApp* app = api::App();
    CPicture* pic = app->m_pOpenPic;
    app->m_pOpenPic = NULL;
    DeletePicture(pic);
    EndFolderCache();
    return 1;
}

namespace {

// The thumbnail handed out by GetThumbPic: header, colours and pixels in one
// block, as callers of a packed bitmap expect.
std::vector<BYTE> s_thumb;

bool HasImage(CDib* dib) { return dib && dib->m_lpBMIH && dib->m_lpImage; }

}  // namespace

int GetSizeHeaderPic()
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    CDib* dib = pic->GetThumbNail();
    int size = HasImage(dib) ? dib->GetSizeHeader() : 0;
    pic->EmptyThumbNail();
    return size;
}

int GetSizeImagePic()
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    CDib* dib = pic->GetThumbNail();
    int size = HasImage(dib) ? (int)dib->GetSizeImage() : 0;
    pic->EmptyThumbNail();
    return size;
}

BITMAPINFO* GetThumbPic()
{
    CPicture* pic = Pic();
    s_thumb.clear();
    if (!pic) return NULL;
    CDib* dib = pic->GetThumbNail();
    if (!HasImage(dib)) return NULL;
    size_t header = (size_t)dib->GetSizeHeader(), image = dib->GetSizeImage();
    s_thumb.resize(header + image);
    memcpy(s_thumb.data(), dib->m_lpBMIH, sizeof(BITMAPINFOHEADER));
    if (header > sizeof(BITMAPINFOHEADER) && dib->m_lpvColorTable)
        memcpy(s_thumb.data() + sizeof(BITMAPINFOHEADER), dib->m_lpvColorTable, header - sizeof(BITMAPINFOHEADER));
    memcpy(s_thumb.data() + header, dib->m_lpImage, image);
    return reinterpret_cast<BITMAPINFO*>(s_thumb.data());
}

// ---------------------------------------------------------------- drawings

int GetCountDra()
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    MakeLinks(pic);
    return pic->CountDlk();
}

int GetGuidDra(int index, CString& title, CString& guid)
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    MakeLinks(pic);
    CDraftLink* link = index >= 0 && index < pic->CountDlk() ? pic->ItemDlk(index) : NULL;
    if (!link) return 0;
    link->Init();
    title = link->DraName();
    link->GetField("参考図GUID", guid);
    link->Exit();
    return 1;
}

namespace {

// The drawing of that identifier on a private connection of the
// administrator login (the client's where none is set up); further filtered
// to the open picture's construction when asked.
int ReadDrawing(const char* guid, bool ownConstruction, CString* title, CString* path, CString* label)
{
    if (!guid) return 0;
    CDatabase* db = NULL;
    try {
        CString login, password;
        if (GetApiAdminLogin(login, password))
            db = OpenApiDatabase(login, password);
        else
            db = OpenApiDatabase(NULL, NULL);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    int r = 0;
    {
        CRecset rs(db);
        rs.m_strFilter = "[参考図GUID] = " + rec::Lit(db, guid);
        if (ownConstruction) {
            CString con;
            con.Format(" AND %s = %d", "CON_RECNO", ColumnInt(Pic(), "CON_RECNO"));
            rs.m_strFilter += con;
        }
        try {
            if (rs.Open("SELECT * FROM DRAFT") && !rs.IsEOF()) {
                int no = 0;
                rs.GetField("DRA_RECNO", no);
                if (title) rs.GetField(kDrawingTitle, *title);
                if (path) {
                    r = rs.GetField("DRA_SAVEPATH", *path);
                    if (r > 0) ExpandKeyPath(*path, NULL);
                }
                if (label) r = rs.GetField("DRA_LABEL", *label);
            }
            if (rs.IsOpen()) rs.RClose();
        } catch (CDBException* e) {
            e->Delete();
            r = 0;
        }
    }
    db->Close();
    delete db;
    return r;
}

}  // namespace

int GetFileDra(const char* guid, CString& title, CString& path) { return ReadDrawing(guid, false, &title, &path, NULL); }

int GetDriveTypeDra(const char* guid)
{
    CString label;
    if (!Pic() || ReadDrawing(guid, true, NULL, NULL, &label) <= 0) return 0;
    DWORD serial = 0;
    int type = 0;
    return rec::ParseLabel(label, serial, type) ? type : 0;
}

// The drawings library's selection sheet, CDraftSheet::SelDraft, exported
// under its class and member name.
typedef int (*PFN_SelDraft)(CWnd*, CPicture*, CConstruction*, CArray<DRAINFO, DRAINFO&>*, int, int);

long GetDraNamePic(CDWordArray& positions, CStringArray& titles, CStringArray& guids)
{
    CPicture* pic = Pic();
    if (!pic) return 0;
    HMODULE lib = api::LoadPlugin("plansheet.dll");
    if (!lib) return 0;
    PFN_SelDraft select = reinterpret_cast<PFN_SelDraft>(GetProcAddress(lib, "CDraftSheet_SelDraft"));
    if (!select) {
        FreeLibrary(lib);
        return 0;
    }
    CConstruction con(ColumnInt(pic, "CON_RECNO"), NULL, NULL, ApiDb());
    con.Init(1, 1);
    CArray<DRAINFO, DRAINFO&> chosen;
    CWnd* main = AfxGetMainWnd();
    int result = select(main, pic, &con, &chosen, 0, 1);
    if (result == 1) {
        MakeLinks(pic);
        for (int i = 0; i < chosen.GetSize(); ++i) {
            titles.Add(chosen[i].strTitle);
            guids.Add(chosen[i].strGuid);
            long position = -1;
            for (int j = 0; j < pic->CountDlk() && position < 0; ++j)
                if (pic->ItemGuidDlk(j) == chosen[i].strGuid) position = j;
            positions.Add((DWORD)position);
        }
    }
    con.Exit();
    FreeLibrary(lib);
    return result;
}
