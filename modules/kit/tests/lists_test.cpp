// Every drop-down list of the attribute pages holds the items its standard
// gives: the document program opens a construction of each standard module,
// each binder's attribute view is shown by a click on the binder, and every
// drop-down of its pages is read as the user sees it (the combo box's own
// items). The expected items come from the module's control definition file
// read here as plain XML, not through the system's control reader; the
// drop-downs whose items only the definition gives (the drawing file name
// parts, the meeting record's kind, division, author and addressee, the kind
// of another document, the layer name's parts) must hold a list at all. The
// options dialog's pages and the layer name dialog of the drawings' layer
// page are checked the same way against the data kind "etc".
#include <afxtesthook.h>

#include <BaseDoc.h>
#include <NodeOb.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClrCtrls.h"
#include "KitDeskTest.h"
#include "KitWindowTest.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "test_paths.h"
#include "widgets/SettingsDialog.h"

using dbms_testing::TestPath;

CDocDeskApp theApp;

namespace fs = std::filesystem;
using kittest::FrameOf;
using kittest::PumpUntil;
using kittest::Threads;

namespace {

std::string Utf8(const std::string& cp932) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(cp932.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(cp932.data());
  size_t inLeft = cp932.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == (size_t)-1) return "<not CP932>";
  out.resize(out.size() - outLeft);
  return out;
}
std::string Utf8(const CString& s) { return Utf8(std::string(static_cast<LPCTSTR>(s))); }

// The lists of one control definition file: data kind -> control name ->
// the texts of its combo_data items, for the controls that have one.
using Lists = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

Lists ReadLists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = Utf8(ss.str());
  // The declaration names the file's own encoding; the text is UTF-8 now.
  size_t enc = text.find("encoding=\"Shift_JIS\"");
  if (enc != std::string::npos) text.replace(enc, 20, "encoding=\"UTF-8\"");
  Lists out;
  QXmlStreamReader x(QByteArray::fromStdString(text));
  std::string kind, control;
  bool inCombo = false;
  int depth = 0, comboDepth = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      ++depth;
      if (depth == 2) kind = x.attributes().value("data_name").toString().toStdString();
      if (depth == 3) control = x.attributes().value("name").toString().toStdString();
      if (depth == 4 && x.name() == QStringLiteral("combo_data")) {
        inCombo = true;
        comboDepth = depth;
        out[kind][control];
      } else if (inCombo && depth == comboDepth + 1) {
        out[kind][control].push_back(x.readElementText().toStdString());
        --depth;  // readElementText consumed the end element
      }
    } else if (x.isEndElement()) {
      if (inCombo && depth == comboDepth) inCombo = false;
      --depth;
    }
  }
  EXPECT_FALSE(x.hasError()) << path << ": " << x.errorString().toStdString();
  return out;
}

// The frame's command オプション設定.
const UINT kOptionCommand = 32788;

// The drop-downs whose items only their definition gives.
const std::set<std::string> kDefinitionLists = {"draw_lifecycle", "draw_sortnum", "draw_history", "draw_surveystr",
                                                "meet_type",      "meet_divide",  "meet_writer",  "meet_submit",
                                                "othrs_type",     "maker",        "submit",       "responsible",
                                                "draw_ob"};

// The drawings' layer page (2004 generation) and its button that opens the
// layer name dialog.
const UINT kLayerSelect = 25163;
const UINT kLayerNameDialog = 25121;

CWnd* LayerPage(CWnd* pParent) {
  for (CWnd* p = pParent ? pParent->GetWindow(GW_CHILD) : nullptr; p; p = p->GetWindow(GW_HWNDNEXT)) {
    if (std::string(p->GetRuntimeClass()->m_lpszClassName) == "CDrawing16Page4") return p;
    if (CWnd* found = LayerPage(p)) return found;
  }
  return nullptr;
}

struct Found {
  std::string kind, name;
  std::vector<std::string> items;
  bool sorted;
};

void CollectCombos(CWnd* pParent, const std::string& kind, std::vector<Found>& out) {
  for (CWnd* p = pParent ? pParent->GetWindow(GW_CHILD) : nullptr; p; p = p->GetWindow(GW_HWNDNEXT)) {
    if (auto* c = dynamic_cast<CClrComboBox*>(p)) {
      Found f{kind, std::string(static_cast<LPCTSTR>(c->GetCtrlName())), {}, (c->GetStyle() & CBS_SORT) != 0};
      for (int i = 0; i < c->GetCount(); ++i) {
        CString s;
        c->GetLBText(i, s);
        f.items.push_back(Utf8(s));
      }
      out.push_back(f);
    }
    CollectCombos(p, kind, out);
  }
}

