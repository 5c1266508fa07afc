// The members every attribute page has: the page on its template, bound to
// a data node, asked for the control of a data path, switched read-only,
// highlighting its tab while active.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

#include "ClrCtrls.h"

// Two macros paste the common declarations into page classes that each derive straight from
// CPropertyPage. The pasted SetData, SelectEditCtrl and ReadOnlyCon are not virtual and belong to
// no shared base, so a caller needs the concrete page type to reach them. The macros only declare:
// each page class still needs its own bodies and message map, and a page that keeps history adds
// the second macro after the first.
class CNodeOb;
namespace attrpages {
// The incomplete type is enough to declare Ctls() as returning a vector of it; code that defines
// or calls Ctls() needs the full struct.
struct Ctl;
}

// Leaves the class in a private section, so members that follow need their own access label;
// CDrawing16Page3 reopens public for its SaveHistoryCandidate. The constructor takes no arguments
// because DECLARE_DYNCREATE creates the page without any.
#define EDEL_ATTR_PAGE_MEMBERS(Class, Id)                                  \
  DECLARE_DYNCREATE(Class)                                                 \
                                                                           \
 public:                                                                   \
  enum { IDD = Id };                                                       \
  Class();                                                                 \
  ~Class() override;                                                       \
  int SetData(CNodeOb* pData);                                             \
  int SelectEditCtrl(CString strDataPath, int nDataNo);                    \
  void ReadOnlyCon(int bReadOnly);                                         \
  CWnd* m_pParentSheet = nullptr;                                          \
                                                                           \
 protected:                                                                \
  void DoDataExchange(CDataExchange* pDX) override;                        \
  BOOL OnInitDialog() override;                                            \
  BOOL OnSetActive() override;                                             \
  BOOL OnKillActive() override;                                            \
  DECLARE_MESSAGE_MAP()                                                    \
                                                                           \
 private:                                                                  \
  std::vector<attrpages::Ctl> Ctls();                                      \
  void SetCtrlName();                                                      \
  void SetCtrlInfo();                                                      \
  void SetExplainDataToCtrl();                                             \
  void StartSteps();

// Pages that keep input history and candidates.
#define EDEL_ATTR_PAGE_LISTS            \
 public:                                \
  void SaveHistoryCandidate();          \
                                        \
 private:                               \
  void SetHistoryDataToCtrl();          \
  void SetCandidateDataToCtrl();        \
  void GetHistoryDataFromCtrl();        \
  void GetCandidateDataFromCtrl();
