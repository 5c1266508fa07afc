/*
 * Rebuilds a delivery tree in place so that it follows the successor of its criterion. Run looks
 * the source code up in the table, counts the steps for the progress bar, rewrites the management
 * fields and then goes through the binders one after another. A converted item is emptied into a
 * temporary element and refilled from it in the order of the new layout; what was not taken over
 * is deleted with that element. Go can end the run between items, so a result of 0 may leave a
 * half converted tree.
 */
#include "CriterionConvert.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NodeOb.h"

namespace {

// The lookup goes by the first column; the last is the code written when the caller names no
// target. Sources may share a target: LANDOR and AQUOR both become TERRAK.
const CRITERION_CONVERT kConverts[] = {
    {"LANDOR", "一般土木(H13/8)", "一般土木(H16/6)", "TERRAK"},
    {"VOLTRA", "電気通信設備(H15/7)", "電気通信設備(H16/6)", "VOLTRA16"},
    {"AQUOR", "水資源機構", "一般土木(H16/6)", "TERRAK"},
    {"HARBO", "国土交通省港湾局", "一般土木(H16/6)", "HARBOTERRAK"},
    {"AGRIN", "農林水産省 一般土木(H15/4)", "農林水産省 一般土木(H17/4)", "AGRINTERRAK"},
};

const char kDataPath[] = "dlvdata\\完成図書データ";

// src's first child called pszName, renamed to pszNewName, moved to the end
// of dst; an empty element of that name when src lacks the child. The item's
// old children are discarded after its conversion, so they are moved, not
// copied.
CNodeOb* Copy(CNodeOb* dst, CNodeOb* src, const char* pszName, const char* pszNewName = nullptr) {
  const char* pszTaken = pszNewName ? pszNewName : pszName;
  CNodeOb* pFrom = src ? src->GetChild(pszName) : nullptr;
  if (!pFrom) return dst->AddChild(pszTaken);
  // Taken out with 0, the node stays alive and can be handed to dst. As it has left src, a second
  // call with the same name no longer finds it.
  src->DelChild(pFrom, 0);
  if (pszNewName) pFrom->SetEleName(pszNewName);
  return dst->AddChild(pFrom);
}

// Moves every child of pItem into a new parentless element, which the
// caller deletes, and leaves pItem without children.
// The list is copied in one piece and handed over at once (an item has a
// dozen children or more, and every item of the tree is converted).
CNodeOb* TakeChildren(CNodeOb* pItem) {
  CNodeOb* pOld = new CNodeOb(nullptr);
  pOld->SetEleName(static_cast<LPCTSTR>(pItem->EleName()));
  std::vector<CNodeOb*> children;
  if (const CNodeList* pList = pItem->ChildList()) children.assign(pList->Items().begin(), pList->Items().end());
  // The pointers are saved first, because this call empties the list without deleting the nodes.
  pItem->DelAllChild(0);
  pOld->AdoptChildren(children);
  return pOld;
}

// Moves src's children called pszName, in their order, to the end of dst.
void MoveAll(CNodeOb* dst, CNodeOb* src, const char* pszName) {
  if (!src) return;
  // Collected before the first move: taking a child out during the index loop would shift the rest
  // and skip a neighbour.
  std::vector<CNodeOb*> moved;
  moved.reserve(static_cast<size_t>(src->GetChildCnt()));
  for (int i = 0; i < src->GetChildCnt(); ++i)
    if (src->GetChild(i)->EleName() == pszName) moved.push_back(src->GetChild(i));
  for (CNodeOb* p : moved) {
    src->DelChild(p, 0);
    dst->AddChild(p);
  }
}

CNodeOb* NewElement(const char* pszName) {
  CNodeOb* p = new CNodeOb(nullptr);
  p->SetEleName(pszName);
  return p;
}

CString Number(int n) {
  std::string s = std::to_string(n);
  return CString(s.data(), static_cast<int>(s.size()));
}

// The digits of n, for the attributes added by the thousand.
struct Digits {
  explicit Digits(int n) { std::snprintf(text, sizeof text, "%d", n); }
  char text[16];
};

// The element children of a binder: its items.
void Items(CNodeOb* pBinder, CNodeList& items) {
  if (!pBinder) return;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* p = pBinder->GetChild(i);
    if (p->GetNodeType() == CNodeOb::NODE_ELEMENT) items.AddTail(p);
  }
}

int CountItems(CNodeOb* pBinder) {
  CNodeList items(0);
  Items(pBinder, items);
  return items.GetSize();
}

}  // namespace

