// Drag and drop over Qt's drag objects and drop events, and the test hook's
// scripted drags.
#include "internal.h"

#include <afxole.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>

#include <cstring>
#include <map>

using namespace afxq;

namespace {

// Maps a window to the drop target registered for it. The pointers are not owned: Register enters
// them, and Revoke, which the target's destructor also calls, takes them out.
std::map<HWND, COleDropTarget*>& Targets() {
  static std::map<HWND, COleDropTarget*> targets;
  return targets;
}

// An empty string still gets a block of one byte, so a null result means a failed allocation and
// not missing data.
HGLOBAL NewBlock(const std::string& bytes) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!h) return nullptr;
  if (void* p = ::GlobalLock(h)) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(h);
  }
  return h;
}

}  // namespace

namespace afxq {

// A file drop list (DROPFILES header, names ended by a zero, one more zero)
// to the files' URLs, and back.
QList<QUrl> UrlsOfDropFiles(const std::string& block) {
  QList<QUrl> urls;
  // The header takes 20 bytes: the offset of the names at 0, the flag for wide names at 16. A
  // shorter block gives an empty list.
  if (block.size() < 20) return urls;
  DWORD offset = 0, wide = 0;
  std::memcpy(&offset, block.data(), 4);
  std::memcpy(&wide, block.data() + 16, 4);
  // The names must start behind the header and inside the block, or the loop below would read
  // header fields as names or run past the end.
  if (offset < 20 || offset >= block.size()) return urls;
  size_t at = offset;
  while (at < block.size()) {
    std::string winPath;
    if (wide) {
      std::u16string name;
      // Wide names are read a pair of bytes at a time, low byte first, so 41 00 becomes 0x0041.
      // The test on at + 1 keeps an odd last byte from being read as half a pair.
      for (; at + 1 < block.size(); at += 2) {
        char16_t c = (char16_t)((unsigned char)block[at] | ((unsigned char)block[at + 1] << 8));
        if (!c) break;
        name += c;
      }
      at += 2;
      winPath = win::FromUtf8(win::Utf16ToUtf8(name));
    } else {
      size_t end = block.find('\0', at);
      // A name without its closing zero runs to the end of the block; at then lies past the end
      // and the outer loop stops.
      if (end == std::string::npos) end = block.size();
      winPath = block.substr(at, end - at);
      at = end + 1;
    }
    // An empty name is the extra zero that closes the list. Bytes behind it are ignored, which
    // matters because GlobalSize may report more than was asked for.
    if (winPath.empty()) break;
    std::string linux = win::ToLinuxPath(winPath.c_str());
    if (!linux.empty()) urls << QUrl::fromLocalFile(QString::fromStdString(linux));
  }
  return urls;
}

// Writes wide names and skips URLs that are not local files. One Windows path of 4 characters
// takes 4 + 1 + 1 units, 12 bytes, so the block has 32; with no local file it has 22, which
// UrlsOfDropFiles reads back as an empty list.
std::string DropFilesOfUrls(const QList<QUrl>& urls) {
  std::u16string names;
  for (const QUrl& u : urls) {
    if (!u.isLocalFile()) continue;
    std::string win = win::ToWindowsPath(u.toLocalFile().toStdString());
    QString q = Q(win.c_str());
    names += std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), (size_t)q.size());
    names += u'\0';
  }
  names += u'\0';
  std::string block(20, '\0');
  DWORD offset = 20, wide = 1;
  std::memcpy(&block[0], &offset, 4);
  std::memcpy(&block[16], &wide, 4);
  for (char16_t c : names) {
    block += (char)(c & 0xFF);
    block += (char)(c >> 8);
  }
  return block;
}

}  // namespace afxq

namespace {

// The data of a drag started in this process.
class CachedSource : public COleDataObject::Source {
 public:
  // Keeps the pointer and copies nothing, so the data source must outlive this object.
  explicit CachedSource(const COleDataSource* s) : m_source(s) {}
  bool Has(UINT cf) const override {
    for (auto& e : m_source->Data())
      if (e.first == cf) return true;
    return false;
  }
  bool Get(UINT cf, std::string& bytes) const override {
    for (auto& e : m_source->Data())
      if (e.first == cf) {
        bytes = e.second;
        return true;
      }
    return false;
  }

