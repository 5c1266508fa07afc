/*
 * Owns the edited image and the drawing objects over it, and moves both between disk and view.
 * Opening through the framework only checks the file until m_bReady is set; after that
 * LoadFromPath replaces the image and drops the old objects. Saving renders the objects into a
 * separate bitmap, writes it as JPEG and reports the path to the application's exit code tracker.
 * Closing goes through CanCloseFrame, which settles unsaved changes before the waiting photo
 * window is enabled again.
 */
#include "doc.h"

#include <afxdlgs.h>
#include <imgdib.h>

#include "app.h"
#include "burn.h"
#include "imagefile.h"
#include "mainfrm.h"
#include "resource.h"
#include "view.h"

IMPLEMENT_DYNCREATE(CQVVIEWDoc, CDocument)

BEGIN_MESSAGE_MAP(CQVVIEWDoc, CDocument)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(57604, OnSaveAndExit)
  ON_UPDATE_COMMAND_UI(57604, OnUpdateSaveAndExit)
END_MESSAGE_MAP()

CQVVIEWDoc::CQVVIEWDoc()
    : m_objects(10), m_pImage(nullptr), m_nReadDepth(0), m_bReady(FALSE), m_bSaveWithoutAsking(FALSE) {
  if (CImageEditApp* app = EditApp()) {
    // Path and switch come from the start command line, and the same path becomes the reference
    // against which the tracker judges later saves.
    ParseEditorCommandLine(app->EditorCommandLine(), m_strImagePath, m_bSaveWithoutAsking);
    app->m_exit.SetOriginalPath(m_strImagePath);
  }
}

CQVVIEWDoc::~CQVVIEWDoc() {
  // The list holds plain pointers, so each object has to be destroyed before the list is emptied.
  for (POSITION pos = m_objects.GetHeadPosition(); pos;) ((CDrawObj*)m_objects.GetNext(pos))->Destroy();
  m_objects.RemoveAll();
  if (m_pImage) DibFree(m_pImage);
}

void CQVVIEWDoc::Serialize(CArchive&) {}

BOOL CQVVIEWDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

CQVVIEWView* CQVVIEWDoc::FirstView() const {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    if (CQVVIEWView* v = dynamic_cast<CQVVIEWView*>(GetNextView(pos))) return v;
  }
  return nullptr;
}

void CQVVIEWDoc::EnablePhotoWindow() {
  CRetouchFrame* frame = dynamic_cast<CRetouchFrame*>(AfxGetMainWnd());
  if (!frame) return;
  // The photo dialog takes precedence over the main photo window when both handles are set, as in
  // CanCloseFrame.
  HWND w = frame->m_hPhotoDialog ? frame->m_hPhotoDialog : frame->m_hPhotoMain;
  if (w) ::EnableWindow(w, TRUE);
}

BOOL CQVVIEWDoc::OnOpenDocument(LPCTSTR path) {
  // The document has no stored form: opening checks that the file can be
  // read; the image itself is read once the view is ready.
  CFile file;
  CFileException fe;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &fe)) {
    // The photo window is enabled before the message appears, so a failed start does not leave it
    // locked.
    EnablePhotoWindow();
    AfxMessageBox(CString(path) + "\nを開けません。", MB_ICONEXCLAMATION);
    return FALSE;
  }
  file.Close();
  // Success without an image: the pixels are loaded later, since LoadImageFile needs a view.
  if (!m_bReady) return TRUE;
  if (!LoadFromPath(path)) {
    EnablePhotoWindow();
    return FALSE;
  }
  return TRUE;
}

BOOL CQVVIEWDoc::LoadFromPath(LPCTSTR path) {
  m_strImagePath = path;
  m_pImage = LoadImageFile(AfxGetMainWnd(), path, TRUE);
  return m_pImage != nullptr;
}

