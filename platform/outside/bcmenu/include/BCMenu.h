// The owner-drawn menu kit as the suite uses it: a menu loaded from a
// resource whose items take their images from a tool bar resource (the item
// of a command shows that command's button image).
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <map>
#include <memory>
#include <vector>

class BCMenu : public CMenu {
  DECLARE_DYNAMIC(BCMenu)
 public:
  BCMenu();
  ~BCMenu() override;
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  // Images for the commands of a tool bar resource (its bitmap has the same id).
  BOOL LoadToolbar(UINT nToolBar);
  // The image of a command in the menu's image list, -1 when it has none.
  int GetImageIndex(UINT nCommand) const;
  // The image of an image index (a bitmap of the tool bar's image size).
  CBitmap* GetImage(int index) const;
  BOOL DestroyMenu();

 protected:
  std::vector<std::unique_ptr<CBitmap>> m_images;
  std::map<UINT, int> m_imageOf;
  void ApplyImages(HMENU hMenu);
};
