// Menus (item lists behind HMENU handles, popups shown as Qt menus) and
// keyboard accelerator tables.
#include "internal.h"

#include <afxmenuchar.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtGui/QIcon>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <memory>

#include <map>
#include <mutex>
#include <set>

using namespace afxq;

namespace {

// An HMENU is the address of one of these, cast to the handle type. Items are held by value, so a
// reference into the list dies as soon as an item is inserted or erased.
struct MenuData {
  struct Item {
    UINT flags = 0;  // MF_* state and type, without MF_BYPOSITION
    // For a drop-down this is (UINT)-1, and the menu it opens is in sub.
    UINT id = 0;
    std::string text;
    // Belongs to this item: DestroyMenu and DeleteMenu destroy it too, while RemoveMenu leaves it
    // alive for the caller.
    HMENU sub = nullptr;
    HBITMAP image = nullptr;  // not owned
  };
  std::vector<Item> items;
  bool popup = false;
  // A position in items, not a command id; -1 means that no item is drawn bold.
  int defaultPos = -1;
};

// The live menus. A handle is valid exactly as long as its address is in this set, so creation and
// destruction must both go through it.
std::set<MenuData*>& Menus() {
  static std::set<MenuData*> s;
  return s;
}

// Looks the address up without reading through it, so a null, stale or foreign handle gives null
// instead of touching freed memory.
MenuData* M(HMENU h) {
  auto* m = reinterpret_cast<MenuData*>(h);
  return Menus().count(m) ? m : nullptr;
}

// The caller owns the new menu until it is appended to another one as a drop-down; DestroyMenu
// frees it.
HMENU NewMenu(bool popup) {
  auto* m = new MenuData;
  m->popup = popup;
  Menus().insert(m);
  return reinterpret_cast<HMENU>(m);
}

// Finds an item by command id (searching popups) or by position.
bool Locate(HMENU h, UINT uItem, UINT flags, MenuData** owner, size_t* index) {
  MenuData* m = M(h);
  if (!m) return false;
  // A position counts in this menu only; drop-downs are not entered.
  if (flags & MF_BYPOSITION) {
    if (uItem >= m->items.size()) return false;
    *owner = m;
    *index = uItem;
    return true;
  }
  // The menu's own commands come before nested ones, so an id used at both levels resolves to the
  // outer item. Drop-downs are passed over, since their id is just the (UINT)-1 filler.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!(m->items[i].flags & MF_POPUP) && m->items[i].id == uItem) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  // Depth first through the drop-downs. The owner returned is the menu that really holds the item,
  // so callers must change that one and not the handle they passed in. When nothing is found, both
  // outputs keep their old values.
  for (auto& it : m->items)
    if (it.sub && Locate(it.sub, uItem, flags, owner, index)) return true;
  return false;
}

MenuData::Item MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
  MenuData::Item it;
  // Callers pass the lookup mode and the new state in one word. Only type and state are stored:
  // MF_BYPOSITION | MF_GRAYED (0x401) becomes MF_GRAYED (0x1).
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) {
    // With MF_POPUP the id parameter carries a menu handle instead of a command.
    it.sub = reinterpret_cast<HMENU>(id);
    it.id = (UINT)-1;
  } else {
    it.id = (UINT)id;
  }
  // For bitmap and owner-drawn items the pointer is not text (it may be a handle or the program's
  // own data), so it must not be read as a string.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  return it;
}