 private:
  const COleDataSource* m_source;
};

// What the target read of a drag while it moved, by format. A drag from
// another process may answer nothing more once it was dropped (the X server's
// drop data comes back empty), so the drop falls back on the bytes the
// target saw over the window.
using DragBytes = std::map<UINT, std::string>;

// The data of a drag as Qt delivers it (from this or another process).
class MimeSource : public COleDataObject::Source {
 public:
  // Neither pointer is owned. Without a map in seen, as AttachMimeData makes it, there are no
  // remembered bytes to fall back on.
  explicit MimeSource(const QMimeData* md, DragBytes* seen = nullptr) : m_md(md), m_seen(seen) {}
  bool Has(UINT cf) const override {
    if (!m_md) return false;
    if (cf == CF_HDROP) return m_md->hasUrls();
    if (cf == CF_TEXT) return m_md->hasText();
    return !MimeOf(cf).isEmpty();
  }
  bool Get(UINT cf, std::string& bytes) const override {
    // Has also covers a null m_md, which the code below and MimeOf dereference without a test of
    // their own.
    if (!Has(cf)) return false;
    if (cf == CF_HDROP) {
      bytes = DropFilesOfUrls(m_md->urls());
    } else if (cf == CF_TEXT) {
      bytes = AS(m_md->text());
      // The terminating zero counts as part of CF_TEXT data, so "abc" gives 4 bytes.
      bytes += '\0';
    } else {
      QByteArray b = m_md->data(MimeOf(cf));
      bytes.assign(b.constData(), (size_t)b.size());
      // Bytes that arrive are remembered under their format; if none arrive, those from an earlier
      // read in the same drag are used. A target that read 10 bytes during a move thus gets the
      // same 10 at the drop, even if the drop delivers nothing.
      if (m_seen) {
        auto seen = m_seen->find(cf);
        if (!bytes.empty())
          (*m_seen)[cf] = bytes;
        else if (seen != m_seen->end())
          bytes = seen->second;
      }
    }
    // True means that the format is offered. The bytes may still be empty if nothing came and
    // nothing was remembered.
    return true;
  }

 private:
  // The type that carries a registered format. Format names are not
  // case-sensitive, so another process may have registered the same format
  // in other letters.
  QString MimeOf(UINT cf) const {
    QString mime = MimeOfFormat(cf);
    if (mime.isEmpty()) return mime;
    for (const QString& offered : m_md->formats())
      if (offered.compare(mime, Qt::CaseInsensitive) == 0) return offered;
    return QString();
  }

  const QMimeData* m_md;
  // Points at the filter's map, which outlives the source made for a single event. Get is const
  // but still writes to the map through this pointer.
  DragBytes* m_seen;
};

Qt::DropActions ActionsOf(DWORD effects) {
  Qt::DropActions a;
  if (effects & DROPEFFECT_COPY) a |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) a |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) a |= Qt::LinkAction;
  return a;
}

