// The attribute pages' members over the shared page steps: each page lists
// its coloured controls with the steps each takes part in (definitions,
// explanations, lists, binding, the read-only switch), and the macros below
// give the members that are the same on every page.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

#include "ClrCtrls.h"

class CNodeOb;

namespace attrpages {

// Which steps a control takes part in.
enum : unsigned {
  kDef = 1,          // control definitions
  kExplain = 2,      // explanations
  kHistory = 4,      // input history
  kCandidate = 8,    // input candidates
  kBind = 16,        // bound to the data node by SetData
  kReadOnly = 32,    // switched by ReadOnlyCon
  kPlain = kDef | kExplain | kBind | kReadOnly,
  kLists = kPlain | kHistory | kCandidate,
  kKeepLists = 64,   // receives history and candidates but never writes them back
};

// One coloured control of a page.
struct Ctl {
  enum Kind { kEdit, kCombo, kDate };
  Kind kind;
  CCtrlInfo* info;
  CWnd* wnd;
  int id;
  const char* name;
  unsigned steps;

  Ctl(CClrEdit& e, int nId, const char* pszName, unsigned nSteps)
      : kind(kEdit), info(&e), wnd(&e), id(nId), name(pszName), steps(nSteps) {}
  Ctl(CClrComboBox& c, int nId, const char* pszName, unsigned nSteps)
      : kind(kCombo), info(&c), wnd(&c), id(nId), name(pszName), steps(nSteps) {}
  Ctl(CClrDateTimeCtrl& d, int nId, const char* pszName, unsigned nSteps)
      : kind(kDate), info(&d), wnd(&d), id(nId), name(pszName), steps(nSteps) {}

  void SetCtrlInfo(CNodeOb* pTree) const;
  void SetExplainData(CNodeOb* pTree) const;
  void SetHistoryData(CNodeOb* pTree) const;
  void SetCandidateData(CNodeOb* pTree) const;
  void SetDataToCtrl(CNodeOb* pData) const;
};
using Ctls = std::vector<Ctl>;

// The data-kind nodes of the four trees a sheet holds for its pages.
struct Trees {
  CNodeOb* ctrl = nullptr;
  CNodeOb* explain = nullptr;
  CNodeOb* history = nullptr;
  CNodeOb* candidate = nullptr;
};
Trees DrawingTrees(CWnd* pSheet);
Trees MeetTrees(CWnd* pSheet);
Trees OthrsTrees(CWnd* pSheet);
Trees PlanTrees(CWnd* pSheet);
// The trees of a data kind straight from the document of the current
// thread's main window (none without one).
Trees DocTrees(const char* pszDataKind);
// Whether the current thread's main window has a document.
int HasThreadDoc();

void DoExchange(CDataExchange* pDX, const Ctls& ctls);
void SetCtrlNames(const Ctls& ctls);
void PassCtrlData(const Ctls& ctls, CNodeOb* pTree);
void PassExplainData(const Ctls& ctls, CNodeOb* pTree);
void PassHistoryData(const Ctls& ctls, CNodeOb* pTree);
void PassCandidateData(const Ctls& ctls, CNodeOb* pTree);
void TakeHistoryData(const Ctls& ctls, CNodeOb* pTree);
void TakeCandidateData(const Ctls& ctls, CNodeOb* pTree);
void Bind(const Ctls& ctls, CNodeOb* pData);
void ReadOnly(const Ctls& ctls, int bReadOnly);

// The first control, tried in the given order of control names, whose data
// path is the given one (and, with bCompareNo, whose data number is the
// given one) becomes focused on its page, which the sheet activates.
int Select(CPropertyPage* pPage, CWnd* pSheet, const Ctls& ctls, const std::vector<const char*>& order,
           const CString& strPath, int nNo, int bCompareNo);
// Activate the page in its sheet and focus a control of it.
void FocusOnPage(CPropertyPage* pPage, CWnd* pSheet, CWnd* pCtrl);
// Draws the page's tab highlighted (or not) in its sheet.
void Highlight(CPropertyPage* pPage, CWnd* pSheet, int bOn);
// Let the data list shown by the main window redraw its selected row.
void RefreshShownList();
// Show or hide a group of dialog items; only when all of them exist.
void ShowGroup(CWnd* pPage, const std::vector<int>& ids, int bShow);

}  // namespace attrpages

