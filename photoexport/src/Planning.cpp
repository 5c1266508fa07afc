// Planning a delivery: gathering every file as an entry, building the folder
// texts in memory, predicting sizes in clusters and splitting the entries
// into disks.
#include "PlanData.h"
#include "ItemTables.h"

#include <afxcmn.h>
#include <dbms/odbc.h>
#include <win/pathinside.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "Construction.h"
#include "DeliveryText.h"
#include "DBSystem.h"
#include "DiskInfo.h"
#include "DlgCancel.h"
#include "FieldInfo.h"
#include "FileFuncs.h"
#include "IndexWriter.h"
#include "KeyPath.h"
#include "MessageDlg.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "StdFile.h"
#include "StrExt.h"
#include "imgfile.h"

namespace {

// BuildPhotoEntries runs one query per name in this order, so the array order decides the order of
// the classes in the delivery. It repeats the length as 7: a name added here without raising that
// number lands in the walk for unlisted classes.
const char* const kClassesStd4[] = {"着手前写真", "施工状況写真", "検査写真", "安全管理写真",
                                    "完成写真",   "災害写真",     "その他写真"};
// Serves all criteria but 4 in the same way, with its length repeated as 8 in BuildPhotoEntries.
const char* const kClassesOther[] = {"着手前及び完成写真", "施工状況写真",   "安全管理写真", "使用材料写真",
                                     "品質管理写真",       "出来形管理写真", "災害写真",     "その他"};

// Without a database the text is passed on untranslated.
CString Sql(CDatabase* db, const char* text) { return db ? db->TranslateSQL(text) : CString(text); }

}  // namespace

// ---- database reads -----------------------------------------------------------------

int CXmlExpJob::PlanData::Load(const CString& condition)
{
    // Each walk replaces the rows of the one before. rowById holds indexes into rows, so the two
    // must be emptied together, and a reference to a row must not be kept across calls.
    rows.clear();
    rowById.clear();
    // The column list is built on the first walk and then kept, so the indexes stored in
    // columnIndex and columnByText stay right for all later walks.
    if (columns.empty()) {
        for (int i = 0; i < tblPicture.GetSize(); ++i) {
            // This column is never selected; Get gives an empty text for it and Find returns
            // false.
            if (strcmp(tblPicture[i].Name(), "PIC_IMAGE") == 0) continue;
            columnIndex[tblPicture[i].Name()] = (int)columns.size();
            columns.push_back(tblPicture[i].Name());
        }
    }
    CString sql = "SELECT ";
    // Builds "[A],[B],[C]". The order is that of columns, so the value of columns[i] is result
    // column i + 1 in the fetch loop below.
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ",[" : "[") + columns[i] + "]";
    sql += " FROM PICTURE WHERE " + condition;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)Sql(db, sql));
        int idCol = columnIndex["PIC_RECNO"];
        while (st.Fetch()) {
            std::vector<CString> row(columns.size());
            for (size_t i = 0; i < columns.size(); ++i) row[i] = st.Text((int)i + 1).c_str();
            // The map keeps the index of the row and not its address, because rows moves its
            // elements when it grows.
            rowById[atol(row[idCol])] = (int)rows.size();
            rows.push_back(std::move(row));
        }
    } catch (const dbms::Error&) {
        // A failed query gives 0 and ends the walk in the callers. A query that finds no photo is
        // a success with empty rows, which the class walks need, as a class may have no photos.
        return 0;
    }
    return 1;
}

// Reads the drawings first and then the links, once for the whole plan. PhotoWalk calls it on
// every walk and relies on the flag to make later calls free.
void CXmlExpJob::PlanData::LoadDrawings()
{
    if (drawingsLoaded) return;
    // Set before the queries, so a read that fails is not tried again by the next walk.
    drawingsLoaded = true;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)Sql(db, "SELECT [参考図GUID], DRA_SAVEPATH, [参考図タイトル], [参考図ファイル日本語名], "
                                  "[付加情報予備], DRA_MEDIA, DRA_LABEL FROM DRAFT WHERE CON_RECNO = ?"),
                 {construction});
        while (st.Fetch()) {
            DrawingRow d;
            d.guid = st.Text(1).c_str();
            d.path = st.Text(2).c_str();
            d.title = st.Text(3).c_str();
            d.jpName = st.Text(4).c_str();
            d.addInfo = st.Text(5).c_str();
            d.media = st.Text(6).c_str();
            d.label = st.Text(7).c_str();
            drawings[d.guid] = d;
        }
        dbms::Stmt lk(db->m_hdbc);
        lk.Query((LPCTSTR)Sql(db, "SELECT [写真GUID], [参考図GUID] FROM DRAFTLINK WHERE CON_RECNO = ? ORDER BY DLK_RECNO"),
                 {construction});
        while (lk.Fetch()) {
            CString guid = lk.Text(2).c_str();
            // Links to a drawing that was not read are dropped, so every GUID in links has its
            // entry in drawings. This is why the drawings have to be read before the links.
            if (drawings.count(guid)) links[lk.Text(1).c_str()].push_back(guid);
        }
    } catch (const dbms::Error&) {
    }
}

// Works once per plan: the name given with the first call is the one that goes into both path
// maps, and later calls return at once.
void CXmlExpJob::PlanData::LoadBoxes(const CString& constructionName)
{
    if (boxesLoaded) return;
    boxesLoaded = true;
    struct Box {
        long parent;
        CString name;
    };
    // All boxes are collected before a path is built, since a box may be read before its parent.
    std::map<long, Box> boxes;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)Sql(db, "SELECT CAB_RECNO, CAB_PARENT, CAB_NAME FROM CABINET WHERE CON_RECNO = ?"),
                 {construction});
        while (st.Fetch()) boxes[(long)st.Int(1)] = Box{(long)st.Int(2), st.Text(3).c_str()};
    } catch (const dbms::Error&) {
    }
    for (auto& b : boxes) {
        // The root box stands for the construction itself.
        CString path;
        long id = b.first;
        int depth = 0;
        // Climbs from the box to the root, putting each name in front. With root 1, box 3 "A"
        // below it and box 5 "B" below 3, box 5 gives "B", then "A\B", and stops at 1, whose own
        // name is left out. The limit of 64 steps ends the climb when boxes name each other as
        // parents.
        while (depth++ < 64) {
            auto it = boxes.find(id);
            if (it == boxes.end() || it->second.parent == 0) break;
            path = path.IsEmpty() ? it->second.name : it->second.name + "\\" + path;
            id = it->second.parent;
        }
        // For the path "A\B" the message form is "\A\B" and the full form is the construction name
        // followed by "\A\B". The root box, and a box whose climb found nothing, get the bare
        // construction name in both.
        boxPath[b.first] = path.IsEmpty() ? constructionName : "\\" + path;
        boxPathFull[b.first] = path.IsEmpty() ? constructionName : constructionName + "\\" + path;
    }
}

