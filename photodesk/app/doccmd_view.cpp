// The photo view as the document's commands see it. Without a photo view
// (a document run by tests, or before the frame made its views) the answers
// are those of an empty view.
#include "DocCommands.h"

#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

#include <Cabinet.h>

namespace docview {

namespace {
// Passes document commands on to the photo view and answers for an empty one when there is none.
// Most functions go through ViewOf, which treats a view object without a window as absent; they
// then do nothing or return zero, false or NULL. Mode, Cab and CabNo read the view object even
// before it has a window. Selections leave the view as photo ids, and Cab supplies the box that
// turns them into positions.
CQvDBMainView* ViewOf(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = doc ? doc->GetMainView() : NULL;
    return view && view->GetSafeHwnd() ? view : NULL;
}
}  // namespace

CWnd* Wnd(CQvDBMainDoc* doc)
{
    return ViewOf(doc);
}

// A negative mode is reported as 0, the same answer as without a view.
int Mode(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = doc ? doc->GetMainView() : NULL;
    return view && view->m_nViewMode >= 0 ? view->m_nViewMode : 0;
}

CBCabinet* Cab(CQvDBMainDoc* doc);

int SelectedIds(CQvDBMainDoc* doc, CArray<long, long&>& ids)
{
    CArray<int, int> indexes;
    return SelectedItems(doc, ids, indexes);
}

// Both arrays are emptied first and then filled in step, so ids[i] and indexes[i] describe the
// same photo. The index is -1 when the view's box is not found.
int SelectedItems(CQvDBMainDoc* doc, CArray<long, long&>& ids, CArray<int, int>& indexes)
{
    ids.RemoveAll();
    indexes.RemoveAll();
    CQvDBMainView* view = ViewOf(doc);
    if (!view) return 0;
    CDWordArray selected;
    view->GetSelectedPictureIds(selected);
    for (int i = 0; i < selected.GetSize(); i++) {
        // Add takes a long&, so the converted value needs a variable of its own.
        long id = (long)selected[i];
        ids.Add(id);
        CBCabinet* box = Cab(doc);
        indexes.Add(box ? box->ItemIdxPic((int)id) : -1);
    }
    return (int)ids.GetSize();
}

// Builds the whole id list to count it, so the cost grows with the selection.
int SelectedCount(CQvDBMainDoc* doc)
{
    CArray<long, long&> ids;
    return SelectedIds(doc, ids);
}

// Mode 5 answers no, even if the view still reports selected photos.
int HasSelection(CQvDBMainDoc* doc)
{
    return Mode(doc) != 5 && SelectedCount(doc) > 0;
}

CBCabinet* Cab(CQvDBMainDoc* doc)
{
    // The box the view shows belongs to the open or the unsorted construction.
    CQvDBMainView* view = doc ? doc->GetMainView() : NULL;
    return view && view->GetCurrentCabID() > 0 ? doc->FindCab(view->GetCurrentCabID()) : NULL;
}

// Falls back to the document's current box when the view shows none, where Cab would return NULL.
int CabNo(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = doc ? doc->GetMainView() : NULL;
    if (view && view->GetCurrentCabID() > 0) return view->GetCurrentCabID();
    return doc ? doc->m_nCurCab : 0;
}

int CurrentIndex(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    return view ? view->GetCurrentIndex() : 0;
}

// Moves the selection from one photo to another, but only if the view shows this very box and is
// not in list mode. With previous 4 and index 5, item 4 is deselected, then 5 is selected, made
// current and scrolled into sight.
void FollowPhoto(CQvDBMainDoc* doc, CBCabinet* box, int previous, int index)
{
    CQvDBMainView* view = ViewOf(doc);
    CCabinet* cab = dynamic_cast<CCabinet*>(box);
    if (!view || !cab || view->GetCurrentCabID() != (int)cab->ID() || view->m_nViewMode == PV_LIST) return;
    CThumbnail& thumbs = view->m_thumbs;
    if (index < 0 || index >= thumbs.GetCount()) return;
    // The previous position may no longer exist in the list, so its range is checked separately;
    // when it equals the index there is nothing to deselect.
    if (previous >= 0 && previous < thumbs.GetCount() && previous != index) thumbs.SetIsItemSelected(previous, 0);
    thumbs.SetIsItemSelected(index, 1);
    thumbs.SetListIndex(index);
    thumbs.EnsureVisible(index);
}

int PictureCount(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    return view ? view->GetPictureCount() : 0;
}

// Gives the ids in the box's own order, whatever is selected. Without a box the list comes back
// empty.
int AllIds(CQvDBMainDoc* doc, CArray<long, long&>& ids)
{
    ids.RemoveAll();
    CBCabinet* box = Cab(doc);
    for (int i = 0; box && i < box->CountPic(); i++) {
        long id = box->ItemIDPic(i);
        ids.Add(id);
    }
    return (int)ids.GetSize();
}

void HideEditors(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->HideEditors();
}

void LoadCabinet(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->ReloadCurrentCab();
}

void ShowDrawingMark(CQvDBMainDoc* doc, int index, int hasDrawing)
{
    CQvDBMainView* view = ViewOf(doc);
    if (!view || index < 0) return;
    // Icon 0 stands for a photo with a drawing and 1 for one without. An index past the thumbnails
    // skips only this step; the card below is still redrawn.
    if (index < view->m_thumbs.GetCount()) view->m_thumbs.SelectIcon(index, hasDrawing ? 0 : 1);
    // A card shows its photo's drawings: it is drawn again.
    if (view->m_nViewMode == 4) view->Invalidate();
}

void ReloadBoxThumbnails(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->ReloadThumbnailsOfBox();
}

void RefreshCabinet(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->RefreshCabinet();
}

void ApplyThumbOptions(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->ApplyThumbOptions();
}

void ReloadSelectedItems(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->ReloadSelectedItems();
}

void SelectIds(CQvDBMainDoc* doc, const CArray<long, long&>& ids)
{
    CQvDBMainView* view = ViewOf(doc);
    if (!view) return;
    // The view takes its ids as DWORDs, the reverse of the conversion in SelectedItems.
    CDWordArray list;
    for (INT_PTR i = 0; i < ids.GetSize(); i++) list.Add((DWORD)ids[i]);
    view->SelectPictureIds(list);
}

void SelectAll(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->SelectAllPictures();
}

void SetMode(CQvDBMainDoc* doc, int mode)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->SetViewMode(mode);
}

void RecreateThumbnails(CQvDBMainDoc* doc, int selectedOnly)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->RecreateThumbnails(selectedOnly);
}

int IsMovingOrRegistering(CQvDBMainDoc*)
{
    return 0;
}

// True says that a view was there to take the request, not that anything was printed.
bool StartPrint(CQvDBMainDoc* doc, int print)
{
    CQvDBMainView* view = ViewOf(doc);
    if (!view) return false;
    view->StartPrint(print);
    return true;
}

bool CanPreview(CQvDBMainDoc*)
{
    return g_toolDialogs.Preview != NULL;
}

// The dialog's parent is NULL when the view has no window. Does nothing in the case where
// CanPreview answers false.
void Preview(CQvDBMainDoc* doc, CPicture* pic, CDraft* drawing)
{
    if (g_toolDialogs.Preview) g_toolDialogs.Preview(Wnd(doc), pic, drawing);
}

}  // namespace docview
