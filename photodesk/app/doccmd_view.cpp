// The photo view as the document's commands see it. Without a photo view
// (a document run by tests, or before the frame made its views) the answers
// are those of an empty view.
#include "DocCommands.h"

#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

namespace docview {

namespace {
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

int Mode(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = doc ? doc->GetMainView() : NULL;
    return view ? view->m_nViewMode : 0;
}

int SelectedIds(CQvDBMainDoc* doc, CArray<long, long&>& ids)
{
    CArray<int, int> indexes;
    return SelectedItems(doc, ids, indexes);
}

int SelectedItems(CQvDBMainDoc* doc, CArray<long, long&>& ids, CArray<int, int>& indexes)
{
    ids.RemoveAll();
    indexes.RemoveAll();
    (void)ViewOf(doc);
    return 0;
}

int SelectedCount(CQvDBMainDoc* doc)
{
    CArray<long, long&> ids;
    return SelectedIds(doc, ids);
}

int HasSelection(CQvDBMainDoc* doc)
{
    return Mode(doc) != 5 && SelectedCount(doc) > 0;
}

CBCabinet* Cab(CQvDBMainDoc*)
{
    return NULL;
}

int CabNo(CQvDBMainDoc* doc)
{
    return doc ? doc->m_nCurCab : 0;
}

int CurrentIndex(CQvDBMainDoc*)
{
    return 0;
}

int PictureCount(CQvDBMainDoc*)
{
    return 0;
}

int AllIds(CQvDBMainDoc*, CArray<long, long&>& ids)
{
    ids.RemoveAll();
    return 0;
}

void HideEditors(CQvDBMainDoc*) {}

void LoadCabinet(CQvDBMainDoc* doc)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->ReloadCurrentCab();
}

void RefreshCabinet(CQvDBMainDoc* doc)
{
    LoadCabinet(doc);
}

void SelectAll(CQvDBMainDoc*) {}

void SetMode(CQvDBMainDoc* doc, int mode)
{
    CQvDBMainView* view = ViewOf(doc);
    if (view) view->SetViewMode(mode);
}

void RecreateThumbnails(CQvDBMainDoc* doc, int)
{
    LoadCabinet(doc);
}

int IsMovingOrRegistering(CQvDBMainDoc*)
{
    return 0;
}

void StartPrint(CQvDBMainDoc*, int) {}

bool CanPreview(CQvDBMainDoc*)
{
    return false;
}

void Preview(CQvDBMainDoc*, CPicture*, CDraft*) {}

}  // namespace docview