// The members that are the same on every page; TREES names the function
// that picks the sheet's trees of the page's data kind.
#define EDEL_PAGE_BASICS(Class, TREES)                                                                   \
  IMPLEMENT_DYNCREATE(Class, CPropertyPage)                                                            \
  Class::Class() : CPropertyPage(Class::IDD) {}                                                        \
  Class::~Class() = default;                                                                           \
  void Class::DoDataExchange(CDataExchange* pDX) {                                                     \
    CPropertyPage::DoDataExchange(pDX);                                                                \
    attrpages::DoExchange(pDX, Ctls());                                                                \
  }                                                                                                    \
  void Class::SetCtrlName() { attrpages::SetCtrlNames(Ctls()); }                                       \
  void Class::SetCtrlInfo() { attrpages::PassCtrlData(Ctls(), TREES(m_pParentSheet).ctrl); }           \
  void Class::SetExplainDataToCtrl() { attrpages::PassExplainData(Ctls(), TREES(m_pParentSheet).explain); } \
  BOOL Class::OnSetActive() {                                                                          \
    attrpages::Highlight(this, m_pParentSheet, 1);                                                     \
    return CPropertyPage::OnSetActive();                                                               \
  }                                                                                                    \
  BOOL Class::OnKillActive() {                                                                         \
    attrpages::Highlight(this, m_pParentSheet, 0);                                                     \
    return CPropertyPage::OnKillActive();                                                              \
  }

#define EDEL_PAGE_INIT_PLAIN(Class)    \
  BOOL Class::OnInitDialog() {         \
    CPropertyPage::OnInitDialog();     \
    m_pParentSheet = GetParent();      \
    StartSteps();                      \
    return TRUE;                       \
  }                                    \
  void Class::StartSteps() {           \
    SetCtrlName();                     \
    SetCtrlInfo();                     \
    SetExplainDataToCtrl();            \
  }

#define EDEL_PAGE_INIT_LISTS(Class)    \
  BOOL Class::OnInitDialog() {         \
    CPropertyPage::OnInitDialog();     \
    m_pParentSheet = GetParent();      \
    StartSteps();                      \
    return TRUE;                       \
  }                                    \
  void Class::StartSteps() {           \
    SetCtrlName();                     \
    SetCtrlInfo();                     \
    SetExplainDataToCtrl();            \
    SetHistoryDataToCtrl();            \
    SetCandidateDataToCtrl();          \
  }

#define EDEL_PAGE_LISTS(Class, TREES)                                                                       \
  void Class::SetHistoryDataToCtrl() { attrpages::PassHistoryData(Ctls(), TREES(m_pParentSheet).history); }   \
  void Class::SetCandidateDataToCtrl() {                                                                  \
    attrpages::PassCandidateData(Ctls(), TREES(m_pParentSheet).candidate);                                \
  }                                                                                                       \
  void Class::GetHistoryDataFromCtrl() { attrpages::TakeHistoryData(Ctls(), TREES(m_pParentSheet).history); } \
  void Class::GetCandidateDataFromCtrl() {                                                                \
    attrpages::TakeCandidateData(Ctls(), TREES(m_pParentSheet).candidate);                                \
  }                                                                                                       \
  void Class::SaveHistoryCandidate() {                                                                    \
    GetHistoryDataFromCtrl();                                                                             \
    GetCandidateDataFromCtrl();                                                                           \
  }

#define EDEL_PAGE_BIND(Class)            \
  int Class::SetData(CNodeOb* pData) {   \
    attrpages::Bind(Ctls(), pData);      \
    return 0;                            \
  }

// ORDER: the control names in the order they are tried; NO: whether the
// data number must match too.
#define EDEL_PAGE_SELECT(Class, NO, ...)                                                   \
  int Class::SelectEditCtrl(CString strDataPath, int nDataNo) {                            \
    return attrpages::Select(this, m_pParentSheet, Ctls(), {__VA_ARGS__}, strDataPath, nDataNo, NO); \
  }

#define EDEL_PAGE_READONLY(Class) \
  void Class::ReadOnlyCon(int bReadOnly) { attrpages::ReadOnly(Ctls(), bReadOnly); }