const CRITERION_CONVERT* FindCriterionConvert(const CString& strCode) {
  for (const CRITERION_CONVERT& row : kConverts)
    if (strCode == row.pszSource) return &row;
  return nullptr;
}

// A target code that is given wins; an empty one is replaced by the table's. An unknown source
// leaves m_pRow null, which makes Run return 0 before it touches the tree.
CCriterionConvert::CCriterionConvert(CNodeOb* pTree, const CString& strSource, const CString& strTarget)
    : m_pTree(pTree), m_strSource(strSource), m_strTarget(strTarget), m_pRow(FindCriterionConvert(strSource)) {
  if (m_strTarget.IsEmpty() && m_pRow) m_strTarget = m_pRow->pszTargetCode;
}

// Without a callback the conversion just runs on. The callback may block, as the dialog's does
// while its stop question is open.
bool CCriterionConvert::Go() { return !m_fnGo || m_fnGo(); }

// One step done: the bar moves to step/total and the pause follows.
void CCriterionConvert::Advance() {
  ++m_nStep;
  int nPercent = m_nTotal > 0 ? m_nStep * 100 / m_nTotal : 100;
  if (nPercent > 100) nPercent = 100;
  // Reported only when the whole percentage rises: with 1000 steps, steps 10 to 19 all give 1 and
  // only the first of them calls back.
  if (nPercent > m_nShown) {
    m_nShown = nPercent;
    if (m_fnProgress) m_fnProgress(nPercent);
  }
  if (m_nPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_nPauseMs));
}

CNodeOb* CCriterionConvert::Binder(const char* pszName) const {
  CString strPath = kDataPath;
  strPath += "\\";
  strPath += pszName;
  return m_pTree->GetChildByPath(strPath);
}

// Adds the binder at the end of the data element when the delivery has none. data_name is set on a
// new binder only; an existing one keeps its attributes. Null when the data element cannot be
// made, which the callers treat as a binder without items.
CNodeOb* CCriterionConvert::EnsureBinder(const char* pszName, const char* pszDataName) {
  if (CNodeOb* p = Binder(pszName)) return p;
  // The last step of a path is always added anew: find the parent first.
  CNodeOb* pData = m_pTree->GetChildByPath(kDataPath);
  if (!pData) pData = m_pTree->AddChildByPath(kDataPath);
  if (!pData) return nullptr;
  CNodeOb* pBinder = pData->AddChild(CString(pszName));
  pBinder->AddAtt(CString("data_name"), CString(pszDataName));
  return pBinder;
}

int CCriterionConvert::Run() {
  if (!m_pTree || !m_pRow) return 0;
  const bool bAquor = m_strSource == "AQUOR", bAgrin = m_strSource == "AGRIN", bVoltra = m_strSource == "VOLTRA";
  // These must be the binders the steps below go through, or the bar would not end at 100. AGRIN's
  // specifications are counted under their old name, as CountSpecs renames the binder only later.
  const char* counted[] = {"発注図面", bAgrin ? "特別仕様書" : "特記仕様書", "打合せ簿", "施工計画書", "完成図面", "その他資料",
                           bVoltra ? "設備図書" : nullptr};
  // One step for the management fields and one more for AQUOR's index. AQUOR with 8 items makes 10
  // steps: the bar shows 10 after the fields, 20 after the index and 100 after the last item.
  m_nTotal = bAquor ? 2 : 1;
  for (const char* pszName : counted)
    if (pszName) m_nTotal += CountItems(Binder(pszName));
  m_nStep = 1;
  m_nShown = 0;

  if (!ConvManage()) return 0;
  if (bAquor && !DeleteTechIndex()) return 0;
  // The order here becomes the order of the children in the converted item. The list ends at the
  // null pointer, which the loop in ConvDocuments relies on.
  static const char* const kMeet[] = {"シリアル番号", "打合せ簿種類", "打合せ簿名称", "管理区分", "-関連資料", "作成者",
                                      "提出先", "発行日付", "受理日付", "完了日付", nullptr};
  static const char* const kPlan[] = {"シリアル番号", "施工計画書名称", nullptr};
  static const char* const kFacility[] = {"シリアル番号", "設備図書名称", nullptr};
  if (!ConvDrawings("発注図面", "drawings", "発注図面を変換中")) return 0;
  if (!CountSpecs()) return 0;
  if (!ConvDocuments("打合せ簿", "meet", "打合せ簿を変換中", kMeet, "打合せ簿オリジナルファイル日本語名")) return 0;
  if (!ConvDocuments("施工計画書", "plan", "施工計画書を変換中", kPlan, "施工計画書オリジナルファイル日本語名")) return 0;
  if (!ConvDrawings("完成図面", "drawingf", "完成図面を変換中")) return 0;
  if (!ConvOthers()) return 0;
  if (bVoltra && !ConvDocuments("設備図書", "facility", "設備図書を変換中", kFacility, "設備図書オリジナルファイル日本語名"))
    return 0;
  return 1;
}

