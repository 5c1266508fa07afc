// The technical information index view, sheet and pages.
#include "D02TechPages.h"

#include <cstdlib>

#include "BaseDoc.h"
#include "D02Convert.h"
#include "D02Doc.h"
#include "D02Module.h"
#include "NodeOb.h"
#include "StrChk.h"
#include "StrExt.h"

namespace {

// Entries with this text get fixed codes in the three facility code functions below, whatever
// their place in the list.
const char kOther[] = "その他";

// Reads a field that the line lacks as empty, so short table lines need no test at the caller.
CString FieldOf(const std::vector<CString>& fields, size_t n) { return n < fields.size() ? fields[n] : CString(); }

// Pads to two digits: 7 gives "07" and 12 gives "12".
CString Format02(int n) {
  CString s;
  s.Format("%02d", n);
  return s;
}

// The walk over a classification table from line 2: the fields up to the
// last one needed are read in turn; a field the line lacks ends the line,
// and it and the fields after it keep their values of the line before.
// Fields 1 and 3 are carried down where a line leaves them empty.
template <class Visit>
void WalkClassTable(const CStringArray& table, int nLastField, Visit visit) {
  // Lives outside the loop, which is what lets missing fields keep the values of the line before.
  // Its fixed size of nLastField + 1 lets the visitors index own[3] or own[5] without a test.
  std::vector<CString> own(static_cast<size_t>(nLastField) + 1);
  CString carried1, carried3;
  for (INT_PTR i = 2; i < table.GetSize(); ++i) {
    std::vector<CString> fields = d02::CsvFields(table[i]);
    // A field that is present but empty does overwrite the old value; only a missing one leaves it
    // in place.
    for (size_t f = 0; f <= static_cast<size_t>(nLastField) && f < fields.size(); ++f) own[f] = fields[f];
    // If a line has A in field 1 and B in field 3, and the next has an empty field 1 and C in
    // field 3, the second visit gets A and C. The two values are carried independently of each
    // other.
    if (own.size() > 1 && !own[1].IsEmpty()) carried1 = own[1];
    if (own.size() > 3 && !own[3].IsEmpty()) carried3 = own[3];
    visit(carried1, carried3, own);
  }
}

}  // namespace

