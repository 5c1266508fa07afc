// The binder XML writers of both DTD generations and their steps.
#include "OutXml.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include <VerUtils.h>
#include <PathFunc.h>

#include "DeliveryUtil.h"
#include "DocUtil.h"
#include "NodeOb.h"
#include "WriteXml.h"

// Declared by hand rather than through a header, so the signature here has to be kept equal to the
// definition.
CNodeOb* LoadXmlFile(CString strPath);

using dlv::ChildText;
using dlv::NewElement;

namespace {

const char kMakerName[] = "ゼルクアーデン株式会社";
const char kMakerContact[] = "Zelk Arden Inc. サポートセンター";
const char kSoftTag[] = "ソフトメーカ用TAG";

// A version value of the photo program, "" when it has none.
CString PhotoDeskValue(const char* pszName) {
  char buf[128] = {0};
  verutils::GetResourceVersionInfo("PhotoDesk.exe", buf, pszName);
  buf[sizeof buf - 1] = 0;
  return CString(buf);
}

// Detaches every child of that name and appends them again in their order,
// behind all other children.
void MoveBehind(CNodeOb* pNode, const char* pszName) {
  CNodeList moved(0);
  pNode->GetChildNodes(pszName, &moved);
  // All matches are detached before the first is added again. The 0 keeps the nodes alive, since
  // the list still points to them. Children A1, B, A2, C with the name of the As end up as B, C,
  // A1, A2.
  for (int i = 0; i < moved.GetSize(); ++i) pNode->DelChild(moved.GetObjectA(i), 0);
  for (int i = 0; i < moved.GetSize(); ++i) pNode->AddChild(moved.GetObjectA(i));
}

const char kSerial[] = "シリアル番号";

// The links of a record's serial number to the records above and below it,
// given as folder names, become those records' numbers (recordNo maps a
// folder name to one); a link to no record goes.
template <class RecordNo>
void RepairMeetLinks(CNodeOb* pSerial, RecordNo recordNo) {
  static const char* const kAtts[] = {"上位打合せ簿シリアル番号", "下位打合せ簿シリアル番号"};
  CString folders[2];
  // Both links are read and removed before either is written, so they come back in the fixed order
  // upper, lower, whatever order the record had.
  for (int k = 0; k < 2; ++k) {
    pSerial->GetAttValue(CString(kAtts[k]), &folders[k]);
    pSerial->DelAtt(kAtts[k], 1);
  }
  for (int k = 0; k < 2; ++k) {
    CString no = recordNo(folders[k]);
    // A folder name that gives no number leaves its attribute out altogether; no empty link is
    // written.
    if (!no.IsEmpty()) pSerial->AddAtt(kAtts[k], no);
  }
}

// The binder paths of the five kinds.
const char kDrawingsPath[] = "dlvdata\\完成図書データ\\発注図面";
// These paths begin with the root's own name, dlvdata, although they are looked up from that root;
// GetDataNode asks the same root directly for 完成図書データ.
const char kMeetPath[] = "dlvdata\\完成図書データ\\打合せ簿";
const char kPlanPath[] = "dlvdata\\完成図書データ\\施工計画書";
const char kDrawingfPath[] = "dlvdata\\完成図書データ\\完成図面";
const char kOthrsPath[] = "dlvdata\\完成図書データ\\その他資料";

}  // namespace

COutXml::COutXml() {}
COutXml::~COutXml() {}

// Finds a binder by its data_name attribute, where the path constants above go by element name.
CNodeOb* COutXml::GetDataNode(CString strKind) {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChild("完成図書データ") : nullptr;
  if (!pList) return nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pChild = pList->GetChild(i);
    CString strValue;
    if (pChild->GetAttValue(CString("data_name"), &strValue) && strValue == strKind) return pChild;
  }
  return nullptr;
}

// The result is -1 when there is no tree or no flag element. A flag whose text is empty or not a
// number gives 0 through atoi, so the two cases can be told apart.
int COutXml::GetUnInpChkFlg() {
  if (!m_pTreeData) return -1;
  CNodeOb* pFlag = m_pTreeData->GetChildByPath("dlvdata\\manage_info\\check_flg");
  if (!pFlag) return -1;
  CString s;
  pFlag->GetChildText(&s);
  return atoi(s);
}