int CCriterionConvert::ConvManage() {
  if (m_fnStatus) m_fnStatus("管理情報を変換中");
  if (CNodeOb* pManage = m_pTree->GetChildByPath("dlvdata\\manage_info")) {
    const struct {
      const char* pszName;
      CString strText;
    } fields[] = {{"check_flg", "0"}, {"criterion", m_strTarget}, {"dll_version", "6, 5, 0, 0"}, {"dlv_version", "1"}};
    for (const auto& f : fields) {
      if (CNodeOb* p = pManage->GetChild(f.pszName)) {
        // The old text is deleted with its node here, not kept for a move. A field the file lacks
        // is not added.
        p->DelAllChild(1);
        if (!f.strText.IsEmpty()) p->AddChild(f.strText, (UINT)CNodeOb::NODE_TEXT);
      }
      if (!Go()) return 0;
    }
  }
  if (m_nPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_nPauseMs));
  int nPercent = m_nStep * 100 / m_nTotal;
  if (nPercent > m_nShown) {
    m_nShown = nPercent;
    if (m_fnProgress) m_fnProgress(nPercent);
  }
  return 1;
}

int CCriterionConvert::DeleteTechIndex() {
  CNodeOb* pIndex = Binder("技術情報インデックス");
  if (!pIndex) return 0;
  pIndex->DeleteOwn();
  if (m_fnStatus) m_fnStatus("技術情報インデックスを削除中");
  Advance();
  return 1;
}

int CCriterionConvert::ConvDrawings(const char* pszBinder, const char* pszDataName, const char* pszStatus) {
  if (m_fnStatus) m_fnStatus(pszStatus);
  CNodeOb* pBinder = EnsureBinder(pszBinder, pszDataName);
  CNodeList items(0);
  Items(pBinder, items);
  for (int i = 0; i < items.GetSize(); ++i) {
    if (!Go()) return 0;
    ConvDrawing(items.GetObjectA(i));
    Advance();
  }
  return 1;
}

void CCriterionConvert::ConvDrawing(CNodeOb* d) {
  CNodeOb* c = TakeChildren(d);
  Copy(d, c, "図面名");
  Copy(d, c, "図面ファイル名");
  Copy(d, c, "作成者名");
  Copy(d, c, "図面ファイル作成ソフトウェア名");
  Copy(d, c, "図面尺度", "縮尺");
  Copy(d, c, "図面番号");
  d->AddChild("対象工種-数値");
  d->AddChild("対象工種-概要");
  CNodeOb* pKind = d->AddChild("追加図面種類");
  pKind->AddChild("追加図面種類-略語");
  pKind->AddChild("追加図面種類-概要");
  d->AddChild("格納サブフォルダ");

  // Still owned by c, and null when the old drawing has no such element; the Copy calls then add
  // empty elements. The old coordinates lie side by side, while the new layout splits them into
  // two groups.
  CNodeOb* pOldRef = c->GetChild("基準点情報");
  CNodeOb* pRef = d->AddChild("基準点情報");
  pRef->AddChild("測地系", "00");
  CNodeOb* pLatLong = pRef->AddChild("緯度経度");
  Copy(pLatLong, pOldRef, "基準点情報緯度");
  Copy(pLatLong, pOldRef, "基準点情報経度");
  CNodeOb* pPlane = pRef->AddChild("平面直角座標");
  Copy(pPlane, pOldRef, "基準点情報平面直角座標系番号");
  Copy(pPlane, pOldRef, "基準点情報平面直角座標X座標");
  Copy(pPlane, pOldRef, "基準点情報平面直角座標Y座標");

  CNodeOb* pOldOther = c->GetChild("その他");
  CNodeOb* pOther = d->AddChild("その他");
  for (int n = 1; n <= 10; ++n) {
    const Digits no(n);
    CNodeOb* pLayer = pOther->AddChild("新規レイヤ");
    pLayer->AddAttValue("no", no.text);
    pLayer->AddChild("新規レイヤ-略語")->AddAttValue("no", no.text);
    pLayer->AddChild("新規レイヤ-概要")->AddAttValue("no", no.text);
  }
  Copy(pOther, pOldOther, "受注者説明文");
  Copy(pOther, pOldOther, "発注者説明文");
  MoveAll(pOther, pOldOther, "予備");
  Copy(d, c, "file_path");
  // Comes last, because pOldRef and pOldOther point into c.
  delete c;
}

