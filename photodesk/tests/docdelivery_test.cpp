// The completion-documents delivery command (完成図書の出力) of the photo
// program on a construction of the general civil works module of 2004, from
// the program folder, on the engine under test: before anything is written
// the module's check runs on the data the delivery would write, and the
// question names what is missing by binder, record and item, says that the
// owner's check would refuse the delivery, and leaves the delivery folder
// empty when the user stops there.
#include <afxtesthook.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Construction.h"
#include "ExactTree.h"
#include "KitEndToEnd.h"
#include "KitTestSupport.h"
#include "NodeOb.h"
#include "QvDBMainDoc.h"
#include "WriteXml.h"
#include "fixture.h"

namespace fs = std::filesystem;
using kittest::Add;
using kittest::Win;

namespace {

const char kQuestion[] = "図書管理ツールの入力チェック";
const char kNotPassing[] = "このまま出力すると、発注者の電子納品チェックで不合格になります。";

class DocumentsDelivery : public kittest::EndToEnd {
 protected:
  DocumentsDelivery() : EndToEnd("docsdlv") {}
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(std::get<0>(GetParam()));
    program.Put("libTerrak.so", program.oldBin + "/libTerrak.so");
    ASSERT_NO_FATAL_FAILURE(Open("terrak", "Terrak"));
    m_con = db->Construction(0, u8"完成図書工事");
    // The construction holds every item its index asks of it, so that what
    // the check names is the documents' alone.
    const char* const info[][2] = {
        {u8"発注年度", u8"2024"}, {u8"工事番号", u8"20240001"}, {u8"路線水系名等", u8"一級河川○○川"},
        {u8"住所1", u8"東京都千代田区"}, {u8"工期開始日", u8"20240401"}, {u8"工期終了日", u8"20250331"},
        {u8"発注者-大分類", u8"国土交通省"}, {u8"発注者-中分類", u8"関東地方整備局"},
        {u8"発注者-小分類", u8"○○河川事務所"}, {u8"発注者コード", u8"12345678"}, {u8"請負者名", u8"見本建設株式会社"},
        {u8"工事分野", u8"河川"}, {u8"工事業種", u8"一般土木工事"}, {u8"工種1", u8"護岸工"}, {u8"工法型式1", u8"ブロック積"},
        {u8"住所コード1", u8"13101"}, {u8"工事内容", u8"護岸工 延長 120m"}, {u8"請負者コード", u8"123456789"},
        {u8"発注者名称", u8"国土交通省関東地方整備局○○河川事務所"}, {u8"契約金額", u8"12345000"},
        {u8"CORINSバージョン番号", u8"6.0"}, {u8"測地系", u8"01"}};
    for (const auto& f : info) db->SetConstructionField(m_con, f[0], f[1]);
    CConstruction* c = db->Open(m_con);
    ASSERT_TRUE(c);
    c->SetTekiyoKijyun("国土交通省(一般土木H16)");
    ASSERT_EQ(CString("TERRAK"), c->GetCriterionName());
  }

  CNodeOb* Binder(CNodeOb* pTree, const char* kind) {
    CNodeOb* pList = pTree->GetChild("完成図書データ");
    for (int i = 0; pList && i < pList->GetChildCnt(); ++i)
      if (kittest::AttOf(pList->GetChild(i), "data_name") == kind) return pList->GetChild(i);
    return nullptr;
  }

