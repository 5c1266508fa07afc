// Drawing items of both generations, construction types and name rules.
#include "BaseDoc.h"
#include "DocUtil.h"
#include "ItemFiles.h"

#include <NodeOb.h>
#include <StrChk.h>

#include <cstdlib>
#include <cstring>

using items::AddText;
using items::Att;
using items::ChildText;

namespace {

// Builds the tree nodes of drawing items in two layouts, fills in construction types from a
// configuration table, and corrects names by the rules in the control data. Both builders start
// with StartItem, which attaches the node to its parent, then write the name nodes and the option
// defaults, and add the remaining children in a fixed order. The drawing number element is created
// empty; code in DocFileItems.cpp fills it afterwards, using GetLastDrawNumber. The name rules
// change the caller's string in place.
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// These become empty children of "場所情報" in this order, so reordering the table reorders the
// elements in the tree.
const char* const kPlaceChildren[] = {
    "起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m", "起点側距離標-n", "起点側距離標-m",
    "終点側距離標-n", "終点側距離標-m", "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度",
    "平面直角座標系", "西側境界平面直角座標", "東側境界平面直角座標", "北側境界平面直角座標", "南側境界平面直角座標",
    "詳細住所"};

void AddSpares(CNodeOb* pParent) {
  for (const char* no : {"1", "2", "3"}) pParent->AddChild("予備")->AddAtt(CString("no"), CString(no));
}

// "図面名" and "図面ファイル名" of both generations.
void AddNameNodes(CBaseDoc* pDoc, CNodeOb* pItem, const char* lpszPath, bool bDraws) {
  CString strName = GetFileNameNoExt(lpszPath);
  // The rule for the kind changes strName in place, so it has to run before "図面名" is written. The
  // file name below is taken from the path again and isn't affected by it.
  if (bDraws)
    pDoc->ChkDrawingsName(strName);
  else
    pDoc->ChkDrawingfName(strName);
  AddText(pItem, "図面名", strName);

  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(lpszPath, drive, dir, name, ext);
  CString strFile = CString(name) + ext;
  // A name such as C0PL0123.dwg splits by position: "C" life cycle, "0" reference number, "PL"
  // drawing type, "012" drawing number, "3" revision. The check accepts capitals only, so
  // MakeUpper changes just the extension here.
  if (ChkeckDrawingFile(strFile)) {
    strFile.MakeUpper();
    CNodeOb* p = AddText(pItem, "図面ファイル名", strFile);
    p->AddAtt(CString("ライフサイクル"), CString(name[0]));
    p->AddAtt(CString("整理番号"), CString(name[1]));
    p->AddAtt(CString("図面種類"), CString(name + 2, 2));
    p->AddAtt(CString("図面番号"), CString(name + 4, 3));
    p->AddAtt(CString("改定履歴"), CString(name[7]));
  } else {
    // For a name of another form the element has no text and carries only starting attributes;
    // drawing type and drawing number are not set.
    CNodeOb* p = pItem->AddChild("図面ファイル名");
    p->AddAtt(CString("ライフサイクル"), CString("C"));
    p->AddAtt(CString("改定履歴"), CString(bDraws ? "0" : "Z"));
    p->AddAtt(CString("整理番号"), CString("0"));
  }
}

struct DrawDefaults {
  CString drawer, scale, kindNum, kind;
};

DrawDefaults ReadDefaults(CBaseDoc* pDoc, bool bDraws) {
  DrawDefaults d;
  // Unless the option is exactly 1 all four defaults stay empty, and the builders write them as
  // empty text.
  if (pDoc->GetMeetOpEnable() != 1) return d;
  if (bDraws) {
    d.drawer = pDoc->GetDrawsDrawer();
    d.scale = pDoc->GetDrawsScale();
    d.kindNum = pDoc->GetDrawsConKindNum();
    d.kind = pDoc->GetDrawsConKind();
  } else {
    d.drawer = pDoc->GetDrawfDrawer();
    d.scale = pDoc->GetDrawfScale();
    d.kindNum = pDoc->GetDrawfConKindNum();
    d.kind = pDoc->GetDrawfConKind();
  }
  return d;
}

// Common start of both builders. Null means that nothing was added, since the arguments are
// checked before AddChild. On success the node already hangs under pParent, and strSoft and strRel
// are filled for the caller.
CNodeOb* StartItem(CBaseDoc* pDoc, CNodeOb* pParent, const char* lpszPath, CString& strSoft, CString& strRel) {
  if (!pParent || !lpszPath || !*lpszPath) return nullptr;
  CNodeOb* pItem = pParent->AddChild("図面情報");
  if (!pItem) return nullptr;
  pItem->AddAtt(CString("item_type"), CString("file"));
  pDoc->GetOrgFileVersion(lpszPath, strSoft);
  // The software name comes from the file itself, so it is corrected to the text rule before it
  // goes into the tree.
  CStrChk::CorrectString(strSoft, items::kFileTextRule);
  strRel = pDoc->CreateDlvPathName(lpszPath, pParent, 0);
  return pItem;
}

}  // namespace

