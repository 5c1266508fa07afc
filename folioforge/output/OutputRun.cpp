#include "OutputRun.h"

#include "PageImage.h"
#include "Transfer.h"
#include "WebOutput.h"
#include "shell/shell.h"
#include "win/pathmap.h"

namespace {

BOOL Exists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

void Open(const CString& path) { shell::Open(nullptr, "open", path); }

}  // namespace

OutputRunResult RunJpegOutput(const CPageListObject& pages, const CString& albumName, const CString& folder,
                              int first, int last, int qualityIndex, int dpi, BOOL openFolder,
                              const OutputStep& step) {
  CString images = folder;
  if (!images.IsEmpty() && images.Right(1) != "\\" && images.Right(1) != "/") images += "\\";
  images += OutputBaseName(albumName) + ".images";
  if (Exists(images)) {
    CString q;
    q.Format("%sフォルダがすでに存在しています。\n上書きしますか？", win::DisplayPath(images).c_str());
    if (AfxMessageBox(q, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return OUTPUT_ASK_AGAIN;
  } else if (!CreateDirectory(images, nullptr)) {
    ShowLastErrorMsg("フォルダの作成に失敗しました。");
    return OUTPUT_FAILED;
  }
  CWaitCursor wait;
  int rc = SavePageImages(pages, images + "\\", first - 1, last - 1, qualityIndex, 0, dpi, step);
  if (step) step(-1);
  if (rc == -1) AfxMessageBox("メモリが確保出来ません\n処理を中断します", MB_OK | MB_ICONERROR);
  if (rc != 1) {
    AfxMessageBox("JPEGファイル出力に失敗しました。", MB_OK | MB_ICONINFORMATION);
    return OUTPUT_FAILED;
  }
  CString done;
  done.Format("%sに\nJPEGファイルを出力しました。", win::DisplayPath(images).c_str());
  AfxMessageBox(done, MB_OK | MB_ICONINFORMATION);
  if (openFolder) Open(images);
  return OUTPUT_DONE;
}

OutputRunResult RunWebOutput(const CPageListObject& pages, const CString& path, int first, int last, int qualityIndex,
                             int dpi, BOOL openPage, const OutputStep& step) {
  if (Exists(path)) {
    CString q;
    q.Format("%s はすでに存在します。\n上書きしますか?", win::DisplayPath(path).c_str());
    if (AfxMessageBox(q, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return OUTPUT_ASK_AGAIN;
  }
  CWaitCursor wait;
  int rc = SaveWebPages(pages, path, first - 1, last - 1, qualityIndex, dpi, step);
  if (step) step(-1);
  if (rc == -1) {
    ShowLastErrorMsg("フォルダの作成に失敗しました。");
    return OUTPUT_FAILED;
  }
  if (rc == -2) AfxMessageBox("メモリが確保出来ません\n処理を中断します", MB_OK | MB_ICONERROR);
  if (rc != 1) {
    AfxMessageBox("Webページの保存に失敗しました。", MB_OK | MB_ICONINFORMATION);
    return OUTPUT_FAILED;
  }
  AfxMessageBox("Webページとして保存しました。", MB_OK | MB_ICONINFORMATION);
  if (openPage) Open(path);
  return OUTPUT_DONE;
}