// Picks one action where several bits are set, move before copy before link: copy and move
// together (1 | 2) give MoveAction.
Qt::DropAction ActionOf(DROPEFFECT e) {
  if (e & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (e & DROPEFFECT_COPY) return Qt::CopyAction;
  if (e & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

DROPEFFECT EffectOf(Qt::DropAction a) {
  switch (a) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
  }
}

DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  DWORD k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

// The window's drop events, handed to its drop target.
class DropFilter : public QObject {
 public:
  // The target is not owned and must outlive the filter; its destructor calls Revoke, which
  // removes the filter while the window exists.
  DropFilter(COleDropTarget* t, HWND h) : m_target(t), m_hWnd(h) {}
  bool eventFilter(QObject*, QEvent* e) override {
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        // A new drag starts with nothing remembered, so bytes of an earlier one cannot turn up in
        // it.
        if (e->type() == QEvent::DragEnter) m_seen.clear();
        MimeSource src(d->mimeData(), &m_seen);
        // Both the source and the data object live on the stack for this one event, so a target
        // must not keep the pointer it is given.
        COleDataObject obj(&src);
        CPoint pt(d->position().toPoint().x(), d->position().toPoint().y());
        DWORD keys = KeyState(d->buttons(), d->modifiers());
        DROPEFFECT eff = e->type() == QEvent::DragEnter ? m_target->OnDragEnter(wnd, &obj, keys, pt)
                                                        : m_target->OnDragOver(wnd, &obj, keys, pt);
        // On entering, the answer of OnDragOver replaces that of OnDragEnter. A target that
        // overrides just OnDragOver would otherwise be refused here, since the base OnDragEnter
        // returns DROPEFFECT_NONE.
        if (e->type() == QEvent::DragEnter) eff = m_target->OnDragOver(wnd, &obj, keys, pt);
        // The scroll bit is no operation of its own; without it m_last can be handed to the drop
        // as the chosen effect.
        m_last = eff & ~DROPEFFECT_SCROLL;
        Qt::DropAction a = ActionOf(m_last);
        if (a != Qt::IgnoreAction && (d->possibleActions() & a)) {
          d->setDropAction(a);
          d->accept();
        } else if (e->type() == QEvent::DragEnter) {
          // The target is asked again at every move.
          d->setDropAction(Qt::IgnoreAction);
          // Qt sends moves to a widget only after it accepted the enter event, so a refusal at
          // this point is an accepted event with IgnoreAction.
          d->accept();
        } else {
          d->ignore();
        }
        return true;
      }
      case QEvent::DragLeave:
        m_seen.clear();
        m_target->OnDragLeave(wnd);
        return true;
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        MimeSource src(d->mimeData(), &m_seen);
        COleDataObject obj(&src);
        CPoint pt(d->position().toPoint().x(), d->position().toPoint().y());
        DROPEFFECT eff = m_target->OnDropEx(wnd, &obj, m_last, m_last, pt);
        // A result of -1 means that OnDropEx did not handle the drop, as in the base class. OnDrop
        // is asked then, and its yes or no becomes the effect of the last move or none.
        if (eff == (DROPEFFECT)-1) eff = m_target->OnDrop(wnd, &obj, m_last, pt) ? m_last : DROPEFFECT_NONE;
        d->setDropAction(ActionOf(eff));
        d->accept();
        m_seen.clear();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  COleDropTarget* m_target;
  HWND m_hWnd;
  DROPEFFECT m_last = DROPEFFECT_NONE;
  // Kept here because a MimeSource lasts for one event, while the bytes must survive from the
  // moves to the drop.
  DragBytes m_seen;
};

// A scroll area receives its drag events on the viewport. Register and Revoke both go through this
// function, so the filter is removed from the widget it was installed on.
QWidget* DropWidget(HWND h) {
  QWidget* w = WidgetOf(h);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

// A drag answered by the test script: enter and over at the script's point,
// then the drop where the target allowed one.
DROPEFFECT ScriptedDrag(AfxTestHook* hook, COleDataSource* source, DWORD allowed, COleDropSource* dropSource) {
  // Calls the target directly, without Qt events. A record goes to the hook on each path, also
  // when the script has no answer or the window has no target; both of these return
  // DROPEFFECT_NONE.
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::DragDrop;
  HWND h = nullptr;
  POINT pt = {0, 0};
  DWORD keys = 0;
  DROPEFFECT result = DROPEFFECT_NONE;
  COleDropTarget* target = nullptr;
  if (!hook->TakeDragAnswer(h, pt, keys)) {
    rec.unanswered = true;
  } else if ((target = COleDropTarget::FromWindow(h)) != nullptr) {
    CWnd* wnd = CWnd::FromHandle(h);
    CachedSource src(source);
    COleDataObject obj(&src);
    target->OnDragEnter(wnd, &obj, keys, CPoint(pt));
    // Effects the source does not allow are masked out: an answer of move (2) with only copy (1)
    // allowed gives 0, and the target gets OnDragLeave in place of a drop.
    DROPEFFECT over = target->OnDragOver(wnd, &obj, keys, CPoint(pt)) & allowed;
    if (dropSource) dropSource->GiveFeedback(over);
    rec.type = over;
    if (over != DROPEFFECT_NONE) {
      DROPEFFECT eff = target->OnDropEx(wnd, &obj, over, allowed, CPoint(pt));
      if (eff == (DROPEFFECT)-1) eff = target->OnDrop(wnd, &obj, over, CPoint(pt)) ? over : DROPEFFECT_NONE;
      result = eff;
    } else {
      target->OnDragLeave(wnd);
    }
    if (CWnd::Impl* w = ImplOf(h)) rec.text = w->className;
  }
  rec.result = (int)result;
  hook->Record(rec);
  return result;
}

}  // namespace

// ---- COleDataObject ---------------------------------------------------------------------

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, void*) {
  return m_pSource && m_pSource->Has(cfFormat);
}

// Makes a new block at each call and keeps no hold on it, so freeing it is up to the caller. Null
// means no source, a format not offered or a failed allocation.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, void*) {
  std::string bytes;
  if (!m_pSource || !m_pSource->Get(cfFormat, bytes)) return nullptr;
  return NewBlock(bytes);
}

