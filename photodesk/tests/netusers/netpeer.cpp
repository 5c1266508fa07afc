// One user of the network edition for the two-user test: a process of its
// own under a login of its own, with the photo program's document, box tree
// and photo view over a plain frame. The frame serves the application's
// timers and its reopen message as the main window does, so the user's
// messages are polled once a second as in the program.
//
// Commands come on standard input, one a line; each answer is a few lines
// on standard output ending with "done". Texts shown to the user (message
// boxes) are written as "shown <text>", in the suite's code page like the
// names given. The password comes on standard input, never on the command
// line.
//
//   login <dsn> <user> <password> <data folder>
//                                   the connection sequence: "id <connection id>"
//   newcon <name>                   a new construction: "con <business> <construction>"
//   open <business> <construction>  opens it in the document and the panes
//   newbox <name>                   a box under the root box: "box <number>"
//   select <box>                    makes the box current (a click in the tree)
//   import <box> <folder>           adds the photo files of a folder to the box as the
//                                   program does
//   sheet <box> <photo>             opens the photo information sheet on the photo
//                                   and keeps it open, taking commands, until "close"
//   delete <box>                    deletes the box, answering yes to its questions
//   view                            "view <current box> <photos shown>"
//   tree <box>                      "tree 1" while the box tree shows the box
//   mark <box> <other box>          "mark <image> <painted>": the box's item image in the
//                                   box tree and 1 when the icon painted for it differs
//                                   from the one painted for the other box
//   type <field> <text>             in the open sheet: opens the field's cell editor and
//                                   types the text as key presses, leaving the editor
//                                   open: "typed <editor's text>"
//   key <keys>                      a key typed on the photo view's thumbnails, as the
//                                   keyboard gives it: "ctrl+a", "ctrl+x", "ctrl+v", "delete"
//   ok                              in the open sheet: a click on its OK button, as the
//                                   mouse gives it: "ok <n>", n = 1 while the sheet still
//                                   held a photo record before the click
//   wait <ms>                       runs the program's loop for a while
//
// When the main window goes (a lost database link ends the program), the
// messages shown are reported, then "ended" in place of "done", and the
// program ends as its loop does.
#include <afxtesthook.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include <Cabinet.h>
#include <ClientUser.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <RegLayout.h>
#include <win/codepage.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include "DocCommands.h"
#include "FieldGrid.h"
#include "LeftView.h"
#include "MainOption.h"
#include "PicFileImport.h"
#include "PicPropSheet.h"
#include "ProgramDialogs.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "LinkFailure.h"
#include "resource.h"

CQvDBMainApp theApp;

namespace {

// The main window's part in the exchange between users: it forwards the
// application's timers and reopens the construction on message 1027, as
// the program's main frame does.
class CPeerFrame : public CFrameWnd {
 public:
  CQvDBMainDoc* m_pDoc = nullptr;
  CLeftView* m_pTree = nullptr;

