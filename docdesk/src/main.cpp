// The program's entry: the one application object and the framework's main.
#include "DocDeskApp.h"

CDocDeskApp theApp;

int main(int argc, char** argv) {
  AfxSetCommandLineHelp(
      "使い方: DocDesk [-c:工事番号 -k:基準コード] [-N] [-D]\n"
      "工事の完成図書と電子納品のデータを管理する図書管理ツールです。\n"
      "工事の指定がなければ、工事の一覧から選びます。\n"
      "\n"
      "  -c:番号     開く工事の工事番号\n"
      "  -k:コード   その工事の基準コード\n"
      "  -N          開いた工事で入力チェックを行い、最初の項目を表示します。\n"
      "  -D          工事の一覧で、保存してあるログインを使います。\n"
      "スイッチは「-」または「/」で始め、大文字と小文字は区別しません。\n");
  return AfxWinMain(argc, argv);
}
