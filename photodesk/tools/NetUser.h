// The list of the other users connected to the database, with the business
// and construction each has open, and short messages to them.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <DialogHeader.h>
#include <SizingDlg.h>

class CDlgNetUser : public CSizingDlg {
 public:
  enum { IDD = 239 };
  // to: a connection to preselect; text: a message received; box: the
  // photo box whose users are preselected. Each may be null.
  CDlgNetUser(const char* to, const char* text, const int* box, CWnd* parent);

  // After IDOK: 100 when the last recipient had left, with its name.
  int m_nSendResult;
  CString m_strFailedUser;

  CListCtrl m_list;
  CStringArray m_aryRowIds;   // connection id of each row (item data is the index)
  int m_nSortCol;
  int m_nSortDir;

  // Sorts the rows by a column's text, byte by byte.
  void SortRows();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTextUpdate();
  afx_msg void OnChosenUsers();
  afx_msg void OnAllUsers();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  DECLARE_MESSAGE_MAP()

  bool HasText();
  void Relayout();

  CString m_strTo, m_strText;
  bool m_bHasBox;
  int m_nBox;
  CImageList m_images;
  CDialogHeader m_header;
  CRect m_rcMin, m_rcLast;
};

// The entry of a new business: the name is refused when another business
// has it; IDOK with the new record number when the business was made.
class CDlgEnterpriseName : public CDialog {
 public:
  enum { IDD = 135 };
  explicit CDlgEnterpriseName(CWnd* parent);
  int CreateEnterprise();

  CString m_strName;
  long m_nEntRecNo;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnNameChange();
  DECLARE_MESSAGE_MAP()
};
