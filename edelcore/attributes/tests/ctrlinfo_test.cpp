// The definition record of an input: reading the definition, checking and
// correcting texts, history and the write-back into the document's trees.
#include "CtrlInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"

using namespace attrtest;

namespace {

// The record's protected operations, reached as the controls reach them.
class Record : public CCtrlInfo {
 public:
  using CCtrlInfo::AddHistory;
  using CCtrlInfo::CheckString;
  using CCtrlInfo::CorrectString;
  using CCtrlInfo::GetHistory;
  using CCtrlInfo::GetHistoryCnt;
  using CCtrlInfo::GetHistoryData;
  using CCtrlInfo::SetCtrlInfo;
  using CCtrlInfo::SetHistoryData;
  using CCtrlInfo::m_bBackOn;
  using CCtrlInfo::m_brNormal;
  using CCtrlInfo::m_pBrush;
  using CCtrlInfo::m_pHistory;
  // Counts the redraw requests: one after a definition was found, none when the name is unknown or
  // the tree is null.
  int redraws = 0;
  void RedrawCtrl() override { ++redraws; }
};

// A data kind of the control tree with one definition "in" built by `add`.
template <class F>
std::unique_ptr<CNodeOb> Kind(F add, Atts own = {}) {
  // The caller must keep the returned root alive, because everything below it belongs to it;
  // records are given its child 0.
  std::unique_ptr<CNodeOb> root(El(nullptr, "ctrl_list"));
  CNodeOb* kind = El(root.get(), "ctrl_data", {{"data_name", "etc"}});
  // A different definition stands first, so taking the first child instead of searching by name
  // would show. The wanted one is therefore child 1.
  El(kind, "ctrl", {{"name", "other"}, {"data_path", "x"}});
  CNodeOb* own_el = El(kind, "ctrl", {{"name", "in"}});
  for (auto& a : own) own_el->AddAtt(CString(a.first), CString(a.second));
  add(own_el);
  return root;
}

// Reads the colour back out of the GDI object, which tests the brush really created and not a
// stored number.
COLORREF BrushColour(CBrush& br) {
  LOGBRUSH lb{};
  br.GetLogBrush(&lb);
  return lb.lbColor;
}

TEST(ControlDefinition, ReadsColoursFlagsAndNumbers) {
  struct Case {
    const char* on;
    const char* colour;
    const char* data_no;  // null: absent
    int back_on;
    COLORREF brush;
    int data_no_read;
  } cases[] = {
      {"enable", "RGB(255,128,0)", nullptr, 1, RGB(255, 128, 0), -1},
      {"Enable", "255", "0", 0, 255, 0},
      {" enable", "", "3", 0, 0, 3},
  };
  // Only the exact word "enable" switches on: "Enable" and " enable" both give 0. A plain 255 is a
  // COLORREF with full red, an empty colour gives 0, and an absent data_no reads as -1, which
  // keeps it apart from "0".
  for (const Case& c : cases) {
    auto tree = Kind([&](CNodeOb* own) { El(own, "background_color", {{"on", c.on}, {"default", c.colour}}); },
                     {{"data_path", "d\\e"}});
    if (c.data_no) tree->GetChild(0)->GetChild(1)->AddAtt(CString("data_no"), CString(c.data_no));
    Record r;
    r.SetCtrlName("in");
    r.SetCtrlInfo(tree->GetChild(0));
    EXPECT_EQ(r.m_bBackOn, c.back_on) << c.on;
    // The normal brush is chosen even when the background is switched off, so m_bBackOn has to be
    // asked separately.
    ASSERT_EQ(r.m_pBrush, &r.m_brNormal);
    EXPECT_EQ(BrushColour(r.m_brNormal), c.brush) << c.colour;
    EXPECT_EQ(r.GetCtrlNum(), c.data_no_read);
    EXPECT_EQ(r.GetDataPath(), CString("d\\e"));
    EXPECT_EQ(r.redraws, 1);
  }
}

TEST(ControlDefinition, MissingDefinitionChangesNothing) {
  auto tree = Kind([](CNodeOb*) {});
  Record r;
  // Neither an unknown name nor a null tree counts as an error: the record keeps its initial
  // values, with no brush and the number -1.
  r.SetCtrlName("absent");
  r.SetCtrlInfo(tree->GetChild(0));
  r.SetCtrlInfo(nullptr);
  EXPECT_EQ(r.m_pBrush, nullptr);
  EXPECT_EQ(r.GetCtrlNum(), -1);
  EXPECT_EQ(r.redraws, 0);
  // Without a definition every text is valid and none is corrected.
  EXPECT_EQ(r.CheckString(""), 1);
  EXPECT_EQ(r.CheckString("123"), 1);
  CString text = "123";
  r.CorrectString(text);
  EXPECT_STREQ(text, "123");
}

TEST(ControlDefinition, ChecksLengthInBytesAndCharacterClasses) {
  struct Case {
    const char* size;
    const char* type;
    const char* text;
    int valid;
  } cases[] = {
      {"10", "ZEN_KANJI", "漢字漢字漢", 1},     // 10 bytes
      {"10", "ZEN_KANJI", "漢字漢字漢字", 0},   // 12 bytes
      {"10", "ZEN_KANJI", "abc", 0},
      {"8", "HAN_NUMBER", "12345678", 1},
      {"8", "HAN_NUMBER", "123456789", 0},
      {"", "", "", 1},                          // no keywords: only the empty text
      {"", "", "a", 0},
      {"0", "HAN_NUMBER", "1234567890123", 1},  // 0: no limit
  };
  // A kanji counts as two bytes, so five of them just fill a limit of 10; counted as UTF-8 they
  // would take 15 and fail. Length and class must both hold: "abc" fits into 10 bytes but is no
  // kanji.
  for (const Case& c : cases) {
    auto tree = Kind([&](CNodeOb* own) { El(own, "input_limit", {{"size", c.size}, {"type", c.type}}); });
    Record r;
    r.SetCtrlName("in");
    r.SetCtrlInfo(tree->GetChild(0));
    EXPECT_EQ(r.CheckString(c.text), c.valid) << c.size << " " << c.type << " " << c.text;
  }
}

TEST(ControlDefinition, CorrectionCutsToTheLimitOnCharacterBoundaries) {
  struct Case {
    const char* size;
    const char* type;
    const char* text;
    const char* corrected;
  } cases[] = {
      {"0", "", "abcdefghij", "abcdefghij"},
      {"4", "", "abcdef", "abcd"},
      {"4", "", "abc漢", "abc"},         // the double-byte character is dropped whole
      {"6", "ZENTOHAN_NUM", "１２３", "123"},
  };
  // "abc漢" takes 5 bytes, and a cut at 4 would leave half a character, so 3 remain. The three
  // full-width digits fill 6 bytes and become "123". An empty type converts nothing, but the text
  // is still cut.
  for (const Case& c : cases) {
    auto tree = Kind([&](CNodeOb* own) {
      El(own, "input_limit", {{"size", c.size}});
      El(own, "input_correct", {{"type", c.type}, {"on", "enable"}});
    });
    Record r;
    r.SetCtrlName("in");
    r.SetCtrlInfo(tree->GetChild(0));
    CString s = c.text;
    r.CorrectString(s);
    EXPECT_EQ(s, CString(c.corrected)) << c.text;
  }
}

// A history tree with the control's element holding the given entries.
std::unique_ptr<CNodeOb> HistoryTree(std::initializer_list<const char*> entries, const char* name = "in") {
  std::unique_ptr<CNodeOb> root(El(nullptr, "history_list"));
  CNodeOb* kind = El(root.get(), "history_data", {{"data_name", "etc"}});
  CNodeOb* own = El(kind, "history", {{"name", name}});
  for (const char* e : entries) El(own, "text", {}, e);
  // A second element after the control's own makes a change of order visible when the history is
  // written back.
  El(kind, "history", {{"name", "later"}});
  return root;
}

TEST(ControlDefinition, HistoryKeepsDistinctEntriesUpToItsMaximum) {
  struct Case {
    const char* maxcnt;  // null: absent
    const char* add;
    std::vector<CString> after;
  } cases[] = {
      {"3", "B", {"A", "B", "C"}},        // already there: nothing changes
      {"3", "D", {"B", "C", "D"}},        // the oldest goes
      {"5", "D", {"A", "B", "C", "D"}},
      {nullptr, "D", {}},                 // no maximum given: keeps none
      {"3", "", {"A", "B", "C"}},
  };
  // With a maximum of 3, adding D to A, B, C drops A from the front. A known or an empty text
  // changes neither content nor order.
  for (const Case& c : cases) {
    auto def = Kind([&](CNodeOb* own) {
      CNodeOb* h = El(own, "history", {{"on", "enable"}});
      if (c.maxcnt) h->AddAtt(CString("maxcnt"), CString(c.maxcnt));
    });
    auto hist = HistoryTree({"A", "B", "C"});
    Record r;
    r.SetCtrlName("in");
    r.SetCtrlInfo(def->GetChild(0));
    r.SetHistoryData(hist->GetChild(0));
    // The return value is 0 in every case, so it does not tell whether the text was added.
    EXPECT_EQ(r.AddHistory(c.add), 0);
    EXPECT_EQ(Texts(r.m_pHistory), c.after) << (c.maxcnt ? c.maxcnt : "-") << " " << c.add;
    // An index just outside either end gives an empty string.
    EXPECT_EQ(r.GetHistory(-1), CString());
    EXPECT_EQ(r.GetHistory(r.GetHistoryCnt()), CString());
    // The document's tree is changed only by the write-back.
    EXPECT_EQ(Texts(hist->GetChild(0)->GetChild(0)), (std::vector<CString>{"A", "B", "C"}));
  }
}

TEST(ControlDefinition, WriteBackReplacesOnlyAnExistingElement) {
  // The maximum of 9 leaves room, so the new entry pushes none out.
  auto def = Kind([](CNodeOb* own) { El(own, "history", {{"on", "enable"}, {"maxcnt", "9"}}); });
  auto hist = HistoryTree({"A"});
  Record r;
  r.SetCtrlName("in");
  r.SetCtrlInfo(def->GetChild(0));
  r.SetHistoryData(hist->GetChild(0));
  r.AddHistory("B");
  CNodeOb* kind = hist->GetChild(0);
  r.GetHistoryData(kind);
  // The count stays at 2 because the old element is removed and the record's own is put in. The
  // order changes from "in", "later" to "later", "in".
  ASSERT_EQ(kind->GetChildCnt(), 2);
  CString name;
  kind->GetChild(1)->GetAttValue(CString("name"), &name);
  EXPECT_EQ(name, CString("in")) << "the written element moves to the end";
  EXPECT_EQ(Texts(kind->GetChild(1)), (std::vector<CString>{"A", "B"}));

  // A tree without the control's element stays as it is.
  auto other = HistoryTree({"X"}, "someone");
  r.GetHistoryData(other->GetChild(0));
  // Still "someone" and "later": the write-back replaces an element but does not create a missing
  // one.
  EXPECT_EQ(other->GetChild(0)->GetChildCnt(), 2);
  EXPECT_EQ(Texts(other->GetChild(0)->GetChild(0)), (std::vector<CString>{"X"}));
}

}  // namespace
