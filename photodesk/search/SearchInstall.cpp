// The document's entries for the search window and the compare and preview
// windows.
#include "SearchInstall.h"

#include <Picture.h>
#include <QueryCab.h>

#include "DocCommands.h"
#include "PshQuery.h"
#include "QvDBMainDoc.h"
#include "SearchDlgs.h"

namespace {

// Opens the document's search window, made on the first call and kept for
// the open construction.
int ShowSearch(CQvDBMainDoc* doc)
{
    if (!doc || !doc->GetConstruction()) return 0;
    if (!doc->m_pQuery) doc->m_pQuery = new CPshQuery(doc);
    return doc->m_pQuery->Open(AfxGetMainWnd()) ? 1 : 0;
}

int SearchResult(CQvDBMainDoc* doc, CArray<long, long&>& ids)
{
    ids.RemoveAll();
    if (!doc || !doc->m_pQuery) return 0;
    CDWordArray pics;
    doc->m_pQuery->GetResultPics(pics);
    for (INT_PTR i = 0; i < pics.GetSize(); ++i) {
        long id = (long)pics[i];
        ids.Add(id);
    }
    return (int)ids.GetSize();
}

void SearchReset(CQvDBMainDoc* doc, int close)
{
    if (!doc || !doc->m_pQuery) return;
    if (!close) {
        doc->m_pQuery->Reset();
        return;
    }
    CPshQuery* sheet = doc->m_pQuery;
    doc->m_pQuery = nullptr;
    delete sheet;
}

int Compare(CWnd* parent, CPicture* first, CPicture* second)
{
    CDlgPicCompare dlg(parent, first, second);
    return (int)dlg.DoModal();
}

int Preview(CWnd* parent, CPicture* pic, CDraft* drawing)
{
    if (pic) return ShowPicPreview(parent, pic) != nullptr;
    return ShowDraftPreview(parent, drawing) != nullptr;
}

}  // namespace

void InstallSearchDialogs()
{
    g_toolDialogs.Search = ShowSearch;
    g_toolDialogs.SearchResult = SearchResult;
    g_toolDialogs.SearchReset = SearchReset;
    g_toolDialogs.PicCompare = Compare;
    g_toolDialogs.Preview = Preview;
}