// Appends the template's items to h, calling itself for each drop-down. The template is only read,
// and texts are copied into the items.
void BuildFromTemplate(HMENU h, const rc::MenuItem* items, int count, bool extended) {
  for (int i = 0; i < count; ++i) {
    const rc::MenuItem& src = items[i];
    UINT flags = src.flags;
    if (extended) {
      // MENUEX: MFT_* type and MFS_* state bits.
      UINT f = 0;
      if (flags & MF_SEPARATOR) f |= MF_SEPARATOR;
      if (flags & MFS_GRAYED) f |= MF_GRAYED;
      if (flags & MF_CHECKED) f |= MF_CHECKED;
      if (flags & (MF_MENUBREAK | MF_MENUBARBREAK)) f |= flags & (MF_MENUBREAK | MF_MENUBARBREAK);
      // Bits not translated above are dropped, MF_POPUP among them, so an extended item becomes a
      // drop-down only through its children.
      flags = f;
    }
    if (src.childCount > 0 || (flags & MF_POPUP)) {
      // The nested menu is filled first and then handed to h, which owns it from the append on.
      HMENU sub = NewMenu(true);
      BuildFromTemplate(sub, src.children, src.childCount, extended);
      // The separator bit has to go: with it MakeItem would drop the text and FillQMenu would draw
      // a line instead of a drop-down.
      AppendMenu(h, (flags | MF_POPUP) & ~MF_SEPARATOR, (UINT_PTR)sub, src.text);
    } else {
      AppendMenu(h, flags, src.id, src.text);
    }
  }
}