namespace d02 {

// Splits through csvtok_r, which needs a writable, terminated buffer, so the line is copied and
// the caller's string stays unchanged. The first call passes the buffer and later ones null, with
// the position kept in state. The fields are copied into out before the buffer goes away.
std::vector<CString> CsvFields(const CString& strLine) {
  std::vector<CString> out;
  std::vector<char> buf(static_cast<LPCTSTR>(strLine), static_cast<LPCTSTR>(strLine) + strLine.GetLength());
  buf.push_back('\0');
  char* state = nullptr;
  for (char* p = csvtok_r(buf.data(), &state); p; p = csvtok_r(nullptr, &state)) out.push_back(p);
  return out;
}

// Splits at every comma and knows no quoting. Empty fields are kept: "a,,b" gives "a", an empty
// text and "b", with nStart going from 0 to 2 to 3. An empty line gives one empty field, so the
// result is never empty.
std::vector<CString> SplitCommas(const CString& strLine) {
  std::vector<CString> out;
  int nStart = 0;
  for (;;) {
    int nAt = strLine.Find(',', nStart);
    if (nAt < 0) {
      out.push_back(strLine.Mid(nStart));
      return out;
    }
    out.push_back(strLine.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
}

// Takes the list position. Position 0 is the blank entry added by FillList and -1 means no
// selection, so both give an empty code; position 3 gives "03".
CString IndexCode(int nIndex) { return nIndex <= 0 ? CString() : Format02(nIndex); }

// Major codes count from zero: the first real entry stands at position 1 and gets "00", the fourth
// gets "03". その他 gets "09" wherever it stands.
CString FacilityMajorCode(int nIndex, const CString& strText) {
  if (nIndex <= 0) return CString();
  return strText == kOther ? CString("09") : Format02(nIndex - 1);
}

// Counts like the major code, but here その他 has the fixed code "19".
CString FacilityMiddleCode(int nIndex, const CString& strText) {
  if (nIndex <= 0) return CString();
  return strText == kOther ? CString("19") : Format02(nIndex - 1);
}

// Unlike the two functions above, this one uses the position itself: entry 1 gives "01". その他 gets
// "09" up to position 9 and "19" beyond it, so at position 7 it is "09" and at position 12 it is
// "19".
CString FacilityMinorCode(int nIndex, const CString& strText) {
  if (nIndex <= 0) return CString();
  if (strText == kOther) return nIndex <= 9 ? CString("09") : CString("19");
  return Format02(nIndex);
}

// Takes the minor classes from lines that carry the given middle class. Lines with an empty field
// 3 continue the minor class above them and are skipped, so it isn't listed again for each of its
// files.
std::vector<CString> MinorEntries(const CStringArray& table, const CString& strMiddle) {
  std::vector<CString> out;
  WalkClassTable(table, 3, [&](const CString& c1, const CString&, const std::vector<CString>& own) {
    if (c1 == strMiddle && !own[3].IsEmpty()) out.push_back(own[3]);
  });
  return out;
}

// Compares the carried values of fields 1 and 3, so lines that leave them empty still count for
// the class above. Field 5 is added even when it is empty.
std::vector<CString> FileNameEntries(const CStringArray& table, const CString& strMiddle, const CString& strMinor) {
  std::vector<CString> out;
  WalkClassTable(table, 5, [&](const CString& c1, const CString& c3, const std::vector<CString>& own) {
    if (c1 == strMiddle && c3 == strMinor) out.push_back(own[5]);
  });
  return out;
}

std::vector<CString> FacilityMiddleEntries(const CStringArray& table, const CString& strMajor) {
  std::vector<CString> out;
  WalkClassTable(table, 3, [&](const CString& c1, const CString&, const std::vector<CString>& own) {
    if (c1 == strMajor && !own[3].IsEmpty()) out.push_back(own[3]);
  });
  return out;
}

// Needs the walk up to field 5, because the minor class stands there while the major and middle
// classes are carried from fields 1 and 3.
std::vector<CString> FacilityMinorEntries(const CStringArray& table, const CString& strMajor,
                                          const CString& strMiddle) {
  std::vector<CString> out;
  WalkClassTable(table, 5, [&](const CString& c1, const CString& c3, const std::vector<CString>& own) {
    if (c1 == strMajor && c3 == strMiddle && !own[5].IsEmpty()) out.push_back(own[5]);
  });
  return out;
}

// Builds a text such as "2024.04.01-2025.03.31". Dots replace the hyphens inside the dates, so the
// one hyphen left separates start and end. With years of up to four digits the length is 21, which
// ParseTerm relies on.
CString TermText(const SYSTEMTIME& start, const SYSTEMTIME& end) {
  CString a, b, s;
  a.Format("%4d-%02d-%02d", start.wYear, start.wMonth, start.wDay);
  b.Format("%4d-%02d-%02d", end.wYear, end.wMonth, end.wDay);
  a.Replace("-", ".");
  b.Replace("-", ".");
  s.Format("%s-%s", static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b));
  return s;
}

// Reverses TermText. The length must be 21, that is 10 + 1 + 10, and the character in the middle
// isn't examined. A return of 0 leaves both outputs untouched; a 1 says that the length fitted,
// not that the dates were valid.
int ParseTerm(const CString& strTerm, SYSTEMTIME* pStart, SYSTEMTIME* pEnd) {
  if (strTerm.GetLength() != 21 || !pStart || !pEnd) return 0;
  CString a = strTerm.Left(10), b = strTerm.Right(10);
  // TermText wrote dots, and the hyphens are put back before StrToDate reads the dates.
  a.Replace(".", "-");
  b.Replace(".", "-");
  *pStart = SYSTEMTIME{};
  *pEnd = SYSTEMTIME{};
  CStrChk::StrToDate(pStart, a);
  CStrChk::StrToDate(pEnd, b);
  return 1;
}

}  // namespace d02

// ---- Shared steps of both pages ------------------------------------------------------

IMPLEMENT_DYNAMIC(CTechInfoPageBase, CPropertyPage)
BEGIN_MESSAGE_MAP(CTechInfoPageBase, CPropertyPage)
END_MESSAGE_MAP()

CTechInfoPageBase::CTechInfoPageBase(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

// Looks the element up anew on each call, so no pointer is kept that a change of the tree could
// leave dangling. The result is null without a document, a tree or the element.
CNodeOb* CTechInfoPageBase::IndexInfo() const {
  CNodeOb* pTree = m_pDoc ? m_pDoc->GetTreeData() : nullptr;
  if (!pTree) return nullptr;
  CString strPath;
  strPath.Format("dlvdata\\完成図書データ\\%s\\%s", d02::kTechBinder, d02::kTechItem);
  return pTree->GetChildByPath(strPath);
}

attrpage::Trees CTechInfoPageBase::DocTrees() const {
  attrpage::Trees t;
  if (!m_pDoc) return t;
  t.pCtrl = m_pDoc->GetCtrlData(d02::kTechKind);
  t.pExplain = m_pDoc->GetExplainData(d02::kTechKind);
  t.pHistory = m_pDoc->GetHistoryData(d02::kTechKind);
  t.pCandidate = m_pDoc->GetCandidateData(d02::kTechKind);
  return t;
}

// With bDataOnly the helper controls that stand for no stored element, such as the prefecture
// lists, are left out. Controls that stay in without being data get no list flags.
std::vector<attrpage::CtrlEntry> CTechInfoPageBase::Table(bool bDataOnly) {
  std::vector<attrpage::CtrlEntry> t;
  for (const Entry& e : Entries())
    if (!bDataOnly || e.bData)
      t.push_back({e.pWnd, e.pszName, e.bData ? unsigned(attrpage::kExplain | attrpage::kLists) : 0u, false});
  return t;
}

// Replaces whatever the element held by a single text node, creating the element first if needed.
// An empty text leaves the element in place without children. The document is marked as modified
// even if the text is the same, so SetCode compares before calling.
void CTechInfoPageBase::WriteElement(const char* pszName, const CString& strText) {
  CNodeOb* pInfo = IndexInfo();
  if (!pInfo) return;
  CNodeOb* pNode = pInfo->GetChild(pszName);
  if (!pNode) pNode = pInfo->AddChild(pszName);
  pNode->DelAllChild(1);
  if (!strText.IsEmpty()) pNode->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
  Modified();
}

// A missing element and an empty one both read as an empty text; a caller that has to tell them
// apart must look for the child itself.
CString CTechInfoPageBase::ReadElement(const char* pszName) const {
  CString s;
  if (CNodeOb* pInfo = IndexInfo()) pInfo->GetChildText(CString(pszName), &s);
  return s;
}

void CTechInfoPageBase::Modified() {
  if (m_pDoc) m_pDoc->DocModified(TRUE);
}

// Returns the selected entry, not a text typed into the box, and an empty string without a
// selection.
CString CTechInfoPageBase::SelText(CComboBox& box) {
  CString s;
  int n = box.GetCurSel();
  if (n != CB_ERR) box.GetLBText(n, s);
  return s;
}

// The blank entry at position 0 lets the user clear a choice and shifts the real entries to 1 and
// up. The code functions, and the retention kind stored as a position, count on this.
void CTechInfoPageBase::FillList(CComboBox& box, const std::vector<CString>& entries) {
  box.ResetContent();
  box.AddString("");
  for (const CString& s : entries) box.AddString(s);
}

void CTechInfoPageBase::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  for (const Entry& e : Entries()) DDX_Control(pDX, e.nId, *e.pWnd);
}

// Sets the controls up in two passes over different tables. Derived pages call this first and then
// fill their lists and load the data.
BOOL CTechInfoPageBase::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  // Every control takes its definition; the other three lists go to the
  // data controls only.
  attrpage::Trees trees = DocTrees();
  attrpage::Trees defsOnly;
  defsOnly.pCtrl = trees.pCtrl;
  std::vector<attrpage::CtrlEntry> all = Table(false);
  for (attrpage::CtrlEntry& e : all) e.nLists = 0;
  attrpage::StartControls(all.data(), static_cast<int>(all.size()), defsOnly);
  std::vector<attrpage::CtrlEntry> data = Table(true);
  attrpage::Trees lists = trees;
  // The definitions were taken in the first pass, so this pass leaves them out and brings in the
  // remaining trees.
  lists.pCtrl = nullptr;
  attrpage::StartControls(data.data(), static_cast<int>(data.size()), lists);
  // Done last, after both passes have set up the controls. The fields marked this way, such as the
  // codes, are filled by the page and not by the user.
  for (const Entry& e : Entries())
    if (e.bReadOnly)
      if (CCtrlInfo* p = attrpage::InfoOf(e.pWnd)) p->SetReadOnlyCtrl(1);
  return TRUE;
}