 protected:
  afx_msg void OnTimer(UINT nIDEvent) {
    switch (nIDEvent) {
      case PD_TIMER_USERMSG: QvApp()->OnUserMessageTimer(); break;
      case PD_TIMER_RELOAD: QvApp()->OnReloadTimer(); break;
      case PD_TIMER_UNSORTED: QvApp()->OnUnsortedReloadTimer(); break;
      default: CFrameWnd::OnTimer(nIDEvent);
    }
  }
  // The lost database link: the message (with what was typed and not
  // stored) and the end of the main window, as the program's frame does.
  afx_msg LRESULT OnLinkFailed(WPARAM, LPARAM) {
    if (m_bForcedExit) return 1;
    m_bForcedExit = TRUE;
    for (UINT timer : {PD_TIMER_USERMSG, PD_TIMER_RELOAD, PD_TIMER_UNSORTED}) KillTimer(timer);
    TellLinkFailure();
    DestroyWindow();
    return 1;
  }
  BOOL m_bForcedExit = FALSE;
  afx_msg LRESULT OnReopen(WPARAM wParam, LPARAM) {
    if (!m_pDoc || !m_pTree) return 1;
    int cab = m_pDoc->m_nCurCab, ent = m_pDoc->m_nEnt, con = m_pDoc->m_nCon;
    if (wParam == 128 || wParam == 512) m_pDoc->m_nEnt = m_pDoc->m_nCon = -1;
    m_pDoc->OpenConstruction(ent, con);
    m_pTree->JumpToCab(cab);
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPeerFrame, CFrameWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_PD_RELOADCONS, OnReopen)
  ON_MESSAGE(WM_USER + 4, OnLinkFailed)
END_MESSAGE_MAP()

struct Peer {
  AfxTestHook hook;
  size_t shown = 0;
  CPeerFrame frame;
  CQvDBMainDoc* doc = nullptr;
  CLeftView* tree = nullptr;
  CQvDBMainView* view = nullptr;
  CSingleDocTemplate* docs = nullptr;
  CPshPicProp* sheet = nullptr;
  bool opened = false, ended = false;
};
Peer* g_peer = nullptr;

void Out(const std::string& line) {
  std::cout << line << std::endl;
}

// Every message shown since the last report.
void ReportShown() {
  const auto& all = g_peer->hook.Shown();
  for (; g_peer->shown < all.size(); g_peer->shown++) {
    std::string text = all[g_peer->shown].text;
    for (char& c : text)
      if (c == '\n') c = ' ';
    Out("shown " + text);
  }
}

// The program's loop: posted messages, timers and the idle pass.
void Pump() {
  AfxPumpPendingMessages();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  for (LONG i = 0; i < 8 && QvApp()->OnIdle(i); i++) {
  }
}

// Whether the main window has gone, which ends the program's loop.
bool WindowGone() {
  return g_peer->opened && !g_peer->frame.GetSafeHwnd();
}

// The next command line; the loop runs while none has come. False at the
// end of the input or once the main window has gone.
bool NextLine(std::string& line) {
  static std::string buf;
  for (;;) {
    if (WindowGone()) {
      ReportShown();
      if (!g_peer->ended) Out("ended");
      g_peer->ended = true;
      return false;
    }
    size_t nl = buf.find('\n');
    if (nl != std::string::npos) {
      line = buf.substr(0, nl);
      buf.erase(0, nl + 1);
      return true;
    }
    Pump();
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char b[512];
      ssize_t n = read(0, b, sizeof b);
      if (n <= 0) return false;
      buf.append(b, (size_t)n);
    }
  }
}

bool Login(std::istringstream& in) {
  std::string dsn, user, password, folder;
  in >> dsn >> user >> password;
  std::getline(in >> std::ws, folder);
  CString name = dsn.c_str();
  RegSetCurDsn(name);
  RegSetDataFolder(name, folder.c_str());
  CClientUserDlg::s_strDsn = name;
  CClientUserDlg::s_strUser = user.c_str();
  CClientUserDlg::s_strPasswd = password.c_str();
  g_pDBSystem = new CDBSystem(dsn.c_str(), nullptr, 1);
  if (g_pDBSystem->m_nStatus != 1) {
    Out("fail status " + std::to_string(g_pDBSystem->m_nStatus));
    return false;
  }
  g_pDBSystem->Init();
  Out(std::string("id ") + (LPCTSTR)CDBSystem::m_connect_id);
  return true;
}

bool NewConstruction(std::istringstream& in) {
  std::string name;
  in >> name;
  long ent = 0;
  if (!g_pDBSystem->CreateEnt("事業", &ent)) return false;
  CEnterprise* e = g_pDBSystem->FindByID((int)ent);
  if (!e) return false;
  e->Init(0);
  CConstruction* c = e->CreateItem(name.c_str(), nullptr, 1);
  if (!c) return false;
  c->Init(0, 1);
  c->SetTekiyoKijyun(0);
  long con = c->ID();
  c->Exit();
  e->Exit();
  Out("con " + std::to_string(ent) + " " + std::to_string(con));
  return true;
}

bool Open(std::istringstream& in) {
  long ent = 0, con = 0;
  in >> ent >> con;
  Peer& p = *g_peer;
  if (!p.frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                        nullptr))
    return false;
  p.doc = new CQvDBMainDoc;
  p.doc->m_bAutoDelete = FALSE;
  p.tree = static_cast<CLeftView*>(RUNTIME_CLASS(CLeftView)->CreateObject());
  p.view = static_cast<CQvDBMainView*>(RUNTIME_CLASS(CQvDBMainView)->CreateObject());
  if (!p.tree->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 500), &p.frame, 1, nullptr) ||
      !p.view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 0, 700, 500), &p.frame, 2, nullptr))
    return false;
  // The document is the application's own, found through its template.
  p.docs = new CSingleDocTemplate(IDR_POPUP_MAIN, RUNTIME_CLASS(CQvDBMainDoc), RUNTIME_CLASS(CFrameWnd),
                                  RUNTIME_CLASS(CQvDBMainView));
  QvApp()->AddDocTemplate(p.docs);
  p.docs->AddDocument(p.doc);
  p.doc->AddView(p.tree);
  p.doc->AddView(p.view);
  p.tree->OnInitialUpdate();
  p.view->OnInitialUpdate();
  p.frame.m_pDoc = p.doc;
  p.frame.m_pTree = p.tree;
  QvApp()->m_pMainWnd = &p.frame;
  p.doc->OpenConstruction((int)ent, (int)con);
  if (!p.doc->m_pCon) return false;
  // As at the end of the program's start: messages are polled once a
  // second; a reload waits the shortest time the options allow.
  QvApp()->m_nReloadTime = 1;
  QvApp()->m_bStarted = 1;
  p.frame.SetTimer(PD_TIMER_USERMSG, 1000, nullptr);
  p.opened = true;
  return true;
}

