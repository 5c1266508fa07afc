// Shared pieces of the document's command files: the conditions of the
// enabling rules, what the commands ask of the photo view, the dialogs of
// the photo tools that the commands open, and the common refusals.
#pragma once
#include <PluginEntry.h>
#include <afxwin.h>
#include <afxtempl.h>

#include "DocCmdIds.h"
#include "DocSql.h"

class CQvDBMainDoc;
class CConstruction;
class CBCabinet;
class CCabinet;
class CPicture;
class CDraft;
struct PICTUPDATE;

// ---- What the commands ask of the photo view ----------------------------------
// A document without a photo view answers as an empty view.
namespace docview {
CWnd* Wnd(CQvDBMainDoc* doc);              // owner of the commands' message boxes
int Mode(CQvDBMainDoc* doc);               // display mode 0..5
// Ids of the selected photos, from the view's last item to its first.
int SelectedIds(CQvDBMainDoc* doc, CArray<long, long&>& ids);
// Same order, with the thumbnail index of each.
int SelectedItems(CQvDBMainDoc* doc, CArray<long, long&>& ids, CArray<int, int>& indexes);
int SelectedCount(CQvDBMainDoc* doc);
// Something is selected in the view's own sense (a grid range in the list mode).
int HasSelection(CQvDBMainDoc* doc);
CBCabinet* Cab(CQvDBMainDoc* doc);         // the box the view shows
int CabNo(CQvDBMainDoc* doc);
int CurrentIndex(CQvDBMainDoc* doc);
// The view follows a window that steps through the photos of the box it
// shows: the item at previous is deselected, the one at index selected,
// made current and scrolled into view. Nothing happens in the list mode or
// when the view shows another box.
void FollowPhoto(CQvDBMainDoc* doc, CBCabinet* box, int previous, int index);
int PictureCount(CQvDBMainDoc* doc);
// Ids of all photos of the view's box, in box order.
int AllIds(CQvDBMainDoc* doc, CArray<long, long&>& ids);
void HideEditors(CQvDBMainDoc* doc);
void LoadCabinet(CQvDBMainDoc* doc);
// The drawing mark of the thumbnail at the index (cards are drawn again).
void ShowDrawingMark(CQvDBMainDoc* doc, int index, int hasDrawing);
// Loads the current box again, its thumbnails read from the photo files.
void ReloadBoxThumbnails(CQvDBMainDoc* doc);
void RefreshCabinet(CQvDBMainDoc* doc);
// The view's thumbnails take the card drawing mode and background options.
void ApplyThumbOptions(CQvDBMainDoc* doc);
// The selected thumbnails are shown afresh from their photos.
void ReloadSelectedItems(CQvDBMainDoc* doc);
void SelectAll(CQvDBMainDoc* doc);
void SelectIds(CQvDBMainDoc* doc, const CArray<long, long&>& ids);
void SetMode(CQvDBMainDoc* doc, int mode);
void RecreateThumbnails(CQvDBMainDoc* doc, int selectedOnly);
int IsMovingOrRegistering(CQvDBMainDoc* doc);
// The view's preview window on a photo or a drawing.
bool CanPreview(CQvDBMainDoc* doc);
void Preview(CQvDBMainDoc* doc, CPicture* pic, CDraft* drawing);
// The view's print request: 1 print, 0 preview. False without a photo view.
bool StartPrint(CQvDBMainDoc* doc, int print);
}  // namespace docview

