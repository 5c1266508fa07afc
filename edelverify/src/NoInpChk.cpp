/*
 * Checks the records of a binder tree against a tree of definitions and gathers the findings in a
 * CNoInpList. Start goes through the binders, CheckData picks a binder's records and the name they
 * are reported under, and Chk descends data and definition side by side. For one node the tests
 * run in turn until one yields a finding, which SetErrNode allocates and the list then holds. The
 * list's destroy flag settles whether removing an entry also deletes it. AddConstructionFindings
 * fills the same kind of list from rows that a separate library returns.
 */
#include "NoInpChk.h"

#include <cstdlib>
#include <cstring>

#include "StrChk.h"

namespace {

const char kBinderRoot[] = "完成図書データ";
const char kMsgNoInput[] = "ﾃﾞｰﾀが入力されていません";
const char kOrgFileInfo[] = "オリジナルファイル情報";
const char kMsgNotChecked[] = "入力チェックができませんでした(チェック設定に記録の名前の項目がありません)";

CString Att(CNodeOb* pNode, const char* pszName) {
  CString v;
  if (pNode) pNode->GetAttValue(pszName, &v);
  return v;
}

// pDest needs room for 256 bytes: up to 255 of text and the terminator.
void CopyText(char* pDest, const CString& strSrc) {
  // Cut to the record's 255 bytes without splitting a double-byte character.
  CString s = strSrc;
  CStrChk::CorrectStringLen(s, 255);
  std::memcpy(pDest, static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
  pDest[s.GetLength()] = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// CNoInpList

CNoInpList::CNoInpList() : CPtrList(10) {}

// Flag 1 deletes the entries still held, so a pointer obtained from GetObjectA must not be used
// after the list is gone.
CNoInpList::~CNoInpList() { RemoveAll(1); }

void CNoInpList::AddTail(NOINPCHK_DATA* pData) {
  if (pData) CPtrList::AddTail(pData);
}

NOINPCHK_DATA* CNoInpList::GetObjectA(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  POSITION pos = FindIndex(nIndex);
  return pos ? static_cast<NOINPCHK_DATA*>(GetAt(pos)) : nullptr;
}

void CNoInpList::RemoveAt(POSITION pos, int nDestroy) {
  if (!pos) return;
  // CPtrList stores untyped pointers; the cast gives delete the real type. It has to come before
  // the removal, while pos is still valid.
  if (nDestroy == 1) delete static_cast<NOINPCHK_DATA*>(GetAt(pos));
  CPtrList::RemoveAt(pos);
}

void CNoInpList::RemoveAt(int nIndex, int nDestroy) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  RemoveAt(FindIndex(nIndex), nDestroy);
}

void CNoInpList::RemoveAll(int nDestroy) {
  for (INT_PTR n = GetCount(); n > 0; --n) RemoveAt(GetHeadPosition(), nDestroy);
}

// ---------------------------------------------------------------------------
// CNoInpChk

CNoInpChk::CNoInpChk(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : m_pDefRoot(pDefRoot), m_pDataRoot(pDataRoot) {}
CNoInpChk::~CNoInpChk() = default;

// -1 is the answer for a null definition, though the attribute itself may also hold -1. Empty or
// non-numeric text reads as 0.
int CNoInpChk::GetRepeat(CNodeOb* pDef) { return pDef ? std::atoi(Att(pDef, "repeat")) : -1; }
int CNoInpChk::GetImportant(CNodeOb* pDef) { return pDef ? std::atoi(Att(pDef, "important")) : -1; }
int CNoInpChk::GetSize(CNodeOb* pDef) { return pDef ? std::atoi(Att(pDef, "size")) : -1; }

// Splits at commas, drops empty pieces and trims nothing: "A,,B," adds "A" and "B". Pieces are
// appended to whatever out already holds.
int CNoInpChk::StringToken(CString strText, CStringArray& out) {
  int nStart = 0;
  for (;;) {
    int nAt = strText.Find(',', nStart);
    if (nAt < 0) break;
    if (nAt > nStart) out.Add(strText.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
  if (nStart < strText.GetLength()) out.Add(strText.Mid(nStart));
  return 1;
}

int CNoInpChk::Start(CNoInpList* pList) {
  if (!m_pDefRoot || !m_pDataRoot || !pList) return 0;
  // Flag 0 only unlinks earlier entries; their memory stays with whoever else keeps the pointers.
  pList->RemoveAll(0);
  CNodeOb* pBinders = m_pDataRoot->GetChild(kBinderRoot);
  if (!pBinders) return 0;
  for (int i = 0; i < pBinders->GetChildCnt(); ++i) {
    CNodeOb* pKind = pBinders->GetChild(i);
    CheckData(pKind, m_pDefRoot->GetChild(static_cast<LPCTSTR>(Att(pKind, "data_name"))), pList);
  }
  return 0;
}

// The definition's chk_node attribute names the element that counts as a record; children of the
// binder with another name are passed over. The record definition's dataname attribute then names
// the child whose text identifies the record in its findings.
int CNoInpChk::CheckData(CNodeOb* pKind, CNodeOb* pKindDef, CNoInpList* pList) {
  if (!pKind || !pKindDef || !pList) return 0;
  CString strRecord = Att(pKindDef, "chk_node");
  CNodeOb* pRecordDef = pKindDef->GetChild(static_cast<LPCTSTR>(strRecord));
  if (!pRecordDef) return 1;
  for (int i = 0; i < pKind->GetChildCnt(); ++i) {
    CNodeOb* x = pKind->GetChild(i);
    if (x->EleName() != strRecord) continue;
    CString strDataName = Att(pRecordDef, "dataname");
    if (strDataName.IsEmpty()) {
      AfxReportErrorText("error : CNoInpChk::CheckData", 0 /* MB_OK */);
      // The binder was not checked: the list says so under the binder's
      // name, so that a list without findings never stands for a check
      // that could not run.
      pList->AddTail(SetErrNode(pKind, pKind, pKind->EleName(), kMsgNotChecked));
      return 0;
    }
    CNodeOb* pNameNode = x->GetChild(static_cast<LPCTSTR>(strDataName));
    if (!pNameNode) continue;
    CString strName;
    pNameNode->GetChildText(&strName);
    Chk(strName, pKind, x, pRecordDef, pList);
  }
  return 1;
}

int CNoInpChk::Chk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef, CNoInpList* pList) {
  if (!pNode || !pDef || !pList) return 0;
  // A check attribute of "0" switches off the node and, since the descent happens further down,
  // everything below it.
  if (Att(pDef, "check") == "0") return 1;
  NOINPCHK_DATA* pFound = ImportantChk(strDataName, pKind, pNode, pDef);
  // Each test runs only while nothing has been found, so a node gives at most one finding of its
  // own, and a finding here also keeps its children from being visited.
  if (!pFound) pFound = DataSizeChk(strDataName, pKind, pNode, pDef);
  if (!pFound) pFound = FixDataChk(strDataName, pKind, pNode, pDef);
  if (!pFound) pFound = DataTypeChk(strDataName, pKind, pNode, pDef);
  if (!pFound) pFound = ExceptionChk(strDataName, pKind, pNode);
  if (pFound) {
    pList->AddTail(pFound);
    return 1;
  }
  // The loop follows the definition's children rather than the data's. That is how a missing
  // element is noticed, and why data elements without a definition are not looked at.
  for (int d = 0; d < pDef->GetChildCnt(); ++d) {
    CNodeOb* c = pDef->GetChild(d);
    CNodeList same(0);
    if (pNode->GetChildNodes(c->EleName(), &same) == 0) {
      if (Att(c, "important") == "1") {
        bool bOrg = c->EleName() == kOrgFileInfo;
        // The missing child has no node to point at, so the finding refers to its parent.
        NOINPCHK_DATA* p =
            SetErrNode(pKind, pNode, strDataName, bOrg ? "オリジナルファイルが登録されていません" : kMsgNoInput);
        if (bOrg) p->nKind = 1;
        pList->AddTail(p);
        // One missing important child ends the loop: definition children after it are checked
        // neither for presence nor for content. Findings made inside the recursive calls do not
        // stop it.
        break;
      }
      continue;
    }
    for (int i = 0; i < same.GetSize(); ++i) Chk(strDataName, pKind, same.GetObjectA(i), c, pList);
  }
  return 1;
}

NOINPCHK_DATA* CNoInpChk::ImportantChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef) {
  CString strText;
  pNode->GetChildText(&strText);
  // Only the exact text "1" makes input compulsory here; an important value of "2" yields no
  // finding.
  if (Att(pDef, "important") == "1" && strText.IsEmpty()) return SetErrNode(pKind, pNode, strDataName, kMsgNoInput);
  return nullptr;
}

NOINPCHK_DATA* CNoInpChk::DataSizeChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef) {
  CString strSize = Att(pDef, "size");
  CString strText;
  pNode->GetChildText(&strText);
  // GetLength counts bytes, so a size of 10 admits ten single-byte or five double-byte characters.
  // An empty size attribute means no limit.
  if (!strSize.IsEmpty() && std::atoi(strSize) < strText.GetLength())
    return SetErrNode(pKind, pNode, strDataName, "ﾃﾞｰﾀｻｲｽﾞを超えています");
  return nullptr;
}

NOINPCHK_DATA* CNoInpChk::FixDataChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef) {
  CString strFix = Att(pDef, "fixdata");
  CString strText;
  pNode->GetChildText(&strText);
  // Empty text is left to ImportantChk, so an optional item may stay blank even when its values
  // are fixed.
  if (strFix.IsEmpty() || strText.IsEmpty()) return nullptr;
  CStringArray pieces;
  StringToken(strFix, pieces);
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
    if (pieces[i] == strText) return nullptr;
  CString strMsg;
  strMsg.Format("ﾃﾞｰﾀの内容が不正です(%sのどれかを入力してください)", static_cast<LPCTSTR>(strFix));
  return SetErrNode(pKind, pNode, strDataName, strMsg);
}

NOINPCHK_DATA* CNoInpChk::DataTypeChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef) {
  CString strType = Att(pDef, "type");
  CString strText;
  pNode->GetChildText(&strText);
  // The test for empty text must stay in front: ChkString returns 0 for an empty text, which would
  // report every blank optional item as a wrong type.
  if (strType.IsEmpty() || strText.IsEmpty() || CStrChk::ChkString(strText, strType)) return nullptr;
  return SetErrNode(pKind, pNode, strDataName, "ﾃﾞｰﾀの型が間違っています");
}

