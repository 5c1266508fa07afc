// The required-item check against every standard's installed check
// configuration: for each binder kind a record with every required item
// filled passes, and the same record with one required item emptied gives
// one finding that names the item and the record.
#include "NoInpChk.h"
#include "NodeOb.h"
#include "ReadXml.h"

#include <gtest/gtest.h>

#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Standard {
  const char* prefix;     // the file prefix of the standard's set-up files
  const char* criterion;  // the root's criterion
};

const Standard kStandards[] = {
    {"aquor", "AQUOR"},       {"agrin", "AGRIN"},
    {"landor", "LANDOR"},     {"harbo", "HARBO"},
    {"voltra", "VOLTRA"},     {"repra", "REPRA"},
    {"terrak", "TERRAK"},     {"agrinterrak17", "AGRINTERRAK"},
    {"harboterrak", "HARBOTERRAK"}, {"voltra16", "VOLTRA16"},
    {"agrinvoltra17", "AGRINVOLTRA17"}, {"mekan16", "MEKAN16"},
    {"agrinmekan17", "AGRINMEKAN17"},
};

std::string SetupDir() {
  const char* v = std::getenv("EDELVERIFY_SETUP_DIR");
  return v ? v : "";
}

CString Att(CNodeOb* p, const char* name) {
  CString v;
  p->GetAttValue(name, &v);
  return v;
}

// The first required leaf of the definition (depth first) that is not the
// record's name element.
CNodeOb* FirstRequiredLeaf(CNodeOb* def, const CString& nameElement, bool top) {
  for (int i = 0; i < def->GetChildCnt(); ++i) {
    CNodeOb* c = def->GetChild(i);
    if (Att(c, "important") != "1") continue;
    if (c->GetChildCnt() == 0) {
      if (!(top && c->EleName() == nameElement)) return c;
      continue;
    }
    if (CNodeOb* found = FirstRequiredLeaf(c, nameElement, false)) return found;
  }
  return nullptr;
}

// Every required element of the definition below `into`, leaves with a
// text, except the leaf `emptyDef`, which is made without one (`*made`).
void FillRequired(CNodeOb* into, CNodeOb* def, CNodeOb* emptyDef, CNodeOb** made) {
  for (int i = 0; i < def->GetChildCnt(); ++i) {
    CNodeOb* c = def->GetChild(i);
    if (Att(c, "important") != "1") continue;
    if (c->GetChildCnt() > 0) {
      FillRequired(into->AddChild(c->EleName()), c, emptyDef, made);
    } else if (c == emptyDef) {
      *made = into->AddChild(c->EleName());
    } else {
      into->AddChild(c->EleName(), CString("x"));
    }
  }
}

// dlvdata > 完成図書データ > a binder of the kind > one record named 記録一.
CNodeOb* Record(CNodeOb* data, CNodeOb* kindDef, CNodeOb* recordDef, const CString& nameElement,
                CNodeOb* emptyDef, CNodeOb** made) {
  CNodeOb* binder = data->AddChild("完成図書データ")->AddChild("binder");
  binder->AddAtt("data_name", kindDef->EleName());
  CNodeOb* record = binder->AddChild(Att(kindDef, "chk_node"));
  record->AddChild(nameElement, CString("記録一"));
  FillRequired(record, recordDef, emptyDef, made);
  // The name element given first stays; a required one filled again goes.
  CNodeList names(0);
  record->GetChildNodes(nameElement, &names);
  for (int i = names.GetSize() - 1; i > 0; --i) record->DelChild(names.GetObjectA(i), 1);
  return binder;
}

class RequiredItems : public testing::TestWithParam<Standard> {};

TEST_P(RequiredItems, EmptyItemIsNamedWithItsRecordAndCompleteRecordPasses) {
  const Standard& s = GetParam();
  ASSERT_FALSE(SetupDir().empty()) << "EDELVERIFY_SETUP_DIR is not set";
  std::string path = SetupDir() + "/" + s.prefix + "_xmlchk.cfg";
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  CReadXml reader(0);
  ASSERT_TRUE(reader.ReadFileSax(win::ToWindowsPath(path).c_str(), false)) << path;
  std::unique_ptr<CNodeOb> def(reader.GetObTree());
  ASSERT_TRUE(def);
  ASSERT_EQ(CString(s.criterion), Att(def.get(), "criterion"));

  int nKinds = 0;
  for (int k = 0; k < def->GetChildCnt(); ++k) {
    CNodeOb* kindDef = def->GetChild(k);
    CString recordName = Att(kindDef, "chk_node");
    if (recordName.IsEmpty()) continue;  // index_c: no records
    CNodeOb* recordDef = kindDef->GetChild(static_cast<LPCTSTR>(recordName));
    ASSERT_TRUE(recordDef) << s.prefix << " " << kindDef->EleName();
    CString nameElement = Att(recordDef, "dataname");
    EXPECT_FALSE(nameElement.IsEmpty()) << s.prefix << " " << kindDef->EleName() << ": no dataname";

    CNodeOb data("dlvdata", nullptr);
    Record(&data, kindDef, recordDef, nameElement, nullptr, nullptr);
    CNoInpList complete;
    CNoInpChk(&data, def.get()).Start(&complete);
    EXPECT_EQ(0, complete.GetSize()) << s.prefix << " " << kindDef->EleName() << ": "
                                     << (complete.GetSize() ? complete.GetObjectA(0)->szMessage : "");

    CNodeOb* emptyDef = FirstRequiredLeaf(recordDef, nameElement, true);
    if (!emptyDef) continue;  // nothing required but the name
    ++nKinds;
    CNodeOb data2("dlvdata", nullptr);
    CNodeOb* emptied = nullptr;
    CNodeOb* binder = Record(&data2, kindDef, recordDef, nameElement, emptyDef, &emptied);
    ASSERT_TRUE(emptied);
    CNoInpList found;
    CNoInpChk(&data2, def.get()).Start(&found);
    ASSERT_EQ(1, found.GetSize()) << s.prefix << " " << kindDef->EleName() << " " << emptyDef->EleName();
    const NOINPCHK_DATA* f = found.GetObjectA(0);
    EXPECT_STREQ("記録一", f->szDataName) << s.prefix << " " << kindDef->EleName();
    EXPECT_EQ(emptied, f->pNode[0]) << s.prefix << " " << kindDef->EleName();
    EXPECT_EQ(binder, f->pDataNode);
    EXPECT_STREQ("ﾃﾞｰﾀが入力されていません", f->szMessage);
  }
  EXPECT_GT(nKinds, 0) << s.prefix << ": no binder kind with a required item";
}

INSTANTIATE_TEST_SUITE_P(Standards, RequiredItems, testing::ValuesIn(kStandards),
                         [](const testing::TestParamInfo<Standard>& info) { return std::string(info.param.prefix); });

}  // namespace