bool NewBox(std::istringstream& in) {
  std::string name;
  in >> name;
  CCabinet* box = g_peer->doc->m_pCon->RootCab()->CreateCab(name.c_str(), 0);
  if (!box) return false;
  g_peer->tree->BuildTree();
  Out("box " + std::to_string(box->ID()));
  return true;
}

bool Import(std::istringstream& in) {
  int box = 0;
  std::string folder;
  in >> box;
  std::getline(in >> std::ws, folder);
  CPicFileImport import(g_peer->doc->m_pCon);
  int count = import.CountFiles(folder.c_str(), 0);
  if (count <= 0) return false;
  import.Import(box, count, "", 0);
  return true;
}

// The pixels painted where an item's image is: the tree control puts it at
// the left end of the item's label rectangle, 20 pixels wide, before the text.
QImage PaintedIcon(const QImage& shot, CTreeCtrl& tree, HTREEITEM h) {
  CRect label;
  if (!h || !tree.GetItemRect(h, &label, TRUE)) return QImage();
  return shot.copy(label.left, label.top, 22, label.Height());
}

bool Mark(std::istringstream& in) {
  int box = 0, other = 0;
  in >> box >> other;
  CTreeCtrl& tree = g_peer->tree->GetTreeCtrl();
  HTREEITEM h = g_peer->tree->FindCabItem(box), o = g_peer->tree->FindCabItem(other);
  if (!h || !o) return false;
  int image = -1, selected = -1;
  tree.GetItemImage(h, image, selected);
  QWidget* w = static_cast<QWidget*>(AfxGetQWidget(tree.GetSafeHwnd()));
  if (!w) return false;
  QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage mine = PaintedIcon(shot, tree, h), theirs = PaintedIcon(shot, tree, o);
  if (mine.isNull() || theirs.isNull()) return false;
  Out("mark " + std::to_string(image) + " " + (mine != theirs ? "1" : "0"));
  return true;
}

void RunCommands(const char* until);

bool Sheet(std::istringstream& in) {
  int box = 0;
  long photo = 0;
  in >> box >> photo;
  CCabinet* cab = g_peer->doc->FindCab(box);
  if (!cab) return false;
  cab->Init();
  CArray<long, long&> ids;
  ids.Add(photo);
  bool opened = false;
  g_peer->hook.AnswerPropertySheet([&](CWnd* w) {
    opened = true;
    CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
    Out("sheet " + std::to_string(sheet ? sheet->InfoPage()->LockState() : -1));
    ReportShown();
    Out("done");
    g_peer->sheet = sheet;
    RunCommands("close");
    g_peer->sheet = nullptr;
    return IDCANCEL;
  });
  g_toolDialogs.ShowPicProp(&g_peer->frame, g_peer->doc, cab, ids, 0, 0, -1);
  return opened;
}