// Rules that the definition attributes do not express. They apply to two binder kinds only, and
// depend on other nodes near the one being checked.
NOINPCHK_DATA* CNoInpChk::ExceptionChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode) {
  if (!pNode || !pKind) return nullptr;
  CString strKind = Att(pKind, "data_name");
  if (strKind != "drawings" && strKind != "drawingf") return nullptr;
  if (pNode->EleName() == "図面ファイル名") {
    CString strDrawKind = Att(pNode, "図面種類");
    if (strDrawKind == "LC" || strDrawKind == "PL" || strDrawKind == "GV")
      return CheckDrawingData(strDataName, pKind, pNode, strDrawKind);
    return nullptr;
  }
  if (pNode->EleName() == "電子成果物の有無") {
    CString strText;
    pNode->GetChildText(&strText);
    if (strText == "1") return CheckDrawOrgFile(strDataName, pKind, pNode, strText);
  }
  return nullptr;
}

NOINPCHK_DATA* CNoInpChk::CheckDrawOrgFile(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CString) {
  CNodeOb* pParent = pNode->GetParentPtr();
  if (pParent && pParent->GetChild("図面オリジナルファイル情報")) return nullptr;
  return SetErrNode(pKind, pNode, strDataName,
                    "「電子成果物の有無」項目が「1」の場合、オリジナルファイルを１個以上登録してください。");
}

