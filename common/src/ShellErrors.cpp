#include "ShellErrors.h"

LPCTSTR ShellExecuteErrorText(INT_PTR result) {
  switch (result) {
    case 0: return "メモリまたはリソースが不足しています。";
    case 2: return "指定されたファイルが見つかりませんでした。";
    case 3: return "指定されたパスが見つかりませんでした。";
    case 5: return "オペレーティングシステムが、指定されたファイルへのアクセスを拒否しました。";
    case 8: return "操作を完了するのに十分なメモリがありません。";
    case 11: return ".exe ファイルが無効です。Win32 の .exe ではないか、.exe イメージ内にエラーがあります。";
    case 26: return "共有違反が発生しました。";
    case 27: return "ファイル名の関連付けが不完全または無効です。";
    case 28: return "要求がタイムアウトしたので、DDE トランザクションを完了できませんでした。";
    case 29: return "DDE トランザクションが失敗しました。";
    case 30: return "ほかの DDE トランザクションが現在処理中なので、DDE トランザクションを完了できませんでした。";
    case 31: return "指定されたファイル拡張子に関連付けられたアプリケーションがありません。";
    case 32: return "指定されたダイナミックリンクライブラリ（DLL）が見つかりませんでした。";
    default: return "不明なエラーが発生しました。";
  }
}

CString PdfOpenErrorText(INT_PTR result) {
  CString text = ShellExecuteErrorText(result);
  if (result == 31) text += "\nアクロバットリーダーをインストールしてください。";
  return text;
}
