/*
 * Defines the property pages that edit a meeting record, in two generations with a name, a
 * description and a reserve page each. The Ctls() table of a page drives its work: the EDEL_PAGE
 * macros hand it to the attrpages functions that attach, name, define, bind, switch and search the
 * controls. OnInitDialog stores the sheet before StartSteps runs, since the tree lookups read
 * m_pParentSheet. The newer name page also keeps the bound record in m_pData, because its link
 * buttons read and change that record and its siblings. User changes on the name pages end in a
 * refresh of the shown list.
 */
#include "MeetPages.h"

#include "MeetLinkDlg.h"
#include "NodeOb.h"
#include "PagesKit.h"

using attrpages::Ctl;
using attrpages::kDef;
using attrpages::kExplain;
using attrpages::kLists;
using attrpages::kPlain;
using attrpages::MeetTrees;

namespace {
// A record's links are two attributes of this child node. Each holds the folder_name of the linked
// record, which is a sibling under the same parent.
const char kSerial[] = "シリアル番号";
const char kUpSerial[] = "上位打合せ簿シリアル番号";
const char kLowSerial[] = "下位打合せ簿シリアル番号";

// Accepts a null node and then gives an empty string, so callers can pass on the result of a
// lookup unchecked.
CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

CString ChildText(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return s;
}

// The issue date is also the acceptance date until the user changes that.
void CopyIssueToAccept(CClrDateTimeCtrl& issue, CClrDateTimeCtrl& accept) {
  // GetTime reports something other than GDT_VALID when the control shows no date. The null
  // pointer then puts the acceptance date into the same "no date" state, so clearing one date
  // clears both.
  SYSTEMTIME st{};
  if (issue.GetTime(&st) == GDT_VALID) accept.SetTime(&st);
  else accept.SetTime(static_cast<SYSTEMTIME*>(nullptr));
  // The acceptance date was changed by code, so its data node is updated explicitly, and before
  // the refresh, which would otherwise redraw the row from the old value.
  accept.UpdateDataNode();
  attrpages::RefreshShownList();
}
}  // namespace

// ---- The newer name page: name, kind, dates and the record links ---------------

EDEL_PAGE_BASICS(CMeet16Page1, MeetTrees)
EDEL_PAGE_INIT_LISTS(CMeet16Page1)
EDEL_PAGE_LISTS(CMeet16Page1, MeetTrees)
EDEL_PAGE_SELECT(CMeet16Page1, 0, "meet_name", "meet_submit", "meet_writer", "meet_type", "meet_divide",
                 "meet_issuedate", "meet_completedate", "meet_acceptdate")

BEGIN_MESSAGE_MAP(CMeet16Page1, CPropertyPage)
  ON_NOTIFY(CLRN_CHANGE, 1070, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, 12019, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, 12020, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 12016, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 12017, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 1072, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 1073, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, 12018, OnChangedDateTimeCtrl)
  ON_BN_CLICKED(25145, OnUpMeetbtn)
  ON_BN_CLICKED(25146, OnLowMeetbtn)
  ON_BN_CLICKED(25148, OnUpMeetDelbtn)
  ON_BN_CLICKED(25149, OnLowMeetDelbtn)
END_MESSAGE_MAP()

std::vector<Ctl> CMeet16Page1::Ctls() {
  // The link edits are filled by the page, never bound or switched.
  const unsigned link = kDef | kExplain;
  // The order matters: the eight bound controls come first and the four link edits last, because
  // ReadOnlyCon cuts the list at index 8. A new bound control belongs before m_edtUpNum, and that
  // index must grow with it.
  return {{m_edtName, 1070, "meet_name", kLists},
          {m_cmbDivide, 12017, "meet_divide", kPlain},
          {m_cmbType, 12016, "meet_type", kPlain},
          {m_cmbWriter, 1072, "meet_writer", kPlain},
          {m_cmbSubmit, 1073, "meet_submit", kPlain},
          {m_dtIssue, 12018, "meet_issuedate", kPlain},
          {m_dtComplete, 12020, "meet_completedate", kPlain},
          {m_dtAccept, 12019, "meet_acceptdate", kPlain},
          {m_edtUpNum, 25141, "meet_upnum", link},
          {m_edtLowNum, 25142, "meet_lownum", link},
          {m_edtUpName, 25143, "meet_upname", link},
          {m_edtLowName, 25144, "meet_lowname", link}};
}

