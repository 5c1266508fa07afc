#include "PhotoDialogs.h"

#include <Records.h>

#include "DlgBatchUpdate.h"
#include "DlgCabProp.h"
#include "DlgDraTitle.h"
#include "DlgMovePicFolder.h"
#include "FileDlgs.h"
#include "ListEditorFile.h"
#include "PicConvert.h"
#include "DocCommands.h"
#include "PicPropSheet.h"

namespace {

int BatchUpdate(CWnd* parent, CConstruction* con, int hasSelection, int hasSearch, int* target,
                CArray<PICTUPDATE, PICTUPDATE&>* updates)
{
    CDlgBatchUpdate dlg(parent, con);
    dlg.m_bHasSelection = hasSelection;
    dlg.m_bHasSearch = hasSearch;
    int result = (int)dlg.DoModal();
    if (result != IDOK || !dlg.GetResult()) return result;
    if (target) *target = dlg.m_nScope;
    if (updates) updates->Copy(*dlg.GetResult());
    return result;
}

int DraTitle(CWnd* parent, CString& title)
{
    CDlgDraTitle dlg(parent);
    dlg.m_strTitle = title;
    int result = (int)dlg.DoModal();
    if (result == IDOK) title = dlg.m_strTitle;
    return result;
}

int CabProp(CWnd* parent, CQvDBMainDoc* doc, CCabinet* box)
{
    CDlgCabProp dlg(parent);
    return dlg.ShowCabProp(box, doc);
}

int PicRotate(CWnd* view, CBCabinet* box, CArray<long, long&>& ids, int turns, int mirror)
{
    CDlgRotate dlg(view, box, ids);
    dlg.m_nTurns = turns;
    dlg.m_bMirror = mirror;
    return (int)dlg.DoModal();
}

int PicResize(CWnd* view, CBCabinet* box, CArray<long, long&>& ids)
{
    CDlgSizeConv dlg(view, box, ids);
    return (int)dlg.DoModal();
}

int JpegConv(CWnd* view, CBCabinet* box, CArray<long, long&>& ids)
{
    CDlgJpegConv dlg(view, box, ids);
    return (int)dlg.DoModal();
}

int MoveDataFolder(CWnd* parent)
{
    CDlgMovePicFolder dlg(parent);
    return (int)dlg.DoModal();
}

// The mail size dialog: the size chosen ({0, 0} without conversion) and
// whether photos already within it go as they are.
int MailSize(CWnd* parent, SIZE* size, int* keepSmaller)
{
    CDlgMailSize dlg(parent);
    int r = (int)dlg.DoModal();
    if (r != IDOK) return r;
    size->cx = dlg.GetIndex() > 0 ? dlg.GetWidth() : 0;
    size->cy = dlg.GetIndex() > 0 ? dlg.GetHeight() : 0;
    *keepSmaller = dlg.m_bNoEnlarge ? 1 : 0;
    return IDOK;
}

}  // namespace

#include "BoxTreeDialogs.h"

void InstallPhotoDialogs()
{
    g_toolDialogs.ShowPicProp = ShowPicProp;
    g_toolDialogs.BatchUpdate = BatchUpdate;
    g_toolDialogs.DraTitle = DraTitle;
    g_toolDialogs.CabProp = CabProp;
    g_toolDialogs.PicRotate = PicRotate;
    g_toolDialogs.PicResize = PicResize;
    g_toolDialogs.JpegConv = JpegConv;
    g_toolDialogs.MoveDataFolder = MoveDataFolder;
    g_toolDialogs.ListEditorOut = WriteListEditorLevels;
    g_toolDialogs.MailSize = MailSize;
    InstallBoxTreeDialogs();
}