// Compares what the drop-downs hold with the file; returns the names seen.
std::set<std::string> Check(const std::vector<Found>& found, const Lists& lists) {
  std::set<std::string> seen;
  for (const Found& f : found) {
    SCOPED_TRACE(f.kind + "/" + f.name);
    seen.insert(f.kind + "/" + f.name);
    auto k = lists.find(f.kind);
    const std::vector<std::string>* want = nullptr;
    if (k != lists.end()) {
      auto c = k->second.find(f.name);
      if (c != k->second.end()) want = &c->second;
    }
    if (kDefinitionLists.count(f.name)) {
      EXPECT_NE(nullptr, want) << "the file gives this drop-down no list";
      EXPECT_FALSE(f.items.empty()) << "the drop-down is empty";
    }
    if (!want) continue;
    std::vector<std::string> expected = *want;
    if (f.sorted) std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, f.items);
  }
  return seen;
}

// The first node of the tree (itself included) whose data_name is the kind.
CNodeOb* NodeOfKind(CNodeOb* p, const std::string& kind) {
  if (!p) return nullptr;
  CString s;
  if (p->GetAttValue(CString("data_name"), &s) && std::string(static_cast<LPCTSTR>(s)) == kind) return p;
  for (int i = 0; i < p->GetChildCnt(); ++i)
    if (CNodeOb* found = NodeOfKind(p->GetChild(i), kind)) return found;
  return nullptr;
}

struct ListCase {
  long conNo;
  const char* code;
  const char* prefix;
  const char* standard;  // as the photo database names it
  // Drop-downs that the module's pages must show (kind/name).
  std::vector<std::string> must;
};

const std::vector<std::string> kD02 = {"drawings/draw_lifecycle", "drawings/draw_sortnum", "drawings/draw_history",
                                       "drawingf/draw_lifecycle", "meet/meet_type",        "meet/meet_divide",
                                       "meet/meet_writer",        "meet/meet_submit",      "othrs/othrs_type"};
const std::vector<std::string> kD03 = {"drawings/draw_lifecycle", "drawings/draw_sortnum", "drawings/draw_history",
                                       "drawingf/draw_lifecycle", "meet/meet_type",        "meet/meet_divide",
                                       "meet/meet_writer",        "meet/meet_submit",      "drawfile/draw_lifecycle",
                                       "drawfile/draw_sortnum",   "drawfile/draw_history", "etc/responsible",
                                       "etc/draw_ob"};
const std::vector<std::string> kMech = {"drawings/draw_lifecycle", "drawings/draw_sortnum", "drawings/draw_history",
                                        "meet/meet_type",          "meet/meet_divide",      "meet/meet_writer",
                                        "meet/meet_submit",        "othrs/othrs_type",      "drawfile/draw_lifecycle",
                                        "drawfile/draw_sortnum",   "drawfile/draw_history"};
// AGRIN's completion drawings may hold an OTHRS folder with its drawing file
// view.
std::vector<std::string> WithDrawFile(std::vector<std::string> v) {
  for (const char* m : {"drawfile/draw_lifecycle", "drawfile/draw_sortnum", "drawfile/draw_history"}) v.push_back(m);
  return v;
}

const ListCase kCases[] = {
    {21, "AQUOR", "aquor", "水資源機構", kD02},
    {22, "AGRIN", "agrin", "農林水産省", WithDrawFile(kD02)},
    {23, "LANDOR", "landor", "国土交通省(一般土木)", kD02},
    {24, "HARBO", "harbo", "国土交通省港湾局", kD02},
    {25, "VOLTRA", "voltra", "国土交通省(電気通信設備)", kD02},
    {26, "REPRA", "repra", "国土交通省(営繕工事)", {"drawingf/drawingf_type", "meet/meet_biggroup"}},
    {27, "AGRINVOLTRA17", "agrinvoltra17", "農林水産省(電気通信設備H16)", kD03},
    {28, "VOLTRA16", "voltra16", "国土交通省(電気通信設備H16)", kD03},
    {29, "TERRAK", "terrak", "国土交通省(一般土木H16)", kD03},
    {30, "AGRINTERRAK", "agrinterrak17", "農林水産省(一般土木H16)", kD03},
    {31, "HARBOTERRAK", "harboterrak", "国土交通省港湾局(H16)", kD03},
    {32, "MEKAN16", "mekan16", "国土交通省(機械設備工事H16)", kMech},
    {33, "AGRINMEKAN17", "agrinmekan17", "農林水産省(機械設備H17)", kMech},
};

class AttrLists : public kittest::DeskTest {
 protected:
  AttrLists()
      : DeskTest(TestPath("LISTS_BIN_DIR"),
                 {"libSiteFields.so", "MastSet", "versions", "DTDFiles", "libAquor.so", "libAgrin.so", "libLandor.so",
                  "libHarbo.so", "libVoltra.so", "libRepra.so", "libAgrinVoltra17.so", "libVoltra16.so",
                  "libTerrak.so", "libAgrinTerrak.so", "libHarboTerrak.so", "libMekan16.so", "libAgrinMekan17.so"}) {}

  void CheckModule(const ListCase& c);
};