BOOL CTechInfoPageBase::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CTechInfoPageBase::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

// Compares the path with the one held by each data control and shows the first match. Controls
// without a path are skipped, so an empty strDataPath finds nothing. A 0 lets the sheet go on to
// its other page.
int CTechInfoPageBase::SelectEditCtrl(CString strDataPath) {
  for (const Entry& e : Entries()) {
    if (!e.bData) continue;
    CCtrlInfo* p = attrpage::InfoOf(e.pWnd);
    if (p && !p->GetDataPath().IsEmpty() && p->GetDataPath() == strDataPath)
      return attrpage::ShowControl(this, m_pParentSheet, e.pWnd);
  }
  return 0;
}

// Fields that are read-only by nature are left out; otherwise lifting the state would open the
// code fields for typing. The window test covers a page that hasn't been created yet.
void CTechInfoPageBase::ReadOnlyCon(int bReadOnly) {
  for (const Entry& e : Entries())
    if (e.bData && !e.bReadOnly && ::IsWindow(e.pWnd->GetSafeHwnd()))
      if (CCtrlInfo* p = attrpage::InfoOf(e.pWnd)) p->SetReadOnlyCtrl(bReadOnly);
}

void CTechInfoPageBase::SaveHistoryCandidate() {
  std::vector<attrpage::CtrlEntry> t = Table(true);
  attrpage::SaveLists(t.data(), static_cast<int>(t.size()), DocTrees());
}

// ---- Page 1 ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTechInfoPage1, CTechInfoPageBase)
BEGIN_MESSAGE_MAP(CTechInfoPage1, CTechInfoPageBase)
  ON_NOTIFY(CLRN_SELCHANGE, 1303, OnSelDivi1)
  ON_NOTIFY(CLRN_SELCHANGE, 1304, OnSelDivi2)
  ON_NOTIFY(CLRN_SELCHANGE, 1297, OnSelMdlGroup)
  ON_NOTIFY(CLRN_SELCHANGE, 1298, OnSelSmlGroup)
  ON_NOTIFY(CLRN_SELCHANGE, 1110, OnSelInstBig)
  ON_NOTIFY_RANGE(CLRN_SELCHANGE, 1316, 1318, OnSelInstMdl)
  ON_NOTIFY_RANGE(CLRN_SELCHANGE, 1319, 1321, OnSelInstSml)
END_MESSAGE_MAP()

CTechInfoPage1::CTechInfoPage1() : CTechInfoPageBase(IDD) {}