int ChkeckDrawingFile(CString strFileName) {
  CString strName = GetFileNameNoExt(strFileName);
  // Exactly eight characters without the extension: capital, capital or digit, two capitals, three
  // digits, capital or digit. C0PL0123 passes; c0PL0123 fails for its small letter and C0PL123 for
  // its length.
  if (strName.GetLength() != 8) return 0;
  const char* s = strName;
  return Upper(s[0]) && (Digit(s[1]) || Upper(s[1])) && Upper(s[2]) && Upper(s[3]) && Digit(s[4]) && Digit(s[5]) &&
                 Digit(s[6]) && (Digit(s[7]) || Upper(s[7]))
             ? 1
             : 0;
}

CNodeOb* CBaseDoc::CreateDrawNode(CNodeOb* pParent, const char* lpszPath, const char*, unsigned long ulFlags) {
  CWaitCursor wait;
  // Only the lowest bit selects the kind: 1 means drawings, while the 2 passed for drawingf leaves
  // the bit clear. CreateDraw16Node differs, as any nonzero value there means drawings.
  bool bDraws = (ulFlags & 1) != 0;
  CString strSoft, strRel;
  CNodeOb* pItem = StartItem(this, pParent, lpszPath, strSoft, strRel);
  if (!pItem) return nullptr;
  AddNameNodes(this, pItem, lpszPath, bDraws);
  DrawDefaults d = ReadDefaults(this, bDraws);
  AddText(pItem, "作成者名", d.drawer);
  AddText(pItem, "図面ファイル作成ソフトウェア名", strSoft);
  AddText(pItem, "図面尺度", d.scale);
  // Left empty on purpose of order: SetDrawNumber in DocFileItems.cpp sets its text once the item
  // exists.
  pItem->AddChild("図面番号");
  AddText(pItem, "file_path", strRel);
  CNodeOb* pPlace = pItem->AddChild("場所情報");
  for (const char* name : kPlaceChildren) pPlace->AddChild(name);
  CNodeOb* pBase = pItem->AddChild("基準点情報");
  for (const char* name : {"基準点情報緯度", "基準点情報経度", "基準点情報平面直角座標系番号", "基準点情報平面直角座標X座標",
                           "基準点情報平面直角座標Y座標"})
    pBase->AddChild(name);
  CNodeOb* pOther = pItem->AddChild("その他");
  pOther->AddChild("受注者説明文");
  pOther->AddChild("発注者説明文");
  // The virtual result is the element's name, not its text, so a module can have this child named
  // differently.
  pOther->AddChild(DrawKeepPlace());
  AddSpares(pOther);
  return pItem;
}

CNodeOb* CBaseDoc::CreateDraw16Node(CNodeOb* pParent, const char* lpszPath, const char*, int nCompletion) {
  CWaitCursor wait;
  // Zero selects drawingf and any other value drawings; the flag 2 used with CreateDrawNode would
  // give the wrong kind here.
  bool bDraws = nCompletion != 0;
  CString strSoft, strRel;
  CNodeOb* pItem = StartItem(this, pParent, lpszPath, strSoft, strRel);
  if (!pItem) return nullptr;
  AddNameNodes(this, pItem, lpszPath, bDraws);
  DrawDefaults d = ReadDefaults(this, bDraws);
  AddText(pItem, "作成者名", d.drawer);
  AddText(pItem, "図面ファイル作成ソフトウェア名", strSoft);
  AddText(pItem, "縮尺", d.scale);
  pItem->AddChild("図面番号");
  AddText(pItem, "file_path", strRel);
  // SetConType later reads this number to find the matching summary.
  AddText(pItem, "対象工種-数値", d.kindNum);
  AddText(pItem, "対象工種-概要", d.kind);
  CNodeOb* pAdded = pItem->AddChild("追加図面種類");
  pAdded->AddChild("追加図面種類-略語");
  pAdded->AddChild("追加図面種類-概要");
  pItem->AddChild("格納サブフォルダ");
  CNodeOb* pBase = pItem->AddChild("基準点情報");
  pBase->AddChild("測地系", "01");
  CNodeOb* pLatLon = pBase->AddChild("緯度経度");
  pLatLon->AddChild("基準点情報緯度");
  pLatLon->AddChild("基準点情報経度");
  CNodeOb* pPlane = pBase->AddChild("平面直角座標");
  for (const char* name : {"基準点情報平面直角座標系番号", "基準点情報平面直角座標X座標", "基準点情報平面直角座標Y座標"})
    pPlane->AddChild(name);
  CNodeOb* pOther = pItem->AddChild("その他");
  // Ten layer entries are always made, numbered 1 to 10, and both children repeat the number of
  // their layer.
  for (int i = 1; i <= 10; ++i) {
    CString no;
    no.Format("%d", i);
    CNodeOb* pLayer = pOther->AddChild("新規レイヤ");
    pLayer->AddAtt(CString("no"), no);
    pLayer->AddChild("新規レイヤ-略語")->AddAtt(CString("no"), no);
    pLayer->AddChild("新規レイヤ-概要")->AddAtt(CString("no"), no);
  }
  pOther->AddChild("受注者説明文");
  pOther->AddChild("発注者説明文");
  AddSpares(pOther);
  return pItem;
}

