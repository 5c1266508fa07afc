// The program's entry: the one application object and the framework's main.
#include "app.h"

CImageEditApp theApp;

int main(int argc, char** argv) {
  AfxSetCommandLineHelp(
      "使い方: retouch \"画像ファイル\" [-D]\n"
      "写真に描き込み、修整する画像編集プログラムです。\n"
      "\n"
      "  \"画像ファイル\"  編集する画像（二重引用符で囲みます）\n"
      "  -D              閉じるとき、変更を確かめずに保存します。\n"
      "終了コード: 0 保存しなかった、1 その画像ファイルに保存した、\n"
      "            2 同じフォルダの同じ名前で拡張子 .jpg のファイルに保存した\n");
  CImageEditApp::SetEditorArguments(argc, argv);
  return AfxWinMain(argc, argv);
}
