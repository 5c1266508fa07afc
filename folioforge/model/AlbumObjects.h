// The album object tree: the page list holds pages, a page holds its cards
// (columns x rows), a card holds its content objects (photos, texts, ruled
// lines). Every node is numbered 0 to count - 1 among its siblings and is
// found by number, never by list position.
#pragma once
#include <afxwin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "HlxFormat.h"
#include "InchGeometry.h"

class CFile;
class CDC;
class CTextMetrics;

// Type codes of the album objects.
enum AlbumObjectType : WORD { OBJ_PAGE = 0, OBJ_CARD = 1, OBJ_PHOTO = 2, OBJ_TEXT = 3, OBJ_LINE = 4 };

// Elements are found by number through an index built on the first look-up
// and kept until the list changes, so that walking an album page by page
// (saving, opening, printing) costs one pass of the list rather than one
// per page. Every change of the list goes through the members below, which
// drop the index. Numbers may change without the list knowing: an indexed
// element whose number is no longer its slot's makes the index be built
// again, and a number that had no element when it was built is looked for
// along the list.
class CObjectList : public CObList {
 public:
  CObjectList() : CObList(10) {}
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;
  void Add(CObject* p) {
    if (p) AddTail(p);
  }
  POSITION AddTail(CObject* p);
  void AddTail(CObList* pList) {
    Touch();
    CObList::AddTail(pList);
  }
  POSITION AddHead(CObject* p) {
    Touch();
    return CObList::AddHead(p);
  }
  POSITION InsertBefore(POSITION pos, CObject* p) {
    Touch();
    return CObList::InsertBefore(pos, p);
  }
  POSITION InsertAfter(POSITION pos, CObject* p) {
    Touch();
    return CObList::InsertAfter(pos, p);
  }
  CObject* RemoveHead() {
    Touch();
    return CObList::RemoveHead();
  }
  CObject* RemoveTail() {
    Touch();
    return CObList::RemoveTail();
  }
  void SetAt(POSITION pos, CObject* p) {
    Touch();
    CObList::SetAt(pos, p);
  }
  CObject* GetAt(int index) const;
  CObject* FindById(int number) const;
  void RemoveAt(int index, BOOL bDelete);
  void RemoveAtPosition(POSITION pos, BOOL bDelete);
  void RemoveAll(BOOL bDelete);
  void RemoveById(int number, BOOL bDelete);
  BOOL ReplaceById(CObject* pNew, int number);
  // The list position of the element with a number, or -1.
  int IndexOfId(int number) const;

 private:
  void Touch() { m_indexed = false; }
  // The slot of number (0 to count - 1) in the index of the elements by
  // number (the first of each number in list order), built when missing or
  // out of date; -1 when the list must be walked.
  int Slot(int number) const;

  mutable std::vector<CObject*> m_byNumber;
  mutable std::vector<int> m_positionOf;
  mutable bool m_indexed = false;
  // Every element had its own number from 0 to count - 1 when the index was
  // built: an element appended with the next number then extends it.
  mutable bool m_regular = false;
};

class CBaseObject : public CObject {
  DECLARE_DYNAMIC(CBaseObject)
 public:
  CBaseObject() {}
  ~CBaseObject() override;
  CObjectList& Children() { return m_children; }
  const CObjectList& Children() const { return m_children; }
  int GetCount() const { return (int)m_children.GetCount(); }
  // Numbers are ints: an album may hold more pages than a WORD counts.
  int GetNumber() const { return m_number; }
  void SetNumber(int n) { m_number = n; }

 protected:
  CObjectList m_children;
  int m_number = 0;
};

// A file entry of the album program's lists (the template lists among
// them): the file's full path and its title (the file name without folder
// and extension), with two numbers for the list's own use. Lists of entries
// are put in path order by CompareFileEntries.
class CFsObject : public CBaseObject {
  DECLARE_DYNAMIC(CFsObject)
 public:
  CFsObject() {}
  CString m_strPath;
  CString m_strTitle;
  long m_lValue1 = 0;
  long m_lValue2 = 0;
};

class CCommonObject : public CBaseObject {
  DECLARE_DYNAMIC(CCommonObject)
 public:
  WORD GetType() const { return m_type; }
  virtual BOOL Load(CFile* pFile) = 0;
  virtual BOOL Save(CFile* pFile) = 0;

 protected:
  WORD m_type = 0;
};

class CCardObject;

class CPageObject : public CCommonObject {
  DECLARE_DYNAMIC(CPageObject)
 public:
  // Creates the page with its cards; they come from the default template
  // when the automatic layout applies and no source page is given.
  CPageObject(int number, int columns, int rows, CPageObject* pSource = nullptr);
  virtual CPageObject* Clone() const;
  BOOL Load(CFile* pFile) override;
  BOOL Save(CFile* pFile) override;
  BOOL WritePageHeader(CFile* pFile) const;

