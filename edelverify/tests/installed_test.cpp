// The required-items check over the check configurations the suite
// installs: for every standard and every data kind, a record as the program
// makes it (every element there, empty) is examined without an error
// message, a required item left empty is found and named by the record, and
// a record with its required items filled gives no finding of an empty item
// (the optional groups the program always writes, such as a drawing's
// reference point, stay empty).
#include "NoInpChk.h"
#include "ReadXml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <win/codepage.h>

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
  // The reader takes the suite's own (code page 932) form of the path.
  if (!sax.LoadFile(win::FromUtf8(path).c_str(), false)) return nullptr;
  return std::unique_ptr<CNodeOb>(sax.DetachEleOb());
}

CString Att(CNodeOb* n, const char* name) {
  CString v;
  if (n) n->GetAttValue(name, &v);
  return v;
}

// A record as the program makes it: every element its definition names,
// empty, except the optional groups a person adds (repeated ones, such as a
// folder's documents, and those not filled up); with filled, each required
// element (one whose ancestors in the record are required too) holds a text.
void Build(CNodeOb* record, CNodeOb* def, bool filled, bool required) {
  for (int i = 0; i < def->GetChildCnt(); ++i) {
    CNodeOb* d = def->GetChild(i);
    bool optional = Att(d, "important") != "1";
    if (optional && d->GetChildCnt() && (Att(d, "repeat") != "1" || Att(d, "fillup") == "0")) continue;
    CNodeOb* n = record->AddChild(d->EleName());
    bool req = required && Att(d, "important") == "1";
    if (d->GetChildCnt())
      Build(n, d, filled, req);
    else if (filled && req)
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
  const char* dir = std::getenv("EDELVERIFY_SETUP_DIR");
  ASSERT_TRUE(dir && *dir) << "EDELVERIFY_SETUP_DIR is not set";
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() > 11 && name.compare(name.size() - 11, 11, "_xmlchk.cfg") == 0) files.push_back(e.path().string());
  }
  ASSERT_GE(files.size(), 13u) << "the check configurations of the standards are not in " << dir;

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
        Build(record, k.recordDef, filled, true);
        record->DelChild(k.dataname, 1);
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
