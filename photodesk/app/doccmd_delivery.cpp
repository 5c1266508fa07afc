// Deliveries of the open construction (photos; completion documents with
// photos) and the checks that go before them: the construction information
// check, the photo information input check and the photo date check.
#include "DocCommands.h"
#include "DocPrograms.h"

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <MessageDlg.h>
#include <Picture.h>
#include <QueryCab.h>
#include <PhotoExport.h>

using namespace doccmd;

namespace {

const char kInterrupted[] = "処理は中断されました。";

// The common message dialog with the caller's button texts.
int Ask3(const char* text, const char* caption, UINT icon, const char* b1, const char* b2, const char* b3)
{
    const char* names[] = {b1, b2, b3};
    return MessageDlg(text, caption, MB_YESNOCANCEL | icon, NULL, names);
}

int Ask2(const char* text, const char* caption, UINT icon, const char* b1, const char* b2)
{
    const char* names[] = {b1, b2, NULL};
    return MessageDlg(text, caption, MB_OKCANCEL | icon, NULL, names);
}

// Photo ids of a query in its order, with the change bits of each cleared.
void CollectFound(CBCabinet* query, CArray<long, long&>& ids)
{
    ids.RemoveAll();
    for (int i = 0; i < query->CountPicAll(); i++) {
        long id = query->ItemIDPicFromAll(i);
        ids.Add(id);
        CPicture* pic = query->ItemPicFromAll(i);
        if (pic) pic->ClrViewTouch();
    }
}

// Whether the photo information sheet saved any of the photos: the change
// bit of the file-list mode there, the other bit elsewhere.
bool AnyTouched(CBCabinet* query, int fileListMode)
{
    for (int i = 0; i < query->CountPicAll(); i++) {
        CPicture* pic = query->ItemPicFromAll(i);
        if (!pic) continue;
        if (fileListMode ? pic->GetSectTouch() : pic->GetViewTouch()) return true;
    }
    return false;
}

}  // namespace

// ---- The construction information check --------------------------------------------

int CQvDBMainDoc::CheckConstructionInfo(CConstruction* pCon, int nPhotoStandard)
{
    if (!pCon) return 0;
    int kind = pCon->GetEnterKbn();
    if (kind == 4 || kind == 8 || kind == 9 || kind == 10) nPhotoStandard = 0;
    for (;;) {
        if (pCon->IsInvalidXmlCon(nPhotoStandard) == 0) return 1;
        CString text;
        if (nPhotoStandard && kind == 2)
            text = "工事情報で、電子化写真データの作成要領(案)に合致しない項目があります。";
        else if (nPhotoStandard)
            text = "工事情報で、デジタル写真管理情報基準(案)に合致しない項目があります。";
        else
            text = "工事情報で、工事完成図書の電子納品要領(案)に合致しない項目があります。";
        text += "作業を継続しますか？";
        int answer = Ask3(text, "工事情報のチェック", MB_ICONINFORMATION, "OK(&O)", "キャンセル(&C)", "工事情報(&E)");
        if (answer == IDYES) return 1;
        if (answer != IDCANCEL) return 0;
        // The question comes back whatever the information dialog answered.
        ShowConstructionInfo(nPhotoStandard ? 0 : 1, TRUE);
    }
}

// ---- The photo information input check ---------------------------------------------