  CCardObject* GetCard(int number) const;
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  DWORD GetFlags() const { return m_flags; }
  void SetFlags(DWORD f) { m_flags = f; }

 private:
  CPageObject() {}
  DWORD m_flags = 0;
  WORD m_columns = 1;
  WORD m_rows = 1;
};

class CComDataObject;

class CCardObject : public CCommonObject {
  DECLARE_DYNAMIC(CCardObject)
 public:
  CCardObject(int number, int columns, int rows);
  virtual CCardObject* Clone() const;
  virtual COLORREF GetColor() const { return m_color; }
  virtual void SetColor(COLORREF c) { m_color = c; }
  BOOL Load(CFile* pFile) override;
  BOOL Save(CFile* pFile) override;
  BOOL WriteCardHeader(CFile* pFile, int count) const;

  const CInchSize& GetSize() const { return m_size; }
  void SetSize(double cx, double cy) { m_size = CInchSize(cx, cy); }
  CComDataObject* GetObject(int number) const;
  // Appends an object as the topmost one (its number becomes the count).
  void AddObject(CComDataObject* pObj);

  int GetSelectedCount() const;
  int GetPhotoCount() const;
  DWORD GetFreeGroupNo() const;
  int GetFreeLinkNo() const;
  CInchRect GetObjectsRect(int selState, int groupNo) const;
  CComDataObject* FindTopObject(int selState, int type, BOOL bAllKinds) const;
  CComDataObject* HitTestAt(CPoint pt, int selState, int mode) const;
  CComDataObject* HitTestObjects(CPoint pt, int selState) const;
  CComDataObject* ObjectFromPoint(CPoint pt) const;
  void CopySelectedObjects(CObjectList& out, BOOL bToOrigin) const;
  BOOL PasteObjects(CObjectList& objects);
  void FixDuplicateLinks();
  class CCaptionObject* FindLinkedText(int linkNo) const;
  void RelinkPhotoTexts();
  void LinkTextsToPhoto(class CPictureObject* pPhoto);
  // Database data of the objects: construction texts, and everything; with
  // bConstructionTexts FALSE the texts of construction items are left to
  // the caller (RefreshPagesDBData reads them for all cards at once).
  void RefreshConstructionTexts();
  void RefreshDBData(BOOL bConstructionTexts = TRUE);
  void UpdatePhotoFile(class CPictureObject* p, const CString& path, BOOL bDrawing);
  // Puts a photo on the card: a database photo by record number (pPicNo) or
  // an image file (path), into pTarget or a new object centred on pt (device
  // pixels at the display resolution); the object that received it, or null.
  class CPictureObject* AddPictureObject(int* pPicNo, CString path, class CPictureObject* pTarget, CPoint pt,
                                         BOOL bNew, BOOL bFill, BOOL bBatch, BOOL bShowError);
  // The first photo frame that waits for a photo (no file, no drawing).
  class CPictureObject* FindEmptyPhotoFrame() const;
  // Sets every object's card bounds to this card.
  void SetObjectBounds();

 private:
  COLORREF m_color = 0xFFFFFF;
  CInchSize m_size{0, 0};
};

// Content objects.
class CComDataObject : public CCommonObject {
  DECLARE_DYNAMIC(CComDataObject)
 public:
  virtual CInchRect GetRect(const CInchRect* pSource = nullptr) const;
  virtual void Draw(CDC* pDC, double dpi, const CPoint* pOffset) {}
  virtual void FreeImage() {}
  virtual COLORREF GetColor() const { return 0; }
  virtual void SetColor(COLORREF) {}
  virtual void UpdateDescription() { m_description.Empty(); }
  virtual CComDataObject* Clone() const = 0;
  virtual BOOL WriteHeader(CFile* pFile) const;
  // Reads the object's payload after its OBJ1 record; FALSE when it is
  // damaged (the caller treats the page as bad).
  virtual BOOL LoadPayload(CFile* pFile) = 0;

  BOOL IsPattern() const;
  BOOL IsPhoto() const;
  BOOL IsSameBase(const CComDataObject& o) const;
  // Light grey with a grey one-pixel frame: where something is to come.
  static void DrawPlaceholder(CDC* pDC, const RECT& rc);

