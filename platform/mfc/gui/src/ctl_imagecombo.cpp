// The image combo box ("ComboBoxEx32"): a drop-down list whose items carry
// an image of the control's image list beside their text. The combo box
// messages that the list shares with "ComboBox" work on it as well.
#include "internal.h"

#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>

namespace afxq {

namespace {

// One row as the control keeps it. The defaults apply to fields that an insert's mask leaves out,
// and a negative image means no icon.
struct ImageItem {
  std::string text;
  int image = -1;
  int selectedImage = -1;
  LPARAM data = 0;
};

// A drop-down list is as high as its closed box whatever height it is
// given: the height in a dialog template is that of the open list.
void FitClosedHeight(QComboBox* box) { box->setMaximumHeight(box->sizeHint().height()); }

// Keeps the rows in items and mirrors text and icon into the Qt box. Both must have the same order
// and length, since one index serves both. The selection in cur is the one messages report, and -1
// means none.
class ImageComboProc : public ControlProc {
 public:
  QComboBox* box = nullptr;
  std::vector<ImageItem> items;
  HIMAGELIST images = nullptr;
  int cur = -1;
  // Set while the code itself changes the box, so that the activated handler doesn't take the
  // change for a user's choice.
  bool guard = false;

  // A missing list, a negative index or one past the list's end gives an empty icon, and the row
  // shows text alone.
  QIcon IconOf(const ImageItem& it) const {
    QPixmap pm = images && it.image >= 0 ? ImageListPixmap(images, it.image) : QPixmap();
    return pm.isNull() ? QIcon() : QIcon(pm);
  }
  void Refresh(int i) {
    guard = true;
    box->setItemText(i, Q(items[i].text.c_str()));
    box->setItemIcon(i, IconOf(items[i]));
    guard = false;
  }
  void ShowCur() {
    guard = true;
    box->setCurrentIndex(cur);
    guard = false;
  }
  // Copies an item's fields into a caller's record, as its mask asks.
  void Fill(COMBOBOXEXITEM* out, const ImageItem& it) const {
    // Needs both a buffer and its size. The size counts the terminator, so 4 takes at most three
    // characters.
    if ((out->mask & CBEIF_TEXT) && out->pszText && out->cchTextMax > 0)
      lstrcpyn(out->pszText, it.text.c_str(), out->cchTextMax);
    if (out->mask & CBEIF_IMAGE) out->iImage = it.image;
    if (out->mask & CBEIF_SELECTEDIMAGE) out->iSelectedImage = it.selectedImage;
    if (out->mask & CBEIF_LPARAM) out->lParam = it.data;
  }
  // Fields outside the mask keep their values: defaults for a new item, present contents for
  // CBEM_SETITEM. LPSTR_TEXTCALLBACK is a marker that must not be read as a string.
  void Take(const COMBOBOXEXITEM* in, ImageItem& it) const {
    if ((in->mask & CBEIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK) it.text = in->pszText;
    if (in->mask & CBEIF_IMAGE) it.image = in->iImage;
    if (in->mask & CBEIF_SELECTEDIMAGE) it.selectedImage = in->iSelectedImage;
    if (in->mask & CBEIF_LPARAM) it.data = in->lParam;
  }

  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    int n = (int)items.size();
    switch (msg) {
      case CBEM_INSERTITEM: {
        auto* in = (const COMBOBOXEXITEM*)lp;
        if (!in) return -1;
        // A negative index, or one past the end, appends.
        int pos = in->iItem < 0 || in->iItem > n ? n : (int)in->iItem;
        ImageItem it;
        Take(in, it);
        items.insert(items.begin() + pos, it);
        guard = true;
        box->insertItem(pos, IconOf(it), Q(it.text.c_str()));
        // The selection follows its item: with cur 2, inserting at 1 makes it 3, while inserting
        // at 3 leaves it.
        if (cur >= pos) ++cur;
        // Qt selects the first item put into an empty box by itself, so the selection is set back
        // to cur, which may be -1.
        box->setCurrentIndex(cur);
        guard = false;
        return pos;
      }
      case CBEM_SETITEM:
      case CBEM_GETITEM: {
        auto* rec = (COMBOBOXEXITEM*)lp;
        if (!rec) return FALSE;
        // Here -1 means the selected item. With nothing selected it stays -1 and the call fails.
        int i = rec->iItem == -1 ? cur : (int)rec->iItem;
        if (i < 0 || i >= n) return FALSE;
        if (msg == CBEM_GETITEM) {
          Fill(rec, items[i]);
        } else {
          Take(rec, items[i]);
          Refresh(i);
        }
        return TRUE;
      }
      case CBEM_SETIMAGELIST: {
        HIMAGELIST old = images;
        images = (HIMAGELIST)lp;
        // This size holds when the list is removed or its handle isn't live, as
        // ImageList_GetIconSize then writes nothing.
        int cx = 16, cy = 16;
        if (images) ImageList_GetIconSize(images, &cx, &cy);
        box->setIconSize(QSize(cx, cy));
        for (int i = 0; i < n; ++i) Refresh(i);
        // The size hint depends on the icon size, so the height limit is worked out again.
        FitClosedHeight(box);
        return (LRESULT)old;
      }
      case CBEM_GETIMAGELIST: return (LRESULT)images;
      case CB_DELETESTRING: {
        if ((int)wp < 0 || (int)wp >= n) return CB_ERR;
        items.erase(items.begin() + wp);
        guard = true;
        box->removeItem((int)wp);
        guard = false;
        // Deleting the selected item leaves nothing selected. ShowCur then overrides the neighbour
        // Qt may have picked.
        if (cur == (int)wp) cur = -1;
        else if (cur > (int)wp) --cur;
        ShowCur();
        // The count after the deletion is wanted, and n still holds the old one.
        return (LRESULT)items.size();
      }
      case CB_RESETCONTENT:
        items.clear();
        cur = -1;
        guard = true;
        box->clear();
        guard = false;
        return 0;
      case CB_GETCOUNT: return n;
      case CB_GETCURSEL: return cur >= 0 ? cur : CB_ERR;
      case CB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and returns CB_ERR.
        cur = (int)wp >= 0 && (int)wp < n ? (int)wp : -1;
        ShowCur();
        return cur >= 0 ? cur : CB_ERR;
      case CB_GETITEMDATA: return (int)wp >= 0 && (int)wp < n ? (LRESULT)items[wp].data : CB_ERR;
      case CB_SETITEMDATA:
        if ((int)wp < 0 || (int)wp >= n) return CB_ERR;
        items[wp].data = lp;
        return TRUE;
      case CB_GETLBTEXTLEN: return (int)wp >= 0 && (int)wp < n ? (LRESULT)items[wp].text.size() : CB_ERR;
      case CB_GETLBTEXT:
        if ((int)wp < 0 || (int)wp >= n) return CB_ERR;
        if (lp) strcpy((char*)lp, items[wp].text.c_str());
        return (LRESULT)items[wp].text.size();
      case WM_GETTEXT: {
        if (!lp || !wp) return 0;
        std::string s = cur >= 0 ? items[cur].text : std::string();
        // The buffer size counts the terminator: "Hello" with wp 4 copies "Hel" and a zero. A size
        // of 0 has returned already, so the subtraction can't wrap.
        size_t c = std::min(s.size(), (size_t)wp - 1);
        memcpy((char*)lp, s.data(), c);
        ((char*)lp)[c] = 0;
        return (LRESULT)c;
      }
      case WM_GETTEXTLENGTH: return cur >= 0 ? (LRESULT)items[cur].text.size() : 0;
      // Asks the dialog to leave the arrow keys to the list.
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      default: break;
    }
    handled = false;
    return 0;
  }
};

}  // namespace

QWidget* NewImageCombo(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new ImageComboProc;
  // The window's record owns the handler, while the box belongs to its Qt parent.
  w->control.reset(proc);
  auto* b = new QComboBox(parent);
  proc->box = b;
  b->setEditable(false);
  FitClosedHeight(b);
  QObject::connect(b, QOverload<int>::of(&QComboBox::activated), b, [w, proc](int i) {
    if (proc->guard || !ImplOf(w->Handle()) || i == proc->cur) return;
    // Stored before the notification, so a parent that asks for the selection in its CBN_SELCHANGE
    // handler gets the new one.
    proc->cur = i;
    NotifyCommand(w, CBN_SELCHANGE);
  });
  return b;
}

}  // namespace afxq

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)