// Drawings numbered 3 and 12 and one with no number give 12, so a caller adding an item continues
// with 13. Text that doesn't start with a number counts as 0, and an owner without drawings gives
// 0.
int CBaseDoc::GetLastDrawNumber(CNodeOb* pParent) {
  if (!pParent) return 0;
  int nMax = 0;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CString s = ChildText(pParent->GetChild(i), "図面番号");
    if (!s.IsEmpty() && atoi(s) > nMax) nMax = atoi(s);
  }
  return nMax;
}

// Numbers only elements of the given name: for the children 共通情報, 図面情報, 図面情報 the last two get 1
// and 2. Existing numbers are overwritten, so a call after each change closes gaps.
void CBaseDoc::UpdateAttNo(CString strEleName, CNodeOb* pParent) {
  if (strEleName.IsEmpty() || !pParent) return;
  int n = 0;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* c = pParent->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT || c->EleName() != strEleName) continue;
    CString no;
    no.Format("%d", ++n);
    c->AddAtt(CString("no"), no);
  }
}

namespace {
void CopyScale(CNodeOb* pData, const char* from, const char* to) {
  if (!pData) return;
  for (int i = 0; i < pData->GetChildCnt(); ++i) {
    CNodeOb* c = pData->GetChild(i);
    // Drawings lacking the source element are passed over; where it exists it is kept beside the
    // copy, so both layouts' scale names are present.
    if (c->EleName() != "図面情報" || !c->GetChild(from)) continue;
    AddText(c, to, ChildText(c, from));
  }
}
}  // namespace

void CBaseDoc::AddDrawScaleNode(CNodeOb* pData) { CopyScale(pData, "縮尺", "図面尺度"); }

void CBaseDoc::AddDrawScaleNode16(CNodeOb* pData) { CopyScale(pData, "図面尺度", "縮尺"); }

// ---------------------------------------------------------------------------
// Construction types

int CBaseDoc::SetConType(CNodeOb* pDrawInfo, CString strCriterion) {
  if (!pDrawInfo) return 0;
  CString strCfg = GetConfigPathName("contype.cfg");
  // The table file is required even for numbers it doesn't cover; 0 is returned for its absence or
  // a null node, not for a number without a match.
  if (strCfg.IsEmpty() || GetFileAttributes(strCfg) == INVALID_FILE_ATTRIBUTES) {
    AfxMessageBox("図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。", MB_OK);
    return 0;
  }
  // The loaded tree belongs to this method, and the delete at the end is its release; a return
  // added in between would leak it.
  CNodeOb* pTable = LoadXmlFile(strCfg);
  CString strNum = ChildText(pDrawInfo, "対象工種-数値");
  int v = atoi(strNum);
  // Numbers 100 to 999 are looked up among the document's own added types, 1 to 35 in the table.
  // Anything else, including empty text, which atoi turns into 0, changes nothing and still
  // returns 1.
  if (v >= 100 && v <= 999) {
    CString strSummary;
    GetAddConType(pDrawInfo, v, strSummary);
    pDrawInfo->AddAtt(CString("対象工種-概要"), strSummary);
  } else if (v >= 1 && v <= 35 && pTable) {
    for (int i = 0; i < pTable->GetChildCnt(); ++i) {
      CNodeOb* pStd = pTable->GetChild(i);
      if (Att(pStd, "criterion") != strCriterion) continue;
      for (int j = 0; j < pStd->GetChildCnt(); ++j) {
        CNodeOb* pType = pStd->GetChild(j);
        // The range test uses the number but this compares text, so "05" matches only an entry
        // spelled "05", not "5".
        if (Att(pType, "入力数値") == strNum) AddText(pDrawInfo, "対象工種-概要", Att(pType, "対象工種"));
      }
    }
  }
  delete pTable;
  return 1;
}

