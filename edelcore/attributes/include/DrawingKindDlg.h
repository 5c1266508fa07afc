// The drawing kind selection: a three-level choice (applied standard,
// design kind, drawing name) read from "DRAW.CSV" in the program folder,
// giving the abbreviation of the chosen drawing name. The second dialog adds
// an "other drawing kind" mode in which the user types an abbreviation and
// a summary.
#pragma once

#include <afxwin.h>

#include "ClrCtrls.h"
#include "widgets/ResizingDialog.h"

class CNodeOb;

// One node of the DRAW.CSV tree: its field text and its children in order of
// first appearance.
class CDrawValue : public CObject {
 public:
  CDrawValue();
  ~CDrawValue() override;
  CDrawValue(const CDrawValue&) = delete;
  CDrawValue& operator=(const CDrawValue&) = delete;

  int GetSize() const;
  CDrawValue* GetObjectA(int nIndex) const;
  CDrawValue* NewObject(CString strText);
  // The first child of exactly this text, null when none has it.
  CDrawValue* GetStrObject(CString strText) const;

  CString m_strText;

 private:
  CObArray* m_pChildren = nullptr;
};

class CDrawTypeSelDlg : public CResizingDialog {
 public:
  enum { IDD = 25039 };
  enum {
    IDC_COMBO = 1248, IDC_STDNAME = 25278, IDC_LEFTLIST = 1182, IDC_RIGHTLIST = 1100, IDC_VALUE = 1183,
    IDC_LABEL_STD = 25187, IDC_LABEL_DESIGN = 25186, IDC_LABEL_NAME = 25188, IDC_LABEL_KIND = 25189
  };

  explicit CDrawTypeSelDlg(CWnd* pParent = nullptr);
  ~CDrawTypeSelDlg() override;

  CString GetDrawValue() const { return m_strDrawValue; }

  CEdit m_edtValue;
  CListBox m_lstRight;
  CListBox m_lstLeft;
  CComboBox m_cmbStandard;
  CString m_strStandardName;

 protected:
  CDrawTypeSelDlg(UINT nIDTemplate, CWnd* pParent, const char* pszPlacement);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  int LoadCSVFile();
  void CreateDrawValue(CStringArray* pFields, CDrawValue* pNode);
  void SetCombo();
  CString GetDefaultDrawingKind();
  CString GetCadStandard(CString strStandard);
  virtual void InitControls();
  int RestoreWindow();
  void SaveWindow();
  void ResizeList();
  // The abbreviation of the selected drawing name: its only child's text;
  // null when nothing or a name without exactly one child is selected.
  CDrawValue* SelectedKind();

  afx_msg void OnSelchangeCombo();
  afx_msg void OnSelchangeLeftlist();
  afx_msg void OnSelchangeRightlist();
  afx_msg virtual void OnDblclkRightlist();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:

  CDrawValue m_root;
  CString m_strDrawValue;
  const char* m_pszPlacement;
  int m_bLoaded = 0;  // DRAW.CSV was read
};

class CDrawTypeSelect16Dlg : public CDrawTypeSelDlg {
 public:
  enum { IDD = 25124 };
  enum {
    IDC_LIST_RADIO = 25192, IDC_OTHER_RADIO = 25193, IDC_TYPE = 25158, IDC_CONT = 25159, IDC_NOTE = 25217,
    IDC_LABEL_TYPE = 25194, IDC_LABEL_CONT = 25195
  };

  explicit CDrawTypeSelect16Dlg(CWnd* pParent = nullptr);
  ~CDrawTypeSelect16Dlg() override;

  void SetDrawValue(CString strValue) { m_strPresetValue = strValue; }
  void SetDrawCont(CString strCont) { m_strPresetCont = strCont; }
  CString GetDrawCont() const { return m_strDrawCont; }

  void ListEnable(int bOn);
  CNodeOb* GetCtrlDataNode();
  CNodeOb* GetExplainNode();

  CClrEdit m_edtType;
  CClrEdit m_edtCont;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void InitControls() override;
  void OnDblclkRightlist() override;

  afx_msg void OnListRadio();
  afx_msg void OnOtherRadio();
  afx_msg void OnUpdateDrawType(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 protected:

  CString m_strPresetValue;
  CString m_strPresetCont;
  CString m_strDrawCont;
};