BOOL CALLBACK FindEdit(HWND h, LPARAM lp) {
  char name[16] = {};
  ::GetClassName(h, name, sizeof name);
  if (strcmp(name, "Edit") != 0) return TRUE;
  *reinterpret_cast<HWND*>(lp) = h;
  return FALSE;
}

bool Type(std::istringstream& in) {
  std::string field, text;
  in >> field;
  std::getline(in >> std::ws, text);
  if (!g_peer->sheet || !g_peer->sheet->InfoPage()) return false;
  CPpgPictImg* page = g_peer->sheet->InfoPage();
  CExGridCtrl& grid = page->Grid();
  int row = fieldgrid::FindFieldRow(grid, field.c_str());
  if (row <= 0 || !page->BeginEdit(row, 0)) return false;
  HWND edit = nullptr;
  ::EnumChildWindows(grid.GetSafeHwnd(), FindEdit, reinterpret_cast<LPARAM>(&edit));
  QWidget* w = edit ? static_cast<QWidget*>(AfxGetQWidget(edit)) : nullptr;
  if (!w) return false;
  const QString typed = QString::fromUtf8(win::ToUtf8(text.c_str()).c_str());
  for (QChar c : typed) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &release);
  }
  Out(std::string("typed ") + (LPCTSTR)grid.GetControlText());
  return true;
}

// A left click in the middle of the open sheet's OK button.
bool ClickOk() {
  if (!g_peer->sheet) return false;
  CWnd* ok = g_peer->sheet->GetDlgItem(IDOK);
  QWidget* w = ok ? static_cast<QWidget*>(AfxGetQWidget(ok->GetSafeHwnd())) : nullptr;
  if (!w) return false;
  CPpgPictImg* page = g_peer->sheet->InfoPage();
  Out(std::string("ok ") + (page && page->Picture() ? "1" : "0"));
  const QPointF at(w->width() / 2.0, w->height() / 2.0), global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
  Pump();
  return true;
}

bool Delete(std::istringstream& in) {
  int box = 0;
  in >> box;
  for (int i = 0; i < 4; i++) g_peer->hook.AnswerMessageBox([](const std::string&) { return IDYES; });
  g_peer->doc->DeleteCab(box, 1);
  Out(std::string("deleted ") + (g_peer->doc->FindCab(box) ? "0" : "1"));
  return true;
}

// The box chosen in the tree and the box deletion command given, as the
// menu or its key gives it: refused while the command is disabled.
bool DeleteCommand(std::istringstream& in) {
  int box = 0;
  in >> box;
  g_peer->tree->SelectCab(box);
  // The idle pass after the click comes before the key.
  Pump();
  for (int i = 0; i < 4; i++) g_peer->hook.AnswerMessageBox([](const std::string&) { return IDYES; });
  CCmdUI state;
  state.m_nID = ID_DEL_CAB;
  g_peer->doc->OnCmdMsg(ID_DEL_CAB, CN_UPDATE_COMMAND_UI, &state, nullptr);
  if (state.m_bEnabled) g_peer->doc->OnCmdMsg(ID_DEL_CAB, CN_COMMAND, nullptr, nullptr);
  Out(std::string("deleted ") + (g_peer->doc->FindCab(box) ? "0" : "1"));
  return true;
}

// Every photo of the box shown moved to the trash box, as the delete key does.
bool Trash(std::istringstream&) {
  for (int i = 0; i < 4; i++) g_peer->hook.AnswerMessageBox([](const std::string&) { return IDYES; });
  g_peer->view->SelectAllPictures();
  g_peer->view->DeleteSelectedPictures(FALSE);
  Out("trashed " + std::to_string(g_peer->view->GetPictureCount()));
  return true;
}

