// A standard module as the tests see it: a document with the binders of one
// older (DTD 02) or newer (DTD 03) standard, a frame that records hints, and
// a folder of the test's own for construction data.
#pragma once

#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseDoc.h"
#include "NodeOb.h"

// The two standards the tests are run over.
enum class Dtd { k02, k03 };

class CTestModuleDoc : public CBaseDoc {
 public:
  CTestModuleDoc(Dtd dtd, const CString& strDataPath, int nConNum);
  CString Criterion() override { return m_strCriterion; }
  int GetConName(CString& strName) override;
  char** GetDataName() override;
  char** GetDataNameJp() override;
  int GetDataCnt() override;
  int RepairBinder(CNodeOb* pBinder) override;

  // Test access to what a derived document fills.
  void SetDataPath(const CString& s) { m_strDataPath = s; }
  void SetConNum(int n) { m_nConNum = n; }
  void SetReadOnlyFlag(int n) { m_nReadOnly = n; }
  void SetModuleBinders(std::vector<const char*> jp, std::vector<const char*> data);

  CString m_strCriterion;
  CString m_strConName;
  CNodeOb* m_pRepaired = nullptr;
  Dtd m_dtd;

 private:
  std::vector<char*> m_jp, m_data;
  std::vector<std::string> m_jpText, m_dataText;
};

// A view without a window that records the hints the document sends.
class CHintView : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(static_cast<int>(lHint)); }
  std::vector<int> hints;
};

// A construction's data tree text (Shift_JIS XML) for the standard, with the
// given extra text inside the drawings binder.
std::string TreeText(Dtd dtd, const char* criterion, const std::string& drawingsBody = "");

// The test's own folder (Linux path) and a suite path below it.
std::string TestDir();
CString SuitePath(const std::string& linuxPath);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// Runs a shell command; its exit status.
int Shell(const std::string& command);

// Every test gets a fresh folder, removed afterwards, and GUI set-up.
class DlvDocTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
};