// The two flags at the end of a row say whether the control holds stored data and whether it is
// permanently read-only. The code fields have both set, because they are shown and stored but
// follow from the list beside them.
std::vector<CTechInfoPageBase::Entry> CTechInfoPage1::Entries() {
  std::vector<Entry> t = {
      {&m_cmbMakeYear, 1302, "aquor_makeyear", true, false},
      {&m_cmbChargePost, 1293, "aquor_chargepost", true, false},
      {&m_edtMakerName, 1294, "aquor_makername", true, false},
      {&m_edtDivi1Code, 1325, "aquor_divi1code", true, true},
      {&m_cmbDivi1, 1303, "aquor_divi1", true, false},
      {&m_edtDivi2Code, 1032, "aquor_divi2code", true, true},
      {&m_cmbDivi2, 1304, "aquor_divi2", true, false},
      {&m_cmbBigGroup, 1305, "aquor_biggroup", true, false},
      {&m_edtMdlGroupCode, 1033, "aquor_mdlgroupcode", true, true},
      {&m_cmbMdlGroup, 1297, "aquor_mdlgroup", true, false},
      {&m_edtSmlGroupCode, 1034, "aquor_smlgroupcode", true, true},
      {&m_cmbSmlGroup, 1298, "aquor_smlgroup", true, false},
      {&m_cmbDocFileName, 1299, "aquor_docfilename", true, false},
      {&m_edtSubjectName, 1109, "aquor_subjectname", true, false},
      {&m_edtInstBigCode, 1035, "aquor_instbiggroupcode", true, true},
      {&m_cmbInstBig, 1110, "aquor_instbiggroup", true, false},
  };
  static const char* const kMdl[3][2] = {{"aquor_instmdlgroup1code", "aquor_instmdlgroup1"},
                                         {"aquor_instmdlgroup2code", "aquor_instmdlgroup2"},
                                         {"aquor_instmdlgroup3code", "aquor_instmdlgroup3"}};
  static const char* const kSml[3][2] = {{"aquor_instsmlgroup1code", "aquor_instsmlgroup1"},
                                         {"aquor_instsmlgroup2code", "aquor_instsmlgroup2"},
                                         {"aquor_instsmlgroup3code", "aquor_instsmlgroup3"}};
  // The ids of the three slots run in sequence: slot 2 has the code field 1038 and the list 1318.
  // The range handlers turn the id back into a slot number, so the ids must stay consecutive.
  for (int n = 0; n < 3; ++n) {
    t.push_back({&m_edtInstMdlCode[n], 1036 + n, kMdl[n][0], true, true});
    t.push_back({&m_cmbInstMdl[n], 1316 + n, kMdl[n][1], true, false});
  }
  for (int n = 0; n < 3; ++n) {
    t.push_back({&m_edtInstSmlCode[n], 1039 + n, kSml[n][0], true, true});
    t.push_back({&m_cmbInstSml[n], 1319 + n, kSml[n][1], true, false});
  }
  t.push_back({&m_edtKeyword, 1113, "aquor_keyword", true, false});
  return t;
}

// The lists come first because SetData looks for the stored values among their entries.
BOOL CTechInfoPage1::OnInitDialog() {
  CTechInfoPageBase::OnInitDialog();
  FillLists();
  SetData();
  return TRUE;
}

// Fills the lists that depend on no other choice. The minor class, the file name and the lower
// facility levels are filled in SetData or when the user selects something.
void CTechInfoPage1::FillLists() {
  std::vector<CString> years;
  SYSTEMTIME now = d02::LocalNow();
  // The years run from 1950 to twenty years ahead of today; in 2024 the last entry would be 2044.
  for (int y = 1950; y <= now.wYear + 20; ++y) {
    CString s;
    s.Format("%d", y);
    years.push_back(s);
  }
  FillList(m_cmbMakeYear, years);
  // Without a document these lists get just the blank entry.
  if (!m_pDoc) {
    for (CComboBox* p : {static_cast<CComboBox*>(&m_cmbChargePost), static_cast<CComboBox*>(&m_cmbDivi1),
                         static_cast<CComboBox*>(&m_cmbDivi2), static_cast<CComboBox*>(&m_cmbBigGroup),
                         static_cast<CComboBox*>(&m_cmbMdlGroup), static_cast<CComboBox*>(&m_cmbInstBig)})
      FillList(*p, {});
    return;
  }
  // Collects field 1 of the lines from nFirst to nLast inclusive, where a negative nLast means up
  // to the end of the table. bNonEmpty drops lines that leave the field empty because they
  // continue the class above. Without it empty fields stay in, so list positions keep step with
  // the lines.
  auto field1 = [&](CD02Doc::CodeTable t, INT_PTR nFirst, INT_PTR nLast, bool bNonEmpty) {
    const CStringArray& a = m_pDoc->Codes(t);
    std::vector<CString> out;
    for (INT_PTR i = nFirst; i < a.GetSize() && (nLast < 0 || i <= nLast); ++i) {
      CString s = FieldOf(d02::CsvFields(a[i]), 1);
      if (!bNonEmpty || !s.IsEmpty()) out.push_back(s);
    }
    return out;
  };
  FillList(m_cmbChargePost, field1(CD02Doc::kDepartments, 1, -1, false));
  FillList(m_cmbDivi1, field1(CD02Doc::kCategories, 2, 5, false));
  FillList(m_cmbDivi2, field1(CD02Doc::kCategories, 9, 12, false));
  FillList(m_cmbBigGroup, field1(CD02Doc::kMajors, 2, -1, false));
  FillList(m_cmbMdlGroup, field1(CD02Doc::kMiddleMinor, 2, -1, true));
  FillList(m_cmbInstBig, field1(CD02Doc::kFacilities, 2, -1, true));
}

// Called when the middle class changes. The minor code is cleared on screen and in the data, and
// the file names stay empty until a minor class is chosen.
void CTechInfoPage1::RebuildMinor() {
  m_cmbDocFileName.ResetContent();
  SetCode(m_edtSmlGroupCode, "小分類コード", CString());
  std::vector<CString> e;
  if (m_pDoc) e = d02::MinorEntries(m_pDoc->Codes(CD02Doc::kMiddleMinor), SelText(m_cmbMdlGroup));
  FillList(m_cmbSmlGroup, e);
}

// Needs the selections of both the middle and the minor class, so both must be set before the
// call.
void CTechInfoPage1::RebuildFileNames() {
  std::vector<CString> e;
  if (m_pDoc)
    e = d02::FileNameEntries(m_pDoc->Codes(CD02Doc::kMiddleMinor), SelText(m_cmbMdlGroup), SelText(m_cmbSmlGroup));
  FillList(m_cmbDocFileName, e);
}

