// What every attribute page does the same way: naming its coloured
// controls and handing them the sheet's four set-up trees, binding them to a
// data node, finding the control of a data path, switching to read-only
// display, saving history and candidates, highlighting its tab, and telling
// the shown data list that the selected record's texts changed. The pages
// describe their controls in a table and call these steps.
#pragma once

#include <afxwin.h>

#include <initializer_list>

class CBaseDoc;
class CCtrlInfo;
class CDataListViewBase;
class CMainFrameBase;
class CNodeOb;
class CPropertyPage;
class CPropertySheet;

namespace attrpage {

// Which lists a control takes besides its definition.
enum : unsigned { kExplain = 1, kHistory = 2, kCandidate = 4, kLists = kHistory | kCandidate };

// One coloured control of a page: the member, its control name and the
// lists it takes. Bound controls take the data node in SetData and answer
// SelectEditCtrl; a control that the page fills itself is not bound.
struct CtrlEntry {
  CWnd* pWnd;           // a CClrEdit, CClrComboBox or CClrDateTimeCtrl
  const char* pszName;  // the control name (its key in the set-up trees)
  unsigned nLists;      // kExplain, kHistory, kCandidate
  bool bBound;          // bound to the data node by the page cycle
};

// The four trees of the page's data kind, as the parent sheet holds them.
struct Trees {
  CNodeOb* pCtrl = nullptr;
  CNodeOb* pExplain = nullptr;
  CNodeOb* pHistory = nullptr;
  CNodeOb* pCandidate = nullptr;
};

// The trees of the sheet base the page sits on (drawing, meeting record,
// other-document or plan sheet); all null for any other parent.
Trees SheetTrees(CWnd* pSheet);

// The definition record of a coloured control, null for another window.
CCtrlInfo* InfoOf(CWnd* pWnd);

// The start sequence: names, definitions, explanations, then history and
// candidates (each only where the tree exists and the table asks for it).
void StartControls(const CtrlEntry* pEntries, int nCount, const Trees& trees);
// Binds the bound controls, in table order, to the node (null: nothing).
void BindControls(const CtrlEntry* pEntries, int nCount, CNodeOb* pData);
// The first bound control whose data path is the path (exact, multibyte
// compare); with bNumber the data number must match as well. Null when
// none has it.
CWnd* FindByPath(const CtrlEntry* pEntries, int nCount, const CString& strPath, int nNumber, bool bNumber);
// Makes the page the sheet's active page and focuses the control: 1; 0
// without a control.
int ShowControl(CPropertyPage* pPage, CWnd* pParentSheet, CWnd* pCtrl);
// SelectEditCtrl of a page: FindByPath then ShowControl.
int SelectByPath(CPropertyPage* pPage, CWnd* pParentSheet, const CtrlEntry* pEntries, int nCount,
                 const CString& strPath, int nNumber, bool bNumber = false);
// SetReadOnlyCtrl on every control of the table.
void ReadOnlyControls(const CtrlEntry* pEntries, int nCount, int bReadOnly);
// History then candidates back into the trees (where they exist).
void SaveLists(const CtrlEntry* pEntries, int nCount, const Trees& trees);

// Tab highlight of the page's tab: on activation 1, on deactivation 0.
void HighlightTab(CPropertyPage* pPage, CWnd* pParentSheet, BOOL bOn);

// The main window of the current thread as a document frame, its document
// and the document's standard code (empty without one).
CMainFrameBase* Frame();
CBaseDoc* Doc();
CString Criterion();
// The civil works standards: TERRAK, AGRINTERRAK, HARBOTERRAK.
bool IsCivilStandard(const CString& strCode);

// The data list the frame shows, null when there is none.
CDataListViewBase* ShownDataList();
// Refreshes the selected record's texts in the shown data list.
void RefreshShownList();

// Control helpers for the pages.
void ShowCtrls(CWnd* pPage, std::initializer_list<int> ids, bool bShow);
void EnableCtrls(CWnd* pPage, std::initializer_list<int> ids, bool bEnable);
bool AllExist(CWnd* pPage, std::initializer_list<int> ids);

// The "etc" data kind of the document's control and explanation trees
// (the dialogs' inputs take their definitions from it); null without.
CNodeOb* EtcCtrlData();
CNodeOb* EtcExplainData();

// Window placement under "Placement" of the application profile: restored
// (moved to the stored normal rectangle without repainting; 3 when it was
// maximised, 1 otherwise, 0 when nothing is stored) and saved.
int RestorePlacement(CWnd* pWnd, const char* pszEntry);
void SavePlacement(CWnd* pWnd, const char* pszEntry);

}  // namespace attrpage
