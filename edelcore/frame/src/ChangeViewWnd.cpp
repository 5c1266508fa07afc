#include "ChangeViewWnd.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(CChangeViewWnd, CSplitterWnd)

CChangeViewWnd::CChangeViewWnd(int bDefSize, CString strName) : m_strName(strName), m_bDefSize(bDefSize) {}

CChangeViewWnd::~CChangeViewWnd() = default;

void CChangeViewWnd::SideToRowCol(int nSide, int* pRow, int* pCol) {
  int nRow = m_nOrientation == 1 ? 0 : nSide;
  int nCol = m_nOrientation == 1 ? nSide : 0;
  if (pRow) *pRow = nRow;
  if (pCol) *pCol = nCol;
}

CWnd* CChangeViewWnd::PaneAt(int nRow, int nCol) {
  if (!m_hWnd || nRow < 0 || nCol < 0 || nRow > 15 || nCol > 15) return nullptr;
  return GetDlgItem(IdFromRowCol(nRow, nCol));
}

int CChangeViewWnd::Create(CWnd* pParent, CRuntimeClass* pSide0, CRuntimeClass* pSide1, CCreateContext* pContext,
                           int nOrientation, int nID) {
  m_nOrientation = nOrientation ? 1 : 0;
  int nRows = m_nOrientation == 1 ? 1 : 2;
  int nCols = m_nOrientation == 1 ? 2 : 1;
  if (!CreateStatic(pParent, nRows, nCols, WS_CHILD | WS_VISIBLE | WS_BORDER, nID)) return 0;
  CRuntimeClass* classes[2] = {pSide0, pSide1};
  for (int nSide = 0; nSide < 2; ++nSide) {
    if (!classes[nSide]) continue;
    int nRow, nCol;
    SideToRowCol(nSide, &nRow, &nCol);
    if (!CreateView(nRow, nCol, classes[nSide], CSize(100, 100), pContext)) return 0;
  }
  return 1;
}

CChangeViewWnd* CChangeViewWnd::AddSubDivision(int nSide, CRuntimeClass* pSide0, CRuntimeClass* pSide1,
                                                CCreateContext* pContext, int nOrientation, CString strName) {
  if (nSide != 0 && nSide != 1) return nullptr;
  auto* pSub = new CChangeViewWnd(m_bDefSize, strName);
  m_pSubDivision[nSide] = pSub;
  int nRow, nCol;
  SideToRowCol(nSide, &nRow, &nCol);
  pSub->Create(this, pSide0, pSide1, pContext, nOrientation, IdFromRowCol(nRow, nCol));
  RecalcLayout();
  return pSub;
}

// Where a side's pane is now: a hidden side waits beyond the shown line,
// the other side has moved up into the first place.
void CChangeViewWnd::CurrentRowCol(int nSide, int* pRow, int* pCol) {
  int nHidden = m_nOrientation == 1 ? m_nHiddenCol : m_nHiddenRow;
  int nLine = nSide;
  if (nHidden == nSide)
    nLine = m_nOrientation == 1 ? m_nCols : m_nRows;
  else if (nHidden >= 0 && nHidden < nSide)
    nLine = nSide - 1;
  *pRow = m_nOrientation == 1 ? 0 : nLine;
  *pCol = m_nOrientation == 1 ? nLine : 0;
}

int CChangeViewWnd::AddView(int nSide, CRuntimeClass* pViewClass, CCreateContext* pContext) {
  if (nSide != 0 && nSide != 1) return -1;
  int nRow, nCol;
  CurrentRowCol(nSide, &nRow, &nCol);
  if (PaneAt(nRow, nCol)) HideView(nRow, nCol);
  // A view of a hidden side is made in its waiting place and stays hidden.
  bool bHidden = IsSideHidden(nSide);
  if (bHidden) ++(m_nOrientation == 1 ? m_nCols : m_nRows);
  BOOL bMade = CreateView(nRow, nCol, pViewClass, CSize(10, 10), pContext);
  if (bHidden) --(m_nOrientation == 1 ? m_nCols : m_nRows);
  if (!bMade) return -1;
  CWnd* pView = PaneAt(nRow, nCol);
  if (!pView) return -1;
  m_views[nSide].push_back(pView);
  int nIndex = static_cast<int>(m_views[nSide].size()) - 1;
  m_nCurView[nSide] = nIndex;
  ShowView(nRow, nCol, pView);
  RecalcLayout();
  RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
  return nIndex;
}

CWnd* CChangeViewWnd::GetViewPtr(int nSide, int nIndex) {
  if (nSide != 0 && nSide != 1) return nullptr;
  if (nIndex < 0 || nIndex >= static_cast<int>(m_views[nSide].size())) return nullptr;
  return m_views[nSide][nIndex];
}

int CChangeViewWnd::GetViewCnt(int nSide) {
  return nSide == 0 || nSide == 1 ? static_cast<int>(m_views[nSide].size()) : 0;
}