  // Geometry editing.
  int HitTest(CPoint pt, int mode) const;
  static BOOL IsNearPoint(CPoint pt, int x, int y);
  void MoveIntoCard();
  void AdjustPosition();
  void SnapPosition();
  void MoveTo(int edges, CInchPoint pt);
  void MoveBy(CInchPoint offset) { m_pos.OffsetByPoint(offset); }
  void SetGroupMoveBounds(CObjectList& selection, double cardWidth, double cardHeight, BOOL bAllTypes);
  void SetSize(CInchRect size, int edges);
  void EnsureMinimumSize(int edges);
  void ClipToCard(int edges);
  void SnapResize(int handle);
  // A text resized with Shift or Ctrl held (key flags 4 or 8) takes the
  // size of its text plus its gap.
  void FitTextSize(CTextMetrics& m, int edges, int keys);
  // Everything a resize step goes through, in order: grid, minimum size,
  // card bounds, then the text's own size.
  void AdjustResize(CTextMetrics& m, int edges, int keys);
  void ResizeBy(CInchPoint delta, int handle);
  // The selection frame around the visible rectangle at the display
  // resolution: parts 1 the dotted frame, 2 the corner handles, 4 the edge
  // handles (-1 all).
  void DrawTracker(CDC* pDC, int parts) const;
  // Drag feedback: the dotted frame of a copy put through what ends the drag
  // (a move's grid and card bounds, a resize's adjustments), so the frame
  // shows where the object will land. The frame is drawn inverted: drawing
  // it twice removes it.
  void DrawMoveTracker(CDC* pDC) const;
  void DrawResizeTracker(CDC* pDC, CTextMetrics& m, int handle, int keys) const;
  // One step of a drag: the previous feedback is erased (unless bFirst), the
  // object moves or is resized by the step, and the feedback is drawn again.
  void TrackMove(CDC* pDC, CInchPoint offset, BOOL bFirst);
  void TrackResize(CDC* pDC, CTextMetrics& m, CInchPoint delta, int handle, int keys, BOOL bFirst);
  // Sets the visible rectangle, adding back a photo's crop margins.
  void SetVisibleRect(const CInchRect& visible);

  WORD m_selected = 0;
  CInchRect m_bounds{0, 0, 0, 0};
  CString m_description;
  CInchRect m_pos{0, 0, 0, 0};
  DWORD m_group = 0;

 protected:
  void CopyBase(CComDataObject* to) const;
  BOOL SaveBase(CFile* pFile) const { return WriteHeader(pFile); }
};

BOOL IsBlankString(const CString& text);
// Rounds a point to the nearest grid lines of the application's grid.
void SnapToGrid(double& x, double& y);

#pragma pack(push, 1)
struct CAPTIONFORMAT {
  char faceName[32];
  BYTE italic;
  BYTE strikeOut;
  BYTE underline;
  BYTE horizontal;
  BYTE decoration;
  BYTE wordWrap;
  BYTE alignment;
  BYTE background;
  WORD size;
  WORD shadowDistance;
  WORD outlineWidth;
  WORD lineSpacing;
  WORD charSpacing;
  BYTE reserved[2];
  DWORD weight;
  int32_t shadowAngle;
  DWORD textColor;
  DWORD shadowColor;
  DWORD outlineColor;
  DWORD backColor;
};
#pragma pack(pop)
static_assert(sizeof(CAPTIONFORMAT) == 76, "the text format is written byte for byte");
static_assert(sizeof(CAPTIONFORMAT) == hlx::kCaptionFormatSize, "the text format of the album file");

void InitCaptionFormat(CAPTIONFORMAT* pFormat, int size);

class CCaptionObject : public CComDataObject {
  DECLARE_DYNAMIC(CCaptionObject)
 public:
  explicit CCaptionObject(int number, int size = 12);
  CComDataObject* Clone() const override;
  BOOL Load(CFile* pFile) override;
  BOOL Save(CFile* pFile) override;
  BOOL LoadPayload(CFile* pFile) override;
  COLORREF GetColor() const override { return m_format.textColor; }
  void SetColor(COLORREF c) override { m_format.textColor = c; }
  void UpdateDescription() override;
  void Draw(CDC* pDC, double dpi, const CPoint* pOffset) override;
  BOOL IsSameAs(const CCaptionObject& o) const;
  BOOL IsBound() const { return !m_itemName.IsEmpty(); }
  // The value to show for a bound text, from the construction cursor or the
  // photo cursor positioned on its photo; into pOut or the display text.
  void GetDisplayText(CString* pOut);
  void SetPhotoKey(int linkNo, const char* key);

  CString m_text;
  CAPTIONFORMAT m_format;
  CString m_photoKey;
  CString m_itemName;
  int m_linkNo = -1;
  int m_showValue = -1;
  int m_border = 0;
  int m_gap = 0;
};