// Returns a new 24-bit DIB that the caller must store or free; on success the old m_pImage is
// already freed and null. The drawing objects are dropped before the path is tested, so an empty
// path or a failed load clears them too.
void* CQVVIEWDoc::LoadImageFile(CWnd* owner, LPCTSTR path, BOOL applyOptions) {
  CQVVIEWView* view = FirstView();
  if (!view) return nullptr;
  // The selection is cleared first, or the view would still refer to objects destroyed on the next
  // line.
  view->Select(nullptr, FALSE);
  for (POSITION pos = m_objects.GetHeadPosition(); pos;) ((CDrawObj*)m_objects.GetNext(pos))->Destroy();
  m_objects.RemoveAll();
  if (!path || !*path) return nullptr;
  CImageEditApp* app = EditApp();
  // Without applyOptions the size index is 0, whatever the registry says.
  int pcd = applyOptions && app ? app->m_options.pcdQuality : 0;
  int depth = 0, format = 0;
  void* dib;
  {
    CWaitCursor wait;
    dib = LoadEditorImage(path, pcd, &depth, &format);
  }
  if (!dib) {
    if (format == fmtFpx) return nullptr;  // FlashPix failures stay silent
    ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, format == fmtOther ? kMsgUnsupported : kMsgLoadFailed, nullptr,
                 MB_ICONERROR);
    if (m_pImage) {
      DibFree(m_pImage);
      m_pImage = nullptr;
    }
    return nullptr;
  }
  m_nReadDepth = depth;
  if (m_pImage) DibFree(m_pImage);
  m_pImage = nullptr;
  SetPathName(path, TRUE);
  SetModifiedFlag(FALSE);
  return dib;
}

void CQVVIEWDoc::OnFileOpen() {
  CString filter;
  filter.LoadString(IDS_OPEN_FILTER);
  CFileDialog dlg(TRUE, nullptr, "", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, filter,
                  AfxGetMainWnd());
  dlg.m_ofn.lpstrTitle = "画像の読み込み";
  dlg.m_ofn.nFilterIndex = 1;
  if (dlg.DoModal() != IDOK) return;
  LoadFromPath(dlg.GetPathName());
  // Views are refreshed after a failed load as well, because the objects may be gone by then.
  UpdateAllViews(nullptr, 0, nullptr);
}

// Ctrl+S: saves through the editor's own save; the framework's save would
// write the document's (empty) stored form over the image.
void CQVVIEWDoc::OnFileSave() {
  if (m_pImage) Save();
}

int CQVVIEWDoc::Save() { return SaveImage(m_strImagePath, m_pImage); }

// Saves image with the objects drawn in and returns 1 on success, 0 otherwise. The path is changed
// in place: photo.bmp becomes photo.jpg, while a JPEG path is kept. On failure the caller gets its
// old path back.
int CQVVIEWDoc::SaveImage(CString& path, void* image) {
  CImageEditApp* app = EditApp();
  // Kept for two uses: as the source of the Exif tags and as the path to restore when writing
  // fails.
  CString before = path;
  if (GetImageFormat(path) != fmtJpeg) {
    // Never replace another photo of the same name without asking; with
    // the save-without-asking switch the save is refused instead.
    if (app && app->m_exit.RenamedSaveWouldOverwrite()) {
      CString target = JpegSiblingPath(path);
      BOOL allowed = FALSE;
      if (!m_bSaveWithoutAsking)
        allowed = ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr,
                               target + " は既に存在します。\n上書きしますか？", nullptr,
                               MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
      if (!allowed) {
        ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, kMsgSaveFailed, nullptr, MB_ICONERROR);
        return 0;
      }
    }
    path = JpegSiblingPath(path);
  }
  BOOL ok = FALSE;
  {
    CWaitCursor wait;
    // The objects are drawn into a separate bitmap that is freed after writing, so m_pImage stays
    // free of them and they remain editable.
    void* rendered = image ? RenderImageWithObjects(image, m_objects) : nullptr;
    if (rendered) {
      ok = WriteJpegSafely(path, before.IsEmpty() ? nullptr : (LPCTSTR)before, rendered,
                           app ? app->m_options.copyQuality : 80);
      DibFree(rendered);
    }
    // Put the objects back where the view shows them.
    if (CQVVIEWView* view = FirstView()) view->PlaceAndDraw(FALSE);
  }
  if (!ok) {
    ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, kMsgSaveFailed, nullptr, MB_ICONERROR);
    path = before;
    return 0;
  }
  if (app) {
    // Reached only after the file is in place, so a failed save leaves the earlier exit code
    // standing.
    app->m_exit.SavedTo(path);
    app->SetFrameTitle(path);
  }
  SetPathName(path, TRUE);
  SetModifiedFlag(FALSE);
  // The file on disk is now a 24-bit JPEG, whatever depth was read before.
  m_nReadDepth = 24;
  return 1;
}

// TRUE lets the close go on. With the -D switch the changes are saved without a question.
BOOL CQVVIEWDoc::SaveModified() {
  if (!IsModified()) return TRUE;
  if (m_bSaveWithoutAsking) {
    Save();
    return TRUE;
  }
  char name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(m_strImagePath, nullptr, nullptr, name, ext);
  CString text;
  text.Format("%s%s への変更を保存しますか？", name, ext);
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    // Only a result of 1 lets the close go on, so after a failed or refused save the editor stays
    // open with the changes.
    case IDYES: return Save() == 1;
    case IDNO: return TRUE;
    default: return FALSE;
  }
}

