// The new-file dialog: the file types that offer "new file" templates, a
// name for the new file, and whether to start the type's program after it
// is added.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "DialogHeader.h"
#include "widgets/ResizingDialog.h"

class CNewFileDataDlg : public edeldoc::CSizingDlg {
 public:
  enum { IDD = 25065 };
  explicit CNewFileDataDlg(CWnd* pParent = nullptr);
  // Name and extension of the new file (after IDOK).
  CString FileName() const { return m_strFileName; }
  // The chosen type's template file; empty when it has none.
  CString PathName() const { return m_strPathName; }

  // One listed type.
  struct Entry {
    CString ext;       // with its dot, as the registry names the type
    CString typeName;  // the desktop's name of the type
    CString templ;     // template file; empty when there is none
  };

 protected:
  CListCtrl m_list;
  CStatic m_label;
  CEdit m_edtName;
  CButton m_chkRun;
  CDialogHeader m_header;
  CString m_strFileName;
  CString m_strPathName;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void CollectTypes();
  void Layout();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT pRect);
  afx_msg void OnDestroy();
  afx_msg void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