// A new major class invalidates all three slots: each gets the new middle list, an empty minor
// list and two cleared codes.
void CTechInfoPage1::RebuildFacilityMiddles() {
  static const char* const kCodes[] = {"施設中分類コード1", "施設中分類コード2", "施設中分類コード3",
                                       "施設小分類コード1", "施設小分類コード2", "施設小分類コード3"};
  std::vector<CString> e;
  if (m_pDoc) e = d02::FacilityMiddleEntries(m_pDoc->Codes(CD02Doc::kFacilities), SelText(m_cmbInstBig));
  for (int n = 0; n < 3; ++n) {
    FillList(m_cmbInstMdl[n], e);
    m_cmbInstSml[n].ResetContent();
    SetCode(m_edtInstMdlCode[n], kCodes[n], CString());
    // The minor codes follow the three middle codes in the array: slot 1 uses entry 4, 施設小分類コード2.
    SetCode(m_edtInstSmlCode[n], kCodes[3 + n], CString());
  }
}

// Touches slot n alone, so the other two keep their choices. n must lie between 0 and 2; the
// handler checks this.
void CTechInfoPage1::RebuildFacilityMinor(int n) {
  static const char* const kCodes[] = {"施設小分類コード1", "施設小分類コード2", "施設小分類コード3"};
  SetCode(m_edtInstSmlCode[n], kCodes[n], CString());
  std::vector<CString> e;
  if (m_pDoc)
    e = d02::FacilityMinorEntries(m_pDoc->Codes(CD02Doc::kFacilities), SelText(m_cmbInstBig),
                                  SelText(m_cmbInstMdl[n]));
  FillList(m_cmbInstSml[n], e);
}

// Writes the element if its text differs or the element doesn't exist yet. An unchanged code
// therefore doesn't mark the document as modified, while a missing element is created even for an
// empty code.
void CTechInfoPage1::SetCode(CClrEdit& edit, const char* pszElement, const CString& strCode) {
  if (::IsWindow(edit.GetSafeHwnd())) edit.SetWindowText(strCode);
  if (ReadElement(pszElement) != strCode || !IndexInfo() || !IndexInfo()->GetChild(pszElement))
    WriteElement(pszElement, strCode);
}

// Loads from the major to the minor levels, because each dependent list is built from the
// selection above it. Returns 0 without an index element and leaves the controls as they are.
int CTechInfoPage1::SetData() {
  CNodeOb* pInfo = IndexInfo();
  if (!pInfo) return 0;
  // Picks the loading method by the control's real class; a control of any other class would be
  // passed over silently.
  auto bind = [pInfo](CWnd& w) {
    if (auto* e = dynamic_cast<CClrEdit*>(&w)) e->SetDataToCtrl(pInfo);
    else if (auto* c = dynamic_cast<CClrComboBox*>(&w)) c->SetDataToCtrl(pInfo);
  };
  // Puts the stored text into the box directly, for values that may not be among the list entries.
  auto showText = [&](CComboBox& box, const char* pszElement) { box.SetWindowText(ReadElement(pszElement)); };
  bind(m_cmbMakeYear);
  bind(m_cmbChargePost);
  showText(m_cmbChargePost, "担当部署名");
  bind(m_edtMakerName);
  bind(m_edtDivi1Code);
  bind(m_cmbDivi1);
  bind(m_edtDivi2Code);
  bind(m_cmbDivi2);
  bind(m_cmbBigGroup);
  bind(m_edtMdlGroupCode);
  bind(m_cmbMdlGroup);
  // The dependent lists are filled from the stored choices before their
  // own values are read; the stored codes stay as they were.
  std::vector<CString> e;
  // Doesn't go through RebuildMinor, which would clear the stored minor code while it is being
  // loaded.
  if (m_pDoc) e = d02::MinorEntries(m_pDoc->Codes(CD02Doc::kMiddleMinor), SelText(m_cmbMdlGroup));
  FillList(m_cmbSmlGroup, e);
  bind(m_edtSmlGroupCode);
  bind(m_cmbSmlGroup);
  // Comes after the minor class is bound, since it reads that selection together with the middle
  // class.
  RebuildFileNames();
  bind(m_cmbDocFileName);
  showText(m_cmbDocFileName, "標準法人文書ファイル名");
  bind(m_edtSubjectName);
  bind(m_edtInstBigCode);
  bind(m_cmbInstBig);
  e.clear();
  // The three slots share one major class, so one set of middle entries serves them all.
  if (m_pDoc) e = d02::FacilityMiddleEntries(m_pDoc->Codes(CD02Doc::kFacilities), SelText(m_cmbInstBig));
  for (int n = 0; n < 3; ++n) {
    FillList(m_cmbInstMdl[n], e);
    bind(m_edtInstMdlCode[n]);
    bind(m_cmbInstMdl[n]);
  }
  // The minor lists differ from slot to slot, as each follows the middle class bound in the loop
  // above.
  for (int n = 0; n < 3; ++n) {
    std::vector<CString> minors;
    if (m_pDoc)
      minors = d02::FacilityMinorEntries(m_pDoc->Codes(CD02Doc::kFacilities), SelText(m_cmbInstBig),
                                         SelText(m_cmbInstMdl[n]));
    FillList(m_cmbInstSml[n], minors);
    bind(m_edtInstSmlCode[n]);
    bind(m_cmbInstSml[n]);
  }
  bind(m_edtKeyword);
  return 1;
}

// Derives the code from the list position: the second real entry stores "02", and the blank entry
// stores an empty code.
void CTechInfoPage1::OnSelDivi1(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  SetCode(m_edtDivi1Code, "資料区分コード1", d02::IndexCode(m_cmbDivi1.GetCurSel()));
}

void CTechInfoPage1::OnSelDivi2(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  SetCode(m_edtDivi2Code, "資料区分コード2", d02::IndexCode(m_cmbDivi2.GetCurSel()));
}

