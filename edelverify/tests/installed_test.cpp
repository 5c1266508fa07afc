// The required-items check over the check configurations the suite
// installs: for every standard and every data kind, a record holding only
// its name is examined without an error message, each required item it
// lacks is found and named by the record, and a record that has every
// required item filled gives no finding for them.
#include "NoInpChk.h"
#include "ReadXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

// Messages of the check go to the error-text hook: kept, never shown.
class MessageCapture {
 public:
  MessageCapture() : m_previous(AfxSetReportErrorHook([](LPCTSTR text, UINT) {
                       Shown().push_back(text);
                       return 1;
                     })) {
    Shown().clear();
  }
  ~MessageCapture() { AfxSetReportErrorHook(m_previous); }

 private:
  AFX_REPORT_ERROR_HOOK m_previous;
};

std::unique_ptr<CNodeOb> Load(const std::string& path) {
  CXmlSax sax;
  if (!sax.LoadFile(path.c_str(), false)) return nullptr;
  return std::unique_ptr<CNodeOb>(sax.DetachEleOb());
}

CString Att(CNodeOb* n, const char* name) {
  CString v;
  if (n) n->GetAttValue(name, &v);
  return v;
}

// A data tree with one binder of the kind and one record in it that holds
// its name element; with filled, every element the record definition marks
// required (at any depth) is there with a text.
void Fill(CNodeOb* record, CNodeOb* def) {
  for (int i = 0; i < def->GetChildCnt(); ++i) {
    CNodeOb* d = def->GetChild(i);
    if (Att(d, "important") != "1") continue;
    CNodeOb* n = record->AddChild(d->EleName());
    if (d->GetChildCnt())
      Fill(n, d);
    else
      n->AddChild("x", CNodeOb::NODE_TEXT);
  }
}

struct Kind {
  CString name, record, dataname;
  CNodeOb* recordDef;
};

std::vector<Kind> KindsOf(CNodeOb* root) {
  std::vector<Kind> kinds;
  for (int i = 0; i < root->GetChildCnt(); ++i) {
    CNodeOb* k = root->GetChild(i);
    CString record = Att(k, "chk_node");
    if (record.IsEmpty()) continue;
    CNodeOb* def = k->GetChild(static_cast<LPCTSTR>(record));
    kinds.push_back({k->EleName(), record, Att(def, "dataname"), def});
  }
  return kinds;
}

TEST(InstalledChecks, EveryKindOfEveryStandardIsExaminedAndItsEmptyRequiredItemsFound) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(MASTSET_DIR)) {
    std::string name = e.path().filename().string();
    if (name.size() > 11 && name.compare(name.size() - 11, 11, "_xmlchk.cfg") == 0) files.push_back(e.path().string());
  }
  ASSERT_GE(files.size(), 13u) << "the check configurations of the standards are not in " << MASTSET_DIR;

  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::unique_ptr<CNodeOb> def = Load(file);
    ASSERT_TRUE(def) << "not well formed";
    std::vector<Kind> kinds = KindsOf(def.get());
    ASSERT_FALSE(kinds.empty());
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string((LPCTSTR)k.name));
      ASSERT_NE(k.recordDef, nullptr) << "no definition of the record " << (LPCTSTR)k.record;
      ASSERT_FALSE(k.dataname.IsEmpty()) << "the record definition names no name element";

      for (bool filled : {false, true}) {
        CNodeOb data("dlvdata", nullptr);
        CNodeOb* binder = data.AddChild("完成図書データ")->AddChild("binder");
        binder->AddAtt("data_name", k.name);
        CNodeOb* record = binder->AddChild(k.record);
        if (filled) Fill(record, k.recordDef);
        if (!record->GetChild(static_cast<LPCTSTR>(k.dataname)))
          record->AddChild(k.dataname)->AddChild("rec", CNodeOb::NODE_TEXT);

        MessageCapture capture;
        CNoInpList found;
        CNoInpChk(&data, def.get()).Start(&found);
        EXPECT_TRUE(Shown().empty()) << Shown().front();
        int required = 0;
        for (int i = 0; i < k.recordDef->GetChildCnt(); ++i)
          if (Att(k.recordDef->GetChild(i), "important") == "1" && k.recordDef->GetChild(i)->EleName() != k.dataname)
            ++required;
        if (!filled && required > 0) {
          ASSERT_GT(found.GetSize(), 0) << "an empty required item is not found";
          EXPECT_STREQ(found.GetObjectA(0)->szDataName, "rec") << "the finding does not name its record";
        }
        if (filled) {
          for (int i = 0; i < found.GetSize(); ++i)
            EXPECT_STRNE(found.GetObjectA(i)->szMessage, "ﾃﾞｰﾀが入力されていません")
                << "a filled required item is reported empty: " << (LPCTSTR)found.GetObjectA(i)->pNode[0]->EleName();
        }
      }
    }
  }
}

}  // namespace
