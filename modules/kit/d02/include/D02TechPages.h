// The technical information index of a construction: the view that shows it
// in the right pane, its property sheet and the two pages. The pages fill
// their lists from the document's code tables, cascade one classification
// level into the next, derive the code fields from the chosen entries and
// write the few elements the bound controls do not write themselves
// (the codes, the retention kind as its list index, the construction term).
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxext.h>
#include <afxwin.h>

#include <vector>

#include "AttrPageCycle.h"
#include "ClrCtrls.h"

class CD02Doc;
class CNodeOb;

namespace d02 {

// The fields of one code-table line: comma-separated, white space at the
// start of a field skipped, double quotes with doubled quotes inside; a
// trailing empty field and every field of an empty line are absent.
std::vector<CString> CsvFields(const CString& strLine);
// The line split at every comma, without quoting.
std::vector<CString> SplitCommas(const CString& strLine);

// Derived codes of the classification lists; index 0 is the empty entry and
// gives an empty code.
CString IndexCode(int nIndex);                                     // "%02d" of the index
CString FacilityMajorCode(int nIndex, const CString& strText);     // index - 1; その他 09
CString FacilityMiddleCode(int nIndex, const CString& strText);    // index - 1; その他 19
CString FacilityMinorCode(int nIndex, const CString& strText);     // index; その他 09 or 19

// Walks over the classification tables from line 2, carrying fields 1 and 3
// down. Each returns the entries to add after the list's empty entry.
std::vector<CString> MinorEntries(const CStringArray& table, const CString& strMiddle);
std::vector<CString> FileNameEntries(const CStringArray& table, const CString& strMiddle, const CString& strMinor);
std::vector<CString> FacilityMiddleEntries(const CStringArray& table, const CString& strMajor);
std::vector<CString> FacilityMinorEntries(const CStringArray& table, const CString& strMajor,
                                          const CString& strMiddle);

// The construction term "yyyy.mm.dd-yyyy.mm.dd" of two dates, and back: 0
// unless the text has exactly 21 characters.
CString TermText(const SYSTEMTIME& start, const SYSTEMTIME& end);
int ParseTerm(const CString& strTerm, SYSTEMTIME* pStart, SYSTEMTIME* pEnd);

}  // namespace d02

// What both pages share: the document, the index node, the control table.
class CTechInfoPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CTechInfoPageBase)

 public:
  void SetDoc(CD02Doc* pDoc) { m_pDoc = pDoc; }
  CD02Doc* Doc() const { return m_pDoc; }
  // The index information node of the document's tree, null without.
  CNodeOb* IndexInfo() const;

  // Activates this page and focuses the first control (in member order)
  // whose definition edits the data path: 1; else 0.
  int SelectEditCtrl(CString strDataPath);
  void ReadOnlyCon(int bReadOnly);
  void SaveHistoryCandidate();
  virtual int SetData() = 0;

  CWnd* m_pParentSheet = nullptr;

  struct Entry {
    CWnd* pWnd;
    int nId;
    const char* pszName;
    bool bData;      // a data control: explanations, history and candidates, switched read-only
    bool bReadOnly;  // always read-only (a code field)
  };

 protected:
  explicit CTechInfoPageBase(UINT nIDTemplate);

  virtual std::vector<Entry> Entries() = 0;
  attrpage::Trees DocTrees() const;
  std::vector<attrpage::CtrlEntry> Table(bool bDataOnly);
  // Writes an element of the index information, creating it when missing.
  void WriteElement(const char* pszName, const CString& strText);
  CString ReadElement(const char* pszName) const;
  void Modified();
  // The selected entry's text of a list ("" for none) and its index.
  static CString SelText(CComboBox& box);
  static void FillList(CComboBox& box, const std::vector<CString>& entries);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  DECLARE_MESSAGE_MAP()

 protected:
  CD02Doc* m_pDoc = nullptr;
};

// Year, department, author, document categories, classifications, file
// name, subject, facility classifications and keywords.
class CTechInfoPage1 : public CTechInfoPageBase {
  DECLARE_DYNCREATE(CTechInfoPage1)

 public:
  enum { IDD = 25101 };
  CTechInfoPage1();
  int SetData() override;