CNodeOb* COutXml::LoadXmlChkTree() {
  CString strHome = GetHomeDir();
  if (!strHome.IsEmpty() && (strHome.Right(1) == "\\" || strHome.Right(1) == "/")) strHome.Delete(strHome.GetLength() - 1);
  CString strPath = strHome + "\\MastSet\\" + GetXmlChkFileName();
  DWORD dw = GetFileAttributes(strPath);
  // A folder of that name counts as a missing file. The user is told here, so a caller that gets
  // null for this reason need not show a message.
  if (dw == INVALID_FILE_ATTRIBUTES || (dw & FILE_ATTRIBUTE_DIRECTORY)) {
    AfxMessageBox("図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。", MB_OK);
    return nullptr;
  }
  return LoadXmlFile(strPath);
}

// ---- Software information ---------------------------------------------------

int COutXml::InsertSoftWareInfo(CNodeOb* pNode) {
  if (!pNode) return 0;
  CNodeOb* pInfo = NewElement("ソフトウェア情報", CString());
  pInfo->AddChild(NewElement("ソフトウェア名", PhotoDeskValue("ProductName")));
  pInfo->AddChild(NewElement("バージョン情報", PhotoDeskValue("FileVersion")));
  pInfo->AddChild(NewElement("メーカ名", kMakerName));
  pInfo->AddChild(NewElement("メーカ連絡先", kMakerContact));
  pInfo->AddChild(NewElement(kSoftTag, PhotoDeskValue("Comments")));
  // The block goes in as the first child, ahead of the binder's data. The DTD 03 writers put their
  // software tags at the end instead.
  pNode->InsertChild(pInfo, 0);
  return 1;
}

// All five elements have the same name, so only their order tells the values apart: product name,
// version, maker, contact, comment. CMeet03View also uses this method, on a bare node, to get the
// same tags without a clone.
void COutXml::AddSoftMakerTag(CNodeOb* pNode) {
  if (!pNode) return;
  pNode->AddChild(NewElement(kSoftTag, PhotoDeskValue("ProductName")));
  pNode->AddChild(NewElement(kSoftTag, PhotoDeskValue("FileVersion")));
  pNode->AddChild(NewElement(kSoftTag, kMakerName));
  pNode->AddChild(NewElement(kSoftTag, kMakerContact));
  pNode->AddChild(NewElement(kSoftTag, PhotoDeskValue("Comments")));
}

void COutXml::AddSoftMakerTag_Mekan16Draw(CNodeOb* pNode) {
  if (pNode) pNode->AddChild(NewElement(kSoftTag, PhotoDeskValue("ProductName")));
}

// ---- DTD 02 writers --------------------------------------------------------------

int COutXml::OutXml02(CFile* pFile, CNodeOb* pBinder, const char* pszRoot, const char* pszDtd, int n,
                      int bDrawingf) {
  // Common path of the five DTD 02 files. A missing binder or file gives -1, the same value as a
  // failed write.
  if (!pBinder || !pFile) return -1;
  // The steps below strip and rename nodes, so they work on a clone and the document's tree keeps
  // its attributes and file paths.
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  // This has to come before DTD_version is added, or the version would be stripped with the rest.
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  if (bDrawingf) DeleteNode(pClone, "OTHRS");
  pClone->SetEleName(pszRoot);
  pClone->AddAtt("DTD_version", n ? "02_200304" : "02");
  InsertSoftWareInfo(pClone);
  CString strDtd;
  // With DRAW the name is DRAW02N.DTD when n is set and DRAW02.DTD when it is 0, in step with the
  // DTD_version value above.
  strDtd.Format("%s02%s.DTD", pszDtd, n ? "N" : "");
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, strDtd, 0);
  delete pClone;
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

// Both drawing binders share the root name and the DTD; they differ only in the last argument,
// which removes the OTHRS nodes from the completed drawings.
int COutXml::OutDrawingsXml(CFile* f, CNodeOb* b, int n) { return OutXml02(f, b, "drawingdata", "DRAW", n, 0); }
int COutXml::OutMeetXml(CFile* f, CNodeOb* b, int n) { return OutXml02(f, b, "meetdata", "MEET", n, 0); }
int COutXml::OutPlanXml(CFile* f, CNodeOb* b, int n) { return OutXml02(f, b, "plandata", "PLAN", n, 0); }
int COutXml::OutDrawingfXml(CFile* f, CNodeOb* b, int n) { return OutXml02(f, b, "drawingdata", "DRAW", n, 1); }
int COutXml::OutOthrsXml(CFile* f, CNodeOb* b, int n) { return OutXml02(f, b, "othrsdata", "OTHRS", n, 0); }

