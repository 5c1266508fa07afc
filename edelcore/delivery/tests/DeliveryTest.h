// Shared pieces of the delivery tests: a module writer over a tree read
// from text, byte helpers and a folder of the test's own.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <string>
#include <vector>

#include "NodeOb.h"
#include "OutXml.h"
#include "TestModule.h"

// A tree read from Shift_JIS XML text; null when it does not parse.
CNodeOb* TreeFrom(const std::string& xml);
// The bytes of a memory file.
std::string Bytes(CMemFile& f);
// The tree written as XML (to compare a tree before and after).
std::string TreeBytes(CNodeOb* pTree);
// The construction tree "dlvdata" around the given binder texts.
std::string Dlv(const std::string& binders);

// A standard module's writer as the tests need it.
class CTestOutXml : public COutXml {
 public:
  CTestOutXml(CNodeOb* pTree, const CString& strDataFolder) {
    m_pTreeData = pTree;
    m_strDataFolder = strDataFolder;
  }
  int SetDrawComInfo(CNodeOb* pBinder, int nCivil) override {
    return m_bComInfo ? COutXml::SetDrawComInfo(pBinder, nCivil) : 0;
  }
  CString GetDataFolder() override { return m_strDataFolder; }
  CString GetXmlChkFileName() override { return m_strChk; }
  CStringArray* GetOthrsTypeNames() override { return &m_kinds; }
  CStringArray* GetOthrsFilePrefixes() override { return &m_prefixes; }
  CStringArray* GetOthrsFolderNames() override { return &m_folders; }
  int CreateKindXml(CFile* pFile) override { return OutMeetXml_16(pFile); }
  int CreateKindDtd(CFile*, CString) override { return 0; }
  int GetKindPathAry(CStringArray* p) override {
    p->Copy(m_paths);
    return static_cast<int>(p->GetSize());
  }
  int GetKindNameAry(CStringArray* p) override {
    p->Copy(m_names);
    return static_cast<int>(p->GetSize());
  }

  bool m_bComInfo = true;
  CString m_strChk = "test_xmlchk.cfg";
  CStringArray m_kinds, m_prefixes, m_folders, m_paths, m_names;
};