// A key pressed and released on the thumbnails, then the program's loop.
bool ThumbKey(std::istringstream& in) {
  std::string pressed;
  in >> pressed;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  if (pressed.rfind("ctrl+", 0) == 0) {
    mods = Qt::ControlModifier;
    pressed = pressed.substr(5);
  }
  int key = 0;
  QString text;
  if (pressed == "delete") {
    key = Qt::Key_Delete;
  } else if (pressed.size() == 1 && pressed[0] >= 'a' && pressed[0] <= 'z') {
    key = Qt::Key_A + (pressed[0] - 'a');
    text = mods ? QString(QChar(pressed[0] - 'a' + 1)) : QString(QChar(pressed[0]));
  } else {
    return false;
  }
  QWidget* w = static_cast<QWidget*>(AfxGetQWidget(g_peer->view->m_thumbs.GetSafeHwnd()));
  if (!w) return false;
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
  Pump();
  return true;
}

void RunCommands(const char* until) {
  std::string line;
  while (NextLine(line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (until && cmd == until) return;
    bool ok = true;
    if (cmd == "login") {
      ok = Login(in);
    } else if (cmd == "newcon") {
      ok = NewConstruction(in);
    } else if (cmd == "open") {
      ok = Open(in);
    } else if (cmd == "newbox") {
      ok = NewBox(in);
    } else if (cmd == "select") {
      int box = 0;
      in >> box;
      g_peer->tree->SelectCab(box);
      ok = g_peer->doc->m_nCurCab == box;
    } else if (cmd == "import") {
      ok = Import(in);
    } else if (cmd == "sheet") {
      // Answered while the sheet is open; what follows answers "close".
      ok = Sheet(in);
    } else if (cmd == "delete") {
      ok = Delete(in);
    } else if (cmd == "delcmd") {
      ok = DeleteCommand(in);
    } else if (cmd == "trash") {
      ok = Trash(in);
    } else if (cmd == "current") {
      Out("current " + std::to_string(g_peer->doc->m_nCurCab));
    } else if (cmd == "view") {
      Out("view " + std::to_string(g_peer->view->GetCurrentCabID()) + " " +
          std::to_string(g_peer->view->GetPictureCount()));
    } else if (cmd == "tree") {
      int box = 0;
      in >> box;
      Out(std::string("tree ") + (g_peer->tree->FindCabItem(box) ? "1" : "0"));
    } else if (cmd == "mark") {
      ok = Mark(in);
    } else if (cmd == "type") {
      ok = Type(in);
    } else if (cmd == "key") {
      for (int i = 0; i < 2; i++) g_peer->hook.AnswerMessageBox([](const std::string&) { return IDOK; });
      ok = ThumbKey(in);
    } else if (cmd == "ok") {
      ok = ClickOk();
    } else if (cmd == "wait") {
      int ms = 0;
      in >> ms;
      for (int i = 0; i < ms / 20 && !WindowGone(); i++) {
        Pump();
        usleep(20000);
      }
    } else {
      ok = false;
    }
    ReportShown();
    if (WindowGone()) {
      if (!g_peer->ended) Out("ended");
      g_peer->ended = true;
      return;
    }
    // Answers a command did not use are dropped with it.
    if (g_peer->hook.PendingAnswers()) {
      g_peer->hook.Clear();
      g_peer->shown = 0;
    }
    Out(ok ? "done" : "fail " + cmd);
  }
}

}  // namespace

int main() {
  if (!AfxWinInit()) return 2;
  InstallProgramDialogs();
  MainOption.m_bTrashCheck = 0;
  MainOption.m_bMoveCheck = 0;
  Peer peer;
  g_peer = &peer;
  RunCommands(nullptr);
  // The end of the input ends the user's session as closing the program does.
  if (peer.doc) {
    peer.doc->CloseConstruction(0);
    if (peer.docs) peer.docs->RemoveDocument(peer.doc);
  }
  if (peer.frame.GetSafeHwnd()) {
    peer.frame.KillTimer(PD_TIMER_USERMSG);
    peer.frame.DestroyWindow();
  }
  delete peer.doc;
  if (g_pDBSystem) {
    g_pDBSystem->Exit();
    delete g_pDBSystem;
    g_pDBSystem = nullptr;
  }
  g_peer = nullptr;
  return 0;
}
