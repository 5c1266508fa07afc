// The import of delivered photo data: the entry, the preparation, the
// reading of the delivery's files, the choice of the target construction
// and the completion documents through the standard module.
#include "ImpJob.h"

#include <afxdlgs.h>
#include <afxwin.h>
#include <rc/resources.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "Construction.h"
#include "CopyDlg.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "FolderTables.h"
#include "ImpModel.h"
#include "ImpSax.h"
#include "ReadXml.h"
#include "ModuleSet.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "PhotoExport.h"
#include "Settings.h"
#include "ShareDB.h"
#include "ApiDialogs.h"
#include "win/codepage.h"
#include "win/pathmap.h"

namespace {


const char* const kReadFailed = "XMLファイルの読込みに失敗しました。XMLファイルの内容を確認してください。";

std::atomic<bool> g_importRunning{false};
long g_target = -1;

void CopyPath(char* out, const char* in)
{
    size_t n = in ? strnlen(in, MAX_PATH - 1) : 0;
    if (n) memcpy(out, in, n);
    out[n] = 0;
}

CString FolderOf(const char* path)
{
    char folder[MAX_PATH] = "";
    spltpath(folder, path);
    return folder;
}

using pe::Exists;
using pe::Join;

using pe::FileHead;

// The text of the first element of that name near the head of a delivered
// XML file (a binder's common information and an index's basic information
// come before their items); empty when the file or the element is missing.
CString HeadText(const CString& path, const char* element)
{
    const std::string head = FileHead(path, 65536);
    std::string open = std::string("<") + element + ">";
    size_t at = head.find(open);
    if (at == std::string::npos) return CString();
    at += open.size();
    size_t end = head.find('<', at);
    if (end == std::string::npos) return CString();
    CString text(head.c_str() + at, (int)(end - at));
    text.TrimLeft();
    text.TrimRight();
    return text;
}

const int kKindDrawingf = 4;  // the completion drawings of the folder sets that have them

// The applied standards a delivery laid out in the folder set of `layout`
// states, the most telling first: the drawings' common information, which
// the standard module that made the documents writes, then the index.
void DeliveredGuidelines(const char* root, int layout, CStringArray& texts)
{
    texts.RemoveAll();
    for (int kind : {int(pe::kKindDrawings), kKindDrawingf, int(pe::kKindIndex)}) {
        const pe::FolderRow& row = pe::Row(layout, kind);
        if (!row.folder || !*row.xml) continue;
        CString file = *row.folder ? Join(Join(root, row.folder), CString(row.xml) + ".XML")
                                   : Join(root, CString(row.xml) + ".XML");
        CString text = HeadText(file, "適用要領基準");
        if (!text.IsEmpty()) texts.Add(text);
    }
}

// The standard list's entry of a standard code; -1 when the list has none
// or several (the code alone does not tell them apart).
int StandardOfCode(CConstruction* con, const CString& code)
{
    CArray<KIJYUNINFO, KIJYUNINFO&>& list = *con->GetKijyunArray();
    int found = -1;
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i].strCriterion != code) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

// The standard a delivery laid out in the folder set of `layout` was made
// under: the one whose module writes the applied standard the delivery
// states. Several standards share a folder set (a later edition delivers in
// an earlier owner's), so the index DTD alone cannot tell them apart. -1
// when the delivery does not tell, or two modules claim its text.
int DeliveredStandard(CConstruction* con, const char* root, int layout)
{
    CStringArray texts;
    DeliveredGuidelines(root, layout, texts);
    if (texts.GetSize() == 0) return -1;
    CXmlOutModuleSet modules(0, "");
    if (!modules.Scan()) return -1;
    for (int t = 0; t < texts.GetSize(); ++t) {
        int found = -1;
        for (int i = 0; i < modules.m_nCount; ++i) {
            const CXmlOutModule& m = modules.m_pEntries[i];
            if (!m.module || !m.GetCriterion) continue;
            auto applied = (PFN_DLLAppliedStandard)GetProcAddress(m.module, "DLLAppliedStandard");
            if (!applied || applied() != texts[t]) continue;
            int standard = StandardOfCode(con, m.GetCriterion());
            if (standard < 0 || standard == found) continue;
            if (found >= 0) return -1;
            found = standard;
        }
        if (found >= 0) return found;
    }
    return -1;
}

