// Editing the objects of one card: the object clipboard, deletion with the
// texts linked to photos, clearing photos, stacking order, selection, colour
// and frame shape, grouping, text frames, and the arrangement of the
// selection (alignment to a reference object, same size, equal spacing,
// centring, fitting text frames and font sizes).
//
// The card window calls these on its card. Every operation that changes the
// card first calls the undo callback (the document's snapshot) and returns
// TRUE when it changed something, so that the caller redraws.
#pragma once
#include <afxwin.h>

#include <functional>
#include <vector>

#include "AlbumObjects.h"
#include "TextLayout.h"

// Reference commands: the object clicked next is the reference.
enum ReferenceCommand {
  REF_SAME_WIDTH = 1,
  REF_SAME_HEIGHT = 2,
  REF_SAME_SIZE = 3,
  REF_ALIGN_LEFT = 16,
  REF_ALIGN_RIGHT = 32,
  REF_ALIGN_TOP = 64,
  REF_ALIGN_BOTTOM = 128,
  REF_FONT_SIZE = 256,
};

// How a deletion treats photos to which unselected texts are linked.
enum DeleteMode { DELETE_CANCEL = 0, DELETE_PLAIN = 1, DELETE_CLEAR_PHOTO = 2, DELETE_WITH_TEXTS = 3 };

extern const char* const kMsgDeleteLinkedPhoto;   // "写真情報と連携している写真を削除しようとしています。..."
extern const char* const kMsgDeleteLinkedTexts;   // "関連する写真情報も削除します。\nよろしいですか？"

// Pattern marks: kinds 0-3 arrows, 4 a ring; variants 0-15 the direction.
// The file in the program's PATTERN folder, and the photo object's flags.
CString GetPatternFileName(int kind, int variant);
void SetPatternChoice(CPictureObject* p, int kind, int variant);

class CCardEditor {
 public:
  CCardEditor(CCardObject* pCard, std::function<void()> saveUndo)
      : m_pCard(pCard), m_saveUndo(std::move(saveUndo)) {}

  CCardObject* Card() const { return m_pCard; }
  // The card's objects in stacking order (number 0 first).
  std::vector<CComDataObject*> Objects() const;
  std::vector<CComDataObject*> Selected() const;

  // Clipboard. Copy fills the list with clones of the selection moved to
  // the origin; Cut also removes the selection (photos unlink their texts).
  BOOL Copy(CObjectList& list) const;
  BOOL Cut(CObjectList& list, BOOL bUndo = TRUE);
  BOOL Paste(CObjectList& list);

  // Deletes the selection. When unselected texts show data of a selected
  // photo the user chooses (ChooseDeleteMode) between clearing the photo
  // only, deleting it with those texts, or cancelling.
  BOOL Delete();
  // The question of a deletion that touches linked texts, by message boxes.
  virtual DeleteMode ChooseDeleteMode();
  // Empties the selected photos, keeping their frames; their texts unlink.
  BOOL ClearPhotos();

  BOOL BringToFront();
  BOOL SendToBack();

  void SelectAll();
  void InvertSelection();
  void DeselectAll();
  // Selects or deselects an object together with the members of its group.
  void UpdateSelection(CComDataObject* pObj, int state);
  // Selects the texts linked to the photo (the photo's own state is kept).
  void SelectRelatedTexts(CComDataObject* pActive);
  // The next lower object (wrapping), skipping the start's group; the
  // selection is replaced unless bAdd. Returns the new active object.
  CComDataObject* SelectNext(CComDataObject* pActive, BOOL bAdd);

  // Frame shape (low nibble) and border (high nibble) of the selected
  // photos; shape 3 (perfect circle) trims the longer side to a square.
  BOOL SetFrameShape(int shape, int border);
  // Colour of the selected objects; texts also set the colour of the format
  // new texts take (when given).
  BOOL SetColor(COLORREF color, CAPTIONFORMAT* pCurrentFormat = nullptr);
  BOOL Group(BOOL bUndo = TRUE);
  BOOL Ungroup();

  // Text frames: measured size plus the gap's margin (normal 0.1, wide 0.2
  // inch in both directions).
  static double GapMargin(int gap);
  static void MeasureText(CTextMetrics& m, const CCaptionObject* pText, double* pWidth, double* pHeight);
  // Places a new text at a point with its measured size, inside the card,
  // as the topmost object.
  void PlaceNewText(CTextMetrics& m, CCaptionObject* pText, CInchPoint pt);

  // Arrangement.
  int GetSelectionUnits() const;
  // Runs a reference command with the clicked object as reference; FALSE
  // for a font size command on an object that is not a text.
  BOOL RunReferenceCommand(int code, CComDataObject* pRef);
  BOOL AlignTo(CComDataObject* pRef, int edge);
  BOOL SameSize(CComDataObject* pRef, int code);
  BOOL CopyFontSize(CComDataObject* pRef);
  // 1 horizontal, 4 vertical.
  BOOL SpaceEvenly(int direction);
  // 1 horizontal, 2 vertical, 3 both.
  BOOL Centre(int how);
  // Direction flags 1 width, 2 height; the handle code names the edges
  // that move (code 10: right and bottom).
  BOOL FitTextFrames(CTextMetrics& m, int direction, int handle);
  BOOL FitFontSizes(CTextMetrics& m);

  // Service size: every selected picture whose image can be loaded gets the
  // default photo frame for its proportions, inside the card. loadable
  // loads a picture's image (FALSE when it cannot be read: skipped).
  BOOL SetServiceSize(const std::function<BOOL(CPictureObject*)>& loadable);

  // Turns a picture by tenths of a degree (clockwise); a quarter turn also
  // turns its crop margins. The picture keeps its centre and stays inside
  // the card. FALSE (and a message) for a file that cannot be turned.
  BOOL RotatePhoto(CPictureObject* p, int angle);
  // Turns every selected photo; isTiffG4 names files that refuse turning.
  BOOL RotateSelectedPhotos(int angle);
  std::function<BOOL(const char* path)> isTiffG4;

  // Moves the selection one step (the grid's spacing while the grid is
  // shown, else 0.05 inch) for an arrow key; snaps and keeps it inside.
  static void NudgeStep(UINT vk, double* pDx, double* pDy);
  BOOL Nudge(UINT vk);

  virtual ~CCardEditor() {}
  void TakeUndoSnapshot() { TakeUndo(); }

 protected:
  void TakeUndo() {
    if (m_saveUndo) m_saveUndo();
  }
  // Removes an object and gives the rest numbers 0 .. n-1 in their order.
  void RemoveObject(CComDataObject* pObj);
  void Renumber();
  void UnlinkTexts(int linkNo, BOOL bClearValues);
  DWORD HighestGroup() const;
  // The member of group g with the extreme edge (1 left, 2 right, 4 top,
  // 8 bottom), among all members or only the selected ones.
  CComDataObject* ExtremeOfGroup(DWORD g, int edge, BOOL bSelectedOnly) const;
  void PrepareBounds(CComDataObject* o) const;

  CCardObject* m_pCard;
  std::function<void()> m_saveUndo;
};
