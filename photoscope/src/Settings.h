// The viewer's settings: one record read from the user's OPTIONS key at start
// and written back at the end.
#pragma once
#include <afx.h>

#define VIEWER_OPTIONS_KEY "Software/Zelk Arden Inc./NxOstrel/NorvixフォトＸＭＬビューア/OPTIONS"

struct CViewerOptions {
  CViewerOptions();
  COLORREF colorStdThumb;
  COLORREF colorExpThumb;
  COLORREF colorAlbThumb;
  COLORREF colorEpcirThumb;
  COLORREF colorAbcirThumb;
  int defaultDsp = 0;
  int listWidth[36];  // twips; -1 computed (00 is not used)
  int fileWidth[10];  // pixels; -1 until the column exists
  int treeWidth = -1;
  CString loadPath;        // the folder in use
  CString loadPathStored;  // what is written at exit
  int cabCount = 2;
  int sokutenTab = 1;
  int treeDspMode = 0;
  int cardDraMode = 0;
  int cardView = 0;
  int treeOpen = 0;
  int cabHide = 0;
  int kunbunMode = 0;

  void ReadOptions();
  void WriteOptions();
  // The default load folder: the delivery's PHOTO folder (DeliveryPhotoFolder)
  // when there is one, else the current folder.
  static CString DefaultLoadPath();
};

// The PHOTO folder of the delivery the viewer was started from, with a
// trailing delimiter: "..\PHOTO\" beside the current folder, as a program
// started from its folder finds it, else beside the program's own folder,
// where the viewer lies on a delivery disk whatever folder it was started
// from. Empty when neither exists. With requireXml the folder must also hold
// Photo.xml.
CString DeliveryPhotoFolder(bool requireXml);

CViewerOptions& Options();

// The card size table of the card mode.
extern const int kCardSizes[3];
