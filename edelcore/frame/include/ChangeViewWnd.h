// A static split window of two sides, two rows or two columns. Each side
// holds a list of views of which one is shown, can be hidden and shown
// again, and can itself be divided by another split window. Its sizes are
// kept in the profile under its name.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <vector>

class CChangeViewWnd : public CSplitterWnd {
  DECLARE_DYNAMIC(CChangeViewWnd)

 public:
  CChangeViewWnd(int bDefSize, CString strName);
  ~CChangeViewWnd() override;

  // nOrientation 1: two columns side by side; 0: two rows. A side's class,
  // when given, becomes that side's first pane (not in its view list).
  int Create(CWnd* pParent, CRuntimeClass* pSide0, CRuntimeClass* pSide1, CCreateContext* pContext, int nOrientation,
             int nID);
  // A split window in a side's place, with this window's default-size flag.
  CChangeViewWnd* AddSubDivision(int nSide, CRuntimeClass* pSide0, CRuntimeClass* pSide1, CCreateContext* pContext,
                                 int nOrientation, CString strName);
  // Adds a view to a side and shows it; its index in the side's list, or
  // -1 when it cannot be made.
  int AddView(int nSide, CRuntimeClass* pViewClass, CCreateContext* pContext);
  CWnd* GetViewPtr(int nSide, int nIndex);
  int GetViewCnt(int nSide);
  int GetCurView(int nSide) const { return nSide == 0 || nSide == 1 ? m_nCurView[nSide] : -1; }
  // Shows another view of a side (-1: the next one, round).
  void SwitchToView(int nSide, int nIndex);
  int HideView(int nRow, int nCol);
  int ShowView(int nRow, int nCol, CWnd* pView);

  void ToggleSide(int nSide);
  int IsSideHidden(int nSide);
  void HideRow(int nRow);
  void ShowRow();
  void HideColumn(int nCol);
  void ShowColumn();

  // Sizes from the profile (or the built-in ones), applied here and in the
  // subdivisions; a column split window starts with column 1 hidden.
  void SetInitialStatus();
  void SaveToRegistry();
  void RememberSize();
  void SetDefSizeFlg(int bFlag);
  int GetDefSizeFlg() const { return m_bDefSize; }

  void SetRegistryKey(const char* pszSection) { m_strSection = pszSection; }
  void SetMinSize(int nSide, int nMin);
  void SideToRowCol(int nSide, int* pRow, int* pCol);
  CString GetName() const { return m_strName; }
  CChangeViewWnd* GetSubDivision(int nSide) { return nSide == 0 || nSide == 1 ? m_pSubDivision[nSide] : nullptr; }
  int GetSideSize(int nSide) const { return nSide == 0 || nSide == 1 ? m_nSize[nSide] : 0; }
  int IsColumns() const { return m_nOrientation == 1; }
  // The built-in sizes of a name, in the stored form.
  static CString BuiltInSizes(const CString& strName);

 protected:
  int m_nOrientation = 1;
  std::vector<CWnd*> m_views[2];
  int m_nCurView[2] = {0, 0};
  CChangeViewWnd* m_pSubDivision[2] = {nullptr, nullptr};
  int m_nSize[2] = {100, 100};
  int m_nMinSize[2] = {10, 10};
  int m_nHiddenCol = -1;
  int m_nHiddenRow = -1;
  CString m_strName;
  int m_bDefSize;
  CString m_strSection = "SplitterWnd";

  // The pane window of a position, also of a row or column hidden now.
  CWnd* PaneAt(int nRow, int nCol);
  void CurrentRowCol(int nSide, int* pRow, int* pCol);
  CWnd* LinePane(bool bRows, int nLine, int nCross);
  int LineId(bool bRows, int nLine, int nCross);
  void HideLine(bool bRows, int nLine);
  void ShowLine(bool bRows);
};
