// The core's binder tree and its folder dialogs reach the attribute
// library's sub-folder dialog and coloured edit through the views' link,
// which this library fills when it is loaded and gives back when it is
// unloaded (a module that links it may go before the core does).
#include "ClrCtrls.h"
#include "SubFolderEditDlg.h"
#include "ViewFrameLink.h"

namespace {

class Installer {
 public:
  Installer();
  // The core's plain answers again: the answers below are code of this
  // library, which is about to leave the process.
  ~Installer() {
    edelview::FrameLink& link = edelview::Link();
    link.subFolderEdit = m_plainSubFolderEdit;
    link.colouredEdit = m_plainColouredEdit;
  }

 private:
  decltype(edelview::FrameLink::subFolderEdit) m_plainSubFolderEdit;
  decltype(edelview::FrameLink::colouredEdit) m_plainColouredEdit;
};

Installer::Installer()
    : m_plainSubFolderEdit(edelview::Link().subFolderEdit), m_plainColouredEdit(edelview::Link().colouredEdit) {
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
}

const Installer g_installer;

}  // namespace