// m_pOwned keeps the new source alive and m_pSource points to it, so the two must change together.
// The mime data itself is not owned and must stay valid until Release or the next attach.
void COleDataObject::AttachMimeData(const QMimeData* pData) {
  m_pOwned = pData ? std::make_shared<MimeSource>(pData) : nullptr;
  m_pSource = m_pOwned.get();
}

void COleDataObject::Release() {
  m_pOwned.reset();
  m_pSource = nullptr;
}

// ---- COleDataSource ---------------------------------------------------------------------

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, void*) {
  // Takes over the block: its bytes are copied and it is freed, so the caller must not use the
  // handle afterwards.
  if (!hGlobal) return;
  std::string bytes;
  if (const void* p = ::GlobalLock(hGlobal)) {
    bytes.assign(static_cast<const char*>(p), ::GlobalSize(hGlobal));
    ::GlobalUnlock(hGlobal);
  }
  ::GlobalFree(hGlobal);
  // A format that is already cached has its bytes replaced, so the last call for it wins.
  for (auto& e : m_data)
    if (e.first == cfFormat) {
      e.second = bytes;
      return;
    }
  m_data.emplace_back(cfFormat, bytes);
}

namespace {
AfxDragRecord g_lastDrag;

// Copies the bytes and leaves the block to its owner, unlike CacheGlobalData. A null handle gives
// an empty string.
std::string BytesOfBlock(HGLOBAL hGlobal) {
  std::string bytes;
  if (const void* p = hGlobal ? ::GlobalLock(hGlobal) : nullptr) {
    bytes.assign(static_cast<const char*>(p), ::GlobalSize(hGlobal));
    ::GlobalUnlock(hGlobal);
  }
  return bytes;
}
}  // namespace

// The reference is to the one global record, which the next DoDragDrop overwrites; copy it to
// compare two drags.
const AfxDragRecord& AfxGetLastDrag() { return g_lastDrag; }

std::vector<std::string> COleDataSource::FilesOfDropBlock(HGLOBAL hGlobal) {
  std::vector<std::string> files;
  for (const QUrl& u : UrlsOfDropFiles(BytesOfBlock(hGlobal))) files.push_back(u.toLocalFile().toStdString());
  return files;
}

