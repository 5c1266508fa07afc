// The original-file pane of the title kinds of the 2004-2005 family
// (meeting records, plans, other documents, facility documents): the
// framework's page of this generation, told its data kind and the control
// names of its fields by the input view that hosts it, fed the document's
// set-up trees, and following the document's update hints. Each module
// derives its page, sheet and view, named with the module's word.
#pragma once

#include <afxdlgs.h>
#include <afxext.h>
#include <afxwin.h>

#include "D03Module.h"
#include "OrgFilePage.h"

class CD03Doc;

namespace d03 {
// The data kind an original-file page takes from the input view hosting
// it ("meet", "plan", "othrs"); null for any other view.
const char* InputViewKind(CWnd* pInput);
}  // namespace d03

class CD03OrgFilePage : public COrgFilePage16Base {
  DECLARE_DYNAMIC(CD03OrgFilePage)

 public:
  explicit CD03OrgFilePage(const d03::D03Module& module);
  ~CD03OrgFilePage() override;

  const d03::D03Module& Module() const { return m_module; }
  int GetDataType() const { return m_nDataType; }

  // Kind, type number and control names from the hosting view's input
  // view; without one the page keeps what it has.
  void SetDataType() override;
  CNodeOb* GetCtrlData() override;
  CNodeOb* GetExplainData() override;
  CNodeOb* GetHistoryData() override;
  CNodeOb* GetCandidateData() override;
  // The selected rows' original files go through the document, then their
  // rows.
  void DeleteSelectedItems() override;

 protected:
  const d03::D03Module& m_module;
};

class CD03OrgFileSheet : public COrgFileSheet16Base {
  DECLARE_DYNAMIC(CD03OrgFileSheet)

 public:
  explicit CD03OrgFileSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : COrgFileSheet16Base(pParentWnd, iSelectPage) {}
};

class CD03OrgFileView : public COrgFileView16Base {
  DECLARE_DYNAMIC(CD03OrgFileView)

 public:
  // Hints of the document: read-only on and off, inputs into history and
  // candidates, select the record of a kind.
  enum {
    HINT_READONLY_ON = 1231, HINT_READONLY_OFF = 1324, HINT_SAVE_HISTORY = 1326,
    HINT_SELECT_MEET = 1336, HINT_SELECT_PLAN = 1337, HINT_SELECT_OTHRS = 1338, HINT_SELECT_FACILITY = 2227
  };

 protected:
  CD03OrgFileView() = default;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
};