// Binds the record and looks up the number and name of its linked records. A null record changes
// nothing, so the page stays on the previous one. The result is 0 in either case.
int CMeet16Page1::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_pData = pData;
  attrpages::Bind(Ctls(), pData);
  CString upNum, upName, lowNum, lowName;
  // The links are resolved by scanning the siblings. If the upper attribute holds "M2", for
  // example, the sibling whose folder_name is "M2" supplies the upper number and name. A link that
  // matches no sibling leaves its texts empty.
  if (CNodeOb* pSerial = pData->GetChild(kSerial)) {
    CString up = Att(pSerial, kUpSerial), low = Att(pSerial, kLowSerial);
    CNodeOb* pBinder = pData->GetParentPtr();
    for (int i = 0; pBinder && i < pBinder->GetChildCnt(); ++i) {
      CNodeOb* pRec = pBinder->GetChild(i);
      // A missing link attribute also reads as empty, so without the test below it would match any
      // record that lacks a folder name.
      CString folder = Att(pRec, "folder_name");
      // A record without a folder name is no link target.
      if (folder.IsEmpty()) continue;
      // The two comparisons are independent, so one record can be both the upper and the lower
      // link. The scan does not stop at a match; with equal folder names the last record wins.
      if (folder == up) {
        upName = ChildText(pRec, "打合せ簿名称");
        upNum = Att(pRec, "no");
      }
      if (folder == low) {
        lowName = ChildText(pRec, "打合せ簿名称");
        lowNum = Att(pRec, "no");
      }
    }
  }
  // A record without links shows none, not the previous record's.
  m_edtUpNum.SetWindowText(upNum);
  m_edtLowNum.SetWindowText(lowNum);
  m_edtUpName.SetWindowText(upName);
  m_edtLowName.SetWindowText(lowName);
  return 0;
}

// Besides switching the bound controls, read-only mode hides the four buttons that choose or
// delete links, so the links cannot be changed from the page either.
void CMeet16Page1::ReadOnlyCon(int bReadOnly) {
  attrpages::Ctls ctls = Ctls();
  // Index 8 is the position of m_edtUpNum in Ctls().
  ctls.erase(ctls.begin() + 8, ctls.end());  // not the link edits
  attrpages::ReadOnly(ctls, bReadOnly);
  attrpages::ShowGroup(this, {25145, 25146, 25148, 25149}, !bReadOnly);
}

void CMeet16Page1::OnChangedCtrls(NMHDR*, LRESULT* pResult) {
  attrpages::RefreshShownList();
  *pResult = 0;
}

void CMeet16Page1::OnChangedDateTimeCtrl(NMHDR*, LRESULT* pResult) {
  CopyIssueToAccept(m_dtIssue, m_dtAccept);
  *pResult = 0;
}

void CMeet16Page1::OnUpMeetbtn() { ChooseLink(1); }
void CMeet16Page1::OnLowMeetbtn() { ChooseLink(0); }

// The dialog writes the link into both records; the page shows the chosen one.
void CMeet16Page1::ChooseLink(int bUpper) {
  // Without a bound record there is nothing to link, so the button does nothing until SetData has
  // been given one.
  if (!m_pData) return;
  CMeetSelectDlg dlg(m_pData, bUpper ? CMeetSelectDlg::kUpper : CMeetSelectDlg::kLower, nullptr);
  if (dlg.DoModal() != IDOK) return;
  // The link edits are not bound to the data, so they are filled by hand here. A null node would
  // empty them, as Att and ChildText accept it.
  CNodeOb* pChosen = dlg.GetSelectNode();
  (bUpper ? m_edtUpNum : m_edtLowNum).SetWindowText(Att(pChosen, "no"));
  (bUpper ? m_edtUpName : m_edtLowName).SetWindowText(ChildText(pChosen, "打合せ簿名称"));
}

void CMeet16Page1::OnUpMeetDelbtn() {
  CNodeOb* pSerial = m_pData ? m_pData->GetChild(kSerial) : nullptr;
  if (!pSerial) return;
  // This must come before DelAtt: DelMeetLinkInfo finds the other record through the upper
  // attribute of this one. With the attribute already gone the target would be empty, and the
  // other record would keep its link back.
  DelMeetLinkInfo(m_pData, 1);
  pSerial->DelAtt(CString(kUpSerial), 1);
  m_edtUpNum.SetWindowText("");
  m_edtUpName.SetWindowText("");
}

void CMeet16Page1::OnLowMeetDelbtn() {
  CNodeOb* pSerial = m_pData ? m_pData->GetChild(kSerial) : nullptr;
  if (!pSerial) return;
  // The same order holds for the lower link: the other record is cleared while this one still
  // names it.
  DelMeetLinkInfo(m_pData, 0);
  pSerial->DelAtt(CString(kLowSerial), 1);
  m_edtLowNum.SetWindowText("");
  m_edtLowName.SetWindowText("");
}

