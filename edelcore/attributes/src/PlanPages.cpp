/*
 * Generates the member functions of four property pages from two macros, one for pages with the
 * name field and one for pages with the three reserve fields. Each macro combines shared
 * EDEL_PAGE_ building blocks with a message map and a Ctls() table, whose rows tie an edit member
 * to its control id, attribute name and kind. The pages use PlanTrees as their source of trees.
 */
#include "PlanPages.h"

#include "NodeOb.h"
#include "PagesKit.h"

using attrpages::Ctl;
using attrpages::kLists;
using attrpages::kPlain;
using attrpages::PlanTrees;

// Control 1090 appears twice, in the notify entry and in the m_edtName row, so both must change
// together. A change in that field refreshes the shown list; the two note fields are kPlain and
// have no entry. Keep // comments out of the body: the trailing backslashes would join the
// following lines to them.
#define EDEL_PLAN_NAME_PAGE(Class)                                                        \
  EDEL_PAGE_BASICS(Class, PlanTrees)                                                      \
  EDEL_PAGE_INIT_LISTS(Class)                                                             \
  EDEL_PAGE_LISTS(Class, PlanTrees)                                                       \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 0, "plan_name", "plan_ordernote", "plan_contnote")              \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  ON_NOTIFY(CLRN_CHANGE, 1090, OnChangedCtrls)                                    \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtOrderNote, 1092, "plan_ordernote", kPlain},                             \
            {m_edtName, 1090, "plan_name", kLists},                                       \
            {m_edtContNote, 1091, "plan_contnote", kPlain}};                              \
  }                                                                                       \
  void Class::OnChangedCtrls(NMHDR*, LRESULT* pResult) {                                  \
    attrpages::RefreshShownList();                                                        \
    *pResult = 0;                                                                         \
  }

// The message map is empty because no field here is kLists. The ids do not follow the field
// numbers (reserve 1 is 1228, reserve 2 is 1032), so take them from the table.
#define EDEL_PLAN_SPARE_PAGE(Class)                                                       \
  EDEL_PAGE_BASICS(Class, PlanTrees)                                                      \
  EDEL_PAGE_INIT_PLAIN(Class)                                                             \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 1, "plan_reserve1", "plan_reserve2", "plan_reserve3")           \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtReserve3, 1103, "plan_reserve3", kPlain},                               \
            {m_edtReserve2, 1032, "plan_reserve2", kPlain},                               \
            {m_edtReserve1, 1228, "plan_reserve1", kPlain}};                              \
  }

// No semicolon is needed, as each expansion ends with a function body. Both classes of a pair
// share one macro, so an edit there changes both.
EDEL_PLAN_NAME_PAGE(CPlan16Page1)
EDEL_PLAN_NAME_PAGE(CPlanPage1)
EDEL_PLAN_SPARE_PAGE(CPlan16Page2)
EDEL_PLAN_SPARE_PAGE(CPlanPage2)
