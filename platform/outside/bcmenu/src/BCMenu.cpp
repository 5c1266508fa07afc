// Menus with tool bar images.
#include "BCMenu.h"

#include <rc/resources.h>

IMPLEMENT_DYNAMIC(BCMenu, CMenu)

BCMenu::BCMenu() {}
BCMenu::~BCMenu() {}

BOOL BCMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

// Images loaded earlier are put on the new menu here; LoadToolbar covers the opposite order, so
// either call may come first.
BOOL BCMenu::LoadMenu(LPCTSTR lpszResourceName) {
  if (!CMenu::LoadMenu(lpszResourceName)) return FALSE;
  ApplyImages(m_hMenu);
  return TRUE;
}

BOOL BCMenu::LoadToolbar(UINT nToolBar) {
  LPCTSTR name = MAKEINTRESOURCE(nToolBar);
  const rc::ToolbarTemplate* tb = rc::FindToolbar(AfxFindResourceHandle(name, RT_TOOLBAR), name);
  if (!tb || tb->width == 0 || tb->height == 0) return FALSE;
  CBitmap strip;
  if (!strip.LoadBitmap(nToolBar)) return FALSE;
  // The images of each tool bar loaded join those of the earlier ones.
  CDC src, dst;
  src.CreateCompatibleDC(nullptr);
  dst.CreateCompatibleDC(nullptr);
  CBitmap* oldSrc = src.SelectObject(&strip);
  // Counts buttons only, as separators have no picture in the strip: with items 101, 0, 102 and a
  // width of 16, the images start at x = 0 and 16.
  int image = 0;  // position in the strip
  for (int i = 0; i < tb->count; ++i) {
    UINT id = tb->items[i];
    if (id == 0) continue;  // separator
    auto bmp = std::make_unique<CBitmap>();
    bmp->CreateCompatibleBitmap(&src, tb->width, tb->height);
    CBitmap* oldDst = dst.SelectObject(bmp.get());
    dst.BitBlt(0, 0, tb->width, tb->height, &src, image++ * tb->width, 0, SRCCOPY);
    // A bitmap can be selected into one device context at a time, so it is released before the
    // menu uses it.
    dst.SelectObject(oldDst);
    // A command loaded again gets the newer image; the old one stays, which keeps earlier indexes
    // valid.
    m_imageOf[id] = (int)m_images.size();
    m_images.push_back(std::move(bmp));
  }
  src.SelectObject(oldSrc);
  if (m_hMenu) ApplyImages(m_hMenu);
  return TRUE;
}

int BCMenu::GetImageIndex(UINT nCommand) const {
  auto it = m_imageOf.find(nCommand);
  return it == m_imageOf.end() ? -1 : it->second;
}

CBitmap* BCMenu::GetImage(int index) const {
  return index >= 0 && index < (int)m_images.size() ? m_images[index].get() : nullptr;
}

void BCMenu::ApplyImages(HMENU hMenu) {
  if (m_imageOf.empty() || !hMenu) return;
  int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = ::GetSubMenu(hMenu, i)) {
      ApplyImages(sub);
      continue;
    }
    CBitmap* bmp = GetImage(GetImageIndex(::GetMenuItemID(hMenu, i)));
    // The menu only refers to the bitmap, so m_images must keep it alive.
    if (bmp) ::SetMenuItemBitmaps(hMenu, (UINT)i, MF_BYPOSITION, (HBITMAP)bmp->GetSafeHandle(), nullptr);
  }
}

// The menu goes before the bitmaps its items refer to.
BOOL BCMenu::DestroyMenu() {
  BOOL r = CMenu::DestroyMenu();
  m_imageOf.clear();
  m_images.clear();
  return r;
}
