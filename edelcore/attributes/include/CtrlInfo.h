// The definition record of one input control of the attribute pages: what
// the standard's set-up trees say about the input (data path, valid
// characters and length, correction, colours) and the control's own copies
// of its explanation, history and candidates.
#pragma once

#include <afxwin.h>

class CNodeOb;

class CCtrlInfo {
 public:
  CCtrlInfo();
  virtual ~CCtrlInfo();
  CCtrlInfo(const CCtrlInfo&) = delete;
  CCtrlInfo& operator=(const CCtrlInfo&) = delete;

  // The key of the control's elements in the four set-up trees; set before
  // anything is looked up.
  void SetCtrlName(CString strName) { m_strCtrlName = strName; }
  CString GetCtrlName() const { return m_strCtrlName; }
  CString GetDataPath() const { return m_strDataPath; }
  int GetCtrlNum() const { return m_nDataNo; }

  virtual void SetReadOnlyCtrl(int bReadOnly);
  virtual void RedrawCtrl();

 protected:
  // Applies the control's element below a data-kind node of the control tree.
  void SetCtrlInfo(CNodeOb* pCtrlData);
  // Keep deep copies of the control's elements of the other three trees.
  void SetExplainData(CNodeOb* pExplainData);
  void SetHistoryData(CNodeOb* pHistoryData);
  void SetCandidateData(CNodeOb* pCandidateData);
  // Write the copies back into the document's trees.
  void GetHistoryData(CNodeOb* pHistoryData);
  void GetCandidateData(CNodeOb* pCandidateData);

  CNodeOb* GetOwnData(CNodeOb* pData) const;
  static unsigned StrToNum(CString strText);
  static int StrToBool(CString strText);
  int CheckString(CString strText) const;
  int CorrectString(CString& strText) const;
  int AddHistory(CString strText);
  int GetHistoryCnt() const;
  CString GetHistory(int nIndex) const;
  int GetCandidateCnt() const;
  CString GetCandidate(int nIndex) const;
  void Init();

  // The colour state: normal (valid text) or error.
  void SetColorState(int bValid);
  // The window colour stands in for a background the definition leaves out.
  int HasBackgroundDef() const { return m_bHasBackgroundDef; }

  int m_bReadOnly = 0;
  CNodeOb* m_pHistory = nullptr;
  CNodeOb* m_pCandidate = nullptr;
  CNodeOb* m_pExplain = nullptr;
  CNodeOb* m_pDataNode = nullptr;  // bound node, not owned
  CString m_strCtrlName;
  CString m_strInputType;
  CString m_strCorrectType;
  CString m_strDataPath;
  int m_nInputLimit = 1;
  int m_nDataNo = -1;
  int m_nHistoryMax = -1;
  int m_nCandidateMax = -1;
  CBrush m_brNormal;
  CBrush m_brError;
  COLORREF m_crNormalBack = RGB(255, 255, 255);
  COLORREF m_crErrorBack = RGB(255, 255, 255);
  COLORREF m_crNormalText = RGB(255, 0, 0);
  COLORREF m_crErrorText = RGB(255, 0, 0);
  COLORREF m_crText = 0;
  COLORREF m_crBack = RGB(255, 255, 255);
  CBrush* m_pBrush = nullptr;
  int m_bBackOn = 1;
  int m_bTextOn = 1;
  int m_bHistoryOn = 1;
  int m_bCandidateOn = 1;
  int m_bCorrectOn = 1;
  int m_bExplainOn = 1;
  int m_bZeroFill = 0;

 private:
  void KeepCopy(CNodeOb* pData, CNodeOb*& pCopy);
  void WriteBack(CNodeOb* pData, CNodeOb* pCopy);
  int m_bHasBackgroundDef = 0;
};