// Specification items keep their content: they are only stepped through, so that the steps Run
// counted for them are used up. AGRIN's binder gets its new name here. Unlike the other steps,
// this one adds no binder when there is none.
int CCriterionConvert::CountSpecs() {
  CNodeOb* pBinder;
  if (m_strSource == "AGRIN") {
    if (m_fnStatus) m_fnStatus("特別仕様書を変換中");
    pBinder = Binder("特別仕様書");
    if (pBinder) pBinder->SetEleName("特記仕様書");
  } else {
    if (m_fnStatus) m_fnStatus("特記仕様書を変換中");
    pBinder = Binder("特記仕様書");
  }
  int nItems = CountItems(pBinder);
  for (int i = 0; i < nItems; ++i) {
    if (!Go()) return 0;
    Advance();
  }
  return 1;
}

// Meetings, plans and facility documents: the listed fields (a leading "-"
// makes the field empty), the original files with the Japanese file name
// field as their second child, and the item's その他.
int CCriterionConvert::ConvDocuments(const char* pszBinder, const char* pszDataName, const char* pszStatus,
                                     const char* const* ppszFields, const char* pszJpName) {
  if (m_fnStatus) m_fnStatus(pszStatus);
  CNodeOb* pBinder = EnsureBinder(pszBinder, pszDataName);
  CNodeList items(0);
  Items(pBinder, items);
  for (int i = 0; i < items.GetSize(); ++i) {
    if (!Go()) return 0;
    CNodeOb* d = items.GetObjectA(i);
    CNodeOb* c = TakeChildren(d);
    for (const char* const* pp = ppszFields; *pp; ++pp) {
      if (**pp == '-')
        d->AddChild(*pp + 1);
      else
        Copy(d, c, *pp);
    }
    // Read before the move: each listed field has added exactly one child, so a meeting's original
    // files start at index 10. その他 is added after the loop, which would otherwise give it a file
    // name field too.
    int nFirst = d->GetChildCnt();
    MoveAll(d, c, "オリジナルファイル情報");
    for (int k = nFirst; k < d->GetChildCnt(); ++k) d->GetChild(k)->InsertChild(NewElement(pszJpName), 1);
    Copy(d, c, "その他");
    delete c;
    Advance();
  }
  return 1;
}

int CCriterionConvert::ConvOthers() {
  if (m_fnStatus) m_fnStatus("その他資料を変換中");
  CNodeOb* pBinder = EnsureBinder("その他資料", "othrs");
  CNodeList items(0);
  Items(pBinder, items);
  for (int i = 0; i < items.GetSize(); ++i) {
    if (!Go()) return 0;
    ConvOthersItem(items.GetObjectA(i));
    Advance();
  }
  return 1;
}

void CCriterionConvert::ConvOthersItem(CNodeOb* d) {
  CNodeOb* c = TakeChildren(d);
  Copy(d, c, "資料名");
  Copy(d, c, "その他資料種類");
  int nFirst = d->GetChildCnt();
  MoveAll(d, c, "オリジナルファイル情報");
  for (int i = nFirst, k = 0; i < d->GetChildCnt(); ++i) {
    CNodeOb* pCopy = d->GetChild(i);
    // Old children A, B become serial number, A, Japanese name, B. The index 2 of the second
    // insert counts the serial number just put in front, so the two lines cannot be swapped.
    // Numbering starts at 1 again in each item.
    pCopy->InsertChild(CString("シリアル番号"), Number(++k), 0);
    pCopy->InsertChild(NewElement("オリジナルファイル日本語名"), 2);
    for (int j = 0; j < pCopy->GetChildCnt(); ++j) {
      CNodeOb* p = pCopy->GetChild(j);
      if (p->EleName() == "その他資料オリジナルファイル名")
        p->SetEleName("オリジナルファイル名");
      else if (p->EleName() == "その他資料オリジナルファイル作成ソフトバージョン情報")
        p->SetEleName("オリジナルファイル作成ソフトバージョン情報");
    }
    for (int n = 1; n <= 3; ++n) pCopy->AddChild("予備")->AddAttValue("no", Digits(n).text);
  }
  CNodeOb* pOther = Copy(d, c, "その他");
  // Deletes up to three 予備 from the item's その他 and ends early when none is left. The original
  // files received their own three above.
  for (int n = 0; n < 3; ++n)
    if (!pOther->DelChild(CString("予備"), 1)) break;
  delete c;
}
