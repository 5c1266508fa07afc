// A small form holding the user combo box (id 1270) on dialog 311, kept for
// dynamic creation by its run-time class. The program creates none itself;
// the network bar carries its own user combo.
#pragma once
#include <afxwin.h>
#include <afxext.h>

#define IDD_USERCOMBFORM 311
#define IDC_USERCOMB_COMBO 1270

class CUserCombForm : public CFormView {
  DECLARE_DYNCREATE(CUserCombForm)
 public:
  enum { IDD = IDD_USERCOMBFORM };

 protected:
  CUserCombForm();
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDraw(CDC*) override {}
};
