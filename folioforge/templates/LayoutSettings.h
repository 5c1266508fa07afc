// The automatic layout chosen for one page layout, kept in the user's
// LAYOUT.INI under keys that end in the construction's kind class, the
// columns, the rows and the paper direction.
#pragma once
#include <afxwin.h>

#include <vector>

#include "AlbumObjects.h"

struct AutoLayoutSettings {
  std::vector<int> items;  // indexes into the photo information items
  std::vector<int> lines;  // rows of each item
  int pictureSize = 7;
  CAPTIONFORMAT format;
  int space = 1;
  int itemNames = 1;
  int frame = 1;
  int fill = 1;
  int lineSpace = 1;
  AutoLayoutSettings() { InitCaptionFormat(&format, 12); }

  // FALSE when nothing is stored for the layout (the defaults stay).
  BOOL Load(int kindClass, int columns, int rows, int direction);
  BOOL Save(int kindClass, int columns, int rows, int direction) const;
};
