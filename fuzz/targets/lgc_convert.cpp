// The conversion of an older archive: the files its data names are copied
// into the construction's folder. Each input line is one "file_path" of
// the archive's data, given in turn to the six binders' items (a line
// starting with "@" sets the folder_name of the next original-file item).
// The data folder holds a regular file, a FIFO, a folder, links in and out
// of it; a secret file lies beside it and /dev/zero is one path away. The
// repair list is answered by deleting every row it shows. Whatever the
// paths, the conversion must end (no FIFO or device read), and the
// construction's folder may hold only small regular files, none with the
// secret's bytes, each named by a rewritten "file_path" of the data.
#include "harness.h"
#include "quiet_ui.h"

#include <DocDeskApp.h>
#include <NodeOb.h>
#include <afxcmn.h>
#include <win/pathmap.h>

#include <QCoreApplication>
#include <QEvent>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

CDocDeskApp theApp;

namespace {

struct Binder {
  const char* name;
  bool orgFiles;
};
const Binder kBinders[] = {{"発注図面", false}, {"特記仕様書", false}, {"打合せ簿", true},
                           {"施工計画書", true}, {"完成図面", false},   {"その他資料", true}};

std::string Data() { return fuzz::ScratchDir() + "/data"; }

void Prepare() {
  const std::string data = Data(), src = data + "/src";
  std::filesystem::create_directories(src + "/dir");
  std::ofstream(src + "/good.doc") << "good";
  std::ofstream(src + "/dir/inner.pdf") << "inner";
  mkfifo((src + "/fifo").c_str(), 0600);
  symlink("good.doc", (src + "/link_in").c_str());
  symlink((fuzz::ScratchDir() + "/secret.txt").c_str(), (src + "/link_out").c_str());
  symlink("/dev/zero", (src + "/zero").c_str());
  symlink("..", (src + "/up").c_str());
  fuzz::PlantSecret();
  theApp.m_strDataPath = win::ToWindowsPath(data).c_str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AfxTestHook& hook = fuzz::QuietUi();
  // The repair list: every row deleted (the question answered by default),
  // then 完了.
  hook.AnswerDialog(25013, [](CDialog* dlg) {
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(1005));
    for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    if (list->GetItemCount()) AfxTestHook::Click(dlg, 1006);
    return AfxTestHook::Click(dlg, IDOK);
  });

  CNodeOb root(CString("dlvdata"), nullptr);
  CNodeOb* docs = root.AddChild(CString("完成図書データ"));
  CNodeOb* binders[6];
  for (int i = 0; i < 6; ++i) binders[i] = docs->AddChild(CString(kBinders[i].name));
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  int next = 0, lines = 0;
  CString folderName;
  while (p < end && lines < 64) {
    const char* eol = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!eol) eol = end;
    CString line(p, static_cast<int>(eol - p));
    line = CString(static_cast<LPCTSTR>(line));  // a NUL ends the text, as in the archive's fields
    p = eol + 1;
    ++lines;
    if (!line.IsEmpty() && line[0] == '@') {
      folderName = line.Mid(1);
      continue;
    }
    const Binder& b = kBinders[next % 6];
    CNodeOb* item = binders[next % 6]->AddChild(CString(b.orgFiles ? "情報" : "図面情報"));
    ++next;
    CNodeOb* holder = item;
    if (b.orgFiles) {
      if (!folderName.IsEmpty()) item->AddAtt(CString("folder_name"), folderName);
      folderName.Empty();
      holder = item->AddChild(CString("オリジナルファイル情報"));
    }
    holder->AddChild(CString("file_path"))->AddChild(line, static_cast<UINT>(CNodeOb::NODE_TEXT));
  }

  const std::string con = Data() + "/documents/Dlv00001";
  std::filesystem::create_directories(con);
  theApp.MoveOrgFiles(&root, win::ToWindowsPath(con).c_str());
  fuzz::CheckCopiedFiles(con, 4096);
  std::error_code ec;
  std::filesystem::remove_all(Data() + "/documents", ec);
  hook.Clear();
  // The windows the dialogs closed are deleted by the event loop, which a
  // harness never runs: let it delete them now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
