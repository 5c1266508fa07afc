// Conversion of a construction's data tree from a standard of the older
// generation to its successor, binder by binder, on a tree the caller owns
// (the dialog converts a clone of the tree it read). No window is touched:
// the status line, the progress and the stop flag reach the caller through
// the functions it sets.
#pragma once
#include <afx.h>

#include <functional>

class CNodeOb;

// One row of the table of convertible standards.
struct CRITERION_CONVERT {
  const char* pszSource;        // criterion code of the tree
  const char* pszSourceName;    // shown when the caller gives no names
  const char* pszTargetName;
  const char* pszTargetCode;    // written when the caller gives no code
};

// The row of a criterion code; null when that standard is not converted.
const CRITERION_CONVERT* FindCriterionConvert(const CString& strCode);

class CCriterionConvert {
 public:
  // strSource selects the conversion; strTarget is the code written as the
  // new criterion (empty: the table's default).
  CCriterionConvert(CNodeOb* pTree, const CString& strSource, const CString& strTarget);

  // Status texts, the progress in percent (only ever growing), and the go
  // question asked before each item and each management field: false stops
  // the step that asked, and the conversion fails. The pause after each item
  // keeps the progress visible (milliseconds).
  std::function<void(const CString&)> m_fnStatus;
  std::function<void(int)> m_fnProgress;
  std::function<bool()> m_fnGo;
  int m_nPauseMs = 50;

  // 1 when every step succeeded, 0 at the first that failed (stopped, or a
  // binder the conversion must delete is missing).
  int Run();
  // Items counted for the progress, plus the management steps.
  int GetTotal() const { return m_nTotal; }
  const CString& GetTargetCode() const { return m_strTarget; }

 private:
  bool Go();
  void Advance();
  CNodeOb* Binder(const char* pszName) const;
  CNodeOb* EnsureBinder(const char* pszName, const char* pszDataName);
  int ConvManage();
  int DeleteTechIndex();
  int ConvDrawings(const char* pszBinder, const char* pszDataName, const char* pszStatus);
  int CountSpecs();
  int ConvDocuments(const char* pszBinder, const char* pszDataName, const char* pszStatus,
                    const char* const* ppszFields, const char* pszJpName);
  int ConvOthers();
  void ConvDrawing(CNodeOb* pItem);
  void ConvOthersItem(CNodeOb* pItem);

  CNodeOb* m_pTree;
  CString m_strSource;
  CString m_strTarget;
  const CRITERION_CONVERT* m_pRow;
  int m_nTotal = 1;
  int m_nStep = 1;
  int m_nShown = 0;
};
