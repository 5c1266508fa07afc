// The option sheet "オプション設定": six pages under a header band that shows
// the active page's title and description. A letter key (D, A, P, B, T, C)
// switches to its page whichever control has the focus.
#pragma once
#include <afxdlgs.h>

#include <DialogHeader.h>

#include "OptionPages.h"

class CPshOption : public CPropertySheet {
  DECLARE_DYNAMIC(CPshOption)
 public:
  CPshOption(LPCTSTR caption, CWnd* parent, UINT selectPage);

  CPpgUsrinf m_pgDisplay;
  CPpgUsrinf1 m_pgAction;
  CPpgBkPtn m_pgBack;
  CPpgLabel m_pgLabel;
  CPpgCardList m_pgCard;
  CDialogHeader m_header;
  CDlgPicInf m_pgPicture;
  int m_bViewModeChanged;

  // The page index a letter key stands for, -1 for other keys.
  static int PageOfKey(UINT vk);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// Runs the sheet modally; IDOK only when confirmed. viewModeChanged, when
// given, tells whether the start display was changed.
int ShowOption(int* viewModeChanged);