// Without a tree the binder is null, and the writer it is passed to answers with -1.
#define BINDER(path) (m_pTreeData ? m_pTreeData->GetChildByPath(path) : nullptr)
int COutXml::OutDrawingsXml(CFile* f, int n) { return OutDrawingsXml(f, BINDER(kDrawingsPath), n); }
int COutXml::OutMeetXml(CFile* f, int n) { return OutMeetXml(f, BINDER(kMeetPath), n); }
int COutXml::OutPlanXml(CFile* f, int n) { return OutPlanXml(f, BINDER(kPlanPath), n); }
int COutXml::OutDrawingfXml(CFile* f, int n) { return OutDrawingfXml(f, BINDER(kDrawingfPath), n); }
int COutXml::OutOthrsXml(CFile* f, int n) { return OutOthrsXml(f, BINDER(kOthrsPath), n); }

// ---- DTD 03 writers ---------------------------------------------------------------

int COutXml::Finish03(CFile* pFile, CNodeOb* pClone, const char* pszRoot, const char* pszDtd) {
  // Takes over the clone and deletes it whether the write worked or not, so callers must not touch
  // it afterwards. The attributes have to be stripped before this call, since DTD_version is added
  // here.
  pClone->SetEleName(pszRoot);
  pClone->AddAtt("DTD_version", "03");
  AddSoftMakerTag(pClone);
  if (CString(pszRoot) == "drawingdata") {
    // DeleteTargetInfo removes the work descriptions that SetDrawComInfo copies from, so the
    // common information must have been built before this point.
    DeleteTargetInfo(pClone);
    ChkIdoKeido(pClone);
    ChkHeimen(pClone);
  }
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, pszDtd, 0);
  delete pClone;
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

int COutXml::OutDrawingsXml_16(CFile* pFile, CNodeOb* pBinder, int nCivil) {
  if (!pBinder || !pFile) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  // Must run before Finish03, which removes the descriptions it reads from the drawings.
  SetDrawComInfo(pClone, nCivil);
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  return Finish03(pFile, pClone, "drawingdata", nCivil ? "DRAW03.DTD" : "DRAW_E03.DTD");
}

int COutXml::OutDrawingfXml_16(CFile* pFile, CNodeOb* pBinder, int nCivil) {
  if (!pBinder || !pFile) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  SetDrawComInfo(pClone, nCivil);
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  // This is the only step that differs from OutDrawingsXml_16.
  DeleteNode(pClone, "OTHRS");
  return Finish03(pFile, pClone, "drawingdata", nCivil ? "DRAW03.DTD" : "DRAW_E03.DTD");
}

namespace {

// The meeting records' binder as the DTD 03 file shows it, written from the
// binder itself: the same file as a clone given RepairUpLowMeetSerial,
// DeleteAllAttExceptSerial, DeleteFilePath and Finish03 would give, without
// making and freeing a copy of every record.
class CMeet03View : public CWriteXml::View {
 public:
  explicit CMeet03View(CNodeOb* pBinder) : m_pBinder(pBinder), m_strRoot("meetdata") {
    // The rule that spares a serial number's attributes goes by the binder's own name, before the
    // root is renamed, as it would on a clone.
    if (pBinder->EleName() == kSerial) CopyAtts(pBinder, m_root);
    m_root.AddAtt("DTD_version", "03");
    COutXml::AddSoftMakerTag(&m_tags);
  }
  // The nodes made by SerialAtts belong to the view, so the attribute lists it hands out last only
  // as long as it does.
  ~CMeet03View() override {
    for (auto& e : m_serials) delete e.second;
  }

