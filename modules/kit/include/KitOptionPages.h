// The option pages every standard module's options dialog shows: the
// creating software of each file extension, the folders the add-file
// dialog opens in, and the start-up window setting. Each family lists the
// pages in its own order with its own default-values page; the pages read
// their settings when their window is made and store them when it goes,
// only when the dialog was closed with OK.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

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

// ファイルの場所設定: the folder the add-file dialog opens in for each kind
// of document. The rows and the folders they stand for (members of the
// module's options) are those given by the module before the dialog opens.
class CFilePlcOp : public CPropertyPage {
  DECLARE_DYNCREATE(CFilePlcOp)

 public:
  enum { IDD = 25007, IDC_ENABLE = 12042, IDC_LIST = 12043, IDC_FOLDER = 12044, IDC_BROWSE = 12038 };

  // One row: its text and the folder it edits.
  struct Place {
    const char* text;
    CString* folder;
  };
  // The rows and the "enabled" flag the pages made from now on work on
  // (the module's options); an empty list with a null flag: none.
  static void SetPlaces(const std::vector<Place>& places, BOOL* pEnable);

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
  std::vector<Place> m_places;
  BOOL* m_pEnable;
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

namespace kit {

// One page of an options dialog: its class, caption, template and
// description, and the caption of the page it stands under in the dialog's
// tree (null: at the top).
struct OptionPage {
  CRuntimeClass* cls;
  const char* caption;
  UINT id;
  const char* info;
  const char* parent = nullptr;
};

// The three shared pages as the dialogs list them.
OptionPage FileVerPage();
OptionPage PlacePage();
OptionPage SettingPage();
// The description of a default-values page.
extern const char kDefaultsInfo[];

// The options dialog "オプション設定" with the pages in the order given,
// run modally over the parent. IDOK or IDCANCEL.
int RunOptionDialog(CWnd* pParent, const std::vector<OptionPage>& pages);

}  // namespace kit