// A character typed into an open menu that is no item's mnemonic goes to
// the menu's owner window as WM_MENUCHAR, and its answer decides what the
// menu does: nothing (a beep), close, choose or highlight an item. The
// mnemonics themselves stay Qt's, matched as Qt matches them.
class MenuCharFilter : public QObject {
 public:
  // The filter is a child of the menu and is deleted with it. WatchMenuChars finds it again by the
  // object name set here.
  MenuCharFilter(QMenu* menu, HWND owner, HMENU h) : QObject(menu), m_menu(menu), m_owner(owner), m_h(h) {
    setObjectName("afxMenuChar");
    menu->installEventFilter(this);
  }
  void Reset(HWND owner, HMENU h) {
    m_owner = owner;
    m_h = h;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Returning false passes the event on to the menu, so whatever is not handled here keeps Qt's
    // own behaviour. The owner is looked up on each key because it may be gone while the menu is
    // open.
    if (o != m_menu || e->type() != QEvent::KeyPress || !m_owner || !ImplOf(m_owner)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = k->text();
    // Only a single printable character that is no mnemonic goes to the owner; space, arrows,
    // Return and the like stay with the menu.
    if (text.size() != 1 || !text[0].isPrint() || text[0].isSpace() || IsMnemonic(text[0])) return false;
    // The character in the program's code page: one byte, or a lead and a
    // trail byte in the character's word.
    const std::string ch = AS(text);
    // Bytes 0x82 and 0xA0 give 0x82A0. Any other length gives 0, and the key is left to Qt.
    UINT nChar = ch.size() == 1 ? (BYTE)ch[0] : ch.size() == 2 ? ((UINT)(BYTE)ch[0] << 8 | (BYTE)ch[1]) : 0;
    if (!nChar) return false;
    // The owner's handler may delete the menu during the send; the guarded pointer then turns
    // null.
    QPointer<QMenu> menu(m_menu);
    LRESULT r = ::SendMessage(m_owner, WM_MENUCHAR, MAKEWPARAM(nChar, MF_POPUP), (LPARAM)m_h);
    // This filter was a child of the deleted menu and is gone as well, so no member may be touched
    // from here on.
    if (!menu) return true;
    const QList<QAction*> actions = menu->actions();
    // The low word of the answer is an item position, the high word the MNC_ code. The position
    // fits the action list because FillQMenu adds exactly one action per item, separators
    // included.
    const int pos = LOWORD(r);
    QAction* a = pos < actions.size() && !actions[pos]->isSeparator() && actions[pos]->isVisible() ? actions[pos]
                                                                                                  : nullptr;
    switch (HIWORD(r)) {
      case MNC_CLOSE:
        menu->close();
        break;
      case MNC_EXECUTE:
      case MNC_SELECT:
        // A position past the end, or one of a separator or hidden item, selects nothing, but the
        // key still counts as handled.
        if (!a) break;
        menu->setActiveAction(a);
        // Chosen as the keyboard chooses the highlighted item: a command
        // runs and the menus close, a drop-down opens.
        if (HIWORD(r) == MNC_EXECUTE && a->isEnabled() && menu->activeAction() == a) {
          // This key has no text, so it passes through this same filter untouched and reaches the
          // menu.
          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
          QCoreApplication::sendEvent(menu, &enter);
        }
        break;
      default:
        QApplication::beep();
        break;
    }
    return true;
  }

 private:
  // Compares without case. Qt reports the mnemonic of "&File" as Alt+F; the mask cuts off the
  // modifier bits and leaves 0x46, which equals the upper-cased 'f' that was typed.
  bool IsMnemonic(QChar c) const {
    const ushort up = c.toUpper().unicode();
    for (QAction* a : m_menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      QKeySequence seq = QKeySequence::mnemonic(a->text());
      if (!seq.isEmpty() && (seq[0].toCombined() & 0xffff) == up) return true;
    }
    return false;
  }

  QMenu* m_menu;
  HWND m_owner;
  HMENU m_h;
};

void WatchMenuChars(QMenu* q, HWND owner, HMENU h) {
  // A menu bar drop-down is refilled each time it opens while its QMenu stays, so an existing
  // filter gets the new owner and handle instead of a second one being installed. Only direct
  // children count, because nested menus are children too and carry filters of their own.
  if (auto* f = q->findChild<QObject*>("afxMenuChar", Qt::FindDirectChildrenOnly))
    static_cast<MenuCharFilter*>(f)->Reset(owner, h);
  else
    new MenuCharFilter(q, owner, h);
}

// Adds the items of h to q without clearing it first. The one ids map is shared by all nested
// levels, so a command chosen at any depth can be looked up in it. Separators and drop-downs get
// no entry. Texts, states and images are copied, so later changes to h show only after another
// fill.
void FillQMenu(QMenu* q, HMENU h, std::map<QAction*, UINT>& ids, HWND owner) {
  MenuData* m = M(h);
  if (!m) return;
  WatchMenuChars(q, owner, h);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuData::Item& it = m->items[i];
    if (it.flags & MF_SEPARATOR) {
      q->addSeparator();
      continue;
    }
    // "&F" mnemonics stay; a tab separates the shortcut text.
    QString text = Q(it.text.c_str());
    if (it.sub) {
      QMenu* sub = q->addMenu(text);
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      FillQMenu(sub, it.sub, ids, owner);
      continue;
    }
    QAction* a = q->addAction(text);
    if (it.image)
      if (QImage* img = BitmapImage(it.image)) {
        // Tool bar art keeps magenta as its transparent colour.
        QImage icon = img->convertToFormat(QImage::Format_ARGB32);
        // Works on a 32-bit copy, so the program's bitmap stays as it is. The comparison ignores
        // alpha: 0xFFFF00FF becomes 0, fully transparent.
        for (int y = 0; y < icon.height(); ++y) {
          auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
          for (int x = 0; x < icon.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
        }
        a->setIcon(QIcon(QPixmap::fromImage(icon)));
      }
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if ((int)i == m->defaultPos) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    // Callers use this entry to turn the chosen action back into its command id.
    ids[a] = it.id;
  }
}

// An HACCEL is the address of one of these, and is valid while it is in Accels(), as with menus.
struct AccelData {
  std::vector<ACCEL> entries;
};
std::set<AccelData*>& Accels() {
  static std::set<AccelData*> s;
  return s;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName) {
  const rc::MenuTemplate* t = rc::FindMenu(hInstance, lpMenuName);
  // A module without the menu falls back to the lookup with a null instance.
  if (!t && hInstance) t = rc::FindMenu(nullptr, lpMenuName);
  if (!t) return nullptr;
  HMENU h = NewMenu(false);
  BuildFromTemplate(h, t->items, t->itemCount, t->extended);
  return h;
}

// Frees the menu and everything below it. A drop-down must therefore hang in one menu only, and
// one that is to survive has to be taken out with RemoveMenu first. Bitmaps of the items are left
// to their owner.
BOOL DestroyMenu(HMENU hMenu) {
  MenuData* m = M(hMenu);
  if (!m) return FALSE;
  for (auto& it : m->items)
    if (it.sub) DestroyMenu(it.sub);
  // Out of the registry before the memory is freed, so the handle fails M() from now on.
  Menus().erase(m);
  delete m;
  return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuData* m = M(hMenu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuData* m = M(hMenu);
  if (!m) return FALSE;
  // Position (UINT)-1 is the usual way to say "at the end".
  if (uPosition == (UINT)-1 && (uFlags & MF_BYPOSITION)) return AppendMenu(hMenu, uFlags, uIDNewItem, lpNewItem);
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uPosition, uFlags, &owner, &index)) {
    // An unknown command id is an error, but a position past the end appends: position 9 in a menu
    // of three items adds a fourth.
    if (!(uFlags & MF_BYPOSITION)) return FALSE;
    return AppendMenu(hMenu, uFlags, uIDNewItem, lpNewItem);
  }
  // By command id the new item goes in front of the found one, in whichever nested menu that one
  // lives.
  owner->items.insert(owner->items.begin() + (long)index, MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  // The item is replaced as a whole: check and greying must be given again in uFlags, and a bitmap
  // has to be set again.
  owner->items[index] = MakeItem(uFlags, uIDNewItem, lpNewItem);
  return TRUE;
}

// Takes the item out but keeps its drop-down alive; whoever holds that handle has to destroy it or
// append it elsewhere.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + (long)index);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  // Read before the erase, which destroys the item.
  HMENU sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + (long)index);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  MenuData* m = M(hMenu);
  if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return nullptr;
  return m->items[(size_t)nPos].sub;
}

BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  // Only the handle is kept, and the image is read when the menu is filled, so the bitmap must
  // live as long as the item uses it.
  owner->items[index].image = hBitmapUnchecked;
  return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
  MenuData* m = M(hMenu);
  return m ? (int)m->items.size() : -1;
}

// (UINT)-1 stands for both a bad position and a drop-down; a separator gives 0.
UINT GetMenuItemID(HMENU hMenu, int nPos) {
  MenuData* m = M(hMenu);
  if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return (UINT)-1;
  const auto& it = m->items[(size_t)nPos];
  if (it.sub) return (UINT)-1;
  return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uId, uFlags, &owner, &index)) return (UINT)-1;
  const auto& it = owner->items[index];
  UINT state = it.flags & ~MF_POPUP;
  // A drop-down also reports its item count in the second byte: greyed with three items gives
  // 0x311 (3 << 8, MF_POPUP 0x10, MF_GRAYED 0x1). Lookup by command skips drop-downs, so this
  // needs MF_BYPOSITION.
  if (it.sub) state |= (UINT)GetMenuItemCount(it.sub) << 8 | MF_POPUP;
  return state;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uIDItem, flags, &owner, &index)) {
    if (lpString && cchMax > 0) *lpString = 0;
    return 0;
  }
  const std::string& t = owner->items[index].text;
  // Without a buffer the full length is returned, not counting the terminator; the CString
  // overload sizes its buffer this way.
  if (!lpString || cchMax <= 0) return (int)t.size();
  // Leaves room for the terminator: "Open" with cchMax 3 gives "Op" and returns 2.
  int n = std::min((int)t.size(), cchMax - 1);
  memcpy(lpString, t.data(), (size_t)n);
  lpString[n] = 0;
  return n;
}

UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uIDEnableItem, uEnable, &owner, &index)) return (UINT)-1;
  UINT& f = owner->items[index].flags;
  UINT old = f & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is zero, so both bits are cleared first and then taken from uEnable, which also
  // carries the lookup mode. The previous state is returned.
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(hMenu, uIDCheckItem, uCheck, &owner, &index)) return (DWORD)-1;
  UINT& f = owner->items[index].flags;
  DWORD old = f & MF_CHECKED;
  // MF_UNCHECKED is zero, so a call without MF_CHECKED clears the mark.
  f = (f & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  MenuData* m = M(hmenu);
  if (!m) return FALSE;
  bool found = false;
  if (flags & MF_BYPOSITION) {
    // Stops at the end of the menu, so a range that is too long is cut off.
    for (UINT i = first; i <= last && i < m->items.size(); ++i) {
      UINT& f = m->items[i].flags;
      f = (i == check) ? (f | MF_CHECKED) : (f & ~MF_CHECKED);
      found |= i == check;
    }
  } else {
    for (UINT id = first; id <= last; ++id) {
      MenuData* owner = nullptr;
      size_t index = 0;
      // Gaps in the id range are normal and skipped; items in nested menus are reached as well.
      if (!Locate(hmenu, id, MF_BYCOMMAND, &owner, &index)) continue;
      UINT& f = owner->items[index].flags;
      f = (id == check) ? (f | MF_CHECKED) : (f & ~MF_CHECKED);
      found |= id == check;
    }
  }
  // False when the item to check was not in the range or not in the menu; the others have lost
  // their marks even then.
  return found;
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  MenuData* m = M(hMenu);
  if (!m) return FALSE;
  if (uItem == (UINT)-1) {
    m->defaultPos = -1;
    return TRUE;
  }
  if (fByPos) {
    if (uItem >= m->items.size()) return FALSE;
    m->defaultPos = (int)uItem;
    return TRUE;
  }
  // Searches this menu alone, since the stored value is a position in it. The first item with the
  // id wins.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].id == uItem) {
      m->defaultPos = (int)i;
      return TRUE;
    }
  return FALSE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  if (!M(hMenu)) return FALSE;
  // The owner updates the items first (ON_UPDATE_COMMAND_UI, checks, greying).
  if (hWnd && ImplOf(hWnd)) ::SendMessage(hWnd, WM_INITMENU, (WPARAM)hMenu, 0);
  // The window is looked up again because its WM_INITMENU handler may have destroyed it.
  if (hWnd && ImplOf(hWnd)) ::SendMessage(hWnd, WM_INITMENUPOPUP, (WPARAM)hMenu, 0);
  UINT cmd = 0;
  AfxTestHook* hook = AfxTestHook::Current();
  // A test hook can answer in the user's place and fill in cmd; then no menu is shown.
  if (!(hook && hook->OnPopupMenu(hMenu, cmd))) {
    EnsureApplication();
    QMenu q(WidgetOf(hWnd));
    std::map<QAction*, UINT> ids;
    FillQMenu(&q, hMenu, ids, hWnd);
    // Blocks in a nested event loop until the menu closes. Dismissing it gives a null action,
    // which is not in ids and so ends as command 0.
    QAction* chosen = q.exec(QPoint(x, y));
    auto it = ids.find(chosen);
    cmd = it != ids.end() ? it->second : 0;
  }
  // TRUE marks a shortcut menu; drop-downs of the menu bar send FALSE.
  if (hWnd && ImplOf(hWnd)) ::SendMessage(hWnd, WM_EXITMENULOOP, TRUE, 0);
  // The caller wants the command itself, so no WM_COMMAND is posted and 0 means nothing was
  // chosen.
  if (uFlags & TPM_RETURNCMD) return (BOOL)cmd;
  // Posted, not sent: the command runs only after this function has returned.
  if (cmd && hWnd && !(uFlags & TPM_NONOTIFY)) ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
  return TRUE;
}

HMENU GetMenu(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  return w ? w->menu : nullptr;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  CWnd::Impl* w = ImplOf(hWnd);
  // A child window has no menu of its own.
  if (!w || (w->style & WS_CHILD)) return FALSE;
  // The previous menu is not destroyed; it stays with the caller.
  w->menu = hMenu;
  // A frame shows its new menu bar at once and lays its bars out below it.
  if (auto* frame = dynamic_cast<CFrameWnd*>(w->wnd)) frame->RecalcLayout();
  return TRUE;
}

