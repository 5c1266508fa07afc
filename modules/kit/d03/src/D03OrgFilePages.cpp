#include "D03OrgFilePages.h"

#include <cstring>

#include "BaseDoc.h"
#include "D03Doc.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD03OrgFilePage, COrgFilePage16Base)
IMPLEMENT_DYNAMIC(CD03OrgFileSheet, COrgFileSheet16Base)
IMPLEMENT_DYNAMIC(CD03OrgFileView, COrgFileView16Base)

namespace {

const char kRecord[] = "オリジナルファイル情報";

// Whether the class or one of its bases has the name.
bool DerivesFrom(CRuntimeClass* pClass, const char* pszName) {
  for (CRuntimeClass* p = pClass; p; p = p->m_pBaseClass)
    if (p->m_lpszClassName && std::strcmp(p->m_lpszClassName, pszName) == 0) return true;
  return false;
}

}  // namespace

namespace d03 {

// TODO(h56b): test the family's item view classes by RUNTIME_CLASS once
// they are merged; until then their names tell them.
const char* InputViewKind(CWnd* pInput) {
  if (!pInput) return nullptr;
  CRuntimeClass* pClass = pInput->GetRuntimeClass();
  if (DerivesFrom(pClass, "CMeetView")) return "meet";
  if (DerivesFrom(pClass, "CPlanView")) return "plan";
  if (DerivesFrom(pClass, "COthrsView")) return "othrs";
  return nullptr;
}

}  // namespace d03

// ---- Page ----------------------------------------------------------------------------------

CD03OrgFilePage::CD03OrgFilePage(const d03::D03Module& module) : m_module(module) {}
CD03OrgFilePage::~CD03OrgFilePage() = default;

void CD03OrgFilePage::SetDataType() {
  auto* pSheet = DYNAMIC_DOWNCAST(COrgFileSheet16Base, GetParent());
  COrgFileView16Base* pView = pSheet ? pSheet->GetOrgFileView() : nullptr;
  CWnd* pInput = pView ? pView->GetInputWnd() : nullptr;
  if (!pInput) return;
  const char* pszKind = d03::InputViewKind(pInput);
  // Any other view is the facility view where the module has one; a
  // module without facility documents takes it for other documents.
  if (!pszKind) pszKind = m_module.facility ? "facility" : "othrs";
  struct Row {
    const char* kind;
    int type;
  };
  const Row kRows[] = {{"meet", 0}, {"plan", 1}, {"othrs", 2}, {"facility", 3}};
  for (const Row& r : kRows)
    if (std::strcmp(pszKind, r.kind) == 0) m_nDataType = r.type;
  m_strDataName = pszKind;
  m_edVersion.SetCtrlName(m_strDataName + "_softversion");
  m_edContent.SetCtrlName(m_strDataName + "_filecontent");
  m_edJpName.SetCtrlName(m_strDataName + "_jpfilename");
  if (m_nDataType == 2)
    for (int i = 0; i < 3; ++i) {
      CString strName;
      strName.Format("othrs_reserve%d", i + 1);
      m_edSpare[i].SetCtrlName(strName);
    }
}

CNodeOb* CD03OrgFilePage::GetCtrlData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetCtrlData(m_strDataName) : nullptr;
}
CNodeOb* CD03OrgFilePage::GetExplainData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetExplainData(m_strDataName) : nullptr;
}
CNodeOb* CD03OrgFilePage::GetHistoryData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetHistoryData(m_strDataName) : nullptr;
}
CNodeOb* CD03OrgFilePage::GetCandidateData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetCandidateData(m_strDataName) : nullptr;
}

void CD03OrgFilePage::DeleteSelectedItems() {
  auto* pDoc = DYNAMIC_DOWNCAST(CD03Doc, GetDoc());
  bool bFacility = m_strDataName == "facility" && m_module.facility;
  if (m_strDataName != "meet" && m_strDataName != "plan" && m_strDataName != "othrs" && !bFacility) {
    CString strMsg;
    strMsg.Format("エラー : void %s::DeleteSelectedItems()",
                  static_cast<LPCTSTR>(d03::ClassName(m_module, "COrgFilePage", "")));
    AfxMessageBox(strMsg, MB_OK);
    return;
  }
  if (!pDoc) return;
  // The rows go first: the fields let go of the records before the
  // document deletes them.
  CNodeList records(0);
  DelSelectedItems(&records);
  CNodeOb* pOwner = records.GetCount() ? records.GetObjectA(0)->GetParentPtr() : nullptr;
  if (!pOwner) return;
  if (m_strDataName == "meet")
    pDoc->DelMeetOrgFile(pOwner, &records);
  else if (m_strDataName == "plan")
    pDoc->DelPlanOrgFile(pOwner, &records);
  else if (m_strDataName == "othrs")
    pDoc->DelOthrsOrgFile(pOwner, &records);
  else
    pDoc->DelFacilityOrgFile(pOwner, &records);
  records.RemoveAll(0);
  // The records left are numbered again from 1.
  CNodeList left(0);
  pOwner->GetChildNodes(kRecord, &left);
  if (m_strDataName == "meet")
    pDoc->UpdateIndexMeetOrgFile(&left);
  else if (m_strDataName == "plan")
    pDoc->UpdateIndexPlanOrgFile(&left);
  else if (m_strDataName == "othrs")
    pDoc->UpdateIndexOthrsOrgFile(&left);
  else
    pDoc->UpdateOrgFileNo(&left);
  left.RemoveAll(0);
}

// ---- View ----------------------------------------------------------------------------------

void CD03OrgFileView::OnInitialUpdate() {
  COrgFileView16Base::OnInitialUpdate();
  // The sheet lives inside the pane: it has no buttons of its own, and
  // Enter or Esc in a field must not end it.
  if (m_pSheet && m_pSheet->GetSafeHwnd())
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(ID_APPLY_NOW), UINT(IDHELP)})
      if (CWnd* pButton = m_pSheet->GetDlgItem(id)) {
        pButton->ShowWindow(SW_HIDE);
        pButton->EnableWindow(FALSE);
      }
}

void CD03OrgFileView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  COrgFilePage16Base* p = GetFilePage();
  if (!p || !p->GetSafeHwnd()) return;
  auto select = [&](const char* pszKind) {
    if (p->GetDataName() == pszKind) p->SelectItem(reinterpret_cast<CNodeOb*>(pHint));
  };
  switch (lHint) {
    case HINT_READONLY_ON: ReadOnlyCon(1); break;
    case HINT_READONLY_OFF: ReadOnlyCon(0); break;
    case HINT_SAVE_HISTORY: p->GetHistoryCandidate(); break;
    case HINT_SELECT_MEET: select("meet"); break;
    case HINT_SELECT_PLAN: select("plan"); break;
    case HINT_SELECT_OTHRS: select("othrs"); break;
    case HINT_SELECT_FACILITY: select("facility"); break;
    default: break;
  }
}