  // Only elements can be left out; text and other nodes are kept whatever their name.
  bool Keep(const CNodeOb* pChild) const override {
    return pChild->GetNodeType() != CNodeOb::NODE_ELEMENT || pChild->EleName() != "file_path";
  }
  const CString& Name(const CNodeOb* pElement) const override {
    return pElement == m_pBinder ? m_strRoot : pElement->EleName();
  }
  const CNodeList* Atts(const CNodeOb* pElement) const override {
    // The binder's own attributes are replaced by those of m_root, normally DTD_version alone.
    if (pElement == m_pBinder) return m_root.AttList();
    if (pElement->EleName() == kSerial) return SerialAtts(pElement);
    // Attributes are dropped wherever the stripping reaches: from the binder
    // down through elements.
    for (const CNodeOb* p = pElement; p != m_pBinder; p = p->GetParentPtr())
      if (!p || p->GetNodeType() != CNodeOb::NODE_ELEMENT) return pElement->AttList();
    // The walk reached the binder through elements only, so the attributes are hidden. Below a
    // node that is not an element they stay, because DeleteAllAttExceptSerial does not descend
    // there; the two rules must be changed together.
    return nullptr;
  }
  // Stands in for the tags Finish03 adds to a clone; no other element gets extra children.
  const CNodeList* Extra(const CNodeOb* pElement) const override {
    return pElement == m_pBinder ? m_tags.ChildList() : nullptr;
  }