// ---- Dialogs of the photo tools -------------------------------------------------
// Each entry is set by the code that builds the dialog; while an entry is
// null, the commands that open it are disabled by their update handlers.
struct PhotoToolDialogs {
    int (*ShowOption)(CWnd* parent);  // IDOK when confirmed
    int (*ShowPicProp)(CWnd* parent, CQvDBMainDoc* doc, CBCabinet* box, CArray<long, long&>& ids, int index,
                       int page, int drawing);
    int (*Search)(CQvDBMainDoc* doc);
    // Bulk update: fills the target kind (0..4) and the field updates.
    int (*BatchUpdate)(CWnd* parent, CConstruction* con, int hasSelection, int hasSearch, int* target,
                       CArray<PICTUPDATE, PICTUPDATE&>* updates);
    int (*PicOut)(CWnd* parent, CConstruction* con, CArray<long, long&>& ids, int mode);
    // Network users: preset addressee and text (may be empty); 100 when
    // the addressee had quit, with the name in quitName.
    int (*NetUser)(CWnd* parent, const char* to, const char* text, CString* quitName);
    int (*PicRotate)(CWnd* view, CBCabinet* box, CArray<long, long&>& ids, int turns, int mirror);
    int (*PicResize)(CWnd* view, CBCabinet* box, CArray<long, long&>& ids);
    int (*JpegConv)(CWnd* view, CBCabinet* box, CArray<long, long&>& ids);
    int (*PicCompare)(CWnd* parent, CPicture* first, CPicture* second);
    // The preview window of a photo or of a drawing (exactly one given).
    int (*Preview)(CWnd* parent, CPicture* pic, CDraft* drawing);
    // The search window's result: the photo numbers found (as many as the
    // window shows), and its end or reset with the construction or the trash.
    int (*SearchResult)(CQvDBMainDoc* doc, CArray<long, long&>& ids);
    void (*SearchReset)(CQvDBMainDoc* doc, int close);
    // Slide show and full-screen windows: kind 0..4 as the settings dialog.
    int (*SlideShow)(CWnd* main, CQvDBMainDoc* doc, int unsorted);
    int (*FullScreen)(CWnd* main, CConstruction* con, CBCabinet* box, CArray<long, long&>* ids,
                      CArray<CObject*, CObject*>* drawings, int start, const char* title);
    int (*MarkJump)(CWnd* parent, CConstruction* con, int box, int* chosen);
    int (*DraTitle)(CWnd* parent, CString& title);
    int (*CdLabel)(CWnd* parent, CConstruction* con, CString& format);
    int (*VirusCheck)(CWnd* parent);
    int (*CdrWriter)(CWnd* parent);
    int (*CabCsvOut)(CWnd* parent, CConstruction* con);
    int (*ConCsvOut)(CWnd* parent, CConstruction* con);
    int (*PicCsvOut)(CWnd* parent, CConstruction* con);
    int (*MultiCabAdd)(CWnd* parent, CStringArray& names);
    int (*PrintSetup)(CQvDBMainDoc* doc, int print);
    // Box information of one box; the dialog steps to other boxes itself.
    int (*CabProp)(CWnd* parent, CQvDBMainDoc* doc, CCabinet* box);
    int (*About)(CWnd* parent);  // the version dialog
    int (*MoveDataFolder)(CWnd* parent);  // IDOK after a completed move
    // The box tree's names of levels 1 to 5 (levels[0..4]) to the list editor's file at path, then the editor.
    int (*ListEditorOut)(const char* path, const CStringArray* levels);
    // The network users dialog with the users of a photo box chosen.
    int (*BoxUsers)(CWnd* parent, int box);
    // The mail size dialog: IDOK with the size to convert to ({0, 0} keeps
    // the files) and whether photos already within it stay unconverted.
    int (*MailSize)(CWnd* parent, SIZE* size, int* keepSmaller);
};
extern PhotoToolDialogs g_toolDialogs;

// ---- Conditions of the enabling rules --------------------------------------------
namespace doccmd {
bool Free();                     // the database system's restricted flag is clear
bool Rights(int kind);           // CDBSystem::IsLock(kind) is false
bool InsUpdDel(int kind);        // 0 ins, 1 upd, 2 del on all three tables
bool Open(CQvDBMainDoc* doc);
bool Idle(CQvDBMainDoc* doc);
bool Box(CQvDBMainDoc* doc);     // a current box that is not the trash box
bool Sorted(CQvDBMainDoc* doc);  // the current box is not an unsorted box
bool UnsortedOk(CQvDBMainDoc* doc);
bool ViewOk(CQvDBMainDoc* doc);  // the view is not in the file-list mode
bool IsTrashCab(CQvDBMainDoc* doc, int cab);

// Two or more user-table rows on the construction: another user works on it.
bool OtherUsers(CConstruction* con);
// The refusal for another user: the resource text formatted with
// "他のユーザ", in a box owned by the photo view.
void ShowOtherUser(CQvDBMainDoc* doc, const char* format);
// Message box owned by the photo view (or the main window), program title.
int ViewMessage(CQvDBMainDoc* doc, const char* text, UINT type);

// Own user row: add or remove activity bits; USER_MESS and CAB_RECNO.
void AddOwnFlag(int bits);
void RemoveOwnFlag(int bits);
void SetOwnMess(const char* text);
void SetOwnCab(int cab);

using Plugin = CPluginEntry;
// Whether the backup library is installed (checked once).
bool HaveBackupLibrary();
// Runs the backup library's box export or import ("DtExport", "DtImport")
// for a box; its result, -1 without the library.
int RunBoxTransfer(const char* entry, CConstruction* con, long box);
}  // namespace doccmd