// Looks a column up by the address of its name first and by the name itself only when that fails.
// An unknown column gives an empty text, just like an empty value; a caller that must tell the two
// apart uses Find.
CString CXmlExpJob::PlanData::Get(const std::vector<CString>& row, const char* column) const
{
    auto hit = columnByText.find(column);
    // The map is keyed by pointer, and the same address can later hold another name. Comparing the
    // text catches that, and the lookup by name below then replaces the stale index.
    if (hit != columnByText.end() && columns[hit->second] == column) return row[hit->second];
    auto it = columnIndex.find(column);
    if (it == columnIndex.end()) return CString();
    columnByText[column] = it->second;
    return row[it->second];
}

// Leaves value untouched when it returns false, and goes by the name on each call without the
// address map that Get keeps.
bool CXmlExpJob::PlanData::Find(const std::vector<CString>& row, const char* column, CString& value) const
{
    auto it = columnIndex.find(column);
    if (it == columnIndex.end() || it->second >= (int)row.size()) return false;
    value = row[it->second];
    return true;
}

// Kind 0 is an empty path, 1 a path without a leading key, 2 a path beginning with "%". With a key
// K that expands to "D:\x", the stored "%K%\a.jpg" becomes "D:\x\a.jpg". Kind 2 is reported even
// when the key cannot be expanded.
CString CXmlExpJob::PlanData::Expand(const CString& stored, int& storageKind)
{
    if (stored.IsEmpty()) {
        storageKind = 0;
        return stored;
    }
    if (stored[0] != '%') {
        storageKind = 1;
        return stored;
    }
    storageKind = 2;
    CString key = GetPathKeyName(stored);
    auto it = keyFolders.find(key);
    if (it == keyFolders.end()) {
        CString probe = "%" + key + "%";
        // A key that cannot be expanded is remembered as an empty folder, so it is tried once and
        // not for every photo that uses it.
        if (!ExpandKeyPath(probe, NULL)) probe.Empty();
        it = keyFolders.emplace(key, probe).first;
    }
    // The stored text goes back unchanged, key included, when its key has no folder.
    if (it->second.IsEmpty()) return stored;
    CString path = stored;
    path.Replace("%" + key + "%", it->second);
    return path;
}

// Clears the pointer after the delete, so a second call does nothing. Everything the plan holds by
// entry address, such as photoNames and photoBreaks, goes with it.
void CXmlExpJob::FreePlan()
{
    delete plan;
    plan = NULL;
}

// ---- cancel dialog ------------------------------------------------------------------

int CXmlExpJob::StepCancel()
{
    // Returns 1 to go on and 0 to stop, the opposite sense of Cancelled. Without a dialog nothing
    // is counted and planning goes on.
    if (!cancelDlg) return 1;
    ++planStep;
    return Cancelled() ? 0 : 1;
}

// The progress dialog of the planning is looked at (its bar moved, its
// messages taken) at most every 50 ms: a step of the planning is far
// shorter than that.
bool CXmlExpJob::Cancelled()
{
    if (!cancelDlg) return false;
    DWORD now = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: a look at 0xFFFFFFF0
    // followed by one at 0x00000010 gives 32 ms, so the dialog is left alone. A false result can
    // therefore mean "not looked at yet", and the loops must keep asking.
    if (cancelCheckedAt && now - cancelCheckedAt < 50) return false;
    // 0 is kept for "never looked", so a tick count of exactly 0 is stored as 1.
    cancelCheckedAt = now ? now : 1;
    cancelDlg->m_progress.SetPos(planStep);
    return cancelDlg->IsCancel() != 0;
}

// The progress dialog of the planning, on a thread that shows windows.
void CXmlExpJob::OpenCancel(int range)
{
    // Without a thread that can show windows cancelDlg stays NULL, which the other cancel methods
    // take as "nobody can cancel".
    if (!AfxGetApp() && !AfxIsGuiThread()) return;
    cancelDlg = new CDlgCancel(NULL, 0);
    if (!cancelDlg->DoCreate(CWnd::GetActiveWindow())) {
        // A dialog that could not be created does not stop the planning; it goes on as if there
        // were none.
        delete cancelDlg;
        cancelDlg = NULL;
        return;
    }
    cancelDlg->ShowWindow(SW_SHOW);
    cancelDlg->m_progress.SetRange32(0, range);
    cancelDlg->m_strMessage = "データサイズ計算中";
    cancelDlg->UpdateData(FALSE);
}

// The planned entries split into disks; 0 (said) when there is none.
int CXmlExpJob::SplitPlannedEntries()
{
    // The dialog is closed before the message box appears. PlanDisks closes it again when it sees
    // the 0, which CloseCancel allows.
    if (entries.GetSize() == 0) {
        CloseCancel();
        AfxMessageBox(pe::Str(IDS_NODATA), MB_OK);
        return 0;
    }
    totalCount = (int)entries.GetSize();
    return SplitEntries();
}

void CXmlExpJob::CloseCancel()
{
    // Reset so that the first look at the next dialog is not held back by the 50 ms rule.
    cancelCheckedAt = 0;
    if (!cancelDlg) return;
    cancelDlg->DoExit();
    delete cancelDlg;
    cancelDlg = NULL;
}

// ---- PlanDisks ----------------------------------------------------------------------

