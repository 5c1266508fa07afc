#include "AlbumFileServices.h"

#include "AlbumListCtrl.h"
#include "AlbumPropertyDlg.h"
#include "PartialOutput.h"

namespace {

// The preview control over the dialog's placeholder static; it lives as long
// as the placeholder's window and deletes itself with it.
class CPlaceholderPreview : public CAlbumPreview {
 protected:
  void PostNcDestroy() override { delete this; }
};

void ShowPreview(CWnd* placeholder, const CString& albumPath) {
  if (!placeholder || !placeholder->GetSafeHwnd()) return;
  CAlbumPreview* preview = dynamic_cast<CAlbumPreview*>(CWnd::FromHandlePermanent(placeholder->GetSafeHwnd()));
  if (!preview) {
    // The placeholder's own object lets go of the window here.
    auto* made = new CPlaceholderPreview;
    if (!made->SubclassWindow(placeholder->GetSafeHwnd())) {
      delete made;
      return;
    }
    preview = made;
  }
  preview->SetAlbumPath(albumPath);
  preview->Invalidate();
  if (preview->IsWindowVisible() && !albumPath.IsEmpty()) preview->DrawPreview();
}

void ShowProperties(CWnd* parent, long row) {
  CAlbumPropertyDlg dlg(parent, row);
  dlg.DoModal();
}

}  // namespace

void InstallAlbumFileServices() {
  AlbumFileServices& services = GetAlbumFileServices();
  services.showPreview = ShowPreview;
  services.showProperties = ShowProperties;
}