NOINPCHK_DATA* CNoInpChk::CheckDrawingData(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CString) {
  CNodeOb* pParent = pNode->GetParentPtr();
  // The place and the reference point are children of the drawing record
  // (図面情報, as the binder XML has them), or of a 図面情報 the record
  // holds.
  CNodeOb* pBase = pParent && pParent->GetChild("図面情報") ? pParent->GetChild("図面情報") : pParent;
  // True only if all the paths lead to text. The paths handed to GetChildByPathText begin with the
  // base node's own name. strText is new in each round, so a value read for one path cannot count
  // for the next.
  auto allFilled = [&](std::initializer_list<const char*> paths) {
    if (!pBase) return false;
    for (const char* p : paths) {
      CString strText;
      pBase->GetChildByPathText(pBase->EleName() + "\\" + p, strText);
      if (strText.IsEmpty()) return false;
    }
    return true;
  };
  bool a = allFilled({"場所情報\\西側境界座標経度", "場所情報\\東側境界座標経度", "場所情報\\北側境界座標緯度",
                      "場所情報\\南側境界座標緯度"});
  bool b = allFilled({"場所情報\\平面直角座標系", "場所情報\\西側境界平面直角座標", "場所情報\\東側境界平面直角座標",
                      "場所情報\\北側境界平面直角座標", "場所情報\\南側境界平面直角座標"});
  bool c = allFilled({"基準点情報\\基準点情報緯度", "基準点情報\\基準点情報経度"});
  bool d = allFilled({"基準点情報\\基準点情報平面直角座標系番号", "基準点情報\\基準点情報平面直角座標X座標",
                      "基準点情報\\基準点情報平面直角座標Y座標"});
  // One complete form of the boundary and one complete form of the reference point are needed, in
  // any pairing: a with d passes, a with b alone does not.
  if ((a || b) && (c || d)) return nullptr;
  return SetErrNode(pKind, pNode, strDataName,
                    "「位置図」「平面図」「一般図」の場合は、必ず「境界座標経度・緯度」または「境界平面直角座標」および"
                    "「基準点情報緯度・経度」または「基準点情報平面直角座標系番号、X座標、Y座標」を記入してください");
}