int CQvDBMainDoc::CheckPhotoInput(int bForDelivery)
{
    CConstruction* con = GetConstruction();
    if (!con) return -1;
    docview::HideEditors(this);
    if (!bForDelivery && con->AskXmlExpFilter(1) != 1) return 0;

    CQueryNoInput* query = con->CreateQueryNoInp();
    if (!query) return -1;
    if (query->GetStatus()) {
        con->DeleteQueryNoInp(query);
        if (!bForDelivery) ViewMessage(this, "写真情報の入力チェックは中断されました。", MB_OK);
        return -1;
    }
    int kind = con->GetEnterKbn();
    int n = query->CountPicAll();
    if (n == 0) {
        if (!bForDelivery) {
            const char* text = kind == 2   ? "電子化写真データの作成要領(案)に合致しないデータはありませんでした。"
                               : kind == 4 ? "工事記録写真等撮影要領に合致しないデータはありませんでした。"
                               : kind == 7 ? "「工事写真の撮り方」に合致しないデータはありませんでした。"
                                           : "デジタル写真管理情報基準(案)に合致しないデータはありませんでした。";
            CWnd* owner = docview::Wnd(this);
            ::MessageBox(owner ? owner->GetSafeHwnd() : NULL, text, "写真情報の入力チェック", MB_OK | MB_ICONINFORMATION);
        }
        con->DeleteQueryNoInp(query);
        return 0;
    }
    CString text;
    text.Format(kind == 2   ? "電子化写真データの作成要領(案)に合致しない写真データが%d件ありました。"
                : kind == 4 ? "工事記録写真等撮影要領に合致しない写真データが%d件ありました。"
                : kind == 7 ? "「工事写真の撮り方」に合致しない写真データが%d件ありました。\n写真タイトルは必ず入力してください。"
                            : "デジタル写真管理情報基準(案)に合致しない写真データが%d件ありました。",
                n);
    // Without the photo information sheet there is nothing to edit in, so
    // the edit button is not offered.
    bool canEdit = g_toolDialogs.ShowPicProp != NULL;
    if (bForDelivery) {
        text += "作業を継続しますか？";
        int answer = canEdit ? Ask3(text, "写真情報の入力チェック", MB_ICONINFORMATION, "OK(&O)", "キャンセル(&C)", "編集(&E)")
                             : Ask2(text, "写真情報の入力チェック", MB_ICONINFORMATION, "OK(&O)", "キャンセル(&C)");
        bool ok = canEdit ? answer == IDYES : answer == IDOK;
        bool edit = canEdit && answer == IDCANCEL;
        if (!edit) {
            con->DeleteQueryNoInp(query);
            return ok ? 0 : -1;
        }
    } else {
        if (!canEdit) {
            Ask2(text, "写真情報の入力チェック", MB_ICONINFORMATION, "OK(&O)", NULL);
            con->DeleteQueryNoInp(query);
            return -1;
        }
        if (Ask2(text, "写真情報の入力チェック", MB_ICONINFORMATION, "編集(&E)", "キャンセル(&C)") != IDOK) {
            con->DeleteQueryNoInp(query);
            return -1;
        }
    }
    CArray<long, long&> ids;
    CollectFound(query, ids);
    g_toolDialogs.ShowPicProp(docview::Wnd(this), this, query, ids, 0, 0, 0);
    if (AnyTouched(query, docview::Mode(this) == 5)) {
        docview::LoadCabinet(this);
        con->CountPictureAll();
    }
    con->DeleteQueryNoInp(query);
    return n;
}

// ---- The photo date check -------------------------------------------------------------

int CQvDBMainDoc::CheckPhotoDates(int nConditions)
{
    CConstruction* con = GetConstruction();
    if (!con) return -1;
    docview::HideEditors(this);
    bool interactive = nConditions == -1;
    if (interactive) {
        if (con->AskXmlExpFilter(1) != 1) return 0;
        nConditions = con->GetCondExifDate();
        if (nConditions < 0) return 0;
    }
    CQueryExifDate* query = con->CreateQueryExifDate(nConditions);
    if (!query) return -1;
    if (query->GetStatus()) {
        con->DeleteQueryExifDate(query);
        if (interactive) ViewMessage(this, "写真日付の整合性チェックは中断されました。", MB_OK);
        return -1;
    }
    int n = query->CountPicAll();
    if (n == 0) {
        con->DeleteQueryExifDate(query);
        if (interactive) ViewMessage(this, "写真日付の整合性チェックで該当する写真はありませんでした。", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    CString text;
    text.Format("写真日付の整合性チェックで%d件の写真が抽出されました。", n);
    text += "抽出された写真を非提出にしますか？";
    bool canEdit = g_toolDialogs.ShowPicProp != NULL;
    int answer = canEdit ? Ask3(text, "写真日付の整合性チェック", MB_ICONINFORMATION, "はい(&Y)", "いいえ(&N)", "編集(&E)")
                         : Ask3(text, "写真日付の整合性チェック", MB_ICONINFORMATION, "はい(&Y)", "いいえ(&N)", NULL);
    if (answer == IDYES) {
        query->ClearPictFlag();
        docview::LoadCabinet(this);
        con->CountPictureAll();
        con->DeleteQueryExifDate(query);
        return 0;
    }
    if (answer != IDCANCEL || !canEdit) {
        con->DeleteQueryExifDate(query);
        return 0;
    }
    CArray<long, long&> ids;
    CollectFound(query, ids);
    g_toolDialogs.ShowPicProp(docview::Wnd(this), this, query, ids, 0, 0, 0);
    if (AnyTouched(query, docview::Mode(this) == 5)) {
        docview::LoadCabinet(this);
        con->CountPictureAll();
    }
    con->DeleteQueryExifDate(query);
    return n;
}

// ---- Menu commands of the checks ----------------------------------------------------

void CQvDBMainDoc::OnInputCheck()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    con->SetAccess(ACCESS_INFOCHECK);
    if (OtherUsers(con)) {
        con->ClrAccess(ACCESS_INFOCHECK);
        ViewMessage(this, "他のユーザがアクセス中のため写真情報の入力チェックはできません。", MB_OK);
        return;
    }
    CheckPhotoInput(0);
    con->ClrAccess(ACCESS_INFOCHECK);
}

void CQvDBMainDoc::OnDateCheck()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    con->SetAccess(ACCESS_DATECHECK);
    if (OtherUsers(con)) {
        con->ClrAccess(ACCESS_DATECHECK);
        ViewMessage(this, "他のユーザがアクセス中のため写真日付の整合性チェックはできません。", MB_OK);
        return;
    }
    CheckPhotoDates(-1);
    con->ClrAccess(ACCESS_DATECHECK);
}