int CBaseDoc::SetConTypeDrawingData(CNodeOb* pData, CString strCriterion) {
  if (!pData) return 0;
  for (int i = 0; i < pData->GetChildCnt(); ++i) {
    CNodeOb* c = pData->GetChild(i);
    // Stops at the first failure. As the node isn't null, that can only be the missing table, so
    // its message appears once and not for each drawing.
    if (c->EleName() == "図面情報" && !SetConType(c, strCriterion)) return 0;
  }
  return 1;
}

void CBaseDoc::GetAddConType(CNodeOb* pDrawInfo, int nNumber, CString& strSummary) {
  CNodeOb* pParent = pDrawInfo ? pDrawInfo->GetParentPtr() : nullptr;
  // Added types are kept in "共通情報", a sibling of the drawing, hence the step up to the parent. The
  // first matching number wins; without a match strSummary is left untouched.
  CNodeOb* pCommon = pParent ? pParent->GetChild("共通情報") : nullptr;
  if (!pCommon) return;
  for (int i = 0; i < pCommon->GetChildCnt(); ++i) {
    CNodeOb* c = pCommon->GetChild(i);
    if (c->EleName() != "追加工種") continue;
    CString strNum = ChildText(c, "追加対象工種-数値");
    if (!strNum.IsEmpty() && atoi(strNum) == nNumber) {
      strSummary = ChildText(c, "追加対象工種-概要");
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Name rules

namespace {
void ApplyNameRule(CBaseDoc* pDoc, CString& strName, const char* kind, const char* control, const char* message) {
  if (strName.IsEmpty()) return;
  // Two lookups lead to the rule: the entry whose data_name is the kind, then its child with the
  // control's name. GetChildAttNode accepts a null parent, so a missing entry simply yields a null
  // rule.
  CNodeOb* pEntry = pDoc->GetChildAttNode(pDoc->GetCtrlData(), "data_name", kind);
  CNodeOb* pCtrl = pDoc->GetChildAttNode(pEntry, "name", control);
  // The message signals a missing or incomplete rule. A name that had to be corrected doesn't
  // raise it.
  if (!pCtrl || !pDoc->ChkName(strName, pCtrl)) AfxMessageBox(message, MB_OK);
}
}  // namespace

void CBaseDoc::ChkDrawingsName(CString& strName) {
  ApplyNameRule(this, strName, "drawings", "draw_name", "error : CBaseDoc::ChkDrawingsName");
}
void CBaseDoc::ChkMeetName(CString& strName) {
  ApplyNameRule(this, strName, "meet", "meet_name", "error : CBaseDoc::ChkMeetName");
}
void CBaseDoc::ChkPlanName(CString& strName) {
  ApplyNameRule(this, strName, "plan", "plan_name", "error : CBaseDoc::ChkPlanName");
}
void CBaseDoc::ChkDrawingfName(CString& strName) {
  ApplyNameRule(this, strName, "drawingf", "draw_name", "error : CBaseDoc::ChkDrawingfName");
}
void CBaseDoc::ChkOthrsName(CString& strName) {
  ApplyNameRule(this, strName, "othrs", "othrs_name", "error : CBaseDoc::ChkOthrsName");
}

int CBaseDoc::ChkName(CString& strText, CNodeOb* pCtrl) {
  if (!pCtrl || strText.IsEmpty()) return 0;
  CString strType = Att(pCtrl->GetChild("input_correct"), "type");
  CString strSize = Att(pCtrl->GetChild("input_limit"), "size");
  // A rule needs both a type and a size; if one is missing the text is returned unchanged with 0.
  if (strType.IsEmpty() || strSize.IsEmpty()) return 0;
  CStrChk::CorrectString(strText, strType);
  int nSize = atoi(strSize);
  // The length is limited after the characters are corrected, so the limit applies to the final
  // text. A size that is negative or not a number is passed as 0.
  CStrChk::CorrectStringLen(strText, nSize > 0 ? static_cast<unsigned>(nSize) : 0u);
  return 1;
}

CNodeOb* CBaseDoc::GetChildAttNode(CNodeOb* pParent, CString strAttName, CString strValue) {
  if (!pParent) return nullptr;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* c = pParent->GetChild(i);
    CString v;
    // The attribute has to be present as well as equal, so searching for an empty value doesn't
    // pick a child without the attribute. The first match is returned.
    if (c->GetAttValue(strAttName, &v) && v == strValue) return c;
  }
  return nullptr;
}

int CBaseDoc::ChkSameEleName(CNodeOb* pParent, CString strEleName) {
  if (!pParent || strEleName.IsEmpty()) return 0;
  return pParent->GetChild(static_cast<LPCTSTR>(strEleName)) ? 1 : 0;
}
