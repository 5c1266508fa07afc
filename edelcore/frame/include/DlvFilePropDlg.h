// Dialog "工事完成図書のプロパティ": the construction's data file with its
// folder, name, size and times, and (with Shift held while it opens) the
// support button that prepares a mail with the data file zipped.
#pragma once

#include <afxwin.h>

#include <cstdint>

class CDlvFilePropDlg : public CDialog {
 public:
  explicit CDlvFilePropDlg(CWnd* pParent = nullptr, CString strPath = CString(), CString strName = CString(),
                           CString strCriterion = CString());
  enum {
    IDD = 25026,
    IDC_DLV_MODIFIED = 1328,
    IDC_DLV_SIZE = 1104,
    IDC_DLV_FILENAME = 1103,
    IDC_DLV_FOLDER = 1032,
    IDC_DLV_CREATED = 1322,
    IDC_DLV_CRITERION = 1330,
    IDC_DLV_NAME = 1329,
    IDC_DLV_SUPPORT = 25163
  };

  // "1,234,567 ﾊﾞｲﾄ": the size with a comma between groups of three digits.
  static CString FormatSize(uint64_t nSize);
  // The support mail's recipient: profile "Setting" / "SupportMailAddress".
  static CString SupportAddress();
  // Prepares the support mail without asking (the button asks first): the
  // data file zipped as "DLV_0001.ZIP" in a folder of its own, which is gone
  // again when this returns. 1 when the mail was handed over.
  int SendSupportMail();

  CEdit m_editModified, m_editSize, m_editFileName, m_editFolder, m_editCreated, m_editCriterion, m_editName;
  CButton m_btnOK;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBtnSupport();
  afx_msg void OnUpdateBtnSupport(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  void SetFileInfo(CString strPath);

  CString m_strName;
  CString m_strPath;
  CString m_strCriterion;
};