// The caller owns the result. Formats for which MimeOfFormat has no type are left out.
QMimeData* COleDataSource::CreateMimeData() const {
  auto* md = new QMimeData;
  for (auto& e : m_data) {
    if (e.first == CF_HDROP) {
      md->setUrls(UrlsOfDropFiles(e.second));
    } else if (e.first == CF_TEXT) {
      // Reading as a C string stops at the first zero, so neither the terminator nor spare bytes
      // of the block get into the text.
      md->setText(Q(e.second.c_str()));
    } else {
      QString mime = MimeOfFormat(e.first);
      if (!mime.isEmpty()) md->setData(mime, QByteArray(e.second.data(), (int)e.second.size()));
    }
  }
  return md;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT, COleDropSource* pDropSource) {
  // Remember what this drag offers, whoever answers it.
  AfxDragRecord rec;
  rec.drags = g_lastDrag.drags + 1;
  for (auto& e : m_data)
    if (e.first == CF_HDROP)
      for (const QUrl& u : UrlsOfDropFiles(e.second)) {
        rec.files.push_back(u.toLocalFile().toStdString());
        rec.uriList += u.toString(QUrl::FullyEncoded).toStdString() + "\r\n";
      }
  // Stored before the drag runs, so code called during the drag already sees this record.
  g_lastDrag = rec;
  if (AfxTestHook* hook = AfxTestHook::Current()) return ScriptedDrag(hook, this, dwEffects, pDropSource);
  EnsureApplication();
  QMimeData* md = CreateMimeData();
  QObject* owner = QApplication::activeWindow();
  if (!owner) owner = QApplication::instance();
  QDrag drag(owner);
  // QDrag takes ownership of the mime data, which is why it is not deleted here.
  drag.setMimeData(md);
  Qt::DropAction done = drag.exec(ActionsOf(dwEffects));
  return EffectOf(done);
}

// ---- COleDropSource ---------------------------------------------------------------------

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) {
  if (bEscapePressed) return DRAGDROP_S_CANCEL;
  // The drag goes on while the left or right button is down, and drops once both are up.
  return (dwKeyState & (MK_LBUTTON | MK_RBUTTON)) ? 0 : DRAGDROP_S_DROP;
}
SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }
BOOL COleDropSource::OnBeginDrag(CWnd*) { return TRUE; }

// ---- COleDropTarget ---------------------------------------------------------------------

COleDropTarget::COleDropTarget() : m_pWnd(nullptr), m_hWnd(nullptr), m_pFilter(nullptr) {}
COleDropTarget::~COleDropTarget() { Revoke(); }

COleDropTarget* COleDropTarget::FromWindow(HWND hWnd) {
  auto it = Targets().find(hWnd);
  return it == Targets().end() ? nullptr : it->second;
}

BOOL COleDropTarget::Register(CWnd* pWnd) {
  // A target serves one window at a time; a second Register fails until Revoke has cleared m_hWnd.
  if (!pWnd || !pWnd->GetSafeHwnd() || m_hWnd) return FALSE;
  m_pWnd = pWnd;
  m_hWnd = pWnd->GetSafeHwnd();
  Targets()[m_hWnd] = this;
  // Without a widget the registration still succeeds: FromWindow finds the target, but no Qt
  // events reach it.
  if (QWidget* w = DropWidget(m_hWnd)) {
    auto* filter = new DropFilter(this, m_hWnd);
    // As a child of the widget the filter is deleted along with it, which Revoke has to allow for.
    filter->setParent(w);
    w->setAcceptDrops(true);
    w->installEventFilter(filter);
    m_pFilter = filter;
  }
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  auto it = Targets().find(m_hWnd);
  // Another target may have registered for the same window since and replaced the entry; that one
  // must stay.
  if (it != Targets().end() && it->second == this) Targets().erase(it);
  // Once the window is gone, its widget has taken the filter with it, so m_pFilter is touched only
  // while the handle still has an Impl.
  if (ImplOf(m_hWnd) && m_pFilter) {
    auto* filter = static_cast<DropFilter*>(m_pFilter);
    if (QWidget* w = DropWidget(m_hWnd)) w->removeEventFilter(filter);
    delete filter;
  }
  m_pFilter = nullptr;
  m_hWnd = nullptr;
  m_pWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return (DROPEFFECT)-1; }
void COleDropTarget::OnDragLeave(CWnd*) {}
