/*
 * Fills the empty required items of document records held in an XML node tree, with the check
 * configuration saying which items are required and the control file which values fit. Control
 * runs from Fill, which finds the binders, through FillBinder, which finds their records, to
 * FillRecord, which walks definition and record side by side and asks ValueFor for each empty
 * leaf. Position is a separate pass over drawing records and needs neither configuration. The tree
 * is changed in place, while the two configuration trees are only read.
 */
#include "RequiredItems.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "NodeOb.h"

namespace benchdocs {

namespace {

CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

CString Text(CNodeOb* p) {
  CString s;
  if (p) p->GetChildText(&s);
  return s;
}

// Drops whatever children the node has before adding the text, so it is meant for leaf items.
// Unlike Att and Text it needs a node that is not null.
void SetText(CNodeOb* p, const CString& text) {
  p->DelAllChild(1);
  p->AddChild(text, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

std::vector<CNodeOb*> Elements(CNodeOb* p) {
  std::vector<CNodeOb*> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT) out.push_back(p->GetChild(i));
  return out;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  // The length test comes first because s.size() - n is unsigned and would wrap round for a short
  // s.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

CString BaseName(const CString& path) {
  // ReverseFind gives -1 for a separator that is absent, so the larger result is the last
  // separator of either kind: "a\b/c.pdf" gives "c.pdf".
  int at = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return at >= 0 ? path.Mid(at + 1) : path;
}

// Does not look inside a match, so a record nested in one of the same name is not listed on its
// own.
void Collect(CNodeOb* p, const CString& name, std::vector<CNodeOb*>& out) {
  for (CNodeOb* c : Elements(p)) {
    if (c->EleName() == name)
      out.push_back(c);
    else
      Collect(c, name, out);
  }
}

}  // namespace

CString RequiredItems::NameField(const char* dataName) const {
  std::vector<CNodeOb*> defs = Elements(chk_ ? chk_->GetChild(dataName) : nullptr);
  return defs.empty() ? CString() : Att(defs.front(), "dataname");
}

// The first control with this data_name and data_path wins. Without one, or without a control
// file, the result has no choices, no rule and size 0, which ValueFor takes as no known limit.
RequiredItems::Control RequiredItems::ControlOf(const char* dataName, const CString& path) const {
  Control out;
  for (CNodeOb* pData : Elements(ctrl_)) {
    if (Att(pData, "data_name") != dataName) continue;
    for (CNodeOb* pCtl : Elements(pData)) {
      if (Att(pCtl, "data_path") != path) continue;
      if (CNodeOb* pLimit = pCtl->GetChild("input_limit")) {
        out.rule = Att(pLimit, "type");
        out.size = atoi(Att(pLimit, "size"));
      }
      if (CNodeOb* pCombo = pCtl->GetChild("combo_data"))
        for (CNodeOb* pItem : Elements(pCombo)) out.choices.push_back(Text(pItem));
      return out;
    }
  }
  return out;
}

// The tests run from specific to general and the first hit decides: the title beats a choice list,
// and a name holding both 年度 and 番号 gets "2024", not "1".
CString RequiredItems::ValueFor(const char* dataName, const CString& path, const CString& name,
                                const CString& titleField, const CString& title) const {
  if (name == titleField) return title;
  Control c = ControlOf(dataName, path);
  if (!c.choices.empty()) return c.choices.front();
  const std::string n = static_cast<LPCTSTR>(name);
  auto has = [&n](const char* part) { return n.find(part) != std::string::npos; };
  if (has("日付") || has("作成日") || has("年月日")) return "2024-06-01";
  if (has("年度")) return "2024";
  if (has("番号") || has("コード") || has("期間") || has("有無") || c.rule == "HAN_NUMBER") return "1";
  if (has("ソフト")) return "PDF 1.4";
  // Sizes 1 to 3 get "1"; size 4 and up, or 0 for unknown, get the sample word.
  return c.size > 0 && c.size < 4 ? CString("1") : CString("見本");
}

void RequiredItems::FillRecord(CNodeOb* pNode, CNodeOb* pDef, const char* dataName, const CString& path,
                               const CString& titleField, const CString& title,
                               std::vector<std::string>* problems) const {
  for (CNodeOb* d : Elements(pDef)) {
    const bool required = Att(d, "important") == "1";
    const bool group = !Elements(d).empty();
    const std::string name = static_cast<LPCTSTR>(d->EleName());
    // File names are the files' own: the delivery writes them.
    const bool fileName = EndsWith(name, "ファイル名");
    CNodeList found(0);
    pNode->GetChildNodes(d->EleName(), &found);
    if (found.GetSize() == 0) {
      // Optional items are not added, nor is a missing file name, even a required one.
      if (!required || fileName) continue;
      if (group && name.find("オリジナルファイル情報") != std::string::npos) {
        if (problems) problems->push_back(std::string(dataName) + ": " + name + " has no file");
        continue;
      }
      // The new node joins the list so that the loop below fills it; a new group starts empty and
      // gets its required items through the recursion.
      found.AddTail(pNode->AddChild(d->EleName()));
    }
    for (int i = 0; i < found.GetSize(); ++i) {
      CNodeOb* c = found.GetObjectA(i);
      // Groups already present are entered even when optional, so their required items are filled
      // too. The path grows with each level, "A" to "A\B", to match data_path in ControlOf.
      if (group)
        FillRecord(c, d, dataName, path + "\\" + d->EleName(), titleField, title, problems);
      else if (!required || !Text(c).IsEmpty())
        continue;
      else if (fileName && pNode->GetChild("file_path"))
        // The name of the record's own file, as the document program sets
        // it when the file is added.
        SetText(c, BaseName(Text(pNode->GetChild("file_path"))));
      else
        SetText(c, ValueFor(dataName, path + "\\" + d->EleName(), d->EleName(), titleField, title));
    }
  }
}

void RequiredItems::FillBinder(CNodeOb* pBinder, const char* dataName, const CString& title,
                               std::vector<std::string>* problems) const {
  CNodeOb* pKind = chk_ ? chk_->GetChild(dataName) : nullptr;
  const CString named = title.IsEmpty() ? pBinder->EleName() + "の見本" : title;
  for (CNodeOb* pDef : Elements(pKind)) {
    std::vector<CNodeOb*> records;
    Collect(pBinder, pDef->EleName(), records);
    // The path starts at the record's own element name, and the definition's dataname attribute
    // names the item that receives the title.
    for (CNodeOb* r : records)
      FillRecord(r, pDef, dataName, pDef->EleName(), Att(pDef, "dataname"), named, problems);
  }
}

void RequiredItems::Fill(CNodeOb* pTree, const CString& title, std::vector<std::string>* problems) const {
  std::function<void(CNodeOb*)> each = [&](CNodeOb* pNode) {
    for (CNodeOb* c : Elements(pNode)) {
      CString kind = Att(c, "data_name");
      // A known binder is handed over whole and not searched for further binders; anything else is
      // descended into.
      if (!kind.IsEmpty() && chk_ && chk_->GetChild(static_cast<LPCTSTR>(kind)))
        FillBinder(c, static_cast<LPCTSTR>(kind), title, problems);
      else
        each(c);
    }
  };
  each(pTree);
}

// Overwrites values already there, unlike Fill, but adds no missing items.
void RequiredItems::Position(CNodeOb* pTree) {
  std::function<void(CNodeOb*)> place = [&](CNodeOb* p) {
    for (CNodeOb* c : Elements(p)) {
      const std::string name = static_cast<LPCTSTR>(c->EleName());
      if (!Elements(c).empty())
        place(c);
      else if (EndsWith(name, "境界座標経度") || name == "基準点情報経度")
        SetText(c, "1394530");
      else if (EndsWith(name, "境界座標緯度") || name == "基準点情報緯度")
        SetText(c, "0354050");
      else if (name == "測地系")
        SetText(c, "01");
    }
  };
  std::function<void(CNodeOb*)> drawings = [&](CNodeOb* p) {
    for (CNodeOb* c : Elements(p)) {
      // Only a drawing record with a file name as its direct child is positioned; place then
      // covers all levels below it.
      if (c->EleName() == "図面情報" && c->GetChild("図面ファイル名"))
        place(c);
      else
        drawings(c);
    }
  };
  drawings(pTree);
}

}  // namespace benchdocs