// Asks which of the standards `candidates` (entries of the construction's
// standard list) a delivery was made under; the only one without asking.
// -1 when the user cancelled or there is none.
int AskStandard(CConstruction* con, const CArray<int, int>& candidates)
{
    if (candidates.GetSize() == 0) return -1;
    if (candidates.GetSize() == 1) return candidates[0];
    CArray<KIJYUNINFO, KIJYUNINFO&>& list = *con->GetKijyunArray();
    CStringArray texts;
    for (int i = 0; i < candidates.GetSize(); ++i) {
        const KIJYUNINFO& k = list[candidates[i]];
        CString text;
        for (int c = 0; k.pCategory && c < k.pCategory->GetSize(); ++c) text += k.pCategory->GetAt(c) + " ";
        texts.Add(text + k.strName);
    }
    CDlgSelKijyun dlg(CWnd::FromHandle(GetForegroundWindow()), texts);
    if (dlg.DoModal() != IDOK || dlg.m_nSelect < 0 || dlg.m_nSelect >= candidates.GetSize()) return -1;
    return candidates[dlg.m_nSelect];
}

// The standards whose deliveries state the applied standard `stated`; with
// an empty text, every standard of the list.
void StandardsStating(CConstruction* con, const CString& stated, CArray<int, int>& out)
{
    out.RemoveAll();
    CArray<KIJYUNINFO, KIJYUNINFO&>& list = *con->GetKijyunArray();
    for (int i = 0; i < list.GetSize(); ++i)
        if (stated.IsEmpty() || pe::AppliedStandard(list[i]) == stated) out.Add(i);
}

// Whether a folder holds photos delivered as a folder tree of their own:
// a photo beside a text file of the same name, and no XML anywhere below
// (the building works' photo-only delivery names its folders after the
// construction and the photo boxes and carries no PHOTO.XML to read).
bool TitledPhotoTree(const CString& folder)
{
    namespace fs = std::filesystem;
    std::string root = win::ToLinuxPath(folder);
    std::error_code ec;
    // A folder named that is not there (PHOTO\ of a delivery without one):
    // the delivery's own folder above it.
    while (!root.empty() && root != "/" && !fs::is_directory(root, ec)) {
        fs::path p = fs::path(root);
        root = (p.has_filename() ? p : p.parent_path()).parent_path().string();
    }
    if (root.empty() || root == "/") return false;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    bool pair = false;
    for (int n = 0; !ec && it != end && n < 20000; it.increment(ec), ++n) {
        if (it.depth() >= 4) it.disable_recursion_pending();
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        for (char& c : ext) c = (char)toupper((unsigned char)c);
        if (ext == ".XML") return false;
        if (ext == ".JPG" && !pair) {
            fs::path text = it->path();
            pair = fs::exists(text.replace_extension(".TXT"), ec) || fs::exists(text.replace_extension(".txt"), ec);
        }
    }
    return pair && !ec;
}

}  // namespace

namespace pe {
long& ImportTarget() { return g_target; }
}  // namespace pe

// ---- the job ------------------------------------------------------------------------

CXmlImpJob::CXmlImpJob() { drawings.InitHashTable(10); }

CXmlImpJob::~CXmlImpJob()
{
    if (textOpen) textFile.Close();
    // The drawing records made by this import go with it.
    for (POSITION pos = drawings.GetStartPosition(); pos;) {
        CString name;
        void* draft = NULL;
        drawings.GetNextAssoc(pos, name, draft);
        delete static_cast<CDBRecord*>(draft);
    }
    pe::Import().photos.clear();
}