namespace {

// The items of a drop-down are updated by the window before it opens, the
// nested drop-downs too (greying and checks from the update handlers).
void InitPopups(HWND hWnd, HMENU popup, int index) {
  if (!ImplOf(hWnd) || !M(popup)) return;
  ::SendMessage(hWnd, WM_INITMENUPOPUP, (WPARAM)popup, MAKELPARAM(index, FALSE));
  // Looked up again, because the handler may have destroyed the menu.
  MenuData* m = M(popup);
  if (!m) return;
  // The handles are copied first: each handler called below may add or remove items, which would
  // break a loop over the live list.
  std::vector<HMENU> subs;
  for (const auto& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  for (size_t i = 0; i < subs.size(); ++i) InitPopups(hWnd, subs[i], (int)i);
}

// WM_MENUSELECT for the item under the mouse.
void MenuSelect(HWND hWnd, const std::map<QAction*, UINT>& ids, HMENU menu, QAction* a) {
  if (!ImplOf(hWnd)) return;
  auto found = ids.find(a);
  // Drop-downs and separators are not in ids and report 0; the flags tell them apart.
  UINT id = found != ids.end() ? found->second : 0;
  UINT flags = a->menu() ? MF_POPUP : a->isSeparator() ? MF_SEPARATOR : MF_STRING;
  ::SendMessage(hWnd, WM_MENUSELECT, MAKEWPARAM(id, flags), (LPARAM)menu);
}

}  // namespace

namespace afxq {

// Brings the Qt menu bar in line with the window's menu and returns its height, which the caller
// leaves free at the top; 0 when there is no menu to show. Rebuilding happens only on a change, so
// calling it at every layout is cheap.
int SyncMenuBar(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  QWidget* qw = w ? w->widget.data() : nullptr;
  if (!qw) return 0;
  auto* bar = qw->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly);
  MenuData* m = M(w->menu);
  if (!m || m->items.empty()) {
    delete bar;
    return 0;
  }
  // Built again when the menu or its top line changed.
  std::string key;
  // The key covers text, kind and flags of the top line only. Greying a drop-down turns its flags
  // from 16 into 17 and forces a rebuild; changes further down need none, as drop-downs are filled
  // when they open.
  for (const auto& it : m->items) key += it.text + (it.sub ? "\x01" : "\x02") + std::to_string(it.flags) + "\n";
  if (!bar || bar->property("afxMenu").value<quintptr>() != (quintptr)w->menu ||
      bar->property("afxMenuKey").toString() != QString::fromStdString(key)) {
    delete bar;
    bar = new QMenuBar(qw);
    bar->setObjectName("afxMenuBar");
    // Keeps the bar inside the window on platforms with a global menu bar, so that it has a height
    // to lay out.
    bar->setNativeMenuBar(false);
    bar->setProperty("afxMenu", QVariant::fromValue<quintptr>((quintptr)w->menu));
    bar->setProperty("afxMenuKey", QString::fromStdString(key));
    HMENU top = w->menu;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MenuData::Item& it = m->items[i];
      if (it.flags & MF_SEPARATOR) continue;
      QString text = Q(it.text.c_str());
      if (!it.sub) {
        QAction* a = bar->addAction(text);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        UINT id = it.id;
        // Captures the handle, not the window object, and looks it up when clicked, since the
        // window may be gone by then.
        QObject::connect(a, &QAction::triggered, bar, [hWnd, id] {
          if (ImplOf(hWnd)) ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
        continue;
      }
      QMenu* drop = bar->addMenu(text);
      // Shared by the handlers below, which keep it alive as long as they are connected; refilled
      // at each opening.
      auto ids = std::make_shared<std::map<QAction*, UINT>>();
      HMENU sub = it.sub;
      int index = (int)i;
      // The order matters: the window's handlers update the items first, then the old actions go,
      // and only then is the drop-down filled, because filling copies the states.
      QObject::connect(drop, &QMenu::aboutToShow, drop, [hWnd, top, sub, index, drop, ids] {
        if (!ImplOf(hWnd) || !M(sub)) return;
        ::SendMessage(hWnd, WM_INITMENU, (WPARAM)top, 0);
        InitPopups(hWnd, sub, index);
        drop->clear();
        for (QMenu* old : drop->findChildren<QMenu*>()) delete old;  // the nested drop-downs of the last fill
        // The old actions are deleted, and a new one could get the same address and be taken for
        // an old command.
        ids->clear();
        FillQMenu(drop, sub, *ids, hWnd);
        // The frame shows the prompt of the item under the mouse.
        for (QMenu* m : drop->findChildren<QMenu*>())
          QObject::connect(m, &QMenu::hovered, m, [hWnd, ids, sub](QAction* a) { MenuSelect(hWnd, *ids, sub, a); });
      });
      QObject::connect(drop, &QMenu::hovered, drop, [hWnd, ids, sub](QAction* a) { MenuSelect(hWnd, *ids, sub, a); });
      // ids holds the nested levels too, so a command from any depth is resolved here.
      QObject::connect(drop, &QMenu::triggered, drop, [hWnd, ids](QAction* a) {
        auto found = ids->find(a);
        if (found != ids->end() && ImplOf(hWnd)) ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(found->second, 0), 0);
      });
      // Flags 0xFFFF with a null menu tell the window that the menu has closed, so a frame can
      // take its prompt away. The window is checked again between the two messages.
      QObject::connect(drop, &QMenu::aboutToHide, drop, [hWnd] {
        if (!ImplOf(hWnd)) return;
        ::SendMessage(hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        if (ImplOf(hWnd)) ::SendMessage(hWnd, WM_EXITMENULOOP, FALSE, 0);
      });
    }
  }
  // Done on every call, also without a rebuild, so the bar follows the width of the window.
  int height = bar->sizeHint().height();
  bar->setGeometry(0, 0, qw->width(), height);
  bar->show();
  bar->raise();
  return height;
}

}  // namespace afxq

// Draws nothing; SyncMenuBar rebuilds the bar once its key differs.
BOOL DrawMenuBar(HWND hWnd) { return ImplOf(hWnd) ? TRUE : FALSE; }

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
  static std::map<HWND, HMENU> menus;
  auto it = menus.find(hWnd);
  if (bRevert) {
    // Reverting drops the stored menu, and the next plain call builds a fresh one.
    if (it != menus.end()) {
      DestroyMenu(it->second);
      menus.erase(it);
    }
    return nullptr;
  }
  if (!ImplOf(hWnd)) return nullptr;
  // The program may have destroyed the menu through its handle, so the stored one is checked
  // before it is given out again.
  if (it != menus.end() && M(it->second)) return it->second;
  HMENU h = CreatePopupMenu();
  AppendMenu(h, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
  menus[hWnd] = h;
  return h;
}

// ---------------------------------------------------------------------------
// Accelerators

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName) {
  const rc::AccelTable* t = rc::FindAccel(hInstance, lpTableName);
  if (!t && hInstance) t = rc::FindAccel(nullptr, lpTableName);
  if (!t) return nullptr;
  auto* a = new AccelData;
  // Entries are copied, so the table no longer depends on the resource.
  for (int i = 0; i < t->count; ++i) a->entries.push_back({t->entries[i].fVirt, t->entries[i].key, t->entries[i].cmd});
  Accels().insert(a);
  return reinterpret_cast<HACCEL>(a);
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
  auto* a = reinterpret_cast<AccelData*>(hAccel);
  if (!Accels().count(a)) return FALSE;
  Accels().erase(a);
  delete a;
  return TRUE;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
  auto* a = reinterpret_cast<AccelData*>(hAccTable);
  if (!Accels().count(a) || !lpMsg || !ImplOf(hWnd)) return 0;
  bool keyDown = lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN;
  bool chr = lpMsg->message == WM_CHAR || lpMsg->message == WM_SYSCHAR;
  if (!keyDown && !chr) return 0;
  // Collected in the same bits that table entries use, so the two can be compared directly.
  BYTE mods = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) mods |= FSHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) mods |= FCONTROL;
  if (lpMsg->message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000)) mods |= FALT;
  for (const ACCEL& e : a->entries) {
    bool virt = (e.fVirt & FVIRTKEY) != 0;
    // Modifiers must match exactly: Ctrl+Shift+S does not fire an entry for Ctrl+S. The 1 in the
    // high word of WM_COMMAND marks an accelerator, where menu commands have 0.
    if (virt && keyDown && e.key == (WORD)lpMsg->wParam && (e.fVirt & (FSHIFT | FCONTROL | FALT)) == mods) {
      ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
      // Nonzero means the key is used up. The command was sent, so its handler has already
      // finished.
      return 1;
    }
    // Only Alt is compared for character entries, because Shift and Ctrl have already shaped the
    // character itself.
    if (!virt && chr && e.key == (WORD)lpMsg->wParam && ((e.fVirt & FALT) != 0) == ((mods & FALT) != 0)) {
      ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// CMenu

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
// At most one CMenu per handle, so FromHandle gives back the program's own attached object where
// there is one.
std::map<HMENU, CMenu*>& MenuObjects() {
  static std::map<HMENU, CMenu*> m;
  return m;
}
}  // namespace

CMenu::CMenu() : m_hMenu(nullptr) {}
// Destroys the menu as well; an object that only borrows a handle must Detach it first.
CMenu::~CMenu() { DestroyMenu(); }

HMENU CMenu::GetSafeHmenu() const { return this ? m_hMenu : nullptr; }

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  auto it = MenuObjects().find(hMenu);
  if (it != MenuObjects().end()) return it->second;
  // A wrapper that lives as long as the program, like a temporary object
  // that is never collected; menus are few.
  CMenu* m = new CMenu;
  m->m_hMenu = hMenu;
  MenuObjects()[hMenu] = m;
  return m;
}