// Stores the way from the node up towards the binder, the node itself at index 0, the binder
// excluded, nine nodes at most. Unused slots stay null from the memset. With pNode equal to pKind,
// as CheckData passes them, the path is empty. The caller takes over the new entry.
NOINPCHK_DATA* CNoInpChk::SetErrNode(CNodeOb* pKind, CNodeOb* pNode, CString strDataName, CString strMessage) {
  auto* p = new NOINPCHK_DATA;
  std::memset(p, 0, sizeof *p);
  int n = 0;
  for (CNodeOb* q = pNode; q && q != pKind && n < 9; q = q->GetParentPtr()) p->pNode[n++] = q;
  p->pDataNode = pKind;
  CopyText(p->szDataName, strDataName);
  CopyText(p->szMessage, strMessage);
  return p;
}

int AddConstructionFindings(long construction, CNoInpList* pList) {
  if (!pList || construction < 1) return 0;
  // The cast of the looked-up address is not checked by the compiler, so this signature must agree
  // with the exported function.
  typedef int (*PFN_Findings)(long, CStringArray*);
  HMODULE hLib = ::LoadLibrary("photoexport.DLL");
  if (!hLib) return 0;
  auto pfn = reinterpret_cast<PFN_Findings>(::GetProcAddress(hLib, "XmlConstructionFindings"));
  CStringArray rows;
  if (pfn) pfn(construction, &rows);
  ::FreeLibrary(hLib);
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    // These entries have no place in the data tree: pDataNode and the node path stay null, and
    // code reading the list must allow for that.
    auto* p = new NOINPCHK_DATA;
    std::memset(p, 0, sizeof *p);
    CopyText(p->szDataName, CString("工事情報"));
    CopyText(p->szMessage, rows[i]);
    pList->AddTail(p);
  }
  return static_cast<int>(rows.GetSize());
}
