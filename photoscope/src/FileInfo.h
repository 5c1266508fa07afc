// Describing an image file (name, size, pixels, format, dates), and the
// photo counts and "all seen" images of the photo box tree's items.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

// Appends the six names, and with a path (of an existing file) their values.
// 0 when the pixel size could not be read.
int GetImageFileInfo(LPCTSTR path, CStringArray& names, CStringArray& values);

// Item data of a box: its own photos and those of them that were seen.
void AddBoxPhotoCount(CTreeCtrl& tree, HTREEITEM item, int count);
void SetBoxSeenCount(CTreeCtrl& tree, HTREEITEM item, int count);
void ClearBoxSeenCount(CTreeCtrl& tree, HTREEITEM item);
int GetBoxPhotoCount(CTreeCtrl& tree, HTREEITEM item);
int GetBoxSeenCount(CTreeCtrl& tree, HTREEITEM item);
int GetBoxImage(CTreeCtrl& tree, HTREEITEM item);
void PropagateSeenIcon(CTreeCtrl& tree, HTREEITEM item);
BOOL AllSeen(CTreeCtrl& tree, HTREEITEM item);
BOOL ChildrenSeen(CTreeCtrl& tree, HTREEITEM item);
BOOL PruneEmptyBoxes(CTreeCtrl& tree, HTREEITEM item);
void PruneBoxTree(CTreeCtrl& tree);

// Tree images of a box.
enum { kBoxImage = 0, kBoxImageSelected = 1, kBoxImageAllSeen = 6, kBoxImageOwnSeen = 7 };