BOOL CMenu::Attach(HMENU hMenu) {
  // An object holding a menu takes no second one; Detach or DestroyMenu has to come first.
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  auto it = MenuObjects().find(hMenu);
  if (it != MenuObjects().end() && it->second != this) {
    // The handle is cleared before the old wrapper is deleted, else its destructor would destroy
    // the menu being attached. Pointers FromHandle gave out earlier for this handle end here.
    it->second->m_hMenu = nullptr;
    delete it->second;
  }
  MenuObjects()[hMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    auto it = MenuObjects().find(h);
    // The entry is removed only if it is this object's own, so another wrapper of the same handle
    // stays registered.
    if (it != MenuObjects().end() && it->second == this) MenuObjects().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
  return Attach(::LoadMenu(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(4)), lpszResourceName));
}
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
// Expects an rc::MenuTemplate, the form the resource lookup returns, and not raw template bytes.
BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate) {
  auto* t = static_cast<const rc::MenuTemplate*>(lpMenuTemplate);
  if (!t) return FALSE;
  HMENU h = ::CreateMenu();
  BuildFromTemplate(h, t->items, t->itemCount, t->extended);
  return Attach(h);
}
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detached first, so no entry stays behind for an address that a later menu may reuse.
  HMENU h = Detach();
  return ::DestroyMenu(h);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return (UINT)::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
UINT CMenu::GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // The first call only measures. A missing item gives 0, and the second call then leaves an empty
  // string.
  int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
  int r = ::GetMenuString(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
  rString.ReleaseBuffer();
  return r;
}
// The wrapper is registered and shared, so the caller must not delete it; null when the item has
// no drop-down.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