// The rebuild clears what hung on the old middle class; then the new code of the middle class
// itself is stored.
void CTechInfoPage1::OnSelMdlGroup(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  RebuildMinor();
  SetCode(m_edtMdlGroupCode, "中分類コード", d02::IndexCode(m_cmbMdlGroup.GetCurSel()));
}

void CTechInfoPage1::OnSelSmlGroup(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  RebuildFileNames();
  SetCode(m_edtSmlGroupCode, "小分類コード", d02::IndexCode(m_cmbSmlGroup.GetCurSel()));
}

// Clears the codes of the lower levels in all three slots before storing the major code. Its text
// is passed along because その他 has a fixed code.
void CTechInfoPage1::OnSelInstBig(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  RebuildFacilityMiddles();
  SetCode(m_edtInstBigCode, "施設大分類コード", d02::FacilityMajorCode(m_cmbInstBig.GetCurSel(), SelText(m_cmbInstBig)));
}

void CTechInfoPage1::OnSelInstMdl(UINT nId, NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  static const char* const kCodes[] = {"施設中分類コード1", "施設中分類コード2", "施設中分類コード3"};
  // The slot follows from the control id: 1317 gives slot 1. The test below keeps the arrays
  // within bounds.
  int n = static_cast<int>(nId) - 1316;
  if (n < 0 || n > 2) return;
  RebuildFacilityMinor(n);
  SetCode(m_edtInstMdlCode[n], kCodes[n],
          d02::FacilityMiddleCode(m_cmbInstMdl[n].GetCurSel(), SelText(m_cmbInstMdl[n])));
}

// The lowest level has no dependent list, so storing the code is all that is left to do.
void CTechInfoPage1::OnSelInstSml(UINT nId, NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  static const char* const kCodes[] = {"施設小分類コード1", "施設小分類コード2", "施設小分類コード3"};
  int n = static_cast<int>(nId) - 1319;
  if (n < 0 || n > 2) return;
  SetCode(m_edtInstSmlCode[n], kCodes[n],
          d02::FacilityMinorCode(m_cmbInstSml[n].GetCurSel(), SelText(m_cmbInstSml[n])));
}

// ---- Page 2 ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTechInfoPage2, CTechInfoPageBase)
BEGIN_MESSAGE_MAP(CTechInfoPage2, CTechInfoPageBase)
  ON_NOTIFY(CLRN_SELCHANGE, 1104, OnSelKeepKind)
  ON_NOTIFY(CLRN_DATECHANGE, 1079, OnTermChange)
  ON_NOTIFY(CLRN_DATECHANGE, 1307, OnTermChange)
  ON_NOTIFY_RANGE(CLRN_SELCHANGE, IDC_PREFECTURE1, IDC_PREFECTURE1 + 2, OnSelPrefecture)
END_MESSAGE_MAP()

CTechInfoPage2::CTechInfoPage2() : CTechInfoPageBase(IDD) {}

// The prefecture lists are marked as not being data. They narrow the choice of municipalities and
// are not stored; LoadCities works them out again from the municipality.
std::vector<CTechInfoPageBase::Entry> CTechInfoPage2::Entries() {
  return {
      {&m_edtIndex, 1032, "aquor_index", true, false},
      {&m_edtOutline, 1300, "aquor_outline", true, false},
      {&m_cmbKeepKind, 1104, "aquor_keepkind", true, false},
      {&m_edtKeepTerm, 1254, "aquor_keepterm", true, false},
      {&m_dtcTermEnd, 1079, "aquor_termend", true, false},
      {&m_dtcTermStart, 1307, "aquor_termstart", true, false},
      {&m_edtBurdenMoney, 1107, "aquor_burdenmoney", true, false},
      {&m_cmbCities[0], 1108, "aquor_cities1", true, false},
      {&m_cmbCities[1], 1327, "aquor_cities2", true, false},
      {&m_cmbCities[2], 1322, "aquor_cities3", true, false},
      {&m_cmbPrefecture[0], IDC_PREFECTURE1, "aquor_prefecture1", false, false},
      {&m_cmbPrefecture[1], IDC_PREFECTURE1 + 1, "aquor_prefecture2", false, false},
      {&m_cmbPrefecture[2], IDC_PREFECTURE1 + 2, "aquor_prefecture3", false, false},
  };
}

BOOL CTechInfoPage2::OnInitDialog() {
  CTechInfoPageBase::OnInitDialog();
  std::vector<CString> kinds, prefectures;
  if (m_pDoc) {
    const CStringArray& keep = m_pDoc->Codes(CD02Doc::kRetention);
    for (INT_PTR i = 1; i < keep.GetSize(); ++i) {
      std::vector<CString> f = d02::SplitCommas(keep[i]);
      CString s;
      s.Format("%s:%s", static_cast<LPCTSTR>(FieldOf(f, 0)), static_cast<LPCTSTR>(FieldOf(f, 1)));
      kinds.push_back(s);
    }
    const CStringArray& cities = m_pDoc->Codes(CD02Doc::kMunicipalities);
    for (INT_PTR i = 1; i < cities.GetSize(); ++i) {
      CString s = FieldOf(d02::CsvFields(cities[i]), 0);
      // Compares with the last entry alone, so a prefecture is listed once as long as its lines
      // stand together in the table.
      if (prefectures.empty() || prefectures.back() != s) prefectures.push_back(s);
    }
  }
  FillList(m_cmbKeepKind, kinds);
  for (int n = 0; n < 3; ++n) {
    FillList(m_cmbPrefecture[n], prefectures);
    FillList(m_cmbCities[n], {});
  }
  SetData();
  return TRUE;
}