CComboBoxEx::CComboBoxEx() {}

BOOL CComboBoxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Names the CWnd version so that the window is made with the class WC_COMBOBOXEX.
  return CWnd::Create(WC_COMBOBOXEX, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* pCBItem) {
  return (int)::SendMessage(m_hWnd, CBEM_INSERTITEM, 0, (LPARAM)pCBItem);
}
// The platform headers define CBEM_DELETEITEM as CB_DELETESTRING, so that case does the work and
// returns the remaining count, or CB_ERR for a bad index.
int CComboBoxEx::DeleteItem(int iIndex) { return (int)::SendMessage(m_hWnd, CBEM_DELETEITEM, (WPARAM)iIndex, 0); }
BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* pCBItem) { return (BOOL)::SendMessage(m_hWnd, CBEM_GETITEM, 0, (LPARAM)pCBItem); }
BOOL CComboBoxEx::SetItem(const COMBOBOXEXITEM* pCBItem) {
  return (BOOL)::SendMessage(m_hWnd, CBEM_SETITEM, 0, (LPARAM)pCBItem);
}
CImageList* CComboBoxEx::SetImageList(CImageList* pImageList) {
  HIMAGELIST old = (HIMAGELIST)::SendMessage(m_hWnd, CBEM_SETIMAGELIST, 0,
                                             (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr));
  // Returns the previous list, which the control doesn't destroy. The pointer may be a wrapper
  // owned by FromHandle's map, so callers must not delete it unless the object is their own.
  return old ? CImageList::FromHandle(old) : nullptr;
}
CImageList* CComboBoxEx::GetImageList() const {
  HIMAGELIST h = (HIMAGELIST)::SendMessage(m_hWnd, CBEM_GETIMAGELIST, 0, 0);
  return h ? CImageList::FromHandle(h) : nullptr;
}
