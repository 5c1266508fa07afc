// Option files of the document tools: one XML file per owner, root
// "option_data" with the owner's standard code, one element per key.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CNodeOb;

class COption {
 public:
  COption();
  virtual ~COption();
  COption(const COption&) = delete;
  COption& operator=(const COption&) = delete;

  void InitOptionNode();
  int CreateOptionNode(CString strCriterion);
  int LoadXmlOption(CString strPath, CString strCriterion);

  void LoadOptionData_CString(CString strKey, CString& strValue);
  void LoadOptionData_int(CString strKey, int& nValue);
  void LoadOptionData_BOOL(CString strKey, BOOL& bValue);
  void LoadOptionData_CStringArray(CString strKey, CStringArray& values);
  void SaveOptionData_CString(CString strKey, CString strValue);
  void SaveOptionData_int(CString strKey, int nValue);
  void SaveOptionData_BOOL(CString strKey, BOOL bValue);
  void SaveOptionData_CStringArray(CString strKey, const CStringArray& values);

  // Writes the option tree to the path; 0 without a tree or on a write error.
  int WriteOptionFile(CString strPath);
  CNodeOb* GetOptionNode() const { return m_pOption; }

 protected:
  CNodeOb* m_pOption;
};

// Settings common to all standards ("com_option.xml").
class CComOption : public COption {
 public:
  CComOption();
  ~CComOption() override;

  int SaveOption(CString strPath);
  void LoadOption(CString strPath);
  void MakeExtVerMap();

  BOOL m_bEnableFileVer;
  CStringArray m_aryFileVersion;
  CStringArray m_aryFileExt;
  CMapStringToString m_mapExtVer;
  BOOL m_bStartWinSize;
};

extern CComOption ComOption;
