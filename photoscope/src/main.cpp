// The program's entry: the one application object and the framework's main.
#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include <StartupTrace.h>

#include "App.h"

CDb3XmlApp theApp;

int main(int argc, char** argv) {
  StartupStep("main");
  AfxSetCommandLineHelp(
      "使い方: PhotoScope [PHOTO.XML]\n"
      "電子納品された写真のデータ（PHOTO.XML）を見るフォトＸＭＬビューアです。\n"
      "\n"
      "  PHOTO.XML   開く納品データの PHOTO.XML。なければ、プログラムの隣の\n"
      "              PHOTO フォルダにある Photo.xml を探します。\n");
  CThumbnail::RegisterWindowClass();
  CExGridCtrl::RegisterWindowClass();
  CRecMoveCtrl::RegisterClass();
  return AfxWinMain(argc, argv);
}