void CChangeViewWnd::SwitchToView(int nSide, int nIndex) {
  if (nSide != 0 && nSide != 1) return;
  int nCount = GetViewCnt(nSide);
  if (nIndex == -1) {
    nIndex = m_nCurView[nSide] + 1;
    if (nIndex >= nCount) nIndex = 0;
  }
  CWnd* pView = GetViewPtr(nSide, nIndex);
  if (!pView) return;
  // With side 0 hidden the other side has moved into its place; a hidden
  // side's view waits beyond the shown line.
  int nRow, nCol;
  CurrentRowCol(nSide, &nRow, &nCol);
  HideView(nRow, nCol);
  ShowView(nRow, nCol, pView);
  m_nCurView[nSide] = nIndex;
  RecalcLayout();
  RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
}

int CChangeViewWnd::HideView(int nRow, int nCol) {
  CWnd* pPane = PaneAt(nRow, nCol);
  if (!pPane) return 0;
  pPane->SetDlgCtrlID(0);
  pPane->ShowWindow(SW_HIDE);
  return 1;
}

int CChangeViewWnd::ShowView(int nRow, int nCol, CWnd* pView) {
  if (!pView) return 0;
  pView->SetDlgCtrlID(IdFromRowCol(nRow, nCol));
  // A view switched into a hidden row or column waits there, hidden, until
  // the row or column is shown again.
  bool bHidden = m_nOrientation == 1 ? (m_nHiddenCol >= 0 && nCol >= m_nCols) : (m_nHiddenRow >= 0 && nRow >= m_nRows);
  pView->ShowWindow(bHidden ? SW_HIDE : SW_SHOW);
  return 1;
}

void CChangeViewWnd::ToggleSide(int nSide) {
  if (nSide != 0 && nSide != 1) return;
  if (m_nOrientation == 1) {
    if (m_nHiddenCol == -1)
      HideColumn(nSide);
    else if (m_nHiddenCol == nSide)
      ShowColumn();
  } else {
    if (m_nHiddenRow == -1)
      HideRow(nSide);
    else if (m_nHiddenRow == nSide)
      ShowRow();
  }
}

int CChangeViewWnd::IsSideHidden(int nSide) {
  return m_nOrientation == 1 ? m_nHiddenCol == nSide : m_nHiddenRow == nSide;
}

