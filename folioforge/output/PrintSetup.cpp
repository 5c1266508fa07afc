#include "PrintSetup.h"

#include "AlbumHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
const char kEnv[] = "Env";
}

void InitPrintSetup(PRINTSETUPINFO& info) {
  std::memset(&info, 0, sizeof info);
  InitCaptionFormat(&info.font, 8);
}

void LoadPrintSetup(PRINTSETUPINFO& info) {
  // A text too short or no hex number leaves the record as it was.
  GetProfileHexBlock(kEnv, "PrintSetupInfo", &info, (int)sizeof info);
  info.flags |= PSI_PATTERN_REGIONS;
}

void SavePrintSetup(const PRINTSETUPINFO& info) { WriteProfileHexBlock(kEnv, "PrintSetupInfo", &info, (int)sizeof info); }

int LoadPrintStartNumber() {
  CWinApp* app = AfxGetApp();
  int n = app ? (int)app->GetProfileInt(kEnv, "PrtStartPageNum", 1) : 1;
  return n >= 1 && n <= 32767 ? n : 1;
}

void SavePrintStartNumber(int number) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kEnv, "PrtStartPageNum", number);
}

BOOL NarrowPrintRange(int mode, int& first, int& last) {
  if (mode == 1) {
    if (first % 2) ++first;
    if (last % 2) --last;
  } else if (mode == 2) {
    if (first % 2 == 0) ++first;
    if (last % 2 == 0) --last;
  }
  return last >= first;
}

int PrintedPageNumber(int p, int startNumber, DWORD flags) {
  if (flags & PSI_SKIP_FIRST_PAGE) {
    if (p == 1) return 0;
    return p + startNumber - 2;
  }
  return p + startNumber - 1;
}

BOOL BindingOnLeft(int p, DWORD flags) {
  BOOL left = !(flags & PSI_BINDING_RIGHT);
  if ((flags & PSI_SWAP_ON_EVEN) && p % 2 == 0) left = !left;
  return left;
}

int StartNumberAfterFirstPageSwitch(int startNumber, BOOL nowSet) {
  return std::min(32767, std::max(1, startNumber + (nowSet ? 1 : -1)));
}

CString FormatPrintStamp(const CTime& t, DWORD flags) {
  CString s;
  if (flags & PSI_DATE) s += t.Format("%Y/%m/%d");
  if (flags & PSI_TIME) s += t.Format(" %p%I:%M");
  return s;
}

namespace {
PRINTSETUPINFO* g_liveSetup = nullptr;
int* g_liveStart = nullptr;
}  // namespace

void SetLivePrintSetup(PRINTSETUPINFO* info, int* startNumber) {
  g_liveSetup = info;
  g_liveStart = startNumber;
}
PRINTSETUPINFO* LivePrintSetup() { return g_liveSetup; }
int* LivePrintStartNumber() { return g_liveStart; }

// ---- the print dialog ----

IMPLEMENT_DYNAMIC(CNxPrintDialog, CPrintDialog)

BEGIN_MESSAGE_MAP(CNxPrintDialog, CPrintDialog)
ON_BN_CLICKED(1252, OnOddOnly)
ON_BN_CLICKED(1253, OnEvenOnly)
END_MESSAGE_MAP()

CNxPrintDialog::CNxPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CPrintDialog(bPrintSetupOnly, dwFlags, pParentWnd) {}

BOOL CNxPrintDialog::OnInitDialog() {
  CPrintDialog::OnInitDialog();
  // Copies are not collated here: the collate picture and box go.
  for (UINT id : {1086u, 1041u})
    if (CWnd* w = GetDlgItem((int)id))
      ::SetWindowPos(w->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

void CNxPrintDialog::OnOddOnly() {
  if (IsDlgButtonChecked(1252)) CheckDlgButton(1253, BST_UNCHECKED);
}

void CNxPrintDialog::OnEvenOnly() {
  if (IsDlgButtonChecked(1253)) CheckDlgButton(1252, BST_UNCHECKED);
}

void CNxPrintDialog::OnOK() {
  if (m_pParity) *m_pParity = IsDlgButtonChecked(1252) ? 2 : IsDlgButtonChecked(1253) ? 1 : 0;
  CCommonDialog::OnOK();
}