  CClrComboBox m_cmbMakeYear;      // 1302
  CClrComboBox m_cmbChargePost;    // 1293
  CClrEdit m_edtMakerName;         // 1294
  CClrEdit m_edtDivi1Code;         // 1325
  CClrComboBox m_cmbDivi1;         // 1303
  CClrEdit m_edtDivi2Code;         // 1032
  CClrComboBox m_cmbDivi2;         // 1304
  CClrComboBox m_cmbBigGroup;      // 1305
  CClrEdit m_edtMdlGroupCode;      // 1033
  CClrComboBox m_cmbMdlGroup;      // 1297
  CClrEdit m_edtSmlGroupCode;      // 1034
  CClrComboBox m_cmbSmlGroup;      // 1298
  CClrComboBox m_cmbDocFileName;   // 1299
  CClrEdit m_edtSubjectName;       // 1109
  CClrEdit m_edtInstBigCode;       // 1035
  CClrComboBox m_cmbInstBig;       // 1110
  CClrEdit m_edtInstMdlCode[3];    // 1036-1038
  CClrComboBox m_cmbInstMdl[3];    // 1316-1318
  CClrEdit m_edtInstSmlCode[3];    // 1039-1041
  CClrComboBox m_cmbInstSml[3];    // 1319-1321
  CClrEdit m_edtKeyword;           // 1113

 protected:
  std::vector<Entry> Entries() override;
  BOOL OnInitDialog() override;
  void FillLists();
  void RebuildMinor();
  void RebuildFileNames();
  void RebuildFacilityMiddles();
  void RebuildFacilityMinor(int n);
  void SetCode(CClrEdit& edit, const char* pszElement, const CString& strCode);

  afx_msg void OnSelDivi1(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelDivi2(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelMdlGroup(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelSmlGroup(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelInstBig(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelInstMdl(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelInstSml(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Contents, outline, retention, construction term, contract amount and
// the municipalities with their prefectures.
class CTechInfoPage2 : public CTechInfoPageBase {
  DECLARE_DYNCREATE(CTechInfoPage2)

 public:
  enum { IDD = 25102, IDC_PREFECTURE1 = 25219 };
  CTechInfoPage2();
  int SetData() override;

  CClrEdit m_edtIndex;             // 1032
  CClrEdit m_edtOutline;           // 1300
  CClrComboBox m_cmbKeepKind;      // 1104
  CClrEdit m_edtKeepTerm;          // 1254
  CClrDateTimeCtrl m_dtcTermEnd;   // 1079
  CClrDateTimeCtrl m_dtcTermStart; // 1307
  CClrEdit m_edtBurdenMoney;       // 1107
  CClrComboBox m_cmbCities[3];     // 1108, 1327, 1322
  CClrComboBox m_cmbPrefecture[3]; // 25219-25221

 protected:
  std::vector<Entry> Entries() override;
  BOOL OnInitDialog() override;
  void FillCities(int n, const CString& strPrefecture);
  void LoadCities();

  afx_msg void OnSelKeepKind(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpdateKeepKind(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTermChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelPrefecture(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CTechInfoSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CTechInfoSheet)

 public:
  CTechInfoSheet();
  void SetDoc(CD02Doc* pDoc);

  int ReadOnlyCon(int bReadOnly);
  int SelectEditCtrl(CString strDataPath);
  int SaveHistoryCandidate();
  CSize PageSize() const { return CSize(m_nWidth, m_nHeight); }

  CTechInfoPage1 m_page1;
  CTechInfoPage2 m_page2;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  int m_nWidth = 0;
  int m_nHeight = 0;
};

class CTechInfoView : public CScrollView {
  DECLARE_DYNCREATE(CTechInfoView)

 public:
  CTechInfoView();
  ~CTechInfoView() override;

  CString GetDataName() const { return "techinfo"; }
  CTechInfoSheet& Sheet() { return m_sheet; }
  // A required-item check record's node chain (null-terminated): the
  // element names from the second node on, joined with "\", select the
  // control of that data path.
  int SelectCheckResult(CNodeOb** ppChain);

  void OnInitialUpdate() override;

 protected:
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  CBrush m_brush;
  CTechInfoSheet m_sheet;
};