BOOL CQVVIEWDoc::CanCloseFrame(CFrameWnd* frame) {
  // Asked first, so that Cancel leaves the photo window disabled while editing continues.
  if (!SaveModified()) return FALSE;
  CRetouchFrame* main = dynamic_cast<CRetouchFrame*>(frame);
  if (main) {
    HWND w = main->m_hPhotoDialog ? main->m_hPhotoDialog : main->m_hPhotoMain;
    if (w) {
      CloseWaitingDialog(w);
      ::EnableWindow(w, TRUE);
    }
  }
  return TRUE;
}

void CQVVIEWDoc::CloseWaitingDialog(HWND wnd) {
  // Walks the windows beside `wnd` and their children for the product's
  // own message box, which is closed before its program gets its window back.
  struct Walk {
    static bool Visit(HWND w) {
      for (; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        LONG style = ::GetWindowLong(w, GWL_STYLE);
        char caption[64] = {0};
        ::GetWindowText(w, caption, sizeof(caption));
        // A match needs the modal dialog frame style, a parent or owner, and the exact caption, so
        // that other windows are left alone.
        if ((style & DS_MODALFRAME) && (::GetParent(w) || ::GetWindow(w, GW_OWNER)) && strcmp(caption, "Norvix") == 0) {
          ::SendMessage(w, WM_CLOSE, 0, 0);
          return true;
        }
        // Depth first: the children of a window are searched before its next sibling, and the
        // first match ends the whole walk.
        if (Visit(::GetWindow(w, GW_CHILD))) return true;
      }
      return false;
    }
  };
  // Starts at the topmost sibling, since GW_HWNDNEXT only moves down the z-order and would miss
  // windows above wnd.
  if (wnd) Walk::Visit(::GetWindow(wnd, GW_HWNDFIRST));
}

void CQVVIEWDoc::OnSaveAndExit() {
  // Nothing is saved here: closing the frame leads to CanCloseFrame, and SaveModified then asks or
  // saves.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE, 0, 0);
}

void CQVVIEWDoc::OnUpdateSaveAndExit(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified()); }

void CQVVIEWDoc::InvalidateObject(CDrawObj* obj) { UpdateAllViews(nullptr, 1, obj); }

CDrawObjView* CQVVIEWDoc::GetActiveDrawView() { return FirstView(); }

// The document takes over the object and destroys it on the next load or in the destructor.
void CQVVIEWDoc::AddObject(CDrawObj* obj) {
  m_objects.AddTail(obj);
  obj->m_pDocument = this;
  SetModifiedFlag(TRUE);
}

// Takes the object out of the list without destroying it, and has the views drop it from their
// selection.
void CQVVIEWDoc::RemoveObject(CDrawObj* obj) {
  if (POSITION pos = m_objects.Find(obj)) m_objects.RemoveAt(pos);
  SetModifiedFlag(TRUE);
  POSITION vp = GetFirstViewPosition();
  while (vp)
    if (CQVVIEWView* v = dynamic_cast<CQVVIEWView*>(GetNextView(vp))) v->Deselect(obj);
}

CDrawObj* CQVVIEWDoc::ObjectAt(const CPoint& point) {
  CRect r(point.x, point.y, point.x + 1, point.y + 1);
  // Searched from the tail, where AddObject appends, so of two overlapping objects the later one
  // is found.
  for (POSITION pos = m_objects.GetTailPosition(); pos;) {
    CDrawObj* obj = (CDrawObj*)m_objects.GetPrev(pos);
    if (obj->Intersects(r)) return obj;
  }
  return nullptr;
}

void CQVVIEWDoc::PlaceObjects(CDC* dc, CQVVIEWView* view, double zoom, int dx, int dy) {
  PlaceObjectList(m_objects, zoom, dx, dy);
  // A null dc moves the objects without drawing them.
  if (dc && view) DrawObjects(dc, view);
}

void CQVVIEWDoc::DrawObjects(CDC* dc, CQVVIEWView* view) {
  DrawObjectList(dc, m_objects);
  // Selection handles are a screen aid and are left out of print.
  if (dc->IsPrinting() || !view) return;
  for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
    CDrawObj* obj = (CDrawObj*)m_objects.GetNext(pos);
    if (view->IsSelected(obj)) obj->DrawHandles(dc, 1);
  }
}