 private:
  // Attributes copied as a clone copies them.
  static void CopyAtts(const CNodeOb* pFrom, CNodeOb& to) {
    const CNodeList* pAtts = pFrom->AttList();
    if (!pAtts) return;
    std::vector<CString> texts;
    texts.reserve(pAtts->Items().size());
    for (CNodeOb* a : pAtts->Items()) texts.push_back(a->EleName());
    to.AddAtts(texts);
  }
  // A serial number keeps its attributes; the one of each record has its
  // links given as record numbers.
  const CNodeList* SerialAtts(const CNodeOb* pSerial) const {
    const CNodeList* pOwn = pSerial->AttList();
    if (!pOwn || pOwn->IsEmpty()) return nullptr;
    // The shown attributes are made once per serial number. Asking again gives the same list, and
    // a list handed out earlier stays valid.
    auto found = m_serials.find(pSerial);
    if (found != m_serials.end()) return found->second->AttList();
    auto* pShown = new CNodeOb();
    m_serials.emplace(pSerial, pShown);
    CopyAtts(pSerial, *pShown);
    const CNodeOb* pRecord = pSerial->GetParentPtr();
    // Only the serial number that GetChild finds directly in a record has its links changed, which
    // is the same one RepairUpLowMeetSerial picks. Others show their attributes as they are.
    if (pRecord && pRecord->GetParentPtr() == m_pBinder && pRecord->GetChild(kSerial) == pSerial)
      RepairMeetLinks(pShown, [this](const CString& strFolder) { return RecordNo(strFolder); });
    return pShown->AttList();
  }
  // GetMeetNoFromFolderName, from a table made once.
  CString RecordNo(const CString& strFolder) const {
    if (strFolder.IsEmpty()) return CString();
    // The table is made at the first link that is not empty, so records without links cost
    // nothing. It is not refreshed: the binder must not change while the view is in use.
    if (!m_bNumbered) {
      m_bNumbered = true;
      for (int i = 0; i < m_pBinder->GetChildCnt(); ++i) {
        CNodeOb* c = m_pBinder->GetChild(i);
        CString s;
        if (!c->GetAttValue(CString("folder_name"), &s) || s.IsEmpty()) continue;
        std::string key(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
        // The first record of a folder wins, as in GetMeetNoFromFolderName. With folder A as
        // number 1 and again as number 3, a link to A becomes 1.
        if (m_numbers.count(key)) continue;
        CString no;
        c->GetAttValue(CString("no"), &no);
        m_numbers.emplace(std::move(key), no);
      }
    }
    auto it = m_numbers.find(std::string(static_cast<LPCTSTR>(strFolder), static_cast<size_t>(strFolder.GetLength())));
    return it == m_numbers.end() ? CString() : it->second;
  }

  CNodeOb* m_pBinder;
  // Kept as a member because Name returns a reference to it.
  CString m_strRoot;
  // m_root lends only its attributes and m_tags only its children; neither is part of the
  // document's tree.
  CNodeOb m_root, m_tags;
  // The members below are caches that the const methods fill while the file is being written.
  mutable std::unordered_map<const CNodeOb*, CNodeOb*> m_serials;
  mutable std::unordered_map<std::string, CString> m_numbers;
  mutable bool m_bNumbered = false;
};

}  // namespace

int COutXml::OutMeetXml_16(CFile* pFile, CNodeOb* pBinder) {
  if (!pBinder || !pFile) return -1;
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pBinder, CMeet03View(pBinder), "MEET03.DTD", 0);
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

int COutXml::OutPlanXml_16(CFile* pFile, CNodeOb* pBinder) {
  if (!pBinder || !pFile) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  return Finish03(pFile, pClone, "plandata", "PLAN03.DTD");
}

int COutXml::OutOthrsXml_16(CFile* pFile, CNodeOb* pBinder) {
  if (!pBinder || !pFile) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  // The others binder loses its ORG nodes, while the completed drawings lose OTHRS.
  DeleteNode(pClone, "ORG");
  AddSerialNumOnOrgFile(pClone);
  return Finish03(pFile, pClone, "othrsdata", "OTHRS03.DTD");
}

// These forms look the binder up in the document's tree and leave the null check to the writers
// above.
int COutXml::OutDrawingsXml_16(CFile* f, int nCivil) { return OutDrawingsXml_16(f, BINDER(kDrawingsPath), nCivil); }
int COutXml::OutMeetXml_16(CFile* f) { return OutMeetXml_16(f, BINDER(kMeetPath)); }
int COutXml::OutPlanXml_16(CFile* f) { return OutPlanXml_16(f, BINDER(kPlanPath)); }
int COutXml::OutDrawingfXml_16(CFile* f, int nCivil) { return OutDrawingfXml_16(f, BINDER(kDrawingfPath), nCivil); }
int COutXml::OutOthrsXml_16(CFile* f) { return OutOthrsXml_16(f, BINDER(kOthrsPath)); }
#undef BINDER

// ---- Drawings: common information and coordinates ------------------------------------

CNodeOb* COutXml::GetTargetConInfo(CNodeOb* pBinder) {
  // Gathers number and description of the target work into a new tree with one entry per drawing,
  // repeats included; SetDrawComInfo sorts out the repeats. The caller must delete the tree. No
  // drawings gives null, not an empty tree.
  if (!pBinder) return nullptr;
  CNodeList drawings(0);
  pBinder->GetChildNodes("図面情報", &drawings);
  if (drawings.GetSize() == 0) return nullptr;
  CNodeOb* pRoot = new CNodeOb(CString("TargetConInfo"), nullptr);
  for (int i = 0; i < drawings.GetSize(); ++i) {
    CNodeOb* pDraw = drawings.GetObjectA(i);
    CNodeOb* pItem = pRoot->AddChild("対象工種");
    pItem->AddChild(NewElement("対象工種-数値", ChildText(pDraw, "対象工種-数値")));
    pItem->AddChild(NewElement("対象工種-概要", ChildText(pDraw, "対象工種-概要")));
  }
  return pRoot;
}

// Compares text, not values, so 5 and 05 count as different. An empty text is reported as not
// found, which is why SetDrawComInfo skips empty numbers before it asks.
int COutXml::CheckSameNode(CNodeOb* pParent, CString strName, CString strText) {
  if (!pParent || strName.IsEmpty() || strText.IsEmpty()) return 0;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* c = pParent->GetChild(i);
    if (c->EleName() != strName) continue;
    CString s;
    c->GetChildText(&s);
    if (s == strText) return 1;
  }
  return 0;
}

// The number sits one level deeper here than in CheckSameNode, inside each 追加工種.
int COutXml::CheckSameAddConType(CNodeOb* pComInfo, CString strValue) {
  if (!pComInfo) return 0;
  for (int i = 0; i < pComInfo->GetChildCnt(); ++i) {
    CNodeOb* c = pComInfo->GetChild(i);
    if (c->EleName() == "追加工種" && ChildText(c, "追加対象工種-数値") == strValue) return 1;
  }
  return 0;
}

