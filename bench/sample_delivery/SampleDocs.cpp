#include "SampleDocs.h"

#include <afx.h>
#include <win/pathmap.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "D02Module.h"
#include "D02OutXml.h"
#include "D02RepraDoc.h"
#include "D03Convert.h"
#include "D03Module.h"
#include "DeliveryText.h"
#include "ExactTree.h"
#include "MechConvert.h"
#include "MechModule.h"
#include "MechOutXml.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RequiredItems.h"
#include "StrChk.h"
#include "WriteXml.h"
#include "fullledger.h"

namespace fs = std::filesystem;

namespace sample {

DocModule FindDocModule(const std::string& code) {
  DocModule d;
  d.criterion = code;
  const CString c = code.c_str();
  for (int i = 0; i < mech::kModuleCount; ++i) {
    const mech::MechModule& m = mech::Module(static_cast<mech::ModuleIndex>(i));
    if (c == m.criterion) return {Family::kMech, i, code, m.prefix, m.moduleFile};
  }
  for (int i = 0; i < d03::kModuleCount; ++i) {
    const d03::D03Module& m = d03::Module(static_cast<d03::ModuleIndex>(i));
    if (c == m.criterion) return {Family::kD03, i, code, m.prefix, m.moduleFile};
  }
  for (int i = 0; i < d02::kModuleCount; ++i) {
    const d02::D02Module& m = d02::Module(static_cast<d02::ModuleIndex>(i));
    if (c == m.criterion) return {i == d02::kRepra ? Family::kRepra : Family::kD02, i, code, m.prefix, m.moduleFile};
  }
  return d;
}

namespace {

// A new last child element, with its text as the document program adds it.
CNodeOb* Add(CNodeOb* p, const char* name, const CString& text = CString()) {
  CNodeOb* c = p->AddChild(name);
  if (c && !text.IsEmpty()) c->AddChild(text, static_cast<UINT>(CNodeOb::NODE_TEXT));
  return c;
}

CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

void SetText(CNodeOb* p, const CString& text) {
  p->DelAllChild(1);
  p->AddChild(text, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

std::unique_ptr<CNodeOb> LoadXml(const std::string& path) {
  CReadXml reader(0);
  if (reader.ReadFileSax(win::ToWindowsPath(path).c_str(), false) != 1 || !reader.GetObTree()) return nullptr;
  std::unique_ptr<CNodeOb> p(reader.GetObTree());
  reader.m_pObTree = nullptr;
  return p;
}

std::vector<CNodeOb*> Elements(CNodeOb* p) {
  std::vector<CNodeOb*> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT) out.push_back(p->GetChild(i));
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// The water agency's technical information index with every item its DTD
// declares, the ones its check leaves optional too, as a user fills the two
// pages: the delivered index then has no empty element.
void FillTechIndex(CNodeOb* pTree) {
  CNodeOb* pInfo = pTree->GetChildByPath("dlvdata\\完成図書データ\\技術情報インデックス\\インデックス情報");
  if (!pInfo) pInfo = pTree->GetChildByPath("完成図書データ\\技術情報インデックス\\インデックス情報");
  for (CNodeOb* c : Elements(pInfo)) {
    CString text;
    c->GetChildText(&text);
    const std::string n = static_cast<LPCTSTR>(c->EleName());
    // The term is the construction's (a new index starts with today's).
    if (n == "工期") SetText(c, "2024.04.01-2025.03.31");
    if (!text.IsEmpty() || !Elements(c).empty()) continue;
    auto has = [&n](const char* part) { return n.find(part) != std::string::npos; };
    SetText(c, has("コード") ? "01" : has("請負金額") ? "12345" : has("市町村") ? "千代田区" : "見本");
  }
}

class Planter {
 public:
  Planter(const std::string& conFolder, const std::string& relFolder, const SampleTexts& texts,
          const benchdocs::RequiredItems& required)
      : con_(conFolder), rel_(relFolder), texts_(texts), required_(required) {}

  // A record's title: the one given, else one after the binder being
  // planted.
  void Binder(CNodeOb* pBinder) { caption_ = pBinder->EleName(); }
  CString Title() const {
    if (!texts_.title.empty()) return texts_.title.c_str();
    return caption_ + "の見本";
  }
  // A stored file of the construction and its path as the tree keeps it.
  CString Stored(const std::string& relPath, const std::string& bytes) {
    std::string linux = relPath;
    std::replace(linux.begin(), linux.end(), '\\', '/');
    const fs::path path = fs::path(con_) / win::ToUtf8(linux.c_str());
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return CString((rel_ + "\\" + relPath).c_str());
  }
  CNodeOb* Titled(CNodeOb* pBinder, const char* item, const char* dataName, const char* itemType) {
    CNodeOb* t = Add(pBinder, item);
    if (itemType) t->AddAtt(CString("item_type"), CString(itemType));
    t->AddAtt(CString("folder_name"), CString("00000"));
    CString field = required_.NameField(dataName);
    if (!field.IsEmpty() && pBinder->EleName() != "サブフォルダ情報") Add(t, field, Title());
    return t;
  }
  // An original file of a record in the record's folder below `kind`.
  CNodeOb* Org(CNodeOb* pItem, const char* element, const CString& nameEle, const std::string& folder,
               const char* name) {
    CNodeOb* o = Add(pItem, element);
    Add(o, nameEle, name);
    Add(o, "file_path", Stored(folder + "\\" + name, std::string("original ") + folder + " " + name));
    return o;
  }
  // A drawing named as the drafting standard names files (a plan, PL),
  // with the name's parts on its element as the document program keeps
  // them.
  void Drawing(CNodeOb* pBinder, const std::string& folder, const char* file, bool typed) {
    CNodeOb* d = Add(pBinder, "図面情報");
    if (typed) d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", Title());
    const CString name = file;
    CNodeOb* f = Add(d, "図面ファイル名", name);
    f->AddAtt(CString("ライフサイクル"), name.Mid(0, 1));
    f->AddAtt(CString("整理番号"), name.Mid(1, 1));
    f->AddAtt(CString("図面種類"), name.Mid(2, 2));
    f->AddAtt(CString("図面番号"), name.Mid(4, 3));
    f->AddAtt(CString("改定履歴"), name.Mid(7, 1));
    Add(d, "file_path", Stored(folder + "\\" + file, std::string("drawing ") + file));
  }
  void Spec(CNodeOb* pBinder, bool typed) {
    CNodeOb* s = Add(pBinder, "図面情報");
    if (typed) s->AddAtt(CString("item_type"), CString("file"));
    Add(s, "file_path", Stored("SPEC\\SPEC01.PDF", "tokki shiyousho"));
  }

 private:
  std::string con_, rel_;
  CString caption_;
  const SampleTexts& texts_;
  const benchdocs::RequiredItems& required_;
};

void PlantMech(Planter& p, CNodeOb* pTree) {
  pTree->GetChild("manage_info")->SetChildText(CString("dlv_version"), CString("4"));
  int n = 0;
  const mech::BinderRow* rows = mech::Binders(&n);
  for (int i = 0; i < n; ++i) {
    const mech::BinderRow& r = rows[i];
    if (!r.item) continue;
    CNodeOb* pBinder = mech::FindKindNode(pTree, r.dataName);
    if (!pBinder) continue;
    p.Binder(pBinder);
    const std::string folder = Upper(r.dataName);
    if (std::strcmp(r.dataName, "spec") == 0) {
      p.Spec(pBinder, true);
    } else if (std::strcmp(r.item, "図面情報") == 0) {
      p.Drawing(pBinder, folder, std::strcmp(r.dataName, "drawings") == 0 ? "C0PL001Z.P21" : "C0MD001Z.P21", true);
    } else if (std::strcmp(r.dataName, "d_ldr") == 0) {
      // A facility ledger, which the ledger library writes below.
      CNodeOb* t = p.Titled(pBinder, r.item, r.dataName, "hyoudai");
      CNodeOb* o = Add(t, "オリジナルファイル情報");
      Add(o, "オリジナルファイル名", "facility.xml");
      Add(o, "file_path", p.Stored(folder + "\\00000\\facility.xml", ""));
    } else {
      CNodeOb* t = p.Titled(pBinder, r.item, r.dataName, "hyoudai");
      CNodeOb* o = p.Org(t, "オリジナルファイル情報", "オリジナルファイル名", folder + "\\00000", "sample.pdf");
      if (mech::HasDeviceCode(r.dataName)) Add(o, "機器コード", "P-01");
    }
  }
}

void PlantD03(Planter& p, CNodeOb* pTree, const d03::D03Module& m) {
  CNodeOb* version = pTree->GetChildByPath("dlvdata\\manage_info\\dlv_version");
  if (version) SetText(version, "6");
  CNodeOb* pList = pTree->GetChildByPath("dlvdata\\完成図書データ");
  int n = 0;
  const d03::BinderRow* rows = d03::Binders(m, &n);
  for (int i = 0; i < n && pList; ++i) {
    const d03::BinderRow& r = rows[i];
    CNodeOb* pBinder = nullptr;
    for (CNodeOb* c : Elements(pList))
      if (Att(c, "data_name") == r.dataName) pBinder = c;
    if (!pBinder) continue;
    p.Binder(pBinder);
    if (std::strcmp(r.dataName, "spec") == 0) {
      p.Spec(pBinder, true);
    } else if (std::strcmp(r.item, "図面情報") == 0) {
      p.Drawing(pBinder, r.folder, std::strcmp(r.dataName, "drawings") == 0 ? "C0PL001Z.P21" : "C1PL001Z.P21", true);
    } else if (std::strcmp(r.dataName, "othrs") == 0) {
      CNodeOb* sub = Add(pBinder, "サブフォルダ情報");
      sub->AddAtt(CString("data_name"), CString("sub_folder"));
      sub->AddAtt(CString("item_type"), CString("folder"));
      sub->AddAtt(CString("folder_name"), CString("00000"));
      sub->AddAtt(CString("othrs_fname"), CString("PRG"));
      Add(sub, "その他サブフォルダ名", "ORG001");
      Add(sub, "その他サブフォルダ日本語名", "工事履行報告書");
      CNodeOb* doc = p.Titled(sub, r.item, r.dataName, "hyoudai");
      Add(doc, "資料名", p.Title());
      p.Org(doc, "オリジナルファイル情報", "オリジナルファイル名", std::string(r.folder) + "\\00000\\00000", "report.pdf");
    } else {
      CNodeOb* t = p.Titled(pBinder, r.item, r.dataName, "hyoudai");
      p.Org(t, "オリジナルファイル情報", r.orgName ? r.orgName : "オリジナルファイル名", std::string(r.folder) + "\\00000",
            "sample.pdf");
    }
  }
}

void PlantD02(Planter& p, CNodeOb* pTree, const d02::D02Module& m) {
  int n = 0;
  const d02::Kind* kinds = d02::Kinds(m, &n);
  for (int i = 0; i < n; ++i) {
    const d02::Kind& k = kinds[i];
    CNodeOb* pBinder = d02::FindKindNode(pTree, k.dataName);
    if (!pBinder) continue;
    p.Binder(pBinder);
    if (std::strcmp(k.dataName, "spec") == 0) {
      CNodeOb* s = Add(pBinder, "図面情報");
      Add(s, "file_path", p.Stored(std::string(k.folder) + "\\tokki.pdf", "tokki shiyousho"));
    } else if (std::strcmp(k.item, "図面情報") == 0) {
      p.Drawing(pBinder, k.folder, std::strcmp(k.dataName, "drawings") == 0 ? "C0PL001Z.P21" : "C1PL001Z.P21", false);
    } else {
      CNodeOb* t = p.Titled(pBinder, k.item, k.dataName, nullptr);
      p.Org(t, "オリジナルファイル情報", k.nameEle, std::string(k.folder) + "\\00000", "sample.pdf");
    }
  }
}

void PlantRepra(Planter& p, CNodeOb* pTree) {
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) {
    const repra::RepraKind& k = kinds[i];
    CNodeOb* pBinder = pTree->GetChildByPath(CString("dlvdata\\完成図書データ\\") + k.element);
    if (!pBinder) continue;
    p.Binder(pBinder);
    CNodeOb* pItem = Add(pBinder, repra::ItemElement(k.drawing));
    pItem->AddAtt(CString("folder_name"), CString("00000"));
    const std::string folder = k.folder;
    if (k.drawing) {
      Add(pItem, "図面名称", p.Title());
      Add(pItem, "図面番号", "1");
      Add(pItem, "電子成果物の有無", "1");
    } else {
      Add(pItem, "資料大分類", k.element);
      Add(pItem, "資料名称", p.Title());
      Add(pItem, "資料作成日", "2024-06-01");
    }
    Add(pItem, "file_path", p.Stored(folder + "\\main.pdf", folder + " main file"));
    p.Org(pItem, repra::OrgElement(k.drawing), repra::OrgNameElement(k.drawing), folder + "\\00000", "source.doc");
  }
}

}  // namespace

bool PlantDocuments(const DocModule& m, HMODULE module, const std::string& setupFolder, const std::string& conFolder,
                    const std::string& relFolder, const std::string& dlvFile, const SampleTexts& texts,
                    std::vector<std::string>& problems) {
  auto empty = reinterpret_cast<CNodeOb* (*)()>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
  if (!empty) {
    problems.push_back(m.file + " makes no tree");
    return false;
  }
  std::unique_ptr<CNodeOb> pTree(empty());
  std::unique_ptr<CNodeOb> pChk = LoadXml(setupFolder + "/" + m.prefix + "_xmlchk.cfg");
  std::unique_ptr<CNodeOb> pCtrl = LoadXml(setupFolder + "/" + m.prefix + "_ctrl.cfg");
  if (!pTree || !pChk || !pCtrl) {
    problems.push_back("no tree, check configuration or control file of " + m.prefix);
    return false;
  }
  benchdocs::RequiredItems required(pChk.get(), pCtrl.get());
  Planter p(conFolder, relFolder, texts, required);
  switch (m.family) {
    case Family::kMech: PlantMech(p, pTree.get()); break;
    case Family::kD03: PlantD03(p, pTree.get(), d03::Module(static_cast<d03::ModuleIndex>(m.index))); break;
    case Family::kD02: PlantD02(p, pTree.get(), d02::Module(static_cast<d02::ModuleIndex>(m.index))); break;
    case Family::kRepra: PlantRepra(p, pTree.get()); break;
    default: return false;
  }
  // The mechanical modules' ledger: written by the ledger library.
  if (m.family == Family::kMech) {
    const std::string ledger = conFolder + "/D_LDR/00000/facility.xml";
    const mech::MechModule& row = mech::Module(static_cast<mech::ModuleIndex>(m.index));
    if (!fullledger::Make(DL_KIND_FACILITY, row.ledgerCriterion, 1, win::ToWindowsPath(ledger))) {
      problems.push_back("the facility ledger was not written");
      return false;
    }
  }
  // The items the definition asks for, then the required ones filled and
  // the drawings placed.
  if (m.family == Family::kMech)
    CExactTreeMech(pTree.get(), pChk.get()).FillUpAll();
  else
    CExactTree(pTree.get(), pChk.get()).FillUp();
  required.Fill(pTree.get(), texts.title.c_str(), &problems);
  FillTechIndex(pTree.get());
  benchdocs::RequiredItems::Position(pTree.get());
  // The module's own check, with its conditions beside the required items.
  CNodeOb* pData = pTree->GetChild("完成図書データ") ? pTree.get() : pTree->GetChild("dlvdata");
  if (!pData || !pData->GetChild("完成図書データ")) {
    problems.push_back("the tree holds no binders");
    return false;
  }
  CNoInpList findings;
  if (m.family == Family::kMech)
    CNoInpChkMech(pData, pChk.get()).Start(&findings);
  else if (m.family == Family::kD03)
    CNoInpChkD03(pData, pChk.get()).Start(&findings);
  else
    CNoInpChk(pData, pChk.get()).Start(&findings);
  for (int i = 0; i < findings.GetSize(); ++i) {
    NOINPCHK_DATA* f = findings.GetObjectA(i);
    problems.push_back(std::string("required item: ") + f->szDataName + " " +
                       (f->pNode[0] ? static_cast<LPCTSTR>(f->pNode[0]->EleName()) : "") + ": " + f->szMessage);
  }
  fs::create_directories(fs::path(conFolder));
  return CWriteXml(pTree.get(), CString()).WriteFile(dlvFile.c_str(), 0) != 0;
}

std::vector<FieldText> TitleFields(const DocModule& m, const std::string& setupFolder) {
  std::vector<FieldText> out;
  std::unique_ptr<CNodeOb> pChk = LoadXml(setupFolder + "/" + m.prefix + "_xmlchk.cfg");
  std::unique_ptr<CNodeOb> pCtrl = LoadXml(setupFolder + "/" + m.prefix + "_ctrl.cfg");
  if (!pChk || !pCtrl) return out;
  for (CNodeOb* pKind : Elements(pChk.get()))
    for (CNodeOb* pDef : Elements(pKind)) {
      CString field = Att(pDef, "dataname");
      // File names are written by the delivery; the other documents'
      // sub-folder names are kinds from a list, not titles.
      if (field.IsEmpty() || field.Find("ファイル名") >= 0 || field.Find("サブフォルダ") >= 0) continue;
      FieldText f;
      f.field = win::ToUtf8(static_cast<LPCTSTR>(pKind->EleName() + "/" + pDef->EleName() + "/" + field));
      for (CNodeOb* pData : Elements(pCtrl.get())) {
        if (Att(pData, "data_name") != pKind->EleName()) continue;
        for (CNodeOb* pCtl : Elements(pData))
          if (Att(pCtl, "data_path") == pDef->EleName() + "\\" + field)
            if (CNodeOb* pLimit = pCtl->GetChild("input_limit")) {
              f.rule = static_cast<LPCTSTR>(Att(pLimit, "type"));
              f.maxBytes = atoi(Att(pLimit, "size"));
            }
      }
      out.push_back(f);
    }
  return out;
}

namespace {
// The one place a delivery text meets the string checker: the characters
// every delivery may hold, then the control's own classes.
bool Holds(const CString& text, const std::string& rule)
{
  if (!ChkDeliveryText(text, DELIVERY_TEXT, -1, nullptr)) return false;
  return rule.empty() || CStrChk::ChkString(text, CString(rule.c_str())) != 0;
}
}  // namespace

std::string Refusal(const FieldText& f) {
  if (f.text.empty()) return std::string();
  const std::string sjis = win::FromUtf8(f.text);
  // Half-width katakana never go into a delivery, whatever a control allows.
  std::string rule;
  for (size_t at = 0; at <= f.rule.size();) {
    size_t bar = f.rule.find('|', at);
    if (bar == std::string::npos) bar = f.rule.size();
    std::string word = f.rule.substr(at, bar - at);
    if (!word.empty() && word != "HAN_KATA") rule += (rule.empty() ? "" : "|") + word;
    at = bar + 1;
  }
  // Character by character along the UTF-8 text, so that a character code
  // page 932 lacks is named as well.
  for (size_t at = 0; at < f.text.size();) {
    const unsigned char lead = static_cast<unsigned char>(f.text[at]);
    size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string ch = f.text.substr(at, len);
    at += len;
    const std::string one = win::FromUtf8(ch);
    if (one.empty() || win::ToUtf8(one) != ch || !Holds(one.c_str(), rule))
      return f.field + u8": 「" + ch + u8"」は使用できない文字です";
  }
  if (f.maxBytes > 0 && static_cast<int>(sjis.size()) > f.maxBytes)
    return f.field + u8": " + std::to_string(sjis.size()) + u8" バイトは長さの上限 " + std::to_string(f.maxBytes) +
           u8" バイトを超えます";
  return std::string();
}

}  // namespace sample