// Adds the municipalities whose first field is the given prefecture. Lines with fewer than two
// fields are ignored, and a prefecture without a match leaves just the blank entry.
void CTechInfoPage2::FillCities(int n, const CString& strPrefecture) {
  std::vector<CString> e;
  if (m_pDoc) {
    const CStringArray& cities = m_pDoc->Codes(CD02Doc::kMunicipalities);
    for (INT_PTR i = 1; i < cities.GetSize(); ++i) {
      std::vector<CString> f = d02::SplitCommas(cities[i]);
      if (f.size() >= 2 && f[0] == strPrefecture) e.push_back(f[1]);
    }
  }
  FillList(m_cmbCities[n], e);
}

int CTechInfoPage2::SetData() {
  CNodeOb* pInfo = IndexInfo();
  if (!pInfo) return 0;
  m_edtIndex.SetDataToCtrl(pInfo);
  m_edtOutline.SetDataToCtrl(pInfo);
  // The retention kind is stored as the index of its entry.
  CString strKeep = ReadElement("保存期間1");
  // atoi gives 0 for an empty or non-numeric text, which selects the blank entry. A number past
  // the end of the list gives no selection, and a negative one leaves the box unchanged.
  int nKeep = atoi(strKeep);
  if (nKeep >= 0) m_cmbKeepKind.SetCurSel(nKeep < m_cmbKeepKind.GetCount() ? nKeep : -1);
  m_edtKeepTerm.SetDataToCtrl(pInfo);
  SYSTEMTIME start{}, end{};
  // A stored term of another length leaves both date controls as they are.
  if (d02::ParseTerm(ReadElement("工期"), &start, &end)) {
    m_dtcTermStart.SetTime(&start);
    m_dtcTermEnd.SetTime(&end);
  }
  m_edtBurdenMoney.SetDataToCtrl(pInfo);
  // Fills the municipality lists first, so that the bindings in the next line find their entries.
  LoadCities();
  for (int n = 0; n < 3; ++n) m_cmbCities[n].SetDataToCtrl(pInfo);
  return 1;
}

// Only the municipality is stored, so its prefecture is searched for in the table. The first line
// with that name wins if the name occurs in more than one prefecture.
void CTechInfoPage2::LoadCities() {
  static const char* const kCities[] = {"市町村1", "市町村2", "市町村3"};
  CString strPrefecture;
  for (int n = 0; n < 3; ++n) {
    CString strCity = ReadElement(kCities[n]);
    if (m_pDoc) {
      const CStringArray& cities = m_pDoc->Codes(CD02Doc::kMunicipalities);
      for (INT_PTR i = 1; i < cities.GetSize(); ++i) {
        std::vector<CString> f = d02::SplitCommas(cities[i]);
        if (f.size() < 2 || f[1] != strCity) continue;
        strPrefecture = f[0];
        // If the prefecture isn't in the list, the search gives -1 and the box ends up without a
        // selection.
        m_cmbPrefecture[n].SetCurSel(m_cmbPrefecture[n].FindStringExact(-1, strPrefecture));
        break;
      }
    }
    // A municipality missing from the table gets the list of the
    // prefecture found last.
    FillCities(n, strPrefecture);
    // Shows the stored name even when the list doesn't contain it.
    m_cmbCities[n].SetWindowText(strCity);
  }
}

// Copies the term of the chosen kind into its own field and element, then has OnUpdateKeepKind
// store the position. Choosing the blank entry empties the term.
void CTechInfoPage2::OnSelKeepKind(NMHDR* pNMHDR, LRESULT* pResult) {
  int nSel = m_cmbKeepKind.GetCurSel();
  CString strTerm;
  if (m_pDoc && nSel >= 1 && nSel < m_pDoc->Codes(CD02Doc::kRetention).GetSize())
    strTerm = FieldOf(d02::SplitCommas(m_pDoc->Codes(CD02Doc::kRetention)[nSel]), 1);
  m_edtKeepTerm.SetWindowText(strTerm);
  if (ReadElement("保存期間2") != strTerm) WriteElement("保存期間2", strTerm);
  OnUpdateKeepKind(pNMHDR, pResult);
}

void CTechInfoPage2::OnUpdateKeepKind(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  if (!IndexInfo()) {
    AfxMessageBox("ｴﾗｰ:void CTechInfoPage2::OnUpdateKeepKind(NMHDR* pNMHDR, LRESULT* pResult)");
    return;
  }
  CString s;
  // No selection is stored as 0, like the blank entry; the third kind is stored as "3". SetData
  // turns the number back into a selection.
  s.Format("%d", m_cmbKeepKind.GetCurSel() < 0 ? 0 : m_cmbKeepKind.GetCurSel());
  WriteElement("保存期間1", s);
}

// Start and end are stored as one text, so a change of either date reads both controls and writes
// the whole term again.
void CTechInfoPage2::OnTermChange(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  if (!IndexInfo()) return;
  SYSTEMTIME start{}, end{};
  m_dtcTermStart.GetTime(&start);
  m_dtcTermEnd.GetTime(&end);
  WriteElement("工期", d02::TermText(start, end));
}

// Refills the municipalities of the one slot and writes nothing to the data here, as the
// prefecture isn't stored.
void CTechInfoPage2::OnSelPrefecture(UINT nId, NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  int n = static_cast<int>(nId) - IDC_PREFECTURE1;
  if (n < 0 || n > 2) return;
  FillCities(n, SelText(m_cmbPrefecture[n]));
}

