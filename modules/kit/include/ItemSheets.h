// The item sheets every standard family hosts in its item views, and what
// an item view asks of a sheet. A sheet lives as a member of its view; the
// view asks it, through one interface, to show a node, to jump to the
// control of a data element, to record input history and candidates and to
// switch read-only.
#pragma once

#include <afxdlgs.h>

#include <memory>
#include <tuple>
#include <vector>

#include "MeetPages.h"
#include "OthrsPages.h"
#include "PlanPages.h"
#include "SheetBases.h"

class CNodeOb;

class CItemSheet {
 public:
  virtual ~CItemSheet() = default;
  virtual CPropertySheet* SheetWnd() = 0;
  // Every page shows the node (null: nothing). 0.
  virtual int SetData(CNodeOb* pData) = 0;
  // The first page that has a control bound to the path (and number, where
  // the page compares it) makes itself active and focuses the control.
  virtual void SelectEditCtrl(CString strDataPath, int nDataNo) = 0;
  // Records the input history and candidates of the page controls. 1.
  virtual int SaveHistoryCandidate() = 0;
  virtual void ReadOnlyCon(int bReadOnly) = 0;
  // The size the view scrolls by: the first page's window, recorded when
  // the sheet's window was initialised.
  virtual CSize SheetSize() const = 0;
  // The binder kind, before the window is made, for sheets whose pages
  // bind the definitions of their kind.
  virtual void SetKind(const CString& strDataName) { (void)strDataName; }
};

// The first page's window: the size a view scrolls its sheet by.
CSize FirstPageSize(CPropertySheet* pSheet);

// What an item sheet asks of each of its pages.
class ItemPageCalls {
 public:
  virtual ~ItemPageCalls() = default;
  virtual void SetData(CNodeOb* pData) = 0;
  virtual bool Select(const CString& strPath, int nNo) = 0;
  virtual void SaveLists() = 0;
  virtual void ReadOnly(int bReadOnly) = 0;
};

template <class Page, bool bLists>
class PageCallsOf : public ItemPageCalls {
 public:
  explicit PageCallsOf(Page& page) : m_page(page) {}
  void SetData(CNodeOb* pData) override { m_page.SetData(pData); }
  bool Select(const CString& strPath, int nNo) override { return m_page.SelectEditCtrl(strPath, nNo) != 0; }
  void SaveLists() override {
    if constexpr (bLists) m_page.SaveHistoryCandidate();
  }
  void ReadOnly(int bReadOnly) override { m_page.ReadOnlyCon(bReadOnly); }

 private:
  Page& m_page;
};

// The body every item sheet shares over its property-sheet base: its pages
// in tab order, and each request of the view passed to the pages in turn
// (a jump stops at the first page that has the control). A family's sheet
// adds its pages (its own members) in its constructor and calls
// ReleasePages in its destructor, while the pages still live.
template <class SheetBase>
class CItemSheetOf : public SheetBase, public CItemSheet {
 public:
  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override {
    if (!pData) return 0;
    for (auto& p : m_calls) p->SetData(pData);
    return 0;
  }
  void SelectEditCtrl(CString strDataPath, int nDataNo) override {
    for (auto& p : m_calls)
      if (p->Select(strDataPath, nDataNo)) return;
  }
  int SaveHistoryCandidate() override {
    for (auto& p : m_calls) p->SaveLists();
    return 1;
  }
  void ReadOnlyCon(int bReadOnly) override {
    for (auto& p : m_calls) p->ReadOnly(bReadOnly);
  }
  CSize SheetSize() const override { return m_size; }
  BOOL OnInitDialog() override {
    BOOL b = SheetBase::OnInitDialog();
    m_size = FirstPageSize(this);
    return b;
  }

 protected:
  CItemSheetOf(CWnd* pParentWnd, UINT iSelectPage) : SheetBase(pParentWnd, iSelectPage) {}
  // A page in tab order; AddListPage: a page that records input history
  // and candidates.
  template <class Page>
  void AddItemPage(Page& page) {
    this->AddPage(&page);
    m_calls.push_back(std::make_unique<PageCallsOf<Page, false>>(page));
  }
  template <class Page>
  void AddListPage(Page& page) {
    this->AddPage(&page);
    m_calls.push_back(std::make_unique<PageCallsOf<Page, true>>(page));
  }
  void ReleasePages() {
    if (this->GetSafeHwnd()) this->DestroyWindow();
    while (this->GetPageCount() > 0) this->RemovePage(this->GetPageCount() - 1);
    m_calls.clear();
  }

  CSize m_size{0, 0};

 private:
  std::vector<std::unique_ptr<ItemPageCalls>> m_calls;
};

// A sheet of records: its pages, in tab order, are its own; the first
// records input history and candidates, the others only show and edit.
template <class SheetBase, class... Pages>
class CRecordSheet : public CItemSheetOf<SheetBase> {
 public:
  explicit CRecordSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : CItemSheetOf<SheetBase>(pParentWnd, iSelectPage) {
    std::apply(
        [this](auto& first, auto&... rest) {
          this->AddListPage(first);
          (this->AddItemPage(rest), ...);
        },
        m_pages);
  }
  ~CRecordSheet() override { this->ReleasePages(); }

 private:
  std::tuple<Pages...> m_pages;
};

using CMeetSheet = CRecordSheet<CMeetSheetBase, CMeetPage1, CMeetPage2, CMeetPage3>;
using COthrsSheet = CRecordSheet<COthrsSheetBase, COthrsPage1, COthrsPage2, COthrsPage3>;
// The construction plan sheet on the pages of the 2004 layout.
using CPlan16Sheet = CRecordSheet<CPlanSheetBase, CPlan16Page1, CPlan16Page2>;