// The linked record keeps the link too: the upper record names this one as
// its lower record and the other way round.
void CMeet16Page1::DelMeetLinkInfo(CNodeOb* pRecord, int bUpper) {
  CNodeOb* pSerial = pRecord ? pRecord->GetChild(kSerial) : nullptr;
  CNodeOb* pBinder = pRecord ? pRecord->GetParentPtr() : nullptr;
  if (!pSerial || !pBinder) return;
  // For bUpper = 1 the target is this record's upper link, and the sibling with that folder_name
  // loses its lower attribute; for 0 the roles are swapped. The attribute of this record itself is
  // left to the caller.
  CString target = Att(pSerial, bUpper ? kUpSerial : kLowSerial);
  // An empty target would equal the empty folder name of an unrelated record, so the scan is not
  // started.
  if (target.IsEmpty()) return;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pRec = pBinder->GetChild(i);
    CNodeOb* pOther = pRec ? pRec->GetChild(kSerial) : nullptr;
    if (pOther && Att(pRec, "folder_name") == target) pOther->DelAtt(CString(bUpper ? kLowSerial : kUpSerial), 1);
  }
}

// ---- The older name page -------------------------------------------------------

EDEL_PAGE_BASICS(CMeetPage1, MeetTrees)
EDEL_PAGE_INIT_LISTS(CMeetPage1)
EDEL_PAGE_LISTS(CMeetPage1, MeetTrees)
EDEL_PAGE_BIND(CMeetPage1)
EDEL_PAGE_READONLY(CMeetPage1)
EDEL_PAGE_SELECT(CMeetPage1, 0, "meet_name", "meet_submit", "meet_number", "meet_writer", "meet_type",
                 "meet_divide", "meet_issuedate", "meet_completedate", "meet_acceptdate")

BEGIN_MESSAGE_MAP(CMeetPage1, CPropertyPage)
  ON_NOTIFY(CLRN_CHANGE, 1070, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, 1071, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, 12019, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, 12020, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 12016, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 12017, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 1072, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 1073, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, 12018, OnChangedDateTimeCtrl)
END_MESSAGE_MAP()

std::vector<Ctl> CMeetPage1::Ctls() {
  // The dates get the candidates to show, but keep no lists of their own.
  const unsigned date = kPlain | attrpages::kCandidate | attrpages::kKeepLists;
  // Only the number and the name have kLists and so feed history and candidates back into the
  // trees. For the dates the steps add up to 51 + 8 + 64 = 123: they are given candidates, but
  // TakeCandidateData skips them because of the 64, and without the 4 they have no part in the
  // history.
  return {{m_edtNumber, 1071, "meet_number", kLists},
          {m_edtName, 1070, "meet_name", kLists},
          {m_cmbDivide, 12017, "meet_divide", kPlain},
          {m_cmbType, 12016, "meet_type", kPlain},
          {m_cmbWriter, 1072, "meet_writer", kPlain},
          {m_cmbSubmit, 1073, "meet_submit", kPlain},
          {m_dtIssue, 12018, "meet_issuedate", date},
          {m_dtComplete, 12020, "meet_completedate", date},
          {m_dtAccept, 12019, "meet_acceptdate", date}};
}

void CMeetPage1::OnChangedCtrls(NMHDR*, LRESULT* pResult) {
  attrpages::RefreshShownList();
  *pResult = 0;
}

// Handles the issue date alone; the other two dates go to OnChangedCtrls, so editing the
// acceptance date does not get overwritten.
void CMeetPage1::OnChangedDateTimeCtrl(NMHDR*, LRESULT* pResult) {
  CopyIssueToAccept(m_dtIssue, m_dtAccept);
  *pResult = 0;
}

// ---- Descriptions and reserve fields, both generations -----------------------------

#define EDEL_MEET_NOTE_PAGE(Class)                                                        \
  EDEL_PAGE_BASICS(Class, MeetTrees)                                                      \
  EDEL_PAGE_INIT_PLAIN(Class)                                                             \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 0, "meet_contnote", "meet_ordernote")                           \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtOrderNote, 12007, "meet_ordernote", kPlain}, {m_edtContNote, 1074, "meet_contnote", kPlain}}; \
  }

// The 1 given to EDEL_PAGE_SELECT makes a hit depend on the data number as well as the path; the
// note pages pass 0 and compare the path only. Neither kind of page has lists, hence the plain
// start without the history and candidate steps.
#define EDEL_MEET_SPARE_PAGE(Class)                                                       \
  EDEL_PAGE_BASICS(Class, MeetTrees)                                                      \
  EDEL_PAGE_INIT_PLAIN(Class)                                                             \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 1, "meet_reserve1", "meet_reserve2", "meet_reserve3")           \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtReserve1, 1104, "meet_reserve1", kPlain},                               \
            {m_edtReserve2, 1226, "meet_reserve2", kPlain},                               \
            {m_edtReserve3, 1227, "meet_reserve3", kPlain}};                              \
  }

// Both generations share one definition, so each pair of classes must declare the same edit
// members, and their templates must use the same control ids.
EDEL_MEET_NOTE_PAGE(CMeet16Page2)
EDEL_MEET_NOTE_PAGE(CMeetPage2)
EDEL_MEET_SPARE_PAGE(CMeet16Page3)
EDEL_MEET_SPARE_PAGE(CMeetPage3)