  // The module's empty tree with what `plant` adds, as the construction's
  // data tree file.
  void Documents(const std::function<void(CNodeOb*)>& plant) {
    std::unique_ptr<CNodeOb> pTree = EmptyTree("6");
    ASSERT_TRUE(pTree);
    plant(pTree.get());
    fs::create_directories(Con(m_con));
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(m_con)), 0));
  }

  // A meeting record with its original file; `title` is its 打合せ簿名称.
  void Meeting(CNodeOb* pTree, const char* title) {
    CNodeOb* m = Add(Binder(pTree, "meet"), "打合せ簿情報");
    m->AddAtt(CString("item_type"), CString("hyoudai"));
    m->AddAtt(CString("folder_name"), CString("00000"));
    Add(m, "シリアル番号", "1");
    Add(m, "打合せ簿種類", "協議");
    Add(m, "打合せ簿名称", title);
    Add(m, "発行日付", "2026-04-01");
    CNodeOb* o = Add(m, "オリジナルファイル情報");
    Add(o, "打合せ簿オリジナルファイル名", "kyogi.pdf");
    Add(o, "打合せ簿オリジナルファイル日本語名", "協議");
    Add(o, "打合せ簿オリジナルファイル作成ソフトバージョン情報", "WORD2003");
    Add(o, "オリジナルファイル内容", "内容");
    Add(o, "file_path", Rel(m_con, "MEET\\00000\\kyogi.pdf").c_str());
    pet::WriteText(Con(m_con) + "/MEET/00000/kyogi.pdf", "meet pdf");
  }

  // A plan view (平面図) of the order drawings with 測地系 only: no
  // latitude and longitude, no plane coordinates.
  void PlanViewWithoutItsPoint(CNodeOb* pTree) {
    CNodeOb* d = Add(Binder(pTree, "drawings"), "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", "計画平面図");
    // The kind first: the element's attributes go before its text.
    CNodeOb* file = Add(d, "図面ファイル名");
    file->AddAtt(CString("図面種類"), CString("PL"));
    file->AddChild(CString("D0PL001Z.P21"), static_cast<UINT>(CNodeOb::NODE_TEXT));
    Add(d, "作成者名", "設計室");
    Add(d, "縮尺", "1:500");
    Add(d, "file_path", Rel(m_con, "DRAWINGS\\D0PL001Z.P21").c_str());
    Add(d, "対象工種-数値", "1");
    Add(d, "対象工種-概要", "道路改良");
    Add(Add(d, "基準点情報"), "測地系", "01");
    pet::WriteText(Con(m_con) + "/DRAWINGS/D0PL001Z.P21", "drawing");
  }

  // The command as its menu item runs it; the documents question is
  // answered with `answer` (IDYES: OK, IDNO: キャンセル) and any other
  // dialog (the photo filter, the wizard) is cancelled.
  std::string RunCommand(int answer) {
    hook.Clear();
    m_question.clear();
    hook.AnswerDialog(1000, [this, answer](CDialog* d) {
      CString text;
      d->GetWindowText(text);
      if (text == kQuestion) m_question = pet::Utf8(std::string(LastText(d)));
      return answer;
    });
    hook.AnswerDialog(0, IDCANCEL);
    CQvDBMainDoc doc;
    doc.m_pCon = db->Open(m_con);
    doc.m_pEnt = db->Enterprise();
    doc.m_nEnt = static_cast<int>(db->Business());
    doc.m_nCon = static_cast<int>(m_con);
    // 33036 完成図書の出力 through the document's command map.
    EXPECT_TRUE(doc.OnCmdMsg(33036, CN_COMMAND, nullptr, nullptr));
    doc.m_pCon = nullptr;
    doc.m_pEnt = nullptr;
    return m_question;
  }
  // The longest static text of the message dialog: its message.
  static CString LastText(CDialog* d) {
    CString best;
    for (CWnd* w = d->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
      CString t;
      w->GetWindowText(t);
      if (t.GetLength() > best.GetLength()) best = t;
    }
    return best;
  }
  bool DeliveryFolderEmpty() const { return !fs::exists(out.path) || fs::is_empty(out.path); }
  bool DialogShown(const char* className) {
    for (const auto& r : hook.Shown())
      if (r.className == className) return true;
    return false;
  }

  long m_con = 0;
  std::string m_question;
};

// A meeting record whose title was blanked is named in the question by its
// binder, its place in the list and the item; キャンセル stops before the
// photo filter and the wizard, and nothing is written.
TEST_P(DocumentsDelivery, BlankedTitleIsNamedAndRefusingWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(Documents([this](CNodeOb* p) { Meeting(p, ""); }));
  std::string q = RunCommand(IDNO);
  ASSERT_FALSE(q.empty()) << "no documents question:\n" << Shown();
  EXPECT_NE(std::string::npos, q.find(u8"打合せ簿 1件目（名称なし） の 打合せ簿名称")) << q;
  EXPECT_NE(std::string::npos, q.find(pet::Utf8(kNotPassing))) << q;
  EXPECT_EQ(std::string::npos, q.find(u8"実行されていません")) << q;
  EXPECT_FALSE(DialogShown("CXmlExpWizard")) << Shown();
  EXPECT_EQ(1u, hook.Shown().size()) << "asked more than the documents question:\n" << Shown();
  EXPECT_TRUE(DeliveryFolderEmpty());
}

// The drawing check's finding is the question's, not "the check was not
// run"; with OK the delivery goes on to the photo filter.
TEST_P(DocumentsDelivery, DrawingFindingIsNamedAsWhatItIs) {
  ASSERT_NO_FATAL_FAILURE(Documents([this](CNodeOb* p) { PlanViewWithoutItsPoint(p); }));
  std::string q = RunCommand(IDYES);
  ASSERT_FALSE(q.empty()) << "no documents question:\n" << Shown();
  EXPECT_NE(std::string::npos, q.find(u8"1件目「計画平面図」 の 図面ファイル名：「位置図」「平面図」「一般図」の場合は"))
      << q;
  EXPECT_EQ(std::string::npos, q.find(u8"実行されていません")) << q;
  EXPECT_NE(std::string::npos, q.find(pet::Utf8(kNotPassing))) << q;
  // OK went on: the next thing asked is the photo filter, before any write.
  ASSERT_GE(hook.Shown().size(), 2u) << Shown();
  EXPECT_TRUE(DeliveryFolderEmpty());
}

// Documents the check finds complete go on without the question (the check
// has just been run, whatever the flag of an earlier one says).
TEST_P(DocumentsDelivery, CompleteDocumentsAreNotQuestioned) {
  ASSERT_NO_FATAL_FAILURE(Documents([](CNodeOb*) {}));
  std::string q = RunCommand(IDNO);
  EXPECT_TRUE(q.empty()) << q;
  EXPECT_FALSE(hook.Shown().empty()) << "the delivery did not go on";
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentsDelivery,
                         testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(0)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>& info) {
                           return dbms_testing::EngineName(
                               testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), info.index));
                         });

}  // namespace
