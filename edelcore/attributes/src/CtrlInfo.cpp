// The control definition record: reading a control's definition element,
// checking and correcting texts, and the control's history and candidates.
#include "CtrlInfo.h"

#include "NodeOb.h"
#include "StrChk.h"

#include <cstdlib>

namespace {
// An attribute's value, empty when the node or the attribute is absent.
CString Att(const CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}
// The text of an entry element.
CString EntryText(const CNodeOb* pNode) {
  CString s;
  if (pNode) pNode->GetChildText(&s);
  return s;
}
// Element children only (texts and attributes are not entries).
int ElementCnt(const CNodeOb* pNode) { return pNode ? pNode->GetChildCnt() : 0; }
}  // namespace

CCtrlInfo::CCtrlInfo() = default;

// The three elements are copies made by KeepCopy and belong to this object; deleting a null
// pointer does nothing.
CCtrlInfo::~CCtrlInfo() {
  delete m_pHistory;
  delete m_pCandidate;
  delete m_pExplain;
}

void CCtrlInfo::SetReadOnlyCtrl(int) {}
void CCtrlInfo::RedrawCtrl() {}

// Finds the control's element among the direct children by its "name" attribute. The same lookup
// serves the definition, explanation, history and candidate trees; the first match wins.
CNodeOb* CCtrlInfo::GetOwnData(CNodeOb* pData) const {
  if (!pData) return nullptr;
  for (int i = 0, n = pData->GetChildCnt(); i < n; ++i) {
    CNodeOb* pChild = pData->GetChild(i);
    if (!pChild || pChild->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    CString strName;
    if (pChild->GetAttValue(CString("name"), &strName) && strName == m_strCtrlName) return pChild;
  }
  return nullptr;
}

unsigned CCtrlInfo::StrToNum(CString strText) {
  // Colours may be written as an RGB text; other texts are read as decimal digits, so "12px" gives
  // 12 and "-1" gives 0.
  if (strText.Left(3) == "RGB") return CStrChk::StrRGBToNum(strText);
  // Leading digits only; anything else reads as 0.
  unsigned long v = 0;
  for (int i = 0; i < strText.GetLength(); ++i) {
    char c = strText[i];
    if (c < '0' || c > '9') break;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 0xFFFFFFFFul) return 0xFFFFFFFFu;
  }
  return static_cast<unsigned>(v);
}

// Exactly "enable" switches an option on; a missing attribute, "1" or "Enable" gives 0.
int CCtrlInfo::StrToBool(CString strText) { return strText == "enable" ? 1 : 0; }

// If the tree has no element for this control, the earlier definition stays in force. Otherwise
// every setting is replaced, and an absent attribute reads as 0, off or empty.
void CCtrlInfo::SetCtrlInfo(CNodeOb* pCtrlData) {
  CNodeOb* pOwn = GetOwnData(pCtrlData);
  if (!pOwn) return;
  CNodeOb* pText = pOwn->GetChild("text_color");
  CNodeOb* pLimit = pOwn->GetChild("input_limit");
  CNodeOb* pBack = pOwn->GetChild("background_color");
  CNodeOb* pCorrect = pOwn->GetChild("input_correct");
  CNodeOb* pHistory = pOwn->GetChild("history");
  CNodeOb* pCandidate = pOwn->GetChild("candidate");
  CNodeOb* pExplain = pOwn->GetChild("explain");
  CString strNo = Att(pOwn, "data_no");
  // An absent number must differ from 0, which StrToNum would return for an empty text.
  if (strNo.IsEmpty()) strNo = "-1";

  m_bHasBackgroundDef = pBack != nullptr;
  m_crNormalBack = StrToNum(Att(pBack, "default"));
  m_crErrorBack = StrToNum(Att(pBack, "error"));
  m_crNormalText = StrToNum(Att(pText, "default"));
  m_crErrorText = StrToNum(Att(pText, "error"));
  m_nInputLimit = static_cast<int>(StrToNum(Att(pLimit, "size")));
  // "-1" is the absent data number; other texts read as their digits.
  m_nDataNo = strNo == "-1" ? -1 : static_cast<int>(StrToNum(strNo));
  m_nHistoryMax = static_cast<int>(StrToNum(Att(pHistory, "maxcnt")));
  m_nCandidateMax = static_cast<int>(StrToNum(Att(pCandidate, "maxcnt")));
  m_strInputType = Att(pLimit, "type");
  m_strCorrectType = Att(pCorrect, "type");
  m_strDataPath = Att(pOwn, "data_path");
  m_bBackOn = StrToBool(Att(pBack, "on"));
  m_bTextOn = StrToBool(Att(pText, "on"));
  m_bHistoryOn = StrToBool(Att(pHistory, "on"));
  m_bCandidateOn = StrToBool(Att(pCandidate, "on"));
  m_bCorrectOn = StrToBool(Att(pCorrect, "on"));
  m_bExplainOn = StrToBool(Att(pExplain, "on"));
  m_bZeroFill = StrToBool(Att(pCorrect, "auto_size"));
  Init();
}

