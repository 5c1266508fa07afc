// The pages of the options dialog of the mechanical-works family: the
// creating software of each file extension, the default values of new
// items, the folders the add-file dialog opens in, and the start-up window
// setting. Every page reads its settings when its window is made and
// stores them when its window goes, only when the dialog was closed with
// OK.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "MeetOptionDlg.h"
#include "MechModule.h"

class CMechOption;
class CSettingsDialog;

// 作成ソフトバージョンの設定: the extensions and their creating software
// (the common options of every standard).
class CFileVerOp : public CPropertyPage {
  DECLARE_DYNCREATE(CFileVerOp)

 public:
  enum {
    IDD = 25008,
    IDC_ENABLE = 12046, IDC_LIST = 12047, IDC_EXPORT = 12048, IDC_IMPORT = 12049,
    IDC_NEW = 12052, IDC_EDIT = 12051, IDC_DELETE = 1221, IDC_DEFAULT = 12055
  };
  CFileVerOp();
  ~CFileVerOp() override;

  // The rows as the list shows them.
  int RowCount();
  CString RowExt(int nRow);
  CString RowVer(int nRow);

  CButton m_chkEnable;
  CListCtrl m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  afx_msg void OnEnable();
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDelete();
  afx_msg void OnNew();
  afx_msg void OnEdit();
  afx_msg void OnDefault();
  afx_msg void OnExport();
  afx_msg void OnImport();
  DECLARE_MESSAGE_MAP()

 protected:
  void EnableCtrls(int bEnable);
  void SelectionButtons(int bOn);
  int AddRow(const CString& strExt, const CString& strVer);

  int m_nSelected = -1;
};

// 既定値の設定: the values new meeting records, other documents and
// drawings receive, kept in the module's options through the document.
class CMechDefaultsOp : public CMeetOpBase {
  DECLARE_DYNCREATE(CMechDefaultsOp)

 public:
  enum { IDD = 25154 };
  CMechDefaultsOp();
  ~CMechDefaultsOp() override;

 protected:
  BOOL OnInitDialog() override;
};

// ファイルの場所設定: the folder the add-file dialog opens in for each kind
// of document, in the module's options.
class CFilePlcOp : public CPropertyPage {
  DECLARE_DYNCREATE(CFilePlcOp)

 public:
  enum { IDD = 25007, IDC_ENABLE = 12042, IDC_LIST = 12043, IDC_FOLDER = 12044, IDC_BROWSE = 12038 };
  CFilePlcOp();
  ~CFilePlcOp() override;

  CButton m_chkEnable;
  CListBox m_list;
  CEdit m_edtFolder;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  afx_msg void OnEnable();
  afx_msg void OnSelChange();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 protected:
  CMechOption* m_pOption;
};

// 設定: whether the document window starts with its default layout.
class CSettingOp : public CPropertyPage {
  DECLARE_DYNCREATE(CSettingOp)

 public:
  enum { IDD = 25078, IDC_STARTWIN = 25037 };
  CSettingOp();
  ~CSettingOp() override;

  CButton m_chkStartWin;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

namespace mech {

// Adds the module's four pages, in the module's order, with their captions
// and descriptions; the folder page works on that module's options.
void AddOptionPages(CSettingsDialog& dlg, const MechModule& module);
// The options command of the module's frame: the dialog "オプション設定"
// run modally over the parent. IDOK or IDCANCEL.
int RunOptionDialog(CWnd* pParent, const MechModule& module);

}  // namespace mech