int CXmlExpJob::PlanDisks()
{
    // The plan, the construction number and the module's criterion are set up before anything is
    // gathered, because gathering reads them. The result is 1 when the plan stands, 0 when the
    // wizard stays open (nothing to deliver, something to correct, too little space declined) and
    // -1 when planning broke off.
    ClearPlan();
    plan = new PlanData;
    plan->db = construction ? construction->m_pDatabase : NULL;
    pe::SetIndexDatabase(plan->db);
    plan->construction = construction ? construction->ID() : 0;
    module.SetConstruction(plan->construction);
    module.SetCriterion(construction ? construction->GetCriterionName() : CString());
    module.SetStandard((int)criterion);
    CString name;
    if (construction && construction->GetFieldData("工事名称", name) == SQL_SUCCESS) constructionName = name;
    // Building repair photos alone take a path of their own, without folder texts, the text check
    // or the question about free space below.
    if (criterion == 7 && photoOnly) return PlanRepairPhotos();

    planStep = 0;
    // Sets the range of the progress bar: three steps a photo and a fixed number for the
    // criterion. With 100 photos and criterion 10 it runs to 321.
    int kinds = criterion == 6 || criterion == 9 ? 8 : criterion == 7 ? 10 : criterion == 10 ? 21 : 6;
    int photos = photoIds ? (int)photoIds->GetSize() : 0;
    OpenCancel(3 * photos + kinds);
    StepCancel();
    planNeedsCorrection = false;
    if (!GatherEntries() || !BuildFolderTexts()) {
        CloseCancel();
        // An entry to correct was named to the user: the wizard stays open.
        return planNeedsCorrection ? 0 : -1;
    }
    // Nothing is written while a text does not fit its standard: the
    // findings are named and the wizard stays where it is for the user to
    // correct them.
    CStringArray findings;
    if (!CheckDeliveryTexts(findings)) {
        CloseCancel();
        ShowMessage(DeliveryFindingsMessage(findings), MB_OK | MB_ICONSTOP);
        planNeedsCorrection = true;
        return 0;
    }
    // Needs the byte counts that BuildFolderTexts left in xmlBytes and dtdBytes, since each disk
    // also has to hold the texts of its kinds.
    int split = SplitPlannedEntries();
    if (split <= 0) {
        CloseCancel();
        return split;
    }
    // The first photo XML served to estimate the size. SplitEntries has since written the disk
    // numbers into the photo lines and taken repeated drawings off the entries, so the text is
    // built once more, and this time a failure ends the planning.
    if (criterion != 7 && folderOn[pe::kKindPhoto] && photoEntries.GetSize() > 0 && !BuildPhotoXml()) {
        CloseCancel();
        return -1;
    }
    if (driveType != DRIVE_REMOVABLE) {
        long long needed = 0;
        // The clusters of all disks are added up and compared with the free clusters of the drive.
        // The question is asked only when less is free than needed; an exact fit passes.
        for (int i = 0; i < disks.GetSize(); ++i) needed += static_cast<CDiskPlan*>(disks[i])->NeededClusters();
        if ((long long)freeClusters < needed) {
            CString text;
            text.Format("ディスクの容量が足りません。このまま続行する場合は「OK」ボタン、中止する場合は「ｷｬﾝｾﾙ」ボタンをクリックしてください。\n\n"
                        "利用可能 ﾃﾞｨｽｸ容量：\t%s\n提出データ必要容量：\t%s\n\n(空きクラスタ数：\t%d\n 総データ容量数：\t%d\n "
                        "クラスタサイズ：\t%d)",
                        (LPCTSTR)SizeText((long long)freeClusters * clusterBytes / 1024),
                        (LPCTSTR)SizeText(needed * clusterBytes / 1024), (int)std::min<DWORD>(freeClusters, INT_MAX),
                        (int)std::min<long long>(needed, INT_MAX), (int)clusterBytes);
            // Cancel is the default button, so pressing Enter does not accept a delivery that will
            // not fit. Declining returns 0.
            if (AfxMessageBox(text, MB_OKCANCEL | MB_DEFBUTTON2) != IDOK) {
                CloseCancel();
                return 0;
            }
        }
    }
    CloseCancel();
    // What was skipped during gathering is only counted there and told once here, after the plan
    // stands. When both counters are set the two phrases are joined into one sentence.
    if (skippedDrawings || skippedTiff) {
        CString a, b, text;
        if (skippedDrawings) a.Format("１つの写真に 4つ以上リンクされた参考図 %d枚", skippedDrawings);
        if (skippedTiff) b.Format("TIFF形式の写真または参考図 %d枚", skippedTiff);
        text = a.IsEmpty() ? b : b.IsEmpty() ? a : a + "、および" + b;
        AfxMessageBox(text + "が出力されません。", MB_OK);
    }
    return 1;
}

// ---- gathering ----------------------------------------------------------------------

int CXmlExpJob::GatherEntries()
{
    // The order given by GatherKinds becomes the order of entries, and SplitEntries fills the
    // disks in that order.
    int kinds[pe::kMaxKinds];
    int n = pe::GatherKinds((int)criterion, kinds);
    for (int i = 0; i < n; ++i) {
        int k = kinds[i];
        if (!StepCancel()) return 0;
        // Under criterion 7 the photo kind is gathered from the module like any other kind; under
        // the others its files come from the photo walks.
        if (k == pe::kKindPhoto && criterion != 7) {
            if (folderOn[k] && !BuildPhotoEntries()) return 0;
        } else if (folderOn[k] && !GatherKind(k)) {
            return 0;
        }
        // Puts the files of kKindSpec directly behind those of kKindDrawings in entries, and so
        // behind them on the disks.
        if (k == pe::kKindDrawings && criterion != 7 && folderOn[pe::kKindSpec] && !GatherKind(pe::kKindSpec)) return 0;
    }
    return 1;
}

// The data tree names each document file relative to the data folder; a
// file is delivered only when it is a regular file inside the
// construction's own folder (or, for the DTDs a module adds, inside the
// program's DTD set). Anything else ("..\\x", a full path elsewhere, a link
// out, a device or FIFO) is left out of the delivery and named; the user
// may stop there. The look at each file gives its size too: `sizes` ends
// up with the size of each file that stays. 0 when the user stops.
int CXmlExpJob::LeaveOutForeignFiles(int k, CStringArray& paths, CStringArray& names, CDWordArray& sizes)
{
    // sizes is kept parallel to paths from here on; whatever is removed from one has to be removed
    // from the other at the same index.
    sizes.RemoveAll();
    if (paths.GetSize() == 0) return 1;
    sizes.SetSize(paths.GetSize());
    char dataFolder[MAX_PATH * 2] = "";
    CString folder;
    if (GetDBPath(dataFolder, sizeof dataFolder)) {
        CString data = dataFolder;
        path::RemovePathDelimiter(data);
        // The number is padded to five digits: construction 12 gives the folder "Dlv00012".
        folder.Format("%s\\documents\\Dlv%05ld", (LPCTSTR)data, plan->construction);
    }
    const CString dtds = GetHomeDir() + "DtdFiles";
    CString refused;
    int nRefused = 0;
    // The construction's folders are looked up once for the whole list.
    win::InsideResolver inFolder(folder), inDtds(dtds);
    // Runs from the end, so that removing an item does not shift those still to be looked at.
    for (INT_PTR i = paths.GetSize() - 1; i >= 0; --i) {
        std::string linux;
        uint64_t size = 0;
        win::InsideFault fault = inFolder.ResolveFile(paths[i], linux, win::kMaxDataFileBytes, &size);
        if (fault == win::InsideFault::None ||
            inDtds.ResolveFile(paths[i], linux, win::kMaxDataFileBytes, &size) == win::InsideFault::None) {
            sizes[i] = static_cast<DWORD>(size);
            continue;
        }
        // The reason named is the one found for the construction's folder, even though the file
        // failed the look in the DTD folder as well.
        CString line;
        line.Format("\n%s（%s）", (LPCTSTR)paths[i], win::InsideFaultText(fault));
        // Each line is put in front because the loop runs backwards, so the message lists the
        // files in their original order. Of more than 20 the last 20 are named, followed by an
        // ellipsis.
        if (++nRefused <= 20) refused = line + refused;
        paths.RemoveAt(i);
        if (i < names.GetSize()) names.RemoveAt(i);
        sizes.RemoveAt(i);
    }
    if (!nRefused) return 1;
    CString kindName = pe::KindName(module.m_strCriterion, k), text;
    kindName.MakeUpper();
    text.Format("「%s」の次のファイルは工事のフォルダの外を指しているか通常のファイルではないため、出力しません。%s%s\n\n"
                "処理を中止してもよろしいですか。",
                (LPCTSTR)kindName, (LPCTSTR)refused, nRefused > 20 ? "\n…" : "");
    static const char* const buttons[] = {"はい(&Y)", "継続(&C)"};
    // The text asks whether to stop, so IDOK is the "yes, stop" button and gives 0. The other
    // button goes on without the files removed above.
    return MessageDlg(text, "XML出力", MB_OKCANCEL | MB_ICONEXCLAMATION, NULL, buttons) == IDOK ? 0 : 1;
}