void CCtrlInfo::Init() {
  m_crText = m_crNormalText;
  m_crBack = m_crNormalBack;
  // A second definition replaces the brushes of the first.
  m_brNormal.DeleteObject();
  // A brush object has to be released before it can be created again, since it can hold one GDI
  // handle at a time.
  m_brError.DeleteObject();
  m_brNormal.CreateSolidBrush(m_crNormalBack);
  m_brError.CreateSolidBrush(m_crErrorBack);
  // A non-null brush also marks the definition as applied; CheckString and CorrectString test for
  // it.
  m_pBrush = &m_brNormal;
  RedrawCtrl();
}

// Switches text colour, background and brush together but does not repaint; the callers do that.
// Without a definition the brush stays null.
void CCtrlInfo::SetColorState(int bValid) {
  m_crText = bValid ? m_crNormalText : m_crErrorText;
  m_crBack = bValid ? m_crNormalBack : m_crErrorBack;
  if (m_pBrush) m_pBrush = bValid ? &m_brNormal : &m_brError;
}

// pCopy refers to one of the three members. The old copy is deleted only after the new element is
// found, so a tree without this control leaves it in place.
void CCtrlInfo::KeepCopy(CNodeOb* pData, CNodeOb*& pCopy) {
  CNodeOb* pOwn = GetOwnData(pData);
  if (!pOwn) return;
  delete pCopy;
  pCopy = pOwn->CreateClon();
}

void CCtrlInfo::SetExplainData(CNodeOb* pExplainData) { KeepCopy(pExplainData, m_pExplain); }
void CCtrlInfo::SetHistoryData(CNodeOb* pHistoryData) { KeepCopy(pHistoryData, m_pHistory); }
void CCtrlInfo::SetCandidateData(CNodeOb* pCandidateData) { KeepCopy(pCandidateData, m_pCandidate); }

// Replaces the control's element in the tree with a fresh clone, so the tree and the control do
// not share nodes. A tree without such an element is left unchanged. The clone keeps the name
// attribute, so GetOwnData finds it again wherever it stands.
void CCtrlInfo::WriteBack(CNodeOb* pData, CNodeOb* pCopy) {
  if (!pData || !pCopy) return;
  CNodeOb* pOwn = GetOwnData(pData);
  if (!pOwn) return;
  pData->DelChild(pOwn, 1);
  pData->AddChild(pCopy->CreateClon());
}

void CCtrlInfo::GetHistoryData(CNodeOb* pHistoryData) { WriteBack(pHistoryData, m_pHistory); }
void CCtrlInfo::GetCandidateData(CNodeOb* pCandidateData) { WriteBack(pCandidateData, m_pCandidate); }

int CCtrlInfo::CheckString(CString strText) const {
  if (strText.IsEmpty()) return 1;
  // A control whose definition was never applied (it has no brush yet)
  // takes any text.
  if (!m_pBrush) return 1;
  // The length is counted in char units, so a double-byte character counts as two. With a limit of
  // 5, six units fail; a limit of 0 means no limit.
  if (m_nInputLimit > 0 && strText.GetLength() > m_nInputLimit) return 0;
  // Once a definition is applied, non-empty text without an input type is invalid.
  if (m_strInputType.IsEmpty()) return 0;
  return CStrChk::ChkString(strText, m_strInputType) ? 1 : 0;
}

int CCtrlInfo::CorrectString(CString& strText) const {
  if (strText.IsEmpty() || !m_pBrush) return 0;
  int nResult = m_strCorrectType.IsEmpty() ? 0 : CStrChk::CorrectString(strText, m_strCorrectType);
  // The length is corrected last, so that it applies to the text as the type correction left it.
  if (m_nInputLimit > 0 && CStrChk::CorrectStringLen(strText, static_cast<unsigned>(m_nInputLimit))) nResult = 0;
  return nResult;
}

// Adds the corrected text to the control's own copy of the history; an empty text, or one already
// listed, is not added. The result is 0 in every case, so it tells the caller nothing.
int CCtrlInfo::AddHistory(CString strText) {
  if (!m_pHistory || strText.IsEmpty()) return 0;
  for (int i = 0, n = ElementCnt(m_pHistory); i < n; ++i)
    if (EntryText(m_pHistory->GetChild(i)) == strText) return 0;
  CString strCorrected = strText;
  CorrectString(strCorrected);
  m_pHistory->AddChild(CString("text"), strCorrected);
  // Entries are dropped from the front until the maximum is met. With a maximum of 3, a fourth
  // entry removes child 0. A maximum of 0 keeps no entries.
  if (m_nHistoryMax >= 0)
    while (m_pHistory->GetChildCnt() > m_nHistoryMax) m_pHistory->DelChild(m_pHistory->GetChild(0), 1);
  return 0;
}

// A list that was never set counts as 0, which is why the browsing code needs no null test.
int CCtrlInfo::GetHistoryCnt() const { return ElementCnt(m_pHistory); }
int CCtrlInfo::GetCandidateCnt() const { return ElementCnt(m_pCandidate); }

CString CCtrlInfo::GetHistory(int nIndex) const {
  // The range test also covers a missing list: its count is 0, so any index is refused before the
  // pointer is used.
  if (nIndex < 0 || nIndex >= GetHistoryCnt()) return CString();
  return EntryText(m_pHistory->GetChild(nIndex));
}

CString CCtrlInfo::GetCandidate(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCandidateCnt()) return CString();
  return EntryText(m_pCandidate->GetChild(nIndex));
}
