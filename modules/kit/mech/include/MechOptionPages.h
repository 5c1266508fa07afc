// The options dialog of the mechanical-works family: the pages every module
// shows (creating software, folders, start-up window) with the family's
// default values of new items. Every page reads its settings when its
// window is made and stores them when its window goes, only when the
// dialog was closed with OK.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "KitOptionPages.h"
#include "MeetOptionDlg.h"
#include "MechModule.h"

class CSettingsDialog;

// 既定値の設定: the values new meeting records, other documents and
// drawings receive, kept in the module's options through the document.
class CMechDefaultsOp : public CMeetOpBase {
  DECLARE_DYNCREATE(CMechDefaultsOp)

 public:
  enum { IDD = 25154 };
  CMechDefaultsOp();
  ~CMechDefaultsOp() override;

 protected:
  BOOL OnInitDialog() override;
};

// The standards' names for the page: Mekan16's and AgrinMekan17's are the
// one page of the family (the module's values come through its document).
using CMekan16Op = CMechDefaultsOp;
using CAgrinMekan17Op = CMechDefaultsOp;

namespace mech {

// Adds the module's four pages, in the module's order, with their captions
// and descriptions; the folder page works on that module's options.
void AddOptionPages(CSettingsDialog& dlg, const MechModule& module);
// The options command of the module's frame: the dialog "オプション設定"
// run modally over the parent. IDOK or IDCANCEL.
int RunOptionDialog(CWnd* pParent, const MechModule& module);

}  // namespace mech