// ---- Sheet --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTechInfoSheet, CPropertySheet)
BEGIN_MESSAGE_MAP(CTechInfoSheet, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CTechInfoSheet::CTechInfoSheet() : CPropertySheet("技術情報インデックス") {
  // The pages are members of the sheet, so they live exactly as long as it does. SelectEditCtrl
  // searches them in the same order.
  AddPage(&m_page1);
  AddPage(&m_page2);
}

// Has to run before the sheet is created: the pages fill their lists from the document in
// OnInitDialog and don't fetch them again when it is set later.
void CTechInfoSheet::SetDoc(CD02Doc* pDoc) {
  m_page1.SetDoc(pDoc);
  m_page2.SetDoc(pDoc);
}

BOOL CTechInfoSheet::OnInitDialog() {
  BOOL bResult = CPropertySheet::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl()) pTab->SetItemSize(CSize(100, 22));
  // The first page's size is taken as the measure for both. It can be read once the base call has
  // created that page's window.
  if (m_page1.GetSafeHwnd()) {
    CRect rc;
    m_page1.GetWindowRect(&rc);
    m_nWidth = rc.Width();
    m_nHeight = rc.Height();
  }
  return bResult;
}

void CTechInfoSheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  // Size messages can arrive while the sheet is still being created and has no tab control yet.
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) SetActivePage(pPage);
}

int CTechInfoSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  return 1;
}

// The second page is asked only if the first one found nothing, since a successful search already
// brings its page forward.
int CTechInfoSheet::SelectEditCtrl(CString strDataPath) {
  if (m_page1.SelectEditCtrl(strDataPath)) return 1;
  return m_page2.SelectEditCtrl(strDataPath);
}

// A page without a window has nothing to save and is passed over.
int CTechInfoSheet::SaveHistoryCandidate() {
  if (m_page1.GetSafeHwnd()) m_page1.SaveHistoryCandidate();
  if (m_page2.GetSafeHwnd()) m_page2.SaveHistoryCandidate();
  return 1;
}

// ---- View ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTechInfoView, CScrollView)
BEGIN_MESSAGE_MAP(CTechInfoView, CScrollView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CTechInfoView::CTechInfoView() : m_brush(::GetSysColor(COLOR_BTNFACE)) {}
CTechInfoView::~CTechInfoView() = default;

// Creates the sheet as a child window filling the view. The steps depend on their order: document
// and flags before Create, hiding the buttons and loading the pages after it.
void CTechInfoView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // CScrollView needs a mapping mode and a size before it first paints. The real size is set at
  // the end, when the sheet is known.
  SetScrollSizes(MM_TEXT, CSize(100, 100));
  // MFC may call this method again for the same view; the sheet is created just once.
  if (m_sheet.GetSafeHwnd()) return;
  CDocument* pDoc = GetDocument();
  m_sheet.SetDoc(pDoc ? DYNAMIC_DOWNCAST(CD02Doc, pDoc) : nullptr);
  m_sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE, 0)) return;
  // A sheet embedded in a view has no use for the dialog buttons. They are disabled as well as
  // hidden, and those the sheet lacks are skipped.
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(ID_APPLY_NOW), UINT(IDHELP)})
    if (CWnd* pButton = m_sheet.GetDlgItem(id)) {
      pButton->ShowWindow(SW_HIDE);
      pButton->EnableWindow(FALSE);
    }
  m_sheet.ModifyStyle(0, WS_TABSTOP);
  // Lets the Tab key move into the controls of the sheet instead of stopping at its frame.
  m_sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  // Both pages once, so that both have loaded the data from the start.
  int nActive = m_sheet.GetActiveIndex();
  // A property page gets its window when it is first activated, and its OnInitDialog then loads
  // the data. Afterwards the page that was active is chosen again.
  for (int i = 0; i < m_sheet.GetPageCount(); ++i) m_sheet.SetActivePage(i);
  m_sheet.SetActivePage(nActive < 0 ? 0 : nActive);
  m_sheet.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  SetScrollSizes(MM_TEXT, m_sheet.PageSize());
}

// Reacts to the two read-only hints and to the one that saves the input lists. Other hints are
// ignored, so a general update doesn't reload the controls.
void CTechInfoView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  bool bSheet = m_sheet.GetSafeHwnd() != nullptr;
  if (lHint == HINT_READONLY_ON || lHint == HINT_READONLY_OFF) {
    if (bSheet) m_sheet.ReadOnlyCon(lHint == HINT_READONLY_ON ? 1 : 0);
  } else if (lHint == 1326) {
    m_sheet.SaveHistoryCandidate();
  }
}

void CTechInfoView::OnDraw(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillRect(&rc, &m_brush);
}

// Keeps the sheet as large as the client area but not smaller than the page. With a page 600 wide,
// a client width of 500 gives 600 plus scrolling, and 800 gives 800.
void CTechInfoView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  if (!m_sheet.GetSafeHwnd()) return;
  CPoint pos = GetScrollPosition();
  CSize page = m_sheet.PageSize();
  // The negative scroll position keeps the sheet where it was scrolled to; at 40 to the right its
  // left edge lies at -40.
  m_sheet.MoveWindow(-pos.x, -pos.y, cx > page.cx ? cx : page.cx, cy > page.cy ? cy : page.cy);
}

// Turns a null-terminated chain of nodes into a data path. Entry 0 must exist but isn't part of
// the path: with A and B after it the result is "A\B". Entry 0 alone gives an empty path, which
// matches no control. Returns 0 as well if the sheet doesn't exist.
int CTechInfoView::SelectCheckResult(CNodeOb** ppChain) {
  if (!ppChain || !ppChain[0]) return 0;
  CString strPath;
  for (int i = 1; ppChain[i]; ++i) {
    if (i > 1) strPath += "\\";
    strPath += ppChain[i]->EleName();
  }
  if (!m_sheet.GetSafeHwnd()) return 0;
  return m_sheet.SelectEditCtrl(strPath);
}
