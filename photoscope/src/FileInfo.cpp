/*
 * Describes image files through the image library and keeps the photo box tree's counts and "all
 * seen" images. Both counts of a box share its tree item data, so the setters replace one half and
 * keep the other. The seen state travels upwards: a parent takes the image once its children have
 * it and its own photos are seen. Pruning works the other way round, emptying the lower levels
 * before it judges the box above them.
 */
#include "FileInfo.h"

#include <windows.h>

#include <imgfile.h>

#include <cstdint>

#include "ImageDll.h"

int GetImageFileInfo(LPCTSTR path, CStringArray& names, CStringArray& values) {
  // The library's own description, with the pixel size read through the
  // entry points the viewer binds by name.
  static const PhotoSizeReaders bound = {
      [](const char* p, unsigned long& w, unsigned long& h, unsigned long& bits) {
        return CImageDll().GetInfoImage(p, w, h, bits);
      },
      [](const char* p) { return CImageDll().LoadPicture(p); }};
  return GetPhotoFileInfoWith(path, &names, &values, bound);
}

// ---- Box counts and images -----------------------------------------------------------------

// The item data holds both counts in full: the own photos in its low 32 bits
// and those seen in its high 32 bits (a box may hold more than 65535 photos).
namespace {
uint64_t Data(CTreeCtrl& tree, HTREEITEM item) { return (uint64_t)tree.GetItemData(item); }
}  // namespace

// Replaces the own count rather than adding to the earlier one; the seen half is kept. The cast
// through uint32_t stops a negative count from spreading its sign bits into that half.
void AddBoxPhotoCount(CTreeCtrl& tree, HTREEITEM item, int count) {
  tree.SetItemData(item, (DWORD_PTR)((Data(tree, item) & 0xFFFFFFFF00000000ull) | (uint32_t)count));
}

// The counterpart for the high half: with 5 own photos, a seen count of 3 builds
// 0x0000000300000005.
void SetBoxSeenCount(CTreeCtrl& tree, HTREEITEM item, int count) {
  tree.SetItemData(item, (DWORD_PTR)((Data(tree, item) & 0xFFFFFFFFull) | ((uint64_t)(uint32_t)count << 32)));
}

void ClearBoxSeenCount(CTreeCtrl& tree, HTREEITEM item) { SetBoxSeenCount(tree, item, 0); }
int GetBoxPhotoCount(CTreeCtrl& tree, HTREEITEM item) { return (int)(uint32_t)Data(tree, item); }
int GetBoxSeenCount(CTreeCtrl& tree, HTREEITEM item) { return (int)(uint32_t)(Data(tree, item) >> 32); }

int GetBoxImage(CTreeCtrl& tree, HTREEITEM item) {
  int image = 0, selected = 0;
  tree.GetItemImage(item, image, selected);
  return image;
}

// Climbs from the item towards the root and stops at the first level where a sibling lacks the
// all-seen image. It sets images and never takes one back.
void PropagateSeenIcon(CTreeCtrl& tree, HTREEITEM item) {
  for (HTREEITEM level = item; level;) {
    HTREEITEM parent = tree.GetParentItem(level);
    if (!parent) return;
    for (HTREEITEM s = tree.GetChildItem(parent); s; s = tree.GetNextSiblingItem(s))
      if (GetBoxImage(tree, s) != kBoxImageAllSeen) return;
    int own = GetBoxPhotoCount(tree, parent);
    // A parent with unseen photos of its own is left as it is; the next round then finds it among
    // its siblings and stops there, unless it already had the image.
    if (own == 0 || own == GetBoxSeenCount(tree, parent)) tree.SetItemImage(parent, kBoxImageAllSeen, kBoxImageAllSeen);
    level = parent;
  }
}

// Checks the item, its following siblings and everything below them, so pass the first child to
// cover a whole level. A null item gives TRUE.
BOOL AllSeen(CTreeCtrl& tree, HTREEITEM item) {
  for (HTREEITEM s = item; s; s = tree.GetNextSiblingItem(s)) {
    if (GetBoxImage(tree, s) != kBoxImageAllSeen) return FALSE;
    if (HTREEITEM child = tree.GetChildItem(s))
      if (!AllSeen(tree, child)) return FALSE;
  }
  return TRUE;
}

// The image of the item itself is not looked at, and a box without children counts as seen.
BOOL ChildrenSeen(CTreeCtrl& tree, HTREEITEM item) {
  HTREEITEM child = tree.GetChildItem(item);
  return child ? AllSeen(tree, child) : TRUE;
}

// Children go first, so a box left empty by their removal is deleted in the same pass. The result
// is FALSE when a box of this level was deleted; deletions further down are not reported.
BOOL PruneEmptyBoxes(CTreeCtrl& tree, HTREEITEM item) {
  BOOL nothing = TRUE;
  for (HTREEITEM s = item; s;) {
    // The next sibling must be fetched before the deletion, because the handle s is invalid
    // afterwards.
    HTREEITEM next = tree.GetNextSiblingItem(s);
    if (HTREEITEM child = tree.GetChildItem(s)) PruneEmptyBoxes(tree, child);
    if (!tree.GetChildItem(s) && GetBoxPhotoCount(tree, s) == 0) {
      tree.DeleteItem(s);
      nothing = FALSE;
    }
    s = next;
  }
  return nothing;
}

void PruneBoxTree(CTreeCtrl& tree) {
  if (HTREEITEM root = tree.GetRootItem()) PruneEmptyBoxes(tree, root);
}