// Builds the 共通情報 of DTD 03 from the drawings. Drawings with the works 5, 120 and 120 give the
// numbers 5 and 120 once each, and one 追加工種 for 120, as only 100 to 999 get such an entry. Its
// description comes from the first drawing with that number. The binder is changed in place, so it
// must be a clone.
int COutXml::SetDrawComInfo(CNodeOb* pBinder, int nCivil) {
  if (!pBinder) return 0;
  CNodeOb* pCom = pBinder->AddChild("共通情報");
  if (!pCom) return 0;
  pCom->AddChild(NewElement("適用要領基準", nCivil ? "土木200406-01" : "電通200406-01"));
  if (CNodeOb* pTargets = GetTargetConInfo(pBinder)) {
    for (int i = 0; i < pTargets->GetChildCnt(); ++i) {
      CNodeOb* pItem = pTargets->GetChild(i);
      CString strNum = ChildText(pItem, "対象工種-数値");
      // A drawing without a target work adds nothing: an empty number
      // names no work.
      if (strNum.IsEmpty()) continue;
      if (!CheckSameNode(pCom, "対象工種-数値", strNum)) pCom->AddChild(NewElement("対象工種-数値", strNum));
      int nValue = atoi(strNum);
      if (nValue >= 100 && nValue <= 999 && !CheckSameAddConType(pCom, strNum)) {
        CNodeOb* pAdd = pCom->AddChild("追加工種");
        pAdd->AddChild(NewElement("追加対象工種-数値", strNum));
        pAdd->AddChild(NewElement("追加対象工種-概要", ChildText(pItem, "対象工種-概要")));
      }
    }
    // The values were copied into new elements, so the collected tree can go.
    delete pTargets;
  }
  // The common information was appended last; moving the drawings behind it puts it in front of
  // them.
  MoveBehind(pBinder, "図面情報");
  // The loop adds a number and its 追加工種 in turn. Works 120 and 5 would leave the additional entry
  // between the two numbers; afterwards both numbers come first.
  MoveBehind(pCom, "追加工種");
  return 1;
}

int COutXml::DeleteTargetInfo(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  int nRemoved = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pDraw = pBinder->GetChild(i);
    // Only a direct child of the drawing goes. The copy in the common information has another
    // name, 追加対象工種-概要, and stays.
    if (pDraw->EleName() == "図面情報" && pDraw->DelChildren("対象工種-概要", 1) > 0) nRemoved = 1;
  }
  return nRemoved;
}

namespace {
// Rewrites the coordinate group of every drawing in the fixed order of its
// elements, or removes it when all of them are empty.
void FixCoordinates(CNodeOb* pBinder, const char* pszGroup, std::initializer_list<const char*> names) {
  if (!pBinder) return;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pDraw = pBinder->GetChild(i);
    if (pDraw->EleName() != "図面情報") continue;
    CNodeOb* pRef = pDraw->GetChild("基準点情報");
    CNodeOb* pGroup = pRef ? pRef->GetChild(pszGroup) : nullptr;
    if (!pGroup) continue;
    // The texts are saved in the order of names before the children are removed; nothing could be
    // read afterwards.
    std::vector<CString> texts;
    bool bAny = false;
    for (const char* n : names) {
      texts.push_back(ChildText(pGroup, n));
      if (!texts.back().IsEmpty()) bAny = true;
    }
    pGroup->DelAllChild(1);
    if (!bAny) {
      // Only the group is removed; the 基準点情報 around it stays, even when nothing else is in it.
      pRef->DelChild(pGroup, 1);
      continue;
    }
    size_t k = 0;
    // With one value present the whole group is written: a latitude without a longitude gives both
    // elements, the second one empty. The index k relies on texts having the same order as names.
    for (const char* n : names) pGroup->AddChild(NewElement(n, texts[k++]));
  }
}
}  // namespace

// The order of this list is the order in the file, so it may not be rearranged freely; the same
// goes for ChkIdoKeido.
void COutXml::ChkHeimen(CNodeOb* pBinder) {
  FixCoordinates(pBinder, "平面直角座標",
                 {"基準点情報平面直角座標系番号", "基準点情報平面直角座標X座標", "基準点情報平面直角座標Y座標"});
}

void COutXml::ChkIdoKeido(CNodeOb* pBinder) {
  FixCoordinates(pBinder, "緯度経度", {"基準点情報緯度", "基準点情報経度"});
}

// ---- Meeting records and other documents ---------------------------------------------