void CXmlImpJob::MakeSubFolderPaths(int)
{
    addpath(photoPicPath, photoFolderPath, "PIC");
    addpath(photoDraPath, photoFolderPath, "DRA");
}

int CXmlImpJob::OpenTextFile()
{
    if (textOpen) textFile.Close();
    textOpen = textFile.Open(xmlPath, CFile::modeRead | CFile::shareDenyNone);
    return textOpen;
}

void CXmlImpJob::SetPhotoFolder(const char* folder)
{
    CString f = folder;
    path::AddPathDelimiter(f);
    CopyPath(photoFolderPath, f);
    MakeSubFolderPaths(0);
}

int CXmlImpJob::Box(const char* text, UINT flags, const char* caption)
{
    // Nothing waits for an answer inside a batch: the photos written so far
    // are committed first, and the database is free for others meanwhile.
    CommitBatch();
    HWND owner = ProgressWindow();
    if (!owner) owner = ::GetForegroundWindow();
    return ::MessageBox(owner, text, caption ? caption : AfxGetAppName(), flags);
}

void CXmlImpJob::SetUp(int importKind, const char* chosen)
{
    pe::Import().Reset();
    kind = importKind;
    writtenCount = 0;
    CString folder = FolderOf(chosen);
    if (kind == 1) {
        CopyPath(indexFolder, folder);
        CopyPath(xmlPath, folder + "PHOTO\\PHOTO.XML");
        SetPhotoFolder(folder + "PHOTO\\");
    } else {
        CopyPath(xmlPath, chosen);
        CopyPath(indexFolder, folder + "..\\");
        SetPhotoFolder(folder);
    }
    CopyPath(textFilePath, xmlPath);
    OpenTextFile();
}

int CXmlImpJob::DetectStandard()
{
    struct Probe {
        bool indexOnly;
        bool inIndex;  // index folder, else photo folder
        const char* name;
        int standard;
    } probes[] = {{true, true, "INDEC02N.DTD", 2},  {true, true, "INDE_C01.DTD", 6},  {true, true, "IDXC_B01.DTD", 7},
                  {false, false, "PHOTO02N.DTD", 2}, {false, false, "..\\AQUOR_K.XML", 3},
                  {false, false, "..\\PHOTO_JH.XML", 4}, {false, true, "INDE_C03.DTD", 8},
                  {false, true, "IND_EC03.DTD", 9},  {false, true, "IND_MC01.DTD", 10}};
    for (const Probe& p : probes) {
        if (p.indexOnly && kind != 1) continue;
        CString path = p.inIndex ? Join(indexFolder, p.name) : CString(photoFolderPath) + p.name;
        if (Exists(path)) return p.standard;
    }
    return 0;
}

int CXmlImpJob::Prepare()
{
    int count = 0;
    if (textOpen) {
        textFile.SeekToBegin();
        while (SerchStr(textFile, "写真情報")) ++count;
    } else if (kind == 0) {
        AfxMessageBox(pe::Str(IDS_CANNOTOPEN), MB_OK);
        return 0;
    }
    if (textOpen && count == 0) {
        AfxMessageBox(pe::Str(IDS_NOREGDATA), MB_OK);
        if (kind == 0) return 0;
    }
    if (count > 0 && !pe::ReadDeliveryDtd(textFile, photoFolderPath)) return 0;
    totalCount = count;
    return 1;
}

int CXmlImpJob::ReadIndex(const CString& path)
{
    CImpSaxReader reader(path);
    reader.Reset();
    reader.SetCallback(IndexLeafProc);
    return reader.Parse();
}

int CXmlImpJob::ReadPhotoXml(const CString& path)
{
    CImpSaxReader reader(path);
    reader.Reset();
    reader.SetCallback(PicLeafProc);
    return reader.Parse();
}

