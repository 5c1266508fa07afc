// The list of an older archive's broken file references, where each is
// pointed to an existing file or deleted before the conversion goes on; and
// the file chooser it uses.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <DialogHeader.h>
#include <widgets/ResizingDialog.h>

#include "DocDeskApp.h"

class CNoLinkFileCngDlg : public CFileDialog {
  DECLARE_DYNAMIC(CNoLinkFileCngDlg)
 public:
  explicit CNoLinkFileCngDlg(CWnd* pParent = nullptr);
};

class CLinkRepairDlg : public edeldoc::CSizingDlg {
 public:
  enum { IDD = 25013 };
  CLinkRepairDlg(docdesk::NoLinkList* pList, CWnd* pParent);

  CListCtrl m_List;
  CButton m_btnChange;
  CDialogHeader m_Header;
  docdesk::NoLinkList* m_pList;  // not owned
  CSize m_MinSize;

  // True while the row's file path names no existing file.
  static bool IsBroken(const docdesk::NoLinkEntry* pEntry);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void Layout();
  docdesk::NoLinkEntry* EntryOf(int nRow) const;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
  afx_msg void OnChange();
  afx_msg void OnDelete();
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