namespace {
// The view the frame has active, when it is the window or inside it.
bool HoldsActiveView(CFrameWnd* pFrame, CWnd* pPane) {
  if (!pFrame || !pPane) return false;
  CView* pActive = pFrame->GetActiveView();
  return pActive && (pActive == pPane || pPane->IsChild(pActive));
}

// Another pane to hand the frame's active view to: the pane itself when it
// is a view, else the first view inside it.
CView* FirstView(CWnd* pPane) {
  if (!pPane) return nullptr;
  if (auto* pView = DYNAMIC_DOWNCAST(CView, pPane)) return pView;
  for (CWnd* pChild = pPane->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
    if (CView* pView = FirstView(pChild)) return pView;
  return nullptr;
}
}  // namespace

// Rows and columns hide and show alike: a line is a row (bRows) or a
// column, a cross position the column or row within it.
CWnd* CChangeViewWnd::LinePane(bool bRows, int nLine, int nCross) {
  return bRows ? PaneAt(nLine, nCross) : PaneAt(nCross, nLine);
}

int CChangeViewWnd::LineId(bool bRows, int nLine, int nCross) {
  return bRows ? IdFromRowCol(nLine, nCross) : IdFromRowCol(nCross, nLine);
}

void CChangeViewWnd::HideLine(bool bRows, int nLine) {
  int& nHidden = bRows ? m_nHiddenRow : m_nHiddenCol;
  int& nLines = bRows ? m_nRows : m_nCols;
  int nCrossCount = bRows ? m_nCols : m_nRows;
  if (nHidden != -1 || nLine < 0 || nLine >= nLines || nLines < 2) return;
  RememberSize();
  nHidden = nLine;
  CFrameWnd* pFrame = GetParentFrame();
  for (int nCross = 0; nCross < nCrossCount; ++nCross) {
    CWnd* pHidden = LinePane(bRows, nLine, nCross);
    // The frame's active view moves on to the pane of the next line.
    if (HoldsActiveView(pFrame, pHidden)) {
      int nNext = nLine + 1 < nLines ? nLine + 1 : 0;
      if (CView* pView = FirstView(LinePane(bRows, nNext, nCross))) pFrame->SetActiveView(pView);
    }
    if (pHidden) pHidden->ShowWindow(SW_HIDE);
    for (int n = nLine + 1; n < nLines; ++n)
      if (CWnd* pPane = LinePane(bRows, n, nCross)) pPane->SetDlgCtrlID(LineId(bRows, n - 1, nCross));
    if (pHidden) pHidden->SetDlgCtrlID(LineId(bRows, nLines - 1, nCross));
  }
  --nLines;
  RecalcLayout();
}

void CChangeViewWnd::ShowLine(bool bRows) {
  int& nHiddenRef = bRows ? m_nHiddenRow : m_nHiddenCol;
  if (nHiddenRef == -1) return;
  int nHidden = nHiddenRef;
  nHiddenRef = -1;
  int& nLines = bRows ? m_nRows : m_nCols;
  int nCrossCount = bRows ? m_nCols : m_nRows;
  ++nLines;
  for (int nCross = 0; nCross < nCrossCount; ++nCross) {
    CWnd* pHidden = LinePane(bRows, nLines - 1, nCross);
    for (int n = nLines - 2; n >= nHidden; --n)
      if (CWnd* pPane = LinePane(bRows, n, nCross)) pPane->SetDlgCtrlID(LineId(bRows, n + 1, nCross));
    if (pHidden) {
      pHidden->SetDlgCtrlID(LineId(bRows, nHidden, nCross));
      pHidden->ShowWindow(SW_SHOWNA);
    }
  }
  RecalcLayout();
}

void CChangeViewWnd::HideRow(int nRow) { HideLine(true, nRow); }
void CChangeViewWnd::ShowRow() { ShowLine(true); }
void CChangeViewWnd::HideColumn(int nCol) { HideLine(false, nCol); }
void CChangeViewWnd::ShowColumn() { ShowLine(false); }

void CChangeViewWnd::RememberSize() {
  for (CChangeViewWnd* pSub : m_pSubDivision)
    if (pSub) pSub->RememberSize();
  // The ideal sizes: what the user dragged the bars to, whatever room the
  // window has now.
  if (m_nOrientation == 1) {
    if (m_nHiddenCol != -1) return;
    for (int nSide = 0; nSide < 2; ++nSide) {
      m_nSize[nSide] = m_cols[nSide].nIdealSize;
      m_nMinSize[nSide] = m_cols[nSide].nMinSize;
    }
  } else {
    // With a row hidden only the row still in its place is read.
    if (m_nHiddenRow != 0) {
      m_nSize[0] = m_rows[0].nIdealSize;
      m_nMinSize[0] = m_rows[0].nMinSize;
    }
    if (m_nHiddenRow == -1) {
      m_nSize[1] = m_rows[1].nIdealSize;
      m_nMinSize[1] = m_rows[1].nMinSize;
    }
  }
}

CString CChangeViewWnd::BuiltInSizes(const CString& strName) {
  if (strName == "Base") return "-1 480 -1 100";
  if (strName == "Left") return "-1 330 -1 150";
  if (strName == "Main") return "-1 200 -1 855";
  if (strName == "Right") return "-1 150 -1 150";
  return "-1 150 -1 600";
}

void CChangeViewWnd::SetInitialStatus() {
  CString strSizes = BuiltInSizes(m_strName);
  CWinApp* pApp = AfxGetApp();
  if (!m_bDefSize && pApp) strSizes = pApp->GetProfileString(m_strSection, m_strName, strSizes);
  // The hidden column and row of the text are not used: a column split
  // window starts with column 1 hidden, a row split window with both rows.
  int nValues[4] = {-1, m_nSize[0], -1, m_nSize[1]};
  std::sscanf(static_cast<LPCTSTR>(strSizes), "%d %d %d %d", &nValues[0], &nValues[1], &nValues[2], &nValues[3]);
  m_nSize[0] = nValues[1];
  m_nSize[1] = nValues[3];
  if (m_strName == "Base" && m_nSize[1] <= 0) {
    m_nSize[0] = 480;
    m_nSize[1] = 100;
  }
  if (m_nOrientation == 1) {
    if (m_nHiddenCol != -1) ShowColumn();
    SetColumnInfo(0, m_nSize[0], m_nMinSize[0]);
    SetColumnInfo(1, m_nSize[1], m_nMinSize[1]);
    ToggleSide(1);
  } else {
    if (m_nHiddenRow != -1) ShowRow();
    SetRowInfo(0, m_nSize[0], m_nMinSize[0]);
    SetRowInfo(1, m_nSize[1], m_nMinSize[1]);
    RecalcLayout();
  }
  for (CChangeViewWnd* pSub : m_pSubDivision)
    if (pSub) pSub->SetInitialStatus();
}

void CChangeViewWnd::SaveToRegistry() {
  if (m_bDefSize) return;
  RememberSize();
  if (m_strName == "Base" && m_hWnd) {
    CRect rc;
    GetClientRect(&rc);
    int nLimit = rc.Height() - m_cySplitter - 100;
    if (m_nSize[0] > nLimit) {
      m_nSize[0] = nLimit;
      m_nSize[1] = 100;
    }
  }
  for (int& nSize : m_nSize)
    if (nSize == -1) nSize = 100;
  CString strValue;
  strValue.Format("%d %d %d %d", m_nHiddenCol, m_nSize[0], m_nHiddenRow, m_nSize[1]);
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString(m_strSection, m_strName, strValue);
  for (CChangeViewWnd* pSub : m_pSubDivision)
    if (pSub) pSub->SaveToRegistry();
}

void CChangeViewWnd::SetDefSizeFlg(int bFlag) {
  m_bDefSize = bFlag;
  for (CChangeViewWnd* pSub : m_pSubDivision)
    if (pSub) pSub->SetDefSizeFlg(bFlag);
}

void CChangeViewWnd::SetMinSize(int nSide, int nMin) {
  if (nSide == 0 || nSide == 1) m_nMinSize[nSide] = nMin;
}