class CDrawObject : public CComDataObject {
  DECLARE_DYNAMIC(CDrawObject)
 public:
  enum { FILLED = 0x1000 };
  explicit CDrawObject(int number);
  CComDataObject* Clone() const override;
  BOOL Load(CFile* pFile) override;
  BOOL Save(CFile* pFile) override;
  BOOL LoadPayload(CFile* pFile) override;
  COLORREF GetColor() const override { return m_color; }
  void SetColor(COLORREF c) override { m_color = c; }
  BOOL IsSameAs(const CDrawObject& o) const;
  void Draw(CDC* pDC, double dpi, const CPoint* pOffset) override;
  int GetShape() const { return m_style & ~FILLED; }

  WORD m_style = 4;
  WORD m_columns = 1;
  WORD m_rows = 1;
  double m_lineWidth = 0.01;
  DWORD m_reserved = 0;
  COLORREF m_color = 0;
};

class CPictureObject : public CComDataObject {
  DECLARE_DYNAMIC(CPictureObject)
 public:
  enum { PATTERN = 0x100 };
  explicit CPictureObject(int number);
  ~CPictureObject() override;
  void Initialize(int number, BOOL bResetLink);
  CComDataObject* Clone() const override;
  BOOL Load(CFile* pFile) override;
  BOOL Save(CFile* pFile) override;
  BOOL LoadPayload(CFile* pFile) override;
  CInchRect GetRect(const CInchRect* pSource = nullptr) const override;
  COLORREF GetColor() const override { return m_frameColor; }
  void SetColor(COLORREF c) override { m_frameColor = c; }
  void FreeImage() override;
  void UpdateDescription() override;
  void Draw(CDC* pDC, double dpi, const CPoint* pOffset) override;
  // Reloads the held image for drawing at a resolution where the one held
  // would be too coarse (layered formats always); TRUE when one is held.
  BOOL LoadPicture(double dpi);
  // The file drawn: pattern marks without a drive are in the pattern folder.
  CString GetDrawPath() const;
  BOOL CheckPictureFile(const char*) const { return TRUE; }
  // Loads the image for the position, crop and rotation at dpi when none is
  // held; TRUE when one is held afterwards.
  BOOL EnsureImage(double dpi);
  BOOL IsSameAs(const CPictureObject& o) const;
  void SetDrawingTitle(const char* name);
  // The held image (a packed DIB in a global memory block), owned here.
  HGLOBAL GetImage() const { return m_image; }
  void SetImage(HGLOBAL h);
  HGLOBAL DetachImage();

  // Crop editing with the edge handles.
  void TrimBy(CInchPoint delta, int handle);
  void SnapTrim(int handle);
  void LimitTrim(int handle);
  void AdjustTrim(int handle) {
    SnapTrim(handle);
    LimitTrim(handle);
  }
  // Feedback of a crop drag, as for moves and resizes.
  void DrawTrimTracker(CDC* pDC, int handle) const;
  void TrackTrim(CDC* pDC, CInchPoint delta, int handle, BOOL bFirst);

  CTrimSize m_trim{0, 0, 0, 0};
  DWORD m_flags = 0;
  COLORREF m_frameColor = 0;
  CString m_photoKey;
  CString m_sourceFile;
  CString m_path;
  int m_linkNo = -1;
  int m_rotation = 0;
  int m_imageWidth = 0;
  int m_imageHeight = 0;
  CString m_drawingKey;
  int m_drawingIndex = -1;
  CString m_drawingTitle;
  int m_driveType = 3;

 private:
  HGLOBAL m_image = nullptr;
};

// Records of the album lists, kept in object lists.
class CAlbumInfoObject : public CBaseObject {
  DECLARE_DYNAMIC(CAlbumInfoObject)
 public:
  int m_status = 0;
  CString m_name, m_path, m_group, m_user, m_lockUser;
  int m_pageCount = 0;
  int m_direction = 1;
  int m_editLock = 0;
  CTime m_created, m_accessed, m_written;
  int m_index = 0;
  // The album row the entry was read from.
  long m_row = -1;
};

class CFieldNameObject : public CBaseObject {
  DECLARE_DYNAMIC(CFieldNameObject)
 public:
  explicit CFieldNameObject(const CString& name) : m_name(name) {}
  CString m_name;
};

// A photo's description: its title (or, without one, the file name) and the
// photo box path ("\\" between levels) one level a line, indented.
CString FormatPhotoDescription(const CString& title, const CString& sourceFile, const CString& boxPath);
// The description read from the photo database under the photo lock; FALSE
// when the photo cannot be read.
BOOL ReadPhotoDescription(const CString& key, const CString& sourceFile, CString& out);

// Text of string resource 200: lack of memory.
extern const char* const kMsgNoMemory;
