// The core's binder tree and its folder dialogs reach the attribute
// library's sub-folder dialog and coloured edit through the views' link,
// which this library fills when it is loaded.
#include "ClrCtrls.h"
#include "SubFolderEditDlg.h"
#include "ViewFrameLink.h"

namespace {

const bool kInstalled = [] {
  edelview::FrameLink& link = edelview::Link();
  link.subFolderEdit = [](CNodeOb* pFolder, CWnd* pParent) {
    CSubFolderEditDlg dlg(pFolder, pParent);
    return dlg.DoModal() == IDOK ? 1 : 0;
  };
  link.colouredEdit = [](CWnd* pDialog, UINT nID, const char* pszName, CNodeOb* pCtrl, CNodeOb* pExplain) -> CWnd* {
    auto* pEdit = new CClrEdit;
    pEdit->SetCtrlName(pszName);
    if (pCtrl) pEdit->SetCtrlInfo(pCtrl);
    if (pExplain) pEdit->SetExplainData(pExplain);
    if (!pEdit->SubclassDlgItem(nID, pDialog)) {
      delete pEdit;
      return nullptr;
    }
    return pEdit;
  };
  return true;
}();

}  // namespace
