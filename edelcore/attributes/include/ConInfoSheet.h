// The construction information sheet: three pages of named edit fields for
// the items of a construction's information, exchanged with a string map
// (name -> value) by whoever uses the sheet.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

class CValueEdit : public CEdit {
  DECLARE_DYNAMIC(CValueEdit)

 public:
  CValueEdit();
  ~CValueEdit() override;

  void SetName(CString strName) { m_strName = strName; }
  CString GetName() const { return m_strName; }
  // The map's value for the name becomes the text; without one the text
  // stays.
  void SetPullData(CMapStringToString& map);
  // The text goes into the map under the name.
  void GetAddData(CMapStringToString& map);
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  CString m_strName;
  DECLARE_MESSAGE_MAP()
};

// The fields of a page, bound to its template's edit items.
class CConInfoPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CConInfoPageBase)

 public:
  ~CConInfoPageBase() override;
  // Names the fields, then hands them the values (nothing to hand yet).
  void SetDataToCtrl();
  int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
  CValueEdit* GetField(int i) { return m_fields[static_cast<size_t>(i)]; }
  // The field of a name, null without one.
  CValueEdit* FindField(const CString& strName);

  // A field's template item and name.
  struct Item {
    UINT nId;
    const char* pszName;
  };

 protected:
  CConInfoPageBase(UINT nIDTemplate, const Item* pItems, int nCount);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void SetMapToCtrl() {}

  const Item* m_pItems;
  std::vector<CValueEdit*> m_fields;
};

class CConInfoPage1 : public CConInfoPageBase {
  DECLARE_DYNCREATE(CConInfoPage1)

 public:
  enum { IDD = 25027 };
  CConInfoPage1();
  ~CConInfoPage1() override;
};

class CConInfoPage2 : public CConInfoPageBase {
  DECLARE_DYNCREATE(CConInfoPage2)

 public:
  enum { IDD = 25028 };
  CConInfoPage2();
  ~CConInfoPage2() override;
};

class CConInfoPage3 : public CConInfoPageBase {
  DECLARE_DYNCREATE(CConInfoPage3)

 public:
  enum { IDD = 25029 };
  CConInfoPage3();
  ~CConInfoPage3() override;
};

class CConInfoSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CConInfoSheet)

 public:
  explicit CConInfoSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CConInfoSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage = 0);
  CConInfoSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage = 0);
  ~CConInfoSheet() override;

  BOOL OnInitDialog() override;
  void SetDataToCtrl();
  int GetMinPageWidth() const { return m_nMinPageWidth; }
  int GetMinPageHeight() const { return m_nMinPageHeight; }

  CConInfoPage1 m_page1;
  CConInfoPage2 m_page2;
  CConInfoPage3 m_page3;
  int m_nMinPageWidth = 0;
  int m_nMinPageHeight = 0;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