void AttrLists::CheckModule(const ListCase& c) {
  SCOPED_TRACE(c.code);
  std::string cfg = TestPath("LISTS_BIN_DIR") + "/MastSet/" + c.prefix + "_ctrl.cfg";
  ASSERT_TRUE(fs::exists(cfg)) << cfg;
  Lists lists = ReadLists(cfg);
  EXPECT_FALSE(lists.empty()) << "no list in " << cfg;

  AddConstruction(c.conNo, "堰", c.standard, c.conNo * 10, c.conNo * 10 + 1);
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:" + std::to_string(c.conNo) + " -k:" + c.code)) << kittest::Messages(hook);
  ASSERT_EQ(1, Threads());
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, FrameOf(0));
  ASSERT_NE(nullptr, pFrame);
  CBaseDoc* pDoc = pFrame->GetDoc();
  ASSERT_NE(nullptr, pDoc);
  CLeftViewBase* pTree = pFrame->GetLeftViewBase();
  ASSERT_NE(nullptr, pTree);
  CTreeCtrl& t = pTree->GetTreeCtrl();
  ASSERT_TRUE(PumpUntil([&] { return t.GetCount() > 0; }));

  // Every data kind the file defines: its binder clicked, its attribute view
  // read.
  std::vector<Found> found;
  std::set<std::string> kinds;
  {
    // The kinds of the file (also those without any list).
    std::ifstream f(cfg, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = Utf8(ss.str());
    for (size_t at = text.find("data_name=\""); at != std::string::npos; at = text.find("data_name=\"", at + 1)) {
      size_t from = at + 11, to = text.find('"', from);
      kinds.insert(text.substr(from, to - from));
    }
  }
  for (const std::string& kind : kinds) {
    if (kind == "etc") continue;
    // The drawing file view is the input view of an OTHRS folder.
    const std::string viewKind = kind == "drawfile" ? "othrs_folder" : kind;
    CNodeOb* pNode = NodeOfKind(pDoc->GetTreeData(), viewKind);
    if (pNode) {
      if (HTREEITEM h = pTree->SearchItem(pNode, nullptr)) {
        kittest::ClickItem(t, h);
        PumpUntil([&] { return pTree->GetSelectedItemData() == pNode; }, 2000);
      }
    }
    CView* pView = pFrame->GetInputView(CString(viewKind.c_str()));
    if (pView) CollectCombos(pView, kind, found);
  }
  // The layer name dialog the layer page opens: its lists are those of "etc".
  std::vector<Found> etc;
  if (CWnd* pLayer = LayerPage(pFrame->GetInputView(CString("drawings")))) {
    hook.AnswerDialog(kLayerNameDialog, [&](CDialog* d) {
      CollectCombos(d, "etc", etc);
      return IDCANCEL;
    });
    CWnd* pButton = pLayer->GetDlgItem(kLayerSelect);
    ASSERT_NE(nullptr, pButton);
    pLayer->SendMessage(WM_COMMAND, MAKEWPARAM(kLayerSelect, BN_CLICKED), (LPARAM)pButton->GetSafeHwnd());
  }
  std::set<std::string> seen = Check(found, lists);

  // The default values of the options dialog, where the module has the page:
  // its drop-downs against the data kind "etc" too.
  hook.AnswerDialog(CSettingsDialog::IDD, [&](CDialog* d) {
    auto* dlg = static_cast<CSettingsDialog*>(d);
    for (int i = 0; i < dlg->GetPageCount(); ++i) {
      if (!dlg->GetPage(i)->pWnd) continue;
      dlg->ShowPage(dlg->GetPage(i));
      CollectCombos(dlg->GetPage(i)->pWnd, "etc", etc);
    }
    return IDCANCEL;
  });
  pFrame->SendMessage(WM_COMMAND, kOptionCommand);
  for (const std::string& name : Check(etc, lists)) seen.insert(name);
  for (const std::string& m : c.must) EXPECT_TRUE(seen.count(m)) << m << " was not shown";
  // Every list of "etc" is shown by the options dialog or the layer name
  // dialog.
  if (lists.count("etc"))
    for (const auto& [name, items] : lists.at("etc"))
      EXPECT_TRUE(seen.count("etc/" + name)) << "etc/" << name << " was not shown";
  pFrame->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
}

}  // namespace

TEST_P(AttrLists, Aquor) { CheckModule(kCases[0]); }
TEST_P(AttrLists, Agrin) { CheckModule(kCases[1]); }
TEST_P(AttrLists, Landor) { CheckModule(kCases[2]); }
TEST_P(AttrLists, Harbo) { CheckModule(kCases[3]); }
TEST_P(AttrLists, Voltra) { CheckModule(kCases[4]); }
TEST_P(AttrLists, Repra) { CheckModule(kCases[5]); }
TEST_P(AttrLists, AgrinVoltra17) { CheckModule(kCases[6]); }
TEST_P(AttrLists, Voltra16) { CheckModule(kCases[7]); }
TEST_P(AttrLists, Terrak) { CheckModule(kCases[8]); }
TEST_P(AttrLists, AgrinTerrak) { CheckModule(kCases[9]); }
TEST_P(AttrLists, HarboTerrak) { CheckModule(kCases[10]); }
TEST_P(AttrLists, Mekan16) { CheckModule(kCases[11]); }
TEST_P(AttrLists, AgrinMekan17) { CheckModule(kCases[12]); }

INSTANTIATE_ON_SQLITE(AttrLists);