namespace {

// Why the first XML file of a delivery's folder and its sub-folders that
// cannot be read fails (a code Shift_JIS leaves unassigned, or a file that
// is not well-formed), in words for the user; empty when every one reads.
// These are the completion documents' files, which the document modules
// read later, after the photos are written.
CString UnreadableFileInDelivery(const CString& folder)
{
    std::string root = win::ToLinuxPath(folder);
    std::error_code ec;
    if (root.empty() || !std::filesystem::is_directory(root, ec)) return CString();
    auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::none, ec);
    // The walk is bounded by the XML files it reads; the documents' own
    // files (tens of thousands in a large delivery) only pass by.
    int xmlFiles = 0;
    for (long seen = 0; !ec && it != std::filesystem::recursive_directory_iterator() && seen < 2000000 && xmlFiles < 10000;
         it.increment(ec), ++seen) {
        if (it.depth() > 3) {
            it.disable_recursion_pending();
            continue;
        }
        std::string ext = it->path().extension().string();
        for (char& c : ext) c = (char)toupper((unsigned char)c);
        if (ext != ".XML" || !it->is_regular_file(ec)) continue;
        ++xmlFiles;
        const CString path = win::ToWindowsPath(it->path().string()).c_str();
        // The reader refuses a code Shift_JIS leaves unassigned itself: the
        // bytes are scanned for where it stands only once a read failed,
        // not for each of a delivery's files that read. The file is only
        // checked here (the modules read it for real later): no tree is made.
        CReadXml reader;
        if (!reader.CheckFileSax(path)) {
            CString code = CReadXml::UnassignedCodeIn(path, "写真ファイル名", "写真");
            if (!code.IsEmpty()) return code;
            std::error_code rel;
            CString shown = std::filesystem::relative(it->path(), root, rel).string().c_str();
            shown.Replace('/', '\\');
            return reader.FailureText(path, rel ? nullptr : (LPCTSTR)shown);
        }
    }
    return CString();
}

}  // namespace

void CXmlImpJob::ReadFailed(const CString& path)
{
    CString text = kReadFailed;
    CString code = CReadXml::UnassignedCodeIn(path, "写真ファイル名", "写真");
    if (!code.IsEmpty()) text += "\n\n" + code + "\n何も読み込んでいません。";
    Box(text, MB_OK | MB_ICONWARNING);
}