// ---- Deliveries --------------------------------------------------------------------------

namespace {

// Clears the delivery mark of a construction when it goes out of scope, so
// that every path out of a delivery command leaves it clear.
class DeliveryMark {
public:
    explicit DeliveryMark(CConstruction* con) : m_con(con), m_set(false) {}
    ~DeliveryMark() { Clear(); }
    void Set()
    {
        m_con->SetAccess(ACCESS_DELIVERY);
        m_set = true;
    }
    void Clear()
    {
        if (m_set) m_con->ClrAccess(ACCESS_DELIVERY);
        m_set = false;
    }

private:
    CConstruction* m_con;
    bool m_set;
};

// The photo date check of a delivery: 0 to go on, -1 to stop.
int DeliveryDateCheck(CQvDBMainDoc* doc, CConstruction* con)
{
    if (AfxMessageBox("写真日付の整合性チェック処理を行いますか？\n\n"
                      "（「いいえ」をクリックすると整合性チェックをスキップすることができます）",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    int cond = con->GetCondExifDate();
    if (cond < 0) return -1;
    int r;
    while ((r = doc->CheckPhotoDates(cond)) > 0) {
    }
    return r < 0 ? -1 : 0;
}

// The photo input check of a delivery, repeated while the user edits.
int DeliveryInputCheck(CQvDBMainDoc* doc)
{
    int r;
    while ((r = doc->CheckPhotoInput(1)) > 0) {
    }
    return r;
}

}  // namespace

// The completion documents' check before their delivery: the standard
// module's check runs on the construction's stored documents, those the
// delivery writes, and what it finds is listed by binder, record and item.
// Where it ran, its result takes the place of the document program's flag
// (which says only whether that program's check was run), so a drawing
// without its reference point is named and never told as "not run". OK
// goes on with an incomplete delivery, as the flag's question let it; the
// question says that the owner's check will refuse it. 1 goes on, 0 stops,
// 2 stops and opens the document management program on the findings.
int CQvDBMainDoc::DocumentsCheck(CConstruction* con)
{
    int check = XmlLibChecks(con);
    if (check == -1)
        return AfxMessageBox("工事完成図書ファイルが作成されていません。\nこのまま実行してもよろしいですか？",
                             MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (check < -1) return 0;
    CString text;
    int found = XmlLibInputCheckText(con, &text);
    // Checked now and nothing found: the flag of an earlier check is moot.
    if (found == 0) return 1;
    if (found > 0) {
        text += "\n「完成図書」で図書管理ツールを起動すると、入力チェックの結果から該当する項目を表示できます。\n"
                "作業を継続しますか？";
    } else if (check == 0) {
        // The module cannot check for us: its flag is all there is.
        text = "工事完成図書ファイルの入力チェックが実行されていません。\n"
               "図書管理ツールを起動して未入力チェックをおこなってください。\n作業を継続しますか？";
    } else if (check == 1) {
        text = "工事完成図書ファイルに未入力または入力誤りの項目があります。作業を継続しますか？";
    } else {
        return 1;
    }
    int answer =
        Ask3(text, "図書管理ツールの入力チェック", MB_ICONINFORMATION, "OK(&O)", "キャンセル(&C)", "完成図書(&E)");
    if (answer == IDYES) return 1;
    return answer == IDCANCEL ? 2 : 0;
}

namespace {

// The export itself; anything but a written delivery is reported.
void Export(CConstruction* con, int kind, CArray<long, long&>& list)
{
    int r = XmlExp(con, kind, &list);
    // The library answers 1 for a written delivery and 0 when it was not
    // written: a failed or refused delivery has then been reported by the
    // library's own progress dialog, so only a negative answer is told here.
    if (r < 0) AfxMessageBox(kInterrupted, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// "工事写真の出力(&P)..."
void CQvDBMainDoc::OnExportPhoto()
{
    RunDeliveryExport(1);
}

// "完成図書の出力(&K)..."
void CQvDBMainDoc::OnExportLib()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CStringArray names;
    CDWordArray counts;
    int info = con->GetDlvFileInfo(names, counts);
    if (names.GetSize() == 0 && info == 2) {
        AfxMessageBox("旧バージョンの完成図書ファイルが存在する工事で提出データを作成することはできません。\n\n"
                      "（一度、該当工事の完成図書ファイルを開くことにより提出データを作成できる形式となります）",
                      MB_OK | MB_ICONSTOP);
        return;
    }
    RunDeliveryExport(0);
}

void CQvDBMainDoc::RunDeliveryExport(int nKind)
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CWaitCursor wait;
    if (con->IsLgcOpen() && m_nDocDeskCon == (int)con->ID()) {
        CString text;
        text.Format("図書管理ツールが起動中は、%sができません。", "提出データの作成");
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return;
    }
    int kind = con->GetEnterKbn();
    bool repair = kind == 7;

    if (nKind == 0) {
        // The completion documents first.
        int check = DocumentsCheck(con);
        if (check == 0) return;
        if (check == 2) {
            StartDocDesk(1);
            return;
        }
    }

    if (nKind == 1 || !repair) {
        if (con->AskXmlExpFilter(0) != 1) return;
    }
    DeliveryMark mark(con);
    mark.Set();
    if (OtherUsers(con)) {
        mark.Clear();
        ShowOtherUser(this, "%sがアクセス中のため提出データ作成はできません。");
        return;
    }
    if (nKind == 1 || !repair) {
        if (DeliveryDateCheck(this, con) < 0) return;
    }

    CArray<long, long&> list;
    if (nKind == 0 && repair) {
        // Building repair works deliver the documents without photos.
        if (AfxMessageBox("工事情報の未入力チェック処理を行いますか？\n"
                          "（「いいえ」をクリックすると未入力チェックをスキップすることができます）\n\n"
                          "※営繕工事の場合、完成図書の出力では工事完成図書データのみ作成し、写真の出力は行いません。\n"
                          "写真を出力する場合には「工事写真の出力(P)」で行ってください。",
                          MB_YESNO | MB_ICONQUESTION) == IDYES &&
            !CheckConstructionInfo(con, 0))
            return;
        Export(con, 0, list);
        return;
    }

    con->GetXmlPic(list, NULL);
    if (nKind == 1 && list.GetSize() == 0) {
        AfxMessageBox("提出用標準データがありません。", MB_OK | MB_ICONSTOP);
        return;
    }
    const char* question = nKind == 1 && repair
                               ? "写真情報の未入力チェック処理を行いますか？\n\n"
                                 "（「いいえ」をクリックすると未入力チェックをスキップすることができます）"
                               : "工事情報・写真情報の未入力チェック処理を行いますか？\n\n"
                                 "（「いいえ」をクリックすると未入力チェックをスキップすることができます）";
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (!(nKind == 1 && repair) && !CheckConstructionInfo(con, nKind == 1 ? 1 : 0)) return;
        if (DeliveryInputCheck(this) < 0) {
            AfxMessageBox(kInterrupted, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    Export(con, nKind, list);
}
