// The album program's entry: the one application object and the framework's main.
#include <StartupTrace.h>

#include "AlbumApp.h"

CAlbumApp theApp;

int main(int argc, char** argv) {
  StartupStep("main");
  AfxSetCommandLineHelp(
      "使い方: FolioForge [-工事番号] [-d] [-l] [-A:名前 -C:グループ -U:作成者] [アルバムファイル]\n"
      "写真データベースの写真からアルバムを作るアルバム作成ツールです。\n"
      "\n"
      "  -工事番号   写真を取り込む工事（数字だけのスイッチ）\n"
      "  -d          画面の右半分に開きます。\n"
      "  -l          参照モード: アルバムは参照だけができます。\n"
      "  -A:16進     開くアルバムの名前、-C: はそのグループ、-U: は作成者\n"
      "              （文字のバイトを2桁の16進で並べたもの）\n"
      "  アルバムファイル  開くアルバム (*.hlx)。なければ新しいアルバムを作ります。\n"
      "スイッチは「-」または「/」で始め、大文字と小文字は区別しません。\n");
  return AfxWinMain(argc, argv);
}
