// Drag sources: the offered blocks become MIME data of a Qt drag.
#include "internal.h"
#include <afxole.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <cstring>

#include "win/pathmap.h"

using namespace afxq;

namespace {
// Blocks cached by clipboard format stay owned by the data source until they are replaced or Empty
// frees them. DoDragDrop turns them into Qt MIME data and a record of the files and URIs offered.
// That record is stored before the checks that can refuse a drag, so AfxGetLastDrag reports the
// offer even when no drag ran.
AfxDragRecord g_lastDrag;

// The name of a registered clipboard format, empty for a standard one.
std::string FormatName(CLIPFORMAT format) {
  char name[256] = {0};
  if (format < 0xC000 || !::GetClipboardFormatName(format, name, sizeof name)) return std::string();
  return name;
}
}  // namespace

const AfxDragRecord& AfxGetLastDrag() { return g_lastDrag; }

COleDataSource::COleDataSource() {}
COleDataSource::~COleDataSource() { Empty(); }

// Takes ownership of a non-null hGlobal, so the caller must not free it afterwards. A second block
// for a format replaces the first, keeping one item per format.
void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, void*) {
  if (!hGlobal) return;
  for (Item& it : m_items)
    if (it.format == cfFormat) {
      ::GlobalFree(it.block);
      it.block = hGlobal;
      return;
    }
  m_items.push_back(Item{cfFormat, hGlobal});
}

void COleDataSource::Empty() {
  for (Item& it : m_items) ::GlobalFree(it.block);
  // Clearing the list keeps a later Empty, such as the destructor's, from freeing the blocks
  // twice.
  m_items.clear();
}

std::vector<std::string> COleDataSource::FilesOfDropBlock(HGLOBAL hGlobal) {
  std::vector<std::string> files;
  SIZE_T size = hGlobal ? ::GlobalSize(hGlobal) : 0;
  const char* base = size ? static_cast<const char*>(::GlobalLock(hGlobal)) : nullptr;
  if (!base) return files;
  DROPFILES df;
  if (size >= sizeof df) {
    memcpy(&df, base, sizeof df);
    // Names are read only inside the block, whatever its header claims.
    size_t at = df.pFiles;
    if (df.fWide) {
      while (at + 2 <= size) {
        std::u16string name;
        while (at + 2 <= size) {
          char16_t c;
          memcpy(&c, base + at, 2);
          at += 2;
          if (!c) break;
          name += c;
        }
        // An empty name is the second terminator that ends the list. A last name cut off by the
        // block's end is still kept here.
        if (name.empty()) break;
        std::string ansi = win::FromUtf16(name);
        files.push_back(win::ToLinuxPath(ansi.c_str()));
      }
    } else {
      while (at < size) {
        const char* s = base + at;
        size_t n = strnlen(s, size - at);
        // Unlike the wide branch, this drops a name with no terminator inside the block. With
        // pFiles 20 and a 4-character name, n is 4 and the next read starts at 25; a zero there
        // gives n = 0 and ends the list.
        if (n == 0 || at + n >= size) break;
        files.push_back(win::ToLinuxPath(std::string(s, n).c_str()));
        at += n + 1;
      }
    }
  }
  ::GlobalUnlock(hGlobal);
  return files;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT, void*) {
  auto* md = new QMimeData;
  AfxDragRecord rec;
  rec.drags = g_lastDrag.drags + 1;
  for (const Item& it : m_items) {
    if (it.format == CF_HDROP) {
      rec.files = FilesOfDropBlock(it.block);
      QList<QUrl> urls;
      for (const std::string& f : rec.files) urls.append(QUrl::fromLocalFile(QString::fromStdString(f)));
      md->setUrls(urls);
      for (const QUrl& u : urls) rec.uriList += u.toString(QUrl::FullyEncoded).toStdString() + "\r\n";
      continue;
    }
    std::string name = FormatName(it.format);
    SIZE_T size = ::GlobalSize(it.block);
    const char* p = static_cast<const char*>(::GlobalLock(it.block));
    if (p) {
      // The bytes are copied, so the block can be unlocked while the MIME data lives on. Standard
      // formats other than CF_HDROP and CF_TEXT have no name and are left out.
      QByteArray bytes(p, (int)size);
      if (it.format == CF_TEXT)
        md->setText(Q(std::string(p, strnlen(p, size)).c_str()));
      else if (!name.empty())
        md->setData(QStringLiteral("application/x-nx-") + Q(name.c_str()), bytes);
      ::GlobalUnlock(it.block);
    }
  }
  g_lastDrag = rec;
  EnsureApplication();
  bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                   QGuiApplication::platformName() == QLatin1String("minimal");
  if (AfxTestHook::IsInstalled() || offscreen || m_items.empty()) {
    delete md;
    return DROPEFFECT_NONE;
  }
  QWidget* source = QApplication::activeWindow();
  if (!source) source = QApplication::focusWidget();
  if (!source) {
    delete md;
    return DROPEFFECT_NONE;
  }
  QDrag drag(source);
  // The drag owns md from here on; the earlier returns had to delete it themselves.
  drag.setMimeData(md);
  Qt::DropActions actions;
  if (dwEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (dwEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (dwEffects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  Qt::DropAction done = drag.exec(actions, Qt::CopyAction);
  switch (done) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
  }
}