int CXmlImpJob::Main()
{
    pe::ImportModel& m = pe::Import();
    m.standard = DetectStandard();
    CString photoXml = Join(photoFolderPath, "PHOTO.XML");
    if (kind == 1) {
        const CString index = Join(indexFolder, m.standard == 9 ? "INDEX_EC.XML" : "INDEX_C.XML");
        if (!ReadIndex(index)) {
            ReadFailed(index);
            return 0;
        }
        // A document file that holds a code Shift_JIS leaves unassigned, or
        // is not well-formed, would be refused by its module after the
        // photos are in: the delivery is refused before anything is read.
        CString code = UnreadableFileInDelivery(indexFolder);
        if (!code.IsEmpty()) {
            Box(CString(kReadFailed) + "\n\n" + code + "\n何も読み込んでいません。", MB_OK | MB_ICONWARNING);
            return 0;
        }
        if (m.mediaTotal > 1 &&
            Box("現在のバージョンでは、メディア分割されている提出データの読み込みに対応していないため、すべてのデータを"
                "読み込みできない場合があります。\nこのまま処理を続行してもよろしいですか？",
                MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
            return 0;
        // A PHOTO.XML that cannot be read whole brings nothing in: the
        // photos read before the fault would come without the rest.
        if (Exists(photoXml) && !ReadPhotoXml(photoXml)) {
            ReadFailed(photoXml);
            return 0;
        }
    } else {
        CString jh = CString(photoFolderPath) + "..\\PHOTO_JH.XML";
        CString index = Exists(jh) ? jh
                        : CString(photoFolderPath) + (m.standard == 9 ? "..\\INDEX_EC.XML" : "..\\INDEX_C.XML");
        if (Exists(index) && !ReadIndex(index)) {
            ReadFailed(index);
            return 0;
        }
        if (!ReadPhotoXml(photoXml)) {
            ReadFailed(photoXml);
            return 0;
        }
    }
    SetItemText("デジタル写真");
    if (!ChooseConstruction()) return 0;
    char current[MAX_PATH] = "";
    GetCurrentDirectory(MAX_PATH, current);
    SetCurrentDirectory(photoFolderPath);
    int photos = WritePics();
    if (!photos) return 0;
    SetCurrentDirectory(current);
    if (kind == 1) return Documents();
    return photos;
}

// ---- the target construction ---------------------------------------------------------

namespace {

bool InUse(CConstruction* con)
{
    if (!con || con->ID() == 0) return false;
    CString condition;
    condition.Format("%s = %d", "CON_RECNO", (int)con->ID());
    int users = CDBSystem::GetCountUserTbl(condition);
    if (users > 0) return true;
    CString holder;
    return users == 0 && con->IsDlvFileLocked(holder);
}

}  // namespace

int CXmlImpJob::ChooseConstruction()
{
    pe::ImportModel& m = pe::Import();
    int row = m.con.GetNames().Find("工事名称");
    CString name = row >= 0 ? m.con.GetValues().Get(row, 0) : CString();
    if (name.IsEmpty()) name = "不明工事";
    long& target = pe::ImportTarget();
    CString text;
    if (target >= 0) {
        CConstruction* con = business->FindByID((int)target);
        if (!con) return 0;
        text.Format("現在編集中の工事に以下の内容の提出データを取り込みます。\n処理実行後は工事を元に戻すことはできません。"
                    "必要であれば工事のバックアップをとってください。（推奨）\n\n\t工事名『%s』\n\t写真枚数 【%d】\n\n"
                    "処理を実行してもよろしいですか？",
                    (LPCTSTR)name, (int)m.photos.size());
        if (Box(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONINFORMATION) != IDYES) {
            target = -1;
            return 0;
        }
        construction = con;
        return 1;
    }
    text.Format("工事名『%s』の提出データを読み込みます。よろしいですか？", (LPCTSTR)name);
    if (Box(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONINFORMATION) != IDYES) return 0;
    CConstruction* same = business->FindByName(name);
    if (same) {
        if (InUse(same)) {
            Box(pe::Str(IDS_CONINUSE), MB_OK | MB_ICONWARNING);
            return 0;
        }
        const char* warning =
            kind == 1 ? "既に同名の工事が存在します。\n現在の工事内容は読み込む提出データの内容に書き換えられます。\n"
                        "（【注意!!】完成図書ファイルに日常管理フォルダがある場合は空になります。）\n"
                        "処理を続行してもよろしいですか？"
                      : "既に同名の工事が存在します。\n現在の工事の工事写真は読み込む提出データの内容に書き換えられます。\n"
                        "（※完成図書ファイルの内容は上書きされずに残ります。）\n処理を続行してもよろしいですか？";
        if (Box(warning, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES) return 0;
        if (Box("現在編集中の工事内容は読み込む提出データに書き換えられ、元に戻すことはできません。\n"
                "本当に実行してもよろしいですか？",
                MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES)
            return 0;
    }
    CConstruction* con = business->CreateXmlCon(name, kind == 0 ? 1 : 0);
    if (!con) return 0;
    int category;
    if (same && kind == 0) {
        category = con->GetEnterKbn();
    } else if (int standard = DeliveredStandard(con, indexFolder, m.standard); standard >= 0) {
        // The standard the delivery states it was made under; its own
        // category decides what of the construction's records are written.
        con->SetTekiyoKijyun(con->GetKijyunArray()->GetAt(standard).strKey);
        category = con->GetEnterKbn();
    } else {
        // A photo-only delivery names no module's documents: the applied
        // standard its PHOTO.XML states tells the standard (asked among those
        // that state the same text). A delivery that states nothing, and
        // whose files name no category either, may be of any standard of the
        // list; otherwise the standard of its folder set's category.
        CString stated = HeadText(Join(photoFolderPath, "PHOTO.XML"), "適用要領基準");
        CArray<int, int> candidates;
        if (!stated.IsEmpty() || m.standard == 0) StandardsStating(con, stated, candidates);
        int chosen = -1;
        if (candidates.GetSize() > 0) {
            chosen = AskStandard(con, candidates);
            if (chosen >= 0) con->SetTekiyoKijyun(con->GetKijyunArray()->GetAt(chosen).strKey);
        } else if (con->SetKijyunFromEnterKbn(m.standard)) {
            chosen = 0;
        }
        if (chosen < 0) {
            business->DeleteItem(con, 0);
            return 0;
        }
        category = con->GetEnterKbn();
    }
    if (InUse(con)) {
        Box(pe::Str(IDS_CONINUSE), MB_OK | MB_ICONWARNING);
        return 0;
    }
    target = con->ID();
    construction = con;
    con->Init(1, 1);
    int ok = WriteCon(con);
    if (ok && (category == 7 || category == 10)) ok = WriteIns(con, category);
    if (ok && (category == 8 || category == 9)) {
        ok = WriteRou(con);
        if (ok && con->m_aryRou.GetSize() == 0) con->CreateRou();
    }
    if (ok && CShareDB::IsCurDBLocal() && !CShareDB::IsDBShared()) con->SetAccess(1);
    con->Exit();
    return ok;
}

// ---- completion documents -----------------------------------------------------------

namespace {

int ImportProgress(long user, CString status, CString, int position, int total, int)
{
    CXmlImpJob* job = reinterpret_cast<CXmlImpJob*>(user);
    if (!job) return -1;
    if (position == 0 && total == 0) {
        job->SetItemText(status);
    } else if (total > 0) {
        job->totalCount = total;
    }
    if (!job->running) return -1;
    if (position > 0) job->SetProgress(position);
    return 0;
}

}  // namespace

int CXmlImpJob::Documents()
{
    CConstruction* con = business->FindByID((int)pe::ImportTarget());
    if (!con) return 0;
    con->Init(0, 1);
    CString criterion = con->GetCriterionName();
    con->Exit();
    CXmlInModuleSet modules(con->ID(), indexFolder, criterion);
    if (modules.Select() <= 0) {
        modules.Exit();
        Box("図書管理ツールDLLファイルの初期化に失敗しました。", MB_OK | MB_ICONWARNING);
        return 0;
    }
    int r = modules.ChkStructure();
    if (r <= 0) {
        CString text;
        text.Format("指定された提出データのファイル構成が%sの基準と異なります。", (LPCTSTR)criterion);
        Box(text, MB_OK | MB_ICONWARNING);
    } else {
        r = modules.CreateDir();
        if (r <= 0) {
            Box("完成図書のフォルダ作成に失敗しました。", MB_OK | MB_ICONWARNING);
        } else {
            r = modules.ImportStart(ImportProgress, reinterpret_cast<long>(this));
            if (r <= 0) Box("完成図書の提出データ読込み中にエラーが発生しました。", MB_OK | MB_ICONWARNING);
        }
    }
    modules.Exit();
    return r > 0;
}

// ---- the worker and the entry -------------------------------------------------------

UINT ImportWorker(LPVOID param)
{
    CXmlImpJob* job = static_cast<CXmlImpJob*>(param);
    int ok = job->Main();
    job->StopAnimation();
    if (ok) {
        job->ShowMessageId(job->kind == 1 ? IDS_IMPORTDONE_DOCS : IDS_IMPORTDONE_PHOTO, MB_OK | MB_ICONINFORMATION);
    } else {
        job->MarkFailed();
        job->ShowMessageId(IDS_ABORTED, MB_OK);
    }
    if (job->textOpen) {
        job->textFile.Close();
        job->textOpen = FALSE;
    }
    job->DetachAndClose();
    delete job;
    return 0;
}

namespace {

int RunImport(CEnterprise* business, int kind, const char* chosen)
{
    CXmlImpJob* job = new CXmlImpJob;
    job->SetUp(kind, chosen);
    job->business = business;
    if (!job->Prepare()) {
        delete job;
        return 0;
    }
    CXmlCopyDlg dlg(ImportWorker, job);
    return dlg.DoModal() == IDOK;
}

}  // namespace

extern "C" int XmlImp(CEnterprise* business, long* construction, int, int kind, int)
{
    rc::ModuleScope resources(rc::ThisModule());
    CString home = GetHomeDir();
    path::RemovePathDelimiter(home);
    if (!business) {
        AfxMessageBox(pe::Str(IDS_NOBUSINESS), MB_OK);
        return 0;
    }
    // One import at a time: its model is the process's.
    bool idle = false;
    if (!g_importRunning.compare_exchange_strong(idle, true)) {
        AfxMessageBox("提出データの読込みは既に実行中です。", MB_OK);
        return 0;
    }
    struct Release {
        ~Release() { g_importRunning = false; }
    } release;
    CString last = GetXmlDirsRegData("ImPath");
    path::AddPathDelimiter(last);
    CFileDialog dlg(TRUE, NULL, last + (kind == 1 ? "INDEX_C.XML" : "PHOTO.XML"), 0x206,
                    "XML Files (*.xml)|*.xml|All Files (*.*)|*.*||");
    if (dlg.DoModal() != IDOK) {
        if (construction) *construction = -1;
        return 0;
    }
    CString chosen = dlg.GetPathName();
    CString file = dlg.GetFileName();
    CString picked = chosen;  // the file the import reads
    if (kind == 0 && !(file.CompareNoCase("PHOTO.XML") == 0 && Exists(chosen)) && TitledPhotoTree(FolderOf(chosen))) {
        // Nothing of such a delivery says what a photo's information is
        // but its folder and file names: there is no reader for it.
        AfxMessageBox("選択されたフォルダの提出データにはPHOTO.XMLがありません。\n"
                      "写真をフォルダと説明文のTXTファイルで整理した提出データ（営繕工事の写真）は読み込めません。",
                      MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (kind == 1) {
        if (file.CompareNoCase("INDEX_C.XML") != 0 && file.CompareNoCase("INDEX_EC.XML") != 0) {
            AfxMessageBox("INDEX_C.XMLまたはINDEX_EC.XMLファイルを指定してください。", MB_OK);
            return 0;
        }
    } else if (file.CompareNoCase("PHOTO.XML") != 0) {
        // A delivery's index file stands for the delivery it heads: its
        // photos are the PHOTO.XML of its PHOTO folder.
        CString photos = FolderOf(chosen) + "PHOTO\\PHOTO.XML";
        bool index = file.CompareNoCase("INDEX_C.XML") == 0 || file.CompareNoCase("INDEX_EC.XML") == 0 ||
                     file.CompareNoCase("PHOTO_JH.XML") == 0;
        if (!index || !Exists(photos)) {
            AfxMessageBox("PHOTO.XMLファイルを指定してください。", MB_OK);
            return 0;
        }
        picked = photos;
    }
    SetCurrentDirectory(home);
    business->Init(0);
    g_target = construction ? *construction : -1;
    int r = RunImport(business, kind, picked);
    business->Exit();
    if (construction) *construction = g_target;
    SetXmlDirsRegData(FolderOf(chosen), "ImPath");
    return r;
}