// Turns the module's file list for one folder kind into entries. It returns 0 when there is no
// module, or when the user stops at a refused file or at an empty name.
int CXmlExpJob::GatherKind(int k)
{
    CString kindName = pe::KindName(module.m_strCriterion, k);
    CStringArray paths, names;
    CDWordArray sizes;
    int selected = module.Select();
    if (selected < 0) return 0;  // no module for the standard
    if (selected > 0 && !kindName.IsEmpty()) {
        // The sizes come from the look at each file below, not from the
        // module's list, which would look at every file once more.
        module.GetPathAry(&paths, kindName);
        module.GetNameAry(&names, kindName);
        // The subfolder names are kept in the job, because BuildIndexXml hands them to the index
        // writer later.
        if ((criterion == 8 || criterion == 9 || DtdNameFor("INDEX_C") == "INDE_C03") && k == 6)
            module.GetSubFolderName(0, &othrsFolders);
    }
    module.Exit();
    if (!LeaveOutForeignFiles(k, paths, names, sizes)) return 0;
    if (criterion == 7 && k == 8) {
        // The layer lists join after the module's files were looked at, so the lambda has to
        // extend all three arrays together and read the size itself. A list that is not set is
        // left out; one whose attributes cannot be read counts as 0 bytes.
        auto add = [&](const CString& source, const char* name) {
            if (source.IsEmpty()) return;
            paths.Add(source);
            names.Add(name);
            WIN32_FILE_ATTRIBUTE_DATA data;
            sizes.Add(GetFileAttributesEx(source, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0);
        };
        add(layerListS, "LAYERL_S.PDF");
        add(layerListO, "ORG\\LAYERL_O.PDF");
    }
    // Paths and names belong together by index; if the lists differ in length, the shorter one
    // decides.
    int count = (int)std::min(paths.GetSize(), names.GetSize());
    fileCount[k] = count;
    CString upper = kindName;
    upper.MakeUpper();
    for (int i = 0; i < count; ++i) {
        CString name = names[i];
        // Here too IDOK means "yes, stop". Going on delivers the file under the file name of its
        // source path.
        if (name.IsEmpty()) {
            CString text;
            text.Format("「%s」のファイル「%s」はファイル名が正しく変換されていません。\n"
                        "このまま出力するとチェックシステムでエラーとなります。\n"
                        "完成図書の入力チェックを行い、ファイル名が正しく変換されるようにしてください。\n"
                        "処理を中止してもよろしいですか。",
                        (LPCTSTR)upper, (LPCTSTR)splitename(paths[i]));
            static const char* const buttons[] = {"はい(&Y)", "継続(&C)"};
            if (MessageDlg(text, "XML出力", MB_OKCANCEL | MB_ICONEXCLAMATION, NULL, buttons) == IDOK) return 0;
            name = splitename(paths[i]);
        }
        CXmlExpEntry* e = new CXmlExpEntry;
        e->kind = k;
        e->sourcePath = paths[i];
        e->targetName = name;
        e->clusters = Clusters(i < sizes.GetSize() ? (long long)sizes[i] : 0);
        entries.Add(e);
        kindClusters[k] += e->clusters;
    }
    // The index writer gets the number of files directly in DRAWINGF, not of all drawings.
    // "DRAWINGF\a.p21" and a bare "a.p21" count, "DRAWINGF\sub\b.p21" does not. Only the count
    // changes; all the files remain entries.
    if ((criterion == 8 || criterion == 9) && k == 4) {
        int direct = 0;
        for (int i = 0; i < count; ++i) {
            CString rel = names[i];
            // A name directly in DRAWINGF has no folder below it.
            int slash = rel.ReverseFind('\\');
            CString folder = slash >= 0 ? rel.Left(slash) : CString();
            if (folder.IsEmpty() || folder.CompareNoCase("DRAWINGF") == 0) ++direct;
        }
        fileCount[4] = direct;
    }
    return 1;
}

// Gathers the photos in one walk, or class by class when orderByClass is set. Having no photos is
// a success with a count of 0.
int CXmlExpJob::BuildPhotoEntries()
{
    if (!photoIds || photoIds->GetSize() == 0) {
        fileCount[pe::kKindPhoto] = 0;
        return 1;
    }
    CString base;
    base.Format("CON_RECNO = %ld AND [写真整理フラグ]  IN ('0', '1')", plan->construction);
    if (orderByClass) {
        const char* const* classes = criterion == 4 ? kClassesStd4 : kClassesOther;
        int n = criterion == 4 ? 7 : 8;
        CString list;
        for (int i = 0; i < n; ++i) {
            CString cond;
            cond.Format("%s AND [写真区分] = '%s'", (LPCTSTR)base, classes[i]);
            if (!PhotoWalk(cond)) return 0;
            list += (i ? ",'" : "'") + CString(classes[i]) + "'";
        }
        // Photos of an unlisted class follow the listed ones. Rows without a class need the
        // separate walk below, because in SQL a NOT IN test on NULL is not true and would miss
        // them.
        if (!PhotoWalk(base + " AND [写真区分] NOT IN (" + list + ")")) return 0;
        if (!PhotoWalk(base + " AND [写真区分] IS NULL")) return 0;
    } else {
        // A filter takes the place of the usual condition on the organising flag; only the
        // construction number is still added in front.
        CString filter = CConstruction::GetXmlExpFilter();
        CString cond;
        if (filter.IsEmpty())
            cond = base;
        else
            cond.Format("CON_RECNO = %ld AND %s", plan->construction, (LPCTSTR)filter);
        if (!PhotoWalk(cond)) return 0;
    }
    fileCount[pe::kKindPhoto] = (int)photoEntries.GetSize();
    return 1;
}

// Adds the photos that meet the condition, in the order of photoIds. It returns 0 when the read
// fails, the user cancels or a photo cannot be built or sized, which ends the whole gathering.
int CXmlExpJob::PhotoWalk(const CString& condition)
{
    if (!plan->Load(condition)) return 0;
    plan->LoadDrawings();
    for (int i = 0; i < photoIds->GetSize(); ++i) {
        if (Cancelled()) return 0;
        auto it = plan->rowById.find(photoIds->GetAt(i));
        // An ID missing here belongs to another class walk or to none; it is passed over without a
        // message.
        if (it == plan->rowById.end()) continue;
        // Counted only for a photo of this walk. In class order the whole ID list is run through
        // once per class, and counting before the lookup would move the bar several times for each
        // photo.
        StepCancel();
        const std::vector<CString>& row = plan->rows[it->second];
        int kind = 0;
        CString source = plan->Expand(plan->Get(row, "PIC_SAVEPATH"), kind);
        // Old format leaves out photos stored as G3 or G4 TIFF; PlanDisks reports their number at
        // the end.
        if (oldFormat && !source.IsEmpty() && (FileCheck::IsTiffG3(source) || FileCheck::IsTiffG4(source))) {
            ++skippedTiff;
            continue;
        }
        CXmlExpEntry* e = new CXmlExpEntry;
        e->kind = pe::kKindPhoto;
        e->sourcePath = source;
        e->storageKind = kind;
        // BuildPhotoEntryLines and SizePhotoEntry read the photo through this pointer. It is
        // cleared afterwards because the next Load discards the rows it points into.
        currentRow = &row;
        int built = BuildPhotoEntryLines(e);
        // Above 0 the entry is kept, 0 skips the photo and below 0 ends the walk. A file that
        // cannot be sized is turned into the last case.
        if (built > 0 && !SizePhotoEntry(e)) built = -1;
        currentRow = NULL;
        if (built <= 0) {
            delete e;
            if (built < 0) return 0;
            continue;  // its delivery mark does not select it
        }
        // Until here the entry belongs to this method, which deletes it on a skip or failure. Now
        // both lists hold the same object, so it may be deleted through only one of them.
        entries.Add(e);
        photoEntries.Add(e);
        // Name and line breaks are stored now, because the row is gone once the next class walk
        // loads its own.
        plan->photoNames[e] = PhotoCardName(row);
        for (size_t c = 0; c < row.size(); ++c)
            if (row[c].FindOneOf("\r\n") >= 0) plan->photoBreaks[e][plan->columns[c]] = row[c];
    }
    return 1;
}

// ---- sizing -------------------------------------------------------------------------

// The medium a file outside the data folder was registered from: its name
// and its identification, read through the media readers of the photo's or
// drawing's record.
void CXmlExpJob::ReadPhotoMedia(CXmlExpEntry* e, const std::vector<CString>& row)
{
    // Find is used rather than Get, so that the readers learn when a column was not read. The
    // lambda refers to row, so the record must not outlive this call.
    CFieldsRecord record([&](const char* name, CString& value) { return plan->Find(row, name, value); });
    CPictureMediaReader media(&record);
    media.GetMedia(e->mediaLabel);
    media.GetLabel(e->mediaSerial);
}

void CXmlExpJob::AddDrawingMedia(CXmlExpEntry* e, const DrawingRow& d, int storageKind)
{
    // One item is added to each list for every drawing, empty unless the storage kind is 1.
    // SizePhotoEntry reads these lists with the index of drawSources, so leaving one out would
    // give later drawings the wrong medium.
    CString name, label;
    if (storageKind == 1) {
        CFieldsRecord record([&](const char* field, CString& value) {
            if (strcmp(field, "DRA_MEDIA") == 0) value = d.media;
            else if (strcmp(field, "DRA_LABEL") == 0) value = d.label;
            else return false;
            return true;
        });
        CDraftMediaReader media(&record);
        media.GetMedia(name);
        media.GetLabel(label);
    }
    e->drawMediaLabel.Add(name);
    e->drawMediaSerial.Add(label);
}

// An empty path gets the message that names the photo by its title; otherwise the path itself is
// named.
void CXmlExpJob::ShowMissingFile(const CString& source, const FileOwner& owner)
{
    CString text;
    if (source.IsEmpty())
        text.Format(pe::Str(IDS_NOPATH), (LPCTSTR)owner.boxPath, (LPCTSTR)owner.title, (LPCTSTR)owner.regName);
    else
        text.Format(pe::Str(IDS_NOFILE), (LPCTSTR)source, (LPCTSTR)owner.boxPath, (LPCTSTR)owner.regName);
    ShowMessage(text, MB_OK);
}

long long CXmlExpJob::ImageSize(CString& path, int storageKind, const CString& media, const CString& label,
                                const FileOwner& owner)
{
    // Returns the size the file will have in the delivery, or -1 when it cannot be had. An
    // extension that ExtCheck does not know is treated like a missing file. path is a reference
    // that the media lookup may rewrite.
    if (path.IsEmpty() || FileCheck::ExtCheck(path) < 0) {
        ShowMissingFile(path, owner);
        return -1;
    }
    bool ccitt = false;
    // Looks for the medium only for storage kind 1. Each branch calls it just before it reads the
    // size, and it returns false when the file could not be located.
    auto lookup = [&]() -> bool {
        if (storageKind == 1 && !ResolveMediaPath(path, media, label)) return false;
        return true;
    };
    int ext = FileCheck::ExtCheck(path);
    // G3 and G4 TIFFs are neither reduced nor converted, so they have to be recognised before the
    // branches below.
    if (ext == 0) ccitt = FileCheck::IsTiffG3(path) || FileCheck::IsTiffG4(path);
    // Reduction applies to files of extension type 1, and to others only when they are to be
    // converted. The size is that of the reduced picture, not of the source.
    if (!ccitt && reduceSizeIndex >= 0 && (ext == 1 || convertToJpeg)) {
        if (!lookup()) return -1;
        int quality = jpegQuality;
        SIZE box = pe::ReductionSize(reduceSizeIndex);
        long size = FileCheck::GetResizeJpegSize(path, quality, &box, criterion == 4 ? 409600 : -1);
        if (size < 0) ShowMissingFile(path, owner);
        return size;
    }
    // These files are delivered as they are, so their present size counts.
    if (ext == 1 || ccitt || !convertToJpeg) {
        if (!lookup()) return -1;
        // The file by its name in its folder, that folder mapped once for
        // the files that follow in it; one not there as written (another
        // spelling of its case) is looked up through the file layer.
        std::string linux;
        struct stat st;
        if (SourceInFolder(path, linux) && stat(linux.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? 0 : static_cast<long long>(st.st_size);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesEx(path, GetFileExInfoStandard, &data)) {
            ShowMissingFile(path, owner);
            return -1;
        }
        // The high half is widened before the shift; shifted as a 32-bit value it could not hold
        // sizes of 4 GB and more.
        return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }
    if (!lookup()) return -1;
    // What is left is converted to JPEG at its full dimensions.
    long size = FileCheck::GetConvertJpegSize(path, jpegQuality);
    if (size < 0) ShowMissingFile(path, owner);
    return size;
}

// Sizes the photo and its drawings in clusters. It needs currentRow to be set and the drawing
// lists of the entry filled, and returns 0 at the first file without a size.
int CXmlExpJob::SizePhotoEntry(CXmlExpEntry* e)
{
    const std::vector<CString>& row = *currentRow;
    plan->LoadBoxes(constructionName);
    FileOwner owner;
    // A photo whose box is not known gets an empty box path in the messages.
    owner.boxPath = plan->boxPath[atol(plan->Get(row, "CAB_RECNO"))];
    owner.title = plan->Get(row, "写真タイトル");
    owner.regName = plan->Get(row, "写真ファイル日本語名");
    if (e->storageKind == 1) ReadPhotoMedia(e, row);
    long long size = ImageSize(e->sourcePath, e->storageKind, e->mediaLabel, e->mediaSerial, owner);
    if (size < 0) return 0;
    e->clusters = Clusters(size);
    kindClusters[pe::kKindPhoto] += e->clusters;
    e->drawClusters.SetSize(e->drawSources.GetSize());
    for (int i = 0; i < e->drawSources.GetSize(); ++i) {
        CString source = e->drawSources[i];
        // Messages about a drawing name the photo it is linked to, which is how the user finds it.
        FileOwner downer = owner;
        long long ds = ImageSize(source, e->drawStorage[i], e->drawMediaLabel[i], e->drawMediaSerial[i], downer);
        if (ds < 0) return 0;
        // ImageSize may have changed the path while looking for the medium, so the path it ended
        // with is stored back.
        e->drawSources[i] = source;
        e->drawClusters[i] = Clusters(ds);
        // A drawing is added here with each photo that lists it. SplitEntries instead counts a
        // shared drawing once per disk.
        kindClusters[pe::kKindPhoto] += e->drawClusters[i];
    }
    return 1;
}

// ---- folder texts -------------------------------------------------------------------

int CXmlExpJob::BuildFolderTexts()
{
    // A kind whose text is not built below then counts as 0 bytes in the split and the preview.
    for (int k = 0; k < pe::kMaxKinds; ++k) xmlBytes[k] = dtdBytes[k] = 0;
    int last = pe::LastTextKind((int)criterion);
    for (int k = 0; k <= last; ++k) {
        if (k == pe::kKindPhoto && criterion != 7) {
            if (!folderOn[k]) continue;
            if (!BuildPhotoXml()) {
                // A shortage here is reported; the file is built again after the split.
                continue;
            }
            BuildPhotoDtd();
            continue;
        }
        if (!BuildKindText(k, false) || !BuildKindText(k, true)) return 0;
    }
    return 1;
}

namespace {
// Frees the earlier text of the slot, so a text can be built any number of times. Pointers taken
// from the slot before the call are no longer valid.
CStdMemFile* NewText(CStdMemFile*& slot)
{
    delete slot;
    slot = new CStdMemFile(1024);
    return slot;
}
}  // namespace

int CXmlExpJob::BuildIndexXml()
{
    // Before the number of disks is known mediaTotal is 0, and 1 is written instead.
    int m = mediaNumber, t = mediaTotal ? mediaTotal : 1;
    CStdMemFile* text = NewText(xmlText[0]);
    switch (criterion) {
    case 4:
        if (photoOnly) {
            module.Select();
            xmlBytes[0] = module.WritePhotoJhXml(text, m, t);
            module.Exit();
        } else {
            // Under criterion 4 the delivery's index is in slot 8 and the module's photo index in
            // slot 0. With photos alone only slot 0 is filled.
            xmlBytes[8] = module.WriteIndexXml(NewText(xmlText[8]), m, t);
            if (folderOn[pe::kKindPhoto]) {
                module.Select();
                xmlBytes[0] = module.WritePhotoJhXml(text, m, t);
                module.Exit();
            }
        }
        break;
    case 3:
        xmlBytes[0] = module.WriteIndexXml(text, m, t);
        if (!photoOnly) {
            CStdMemFile* tech = NewText(xmlText[8]);
            module.Select();
            xmlBytes[8] = module.CreateXml(tech, "techinfo");
            module.Exit();
        }
        break;
    case 8:
    case 9:
    case 10:
        xmlBytes[0] = module.WriteIndexXml(text, m, t, fileCount, &othrsFolders);
        break;
    default:
        // The folder entries are fitted only by the writers of the indexes
        // that list them (the 2004 generation's).
        xmlBytes[0] = module.WriteIndexXml(text, m, t, fileCount, &othrsFolders);
        break;
    }
    // Failed writers count as 0 bytes, since a negative number would lower the cluster sums. The
    // method itself does not report them.
    for (int k : {0, 8})
        if (xmlBytes[k] < 0) xmlBytes[k] = 0;
    return 1;
}

// The index DTD of a delivery (with the header DTD of the highway standard).
int CXmlExpJob::BuildIndexDtd()
{
    // Uses the same slots as BuildIndexXml: 8 for the technical index of criterion 3 and for the
    // delivery's index of criterion 4. StartDiskPlan pairs XML and DTD by slot, so a change in one
    // method has to be made in the other.
    CStdMemFile* text = NewText(dtdText[0]);
    if (criterion == 3 && !photoOnly) {
        // The technical information index beside the index has its DTD too.
        dtdBytes[0] = module.WriteIndexDtd(text);
        CStdMemFile* tech = NewText(dtdText[8]);
        module.Select();
        dtdBytes[8] = module.CreateDtd(tech, "techinfo");
        module.Exit();
    } else if (criterion != 4) {
        dtdBytes[0] = module.WriteIndexDtd(text);
    } else if (photoOnly) {
        module.Select();
        dtdBytes[0] = module.WritePhotoJhDtd(text);
        module.Exit();
    } else {
        dtdBytes[8] = module.WriteIndexDtd(NewText(dtdText[8]));
        if (folderOn[pe::kKindPhoto]) dtdBytes[0] = module.WritePhotoJhDtd(text);
    }
    for (int i : {0, 8})
        if (dtdBytes[i] < 0) dtdBytes[i] = 0;
    return 1;
}

// The XML or the DTD text of a folder kind: the index's own, the others
// from the standard module.
int CXmlExpJob::BuildKindText(int k, bool dtd)
{
    // References into the job's arrays let one body serve both texts; what is written through them
    // is stored at once.
    CStdMemFile*& slot = dtd ? dtdText[k] : xmlText[k];
    int& bytes = dtd ? dtdBytes[k] : xmlBytes[k];
    // A folder switched off must not keep a text from an earlier build.
    if (!folderOn[k]) {
        delete slot;
        slot = NULL;
        return 1;
    }
    if (k == 0) return dtd ? BuildIndexDtd() : BuildIndexXml();
    CString kindName = pe::KindName(module.m_strCriterion, k);
    // Outside criterion 7 kKindSpec gets no text of its own; kinds without a name get none either.
    if (kindName.IsEmpty() || (k == pe::kKindSpec && criterion != 7)) return 1;
    CStdMemFile* text = NewText(slot);
    // Without a module the text stays empty with 0 bytes, and that is no failure. Exit follows in
    // both cases.
    if (module.Select() > 0) bytes = dtd ? module.CreateDtd(text, kindName) : module.CreateXml(text, kindName);
    module.Exit();
    if (bytes < 0) bytes = 0;
    return 1;
}

// ---- splitting ----------------------------------------------------------------------

void CXmlExpJob::StartDiskPlan(CDiskPlan* p)
{
    // Enters what a disk holds before its first entry: the viewers and the index texts. They go on
    // every disk, so SplitEntries calls this for each new plan and only the remaining space is
    // left for files.
    p->capacity = diskCapacity;
    p->viewerClusters = 0;
    if (photoEntries.GetSize() > 0 && folderOn[pe::kKindPhoto] && attachPhotoViewer) p->viewerClusters += PhotoViewerClusters();
    if (folderOn[pe::kKindIndex] && attachDocViewer) p->viewerClusters += DocViewerClusters();
    if (!photoOnly) {
        p->kindPresent[0] = 1;
        // Criterion 3 counts its technical index from slot 8 together with the index; criterion 4
        // enters slot 8 as a kind of its own.
        p->xmlClusters[0] = Clusters(xmlBytes[0]) + (criterion == 3 ? Clusters(xmlBytes[8]) : 0);
        p->dtdClusters[0] = Clusters(dtdBytes[0]) + (criterion == 3 ? Clusters(dtdBytes[8]) : 0);
        if (criterion == 4) {
            p->xmlClusters[8] = Clusters(xmlBytes[8]);
            p->dtdClusters[8] = Clusters(dtdBytes[8]);
        }
    } else if (criterion == 4 || pe::Gen2004((int)criterion)) {
        // With photos alone only criterion 4 and the 2004 generation put an index on the disk.
        p->kindPresent[0] = 1;
        p->xmlClusters[0] = Clusters(xmlBytes[0]);
        p->dtdClusters[0] = Clusters(dtdBytes[0]);
    }
}

// Fills one disk after another in the order of entries. Once an entry does not fit, the disk is
// closed and not returned to, even if a later, smaller entry would have fitted.
int CXmlExpJob::SplitEntries()
{
    bool shareDrawings = !(criterion == 7 || pe::Gen2004((int)criterion));
    CDiskPlan* p = new CDiskPlan;
    StartDiskPlan(p);
    int d = firstMediaNumber;
    // The index moves on only when an entry was placed; one that did not fit is tried again on the
    // next, empty disk.
    for (int i = 0; i < entries.GetSize();) {
        CXmlExpEntry* e = static_cast<CXmlExpEntry*>(entries[i]);
        int k = e->kind;
        bool newKind = !p->kindPresent[k];
        int oldXml = p->xmlClusters[k], oldDtd = p->dtdClusters[k];
        // The first entry of a kind brings the kind's XML and DTD with it. They are entered before
        // the test and taken back below when the entry does not fit.
        if (newKind) {
            p->xmlClusters[k] = Clusters(xmlBytes[k]);
            p->dtdClusters[k] = Clusters(dtdBytes[k]);
        }
        long long extra = 0;
        std::vector<CString> counted;
        for (int j = 0; j < e->drawGuids.GetSize(); ++j) {
            const CString& g = e->drawGuids[j];
            if (g.IsEmpty()) continue;
            void* uses = NULL;
            // Where drawings are shared, one already on this disk costs nothing more, and one
            // listed twice by the same photo is counted once.
            if (shareDrawings && p->drawingUses.Lookup(g, uses)) continue;
            if (std::find(counted.begin(), counted.end(), g) != counted.end() && shareDrawings) continue;
            counted.push_back(g);
            extra += j < e->drawClusters.GetSize() ? e->drawClusters[j] : 0;
        }
        long long needed = p->NeededClusters() + extra + e->clusters;
        // The sum has to stay below the capacity: with 1000 clusters a sum of 999 fits and 1000
        // opens a new disk.
        if (needed < p->capacity) {
            p->kindPresent[k] = 1;
            if (k == pe::kKindPhoto && criterion != 7 && e->mediaLine >= 0) {
                CString number;
                number.Format(">%d<", d);
                // The photo's line carries ">0<" until its disk is known. The byte total is
                // corrected by the old and new lengths, which differ from disk 10 on: ">12<" is
                // one byte longer than ">0<".
                e->lines.bytes -= e->lines.lines[e->mediaLine].GetLength();
                e->lines.lines[e->mediaLine].Replace(">0<", number);
                e->lines.bytes += e->lines.lines[e->mediaLine].GetLength();
            }
            p->entries.Add(e);
            // Takes the clusters of entries of every kind, not of photos alone.
            p->photoClusters += e->clusters;
            // Runs backwards because RemoveDrawing shortens the lists being read.
            for (int j = (int)e->drawGuids.GetSize() - 1; j >= 0; --j) {
                const CString& g = e->drawGuids[j];
                int dc = j < e->drawClusters.GetSize() ? (int)e->drawClusters[j] : 0;
                void* uses = NULL;
                int count = p->drawingUses.Lookup(g, uses) ? (int)(INT_PTR)uses : 0;
                if (!shareDrawings || count == 0) {
                    p->drawingUses[g] = (void*)(INT_PTR)1;
                    p->drawingClusters += dc;
                    p->drawingCount += 1;
                } else {
                    // Already on this disk through an earlier photo, under the same name.
                    p->drawingUses[g] = (void*)(INT_PTR)(count + 1);
                    e->RemoveDrawing(j);
                }
            }
            p->kindEntries[k] += 1;
            ++i;
            continue;
        }
        if (newKind) {
            p->xmlClusters[k] = oldXml;
            p->dtdClusters[k] = oldDtd;
        }
        // An entry that does not fit on an empty disk will fit on none, and without this stop the
        // loop would open disks for ever.
        if (p->entries.GetSize() == 0) {
            delete p;
            CloseCancel();
            AfxMessageBox(pe::Str(IDS_TOOLARGE), MB_OK);
            return 0;
        }
        disks.Add(p);
        p = new CDiskPlan;
        StartDiskPlan(p);
        // The numbers run on from firstMediaNumber and are what later photo lines receive.
        ++d;
    }
    disks.Add(p);
    return 1;
}

// ---- building repair photos ---------------------------------------------------------

int CXmlExpJob::PlanRepairPhotos()
{
    // Plans photos without classes: one query, then the caller's order. As in PhotoWalk, the
    // result of building an entry keeps it, skips it or ends the planning.
    int photos = photoIds ? (int)photoIds->GetSize() : 0;
    planStep = 0;
    OpenCancel(3 * photos);
    CString cond;
    cond.Format("CON_RECNO = %ld AND [写真整理フラグ]  IN ('0', '1')", plan->construction);
    if (!plan->Load(cond)) {
        CloseCancel();
        return -1;
    }
    plan->LoadDrawings();
    plan->LoadBoxes(constructionName);
    // Without an ID list the loop does not run, and SplitPlannedEntries then tells the user that
    // there is nothing to deliver.
    for (int i = 0; photoIds && i < photoIds->GetSize(); ++i) {
        if (Cancelled()) {
            CloseCancel();
            return -1;
        }
        auto it = plan->rowById.find(photoIds->GetAt(i));
        if (it == plan->rowById.end()) continue;
        StepCancel();
        CXmlExpEntry* e = new CXmlExpEntry;
        currentRow = &plan->rows[it->second];
        int built = BuildRepairEntry(e);
        currentRow = NULL;
        if (built <= 0) {
            delete e;
            if (built < 0) {
                CloseCancel();
                return -1;
            }
            continue;
        }
        entries.Add(e);
        photoEntries.Add(e);
    }
    fileCount[pe::kKindPhoto] = (int)photoEntries.GetSize();
    int split = SplitPlannedEntries();
    CloseCancel();
    return split;
}

// ---- preview tree -------------------------------------------------------------------

void CXmlExpJob::BuildPreviewTree(CTreeCtrl& tree)
{
    tree.DeleteAllItems();
    std::map<HTREEITEM, int> counts;
    auto label = [&](HTREEITEM item, const CString& name, int count, int clustersOrMinus) {
        CString text;
        text.Format("%s(%d)", (LPCTSTR)name, count);
        if (clustersOrMinus >= 0) {
            // Pads the text to 24 characters so that the sizes line up: a text of 10 gets 14
            // spaces, one of 24 or more gets 2. A negative cluster number leaves the size out.
            int pad = text.GetLength() >= 24 ? 2 : 24 - text.GetLength();
            text += CString(' ', pad) + SizeText((long long)clustersOrMinus * (clusterBytes / 1024));
        }
        tree.SetItemText(item, text);
    };
    // Stays the root of the tree when no photo folder is shown, so that with photos alone the
    // construction stands at the top.
    HTREEITEM photoRoot = TVI_ROOT;
    int std = (int)criterion;
    if (!photoOnly) {
        for (int k = 1; k <= pe::LastTextKind(std); ++k) {
            if (k == pe::kKindSpec && std != 7) continue;
            // The first folder also appears when it has only kKindSpec files, since these are
            // shown below it.
            bool has = fileCount[k] > 0 || (k == 1 && std != 7 && fileCount[pe::kKindSpec] > 0);
            if (k == pe::kKindPhoto && std != 7) has = folderOn[k] && photoEntries.GetSize() > 0;
            if (!has) continue;
            const pe::FolderRow& row = pe::Row(std, k);
            CString name = row.folder ? row.folder : "";
            // Shows the last part of a nested folder only: "A\B" becomes "B".
            int cut = name.ReverseFind('\\');
            if (cut >= 0) name = name.Mid(cut + 1);
            HTREEITEM item = tree.InsertItem(name, 0, 1);
            int clusters = kindClusters[k] + Clusters(xmlBytes[k]) + Clusters(dtdBytes[k]);
            int count = fileCount[k];
            if (k == 1 && std != 7) {
                // The size of the first folder includes the kKindSpec files, while its own count
                // does not; they are counted in the item below it.
                clusters += kindClusters[pe::kKindSpec];
                HTREEITEM spec = tree.InsertItem(std == 2 || std == 11 ? "特別仕様書" : "特記仕様書", 0, 1, item);
                label(spec, tree.GetItemText(spec), fileCount[pe::kKindSpec], -1);
            }
            if (k == pe::kKindPhoto && std != 7) photoRoot = item;
            label(item, name, count, kindClusters[k] > 0 || clusters > 0 ? clusters : -1);
        }
    }
    // Photos by their work kinds below the construction: each item of a path
    // is found by its name or made, and the deepest one counts the photo.
    std::map<HTREEITEM, CString> names;
    for (int i = 0; i < photoEntries.GetSize(); ++i) {
        CXmlExpEntry* e = static_cast<CXmlExpEntry*>(photoEntries[i]);
        CStringArray path;
        path.Add(constructionName);
        path.Append(e->workKinds);
        HTREEITEM parent = photoRoot;
        for (int j = 0; j < path.GetSize(); ++j) {
            HTREEITEM found = NULL;
            HTREEITEM first = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent);
            for (HTREEITEM c = first; c; c = tree.GetNextSiblingItem(c))
                if (names.count(c) && names[c] == path[j]) {
                    found = c;
                    break;
                }
            if (!found) {
                found = tree.InsertItem(path[j], 0, 1, parent);
                names[found] = path[j];
                counts[found] = 0;
            }
            parent = found;
        }
        // Two photos with the path "N", "A", "B" give "B(2)", while "N" and "A" show 0 unless
        // photos end there.
        counts[parent] += 1;
    }
    // Labels are written last, when all the counts are complete.
    for (auto& kv : names) label(kv.first, kv.second, counts[kv.first], -1);
}
