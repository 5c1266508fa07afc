// The two ledger editors: one page of ledger items at a time in an item
// list, the selected item explained below it, the ledger written on 保存.
// The facility and the equipment editor are twins; the base holds what they
// share and asks the derived dialog for what differs.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "DialogHeader.h"
#include "DLItemListCtrl.h"
#include "ExplainStatic.h"
#include "widgets/ResizingDialog.h"

class CDLData;
class CDLItem;

// Dialog templates and their controls.
#define IDD_DL_FACILITY 1000
#define IDD_DL_EQUIPMENT 1002
#define IDI_DL_HEADER 1012
#define IDC_DL_EXPLAIN 1005
#define IDC_DL_PLACE 1007
#define IDC_DL_SAVE 1008
#define IDC_DL_MANAGEPAGE 1016
#define IDC_DL_RELATEDPAGE 1017
#define IDC_DL_ITEMLIST 4097

// The header band's height, in pixels.
const int kDLHeaderHeight = 104;

class CDLEditDlg : public CResizingDialog {
 public:
  CDLEditDlg(UINT nIDTemplate, CWnd* pParent);
  ~CDLEditDlg() override;

  // Fill the list with the related tree (page 1017) or the manage tree
  // (page 1016); with bJump, the first faulty row is selected.
  // The ledger's related and management items in the list.
  virtual BOOL ShowRelatedItems(BOOL bJump);
  virtual BOOL ShowManageItems(BOOL bJump);

  void SelectFirstError(CDLItemListCtrl* pList);
  // Whether the window rectangle and column widths are kept in the profile.
  BOOL HasProfile() const { return m_bProfile; }
  virtual CDLItemListCtrl& List() = 0;

  CDLData* m_pData = nullptr;  // not owned

 protected:
  // What the twins do differently.
  virtual UINT DescriptionId() const = 0;
  virtual const char* ColumnKey() const = 0;
  virtual BOOL ShowsUnits() const = 0;
  virtual const char* PageTip(UINT nId) const = 0;

  // Fills the list with one tree; the messages of a missing tree only when
  // bMessages is set.
  BOOL ShowTree(CDLItem* pTree, BOOL bMessages, BOOL bJump);
  void ShowPage(BOOL bRelated);
  void OnItemExplain(CDLItem* pItem);
  void LoadSaveWindowRect(BOOL bLoad);
  void LoadSaveColumnWidths(BOOL bLoad);
  void FitList();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnSave();
  afx_msg void OnManagePage();
  afx_msg void OnRelatedPage();
  afx_msg void OnUpdateRelatedPage(CCmdUI* pCmdUI);
  afx_msg LRESULT OnItemSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  BOOL m_bProfile = FALSE;
  CExplainStatic m_explain;
  CStatic m_placeholder;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
};

class CDLIEditDlg : public CDLEditDlg {
 public:
  explicit CDLIEditDlg(CWnd* pParent = nullptr);
  CDLItemListCtrl& List() override { return m_list; }

 protected:
  UINT DescriptionId() const override { return 1005; }
  const char* ColumnKey() const override { return "DLI_Column"; }
  BOOL ShowsUnits() const override { return FALSE; }
  const char* PageTip(UINT nId) const override;

  CDLIItemListCtrl m_list;
};

class CDLAEditDlg : public CDLEditDlg {
 public:
  explicit CDLAEditDlg(CWnd* pParent = nullptr);
  CDLItemListCtrl& List() override { return m_list; }

 protected:
  UINT DescriptionId() const override { return 1006; }
  const char* ColumnKey() const override { return "DLA_Column"; }
  BOOL ShowsUnits() const override { return TRUE; }
  const char* PageTip(UINT nId) const override;

  CDLAItemListCtrl m_list;
};