CString COutXml::GetMeetNoFromFolderName(CString strFolder, CNodeOb* pBinder) {
  // The first record with the folder name decides, even if it has no number. CMeet03View::RecordNo
  // keeps a table with the same rules, so a change here belongs there too.
  if (strFolder.IsEmpty() || !pBinder) return CString();
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* c = pBinder->GetChild(i);
    CString s;
    if (c->GetAttValue(CString("folder_name"), &s) && s == strFolder) {
      CString no;
      c->GetAttValue(CString("no"), &no);
      return no;
    }
  }
  return CString();
}

// Must run before the attributes are stripped: folder_name and no are attributes of the records,
// and without them no link could be resolved.
void COutXml::RepairUpLowMeetSerial(CNodeOb* pBinder) {
  if (!pBinder) return;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pSerial = pBinder->GetChild(i)->GetChild(kSerial);
    if (!pSerial) continue;
    RepairMeetLinks(pSerial, [&](const CString& strFolder) { return GetMeetNoFromFolderName(strFolder, pBinder); });
  }
}

void COutXml::DeleteAllAttExceptSerial(CNodeOb* pNode) {
  if (!pNode) return;
  if (pNode->EleName() != "シリアル番号") pNode->DelAllAtt();
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* c = pNode->GetChild(i);
    // Nodes that are not elements are passed over together with everything below them.
    if (c->GetNodeType() == CNodeOb::NODE_ELEMENT) DeleteAllAttExceptSerial(c);
  }
}

void COutXml::AddSerialNumOnOrgFile(CNodeOb* pBinder) {
  if (!pBinder) return;
  // One count runs through the whole binder and does not restart: documents with 2 and 1 files get
  // 1, 2 and then 3, across sub folders too.
  int n = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pHead = pBinder->GetChild(i);
    for (int j = 0; j < pHead->GetChildCnt(); ++j) {
      CNodeOb* pDoc = pHead->GetChild(j);
      if (pDoc->EleName() != "その他資料情報") continue;
      for (int k = 0; k < pDoc->GetChildCnt(); ++k) {
        CNodeOb* pFile = pDoc->GetChild(k);
        if (pFile->EleName() != "オリジナルファイル情報") continue;
        // An existing number is removed first, so that a file does not end up with two. The new
        // one becomes the first child.
        pFile->DelChildren("シリアル番号", 1);
        CString s;
        s.Format("%d", ++n);
        pFile->InsertChild(NewElement("シリアル番号", s), 0);
      }
    }
  }
}

// ---- Output folders ------------------------------------------------------------------------

namespace {
// Cuts all closing slashes, not just one, so the callers can add exactly one of their own.
CString NoTrailingSlash(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}
}  // namespace

void COutXml::CreateOutPath(CString& strFolder) {
  if (strFolder.IsEmpty()) return;
  CString strOut = NoTrailingSlash(strFolder) + "\\XML";
  if (IsFolder(strOut)) DeleteFolder(strOut);
  CreateFolder(strOut);
  strFolder = strOut;
}

// Creates the folder when it is missing, but not the file; only the path is returned.
CString COutXml::CreatePath(CString strFolder, CString strName) {
  CString strPath = NoTrailingSlash(strFolder) + "\\" + strName;
  if (!IsFolder(strFolder)) CreateFolder(strFolder);
  return strPath;
}

// Fills both lists in step, so the same index means the same sub folder; an empty name is added
// too, to keep them paired. The result is the smaller of the two counts. A null list counts as -1,
// so the result is -1 if either is null, although the other is still filled.
int COutXml::GetSubFolderName(CStringArray* pNames, CStringArray* pJpNames) {
  if (pNames) pNames->RemoveAll();
  if (pJpNames) pJpNames->RemoveAll();
  CNodeOb* pBinder = m_pTreeData ? m_pTreeData->GetChildByPath(kOthrsPath) : nullptr;
  if (pBinder) {
    for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
      CNodeOb* c = pBinder->GetChild(i);
      if (c->EleName() != "サブフォルダ情報") continue;
      if (pNames) pNames->Add(ChildText(c, "その他サブフォルダ名"));
      if (pJpNames) pJpNames->Add(ChildText(c, "その他サブフォルダ日本語名"));
    }
  }
  int a = pNames ? static_cast<int>(pNames->GetSize()) : -1;
  int b = pJpNames ? static_cast<int>(pJpNames->GetSize()) : -1;
  return a < b ? a : b;
}
