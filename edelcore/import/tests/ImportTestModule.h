// The importer and converter of a test standard, a recording progress
// callback, and small delivery fixtures written straight to disk.
#pragma once

#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileConvert.h"
#include "InXml.h"
#include "NodeOb.h"

// A standard module's importer of the older (flat) layout: drawings, 特記仕様書
// files, meeting records, plans, completion drawings and other documents.
class CTestInXml : public CInXml {
 public:
  CTestInXml(int nConNum, CString strCriterion, CString strDataPath) : CInXml(nConNum, strCriterion, strDataPath) {}
  CNodeOb* GetManageInfo() override;
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) override;
  int Init() override { return m_nConNum > 0 && !m_strDataPath.IsEmpty(); }
  int ChkStructure(CString strFolder) override;
  int CreateDir() override;
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override;
  int ImportPartData(CString, CString, CNodeOb*, CNodeList*, DLVPROGRESSPROC, long) override { return 0; }
  CString TreePath() const;
};

// The converter of a standard of the newer layout: its last step regroups
// the other documents.
class CTestFileConvert : public CFileConvert {
 public:
  using CFileConvert::CFileConvert;
  void Convert5to6() override {
    ConvertOthrs16_5To6();
    SetDllDlvVersion(m_strModuleFile, "6");
  }
  std::vector<int> steps;
  void Convert0to1() override {
    steps.push_back(0);
    CFileConvert::Convert0to1();
  }
  void Convert3to4() override {
    steps.push_back(3);
    CFileConvert::Convert3to4();
  }
};

// The module's input-job entry points over CTestInXml (one job at a time);
// the data folder is the one set here, as the document program gives it.
void SetEntryDataFolder(const CString& strDataPath);
extern "C" {
int DLLInitInXmlData(long lConNum);
void DLLExitInXmlData();
int DLLChkStructure(CString strFolder);
int DLLCreateDir();
int DLLImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam);
int DLLDeleteData();
}

// One call of the progress callback.
struct ProgressCall {
  std::string title, text;
  int done, total, result;
};
// The recorder behind the callback: param is a pointer to it. A call whose
// number (from 1) equals stopAt returns -1.
struct ProgressLog {
  std::vector<ProgressCall> calls;
  int stopAt = 0;
};
int RecordProgress(long lParam, CString strTitle, CString strText, int nDone, int nTotal, int nResult);

// Fixture folder helpers (Linux paths).
void Put(const std::string& path, const std::string& bytes);
std::string Get(const std::string& path);
bool Exists(const std::string& path);
CString Suite(const std::string& path);
// "<?xml ... Shift_JIS?>" followed by the body.
std::string Xml(const std::string& body);
// The text of a child element at a path below a node ("a\b\c" from its
// child on); empty when missing.
std::string TextAt(CNodeOb* pNode, const char* pszPath);
std::string AttOf(CNodeOb* pNode, const char* pszName);
// The element children of one name, in order.
std::vector<CNodeOb*> Kids(CNodeOb* p, const char* name);
// A tree read from text written to dir/tree.xml (a small fixture).
std::unique_ptr<CNodeOb> Tree(const std::string& dir, const std::string& body);
int Sh(const std::string& command);

// A delivery with every binder of the flat layout, written to folder d.
void MakeDelivery(const std::string& d);

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The data folder and the delivery folder of the test.
  std::string data_, dlv_;
  std::string Con(int no) const;  // documents/DlvNNNNN below the data folder
};
