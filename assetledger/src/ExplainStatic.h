// The explanation text below the ledger list, in the tooltip colours.
#pragma once

#include <afxwin.h>

class CExplainStatic : public CStatic {
 public:
  CExplainStatic() = default;
  ~CExplainStatic() override;

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  HBRUSH m_hBrush = nullptr;
};
