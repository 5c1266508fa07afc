// Small controls and helpers the album program's dialogs and views share.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <vector>

// Where an image goes in an area, relative to the area's top left corner:
// unchanged when it fits and stretch is off (centred when asked), else
// scaled to fit (or, with cover, to cover the area).
CRect FitRectToArea(RECT area, RECT image, BOOL cover, BOOL stretch, BOOL centre);

// A font size list in points: the standard sizes of scalable faces, and
// sizes in twips (1/20 point) kept in ascending order as item data.
// A static control whose painting is the owner's: m_paint draws into the
// control's paint DC, so the control's own background never covers what the
// owner draws there (a preview).
class CPaintedStatic : public CStatic {
 public:
  std::function<void(CDC*)> m_paint;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

class CFontSizeCombo : public CComboBox {
 public:
  // "12" for 240 twips, "12.5" for 250 or 245, empty for a negative value.
  static CString FormatSize(int twips);
  // Adds a size unless its text is listed already, before the first larger.
  void AddSize(int twips);
  // The sizes for a face: a bitmap face's own sizes in ascending order, an
  // outline face the sixteen standard sizes, an empty or unknown name none.
  void FillSizes(CDC* dc, const char* face);
  int m_logPixelsY = 96;
};

// A font face list: the outline faces of a character set (DEFAULT_CHARSET
// for all), each with a copy of its LOGFONT, owned by the combo.
class CFontNameCombo : public CComboBox {
 public:
  ~CFontNameCombo() override;
  // Adds the faces not listed yet; clear first empties the list.
  void FillFonts(BYTE charset, BOOL clear);
  // The LOGFONT of the face the combo's text names; FALSE when not listed.
  BOOL GetSelLogFont(LOGFONT* out);
  // Selects the first entry beginning with the name (letter case ignored).
  void SelectFaceName(const char* name);
  int GetFontCount() const { return (int)m_fonts.size(); }

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<LOGFONT*> m_fonts;
  void FreeFonts();
};

// The question asked for each template of the same name: 6 overwrite,
// 1001 overwrite this and all following, 7 skip, 2 stop (also the close box).
class CTemplateOverwriteDlg : public CDialog {
 public:
  enum { IDD = 1552 };
  explicit CTemplateOverwriteDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  CString m_message;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Shortens a path to a width with "...": folders in the middle give way
// first (the root and the file name stay), then the name's end. measure
// gives a text's width. Returns the path that fits.
CString CompactPath(const CString& path, int width, const std::function<int(const CString&)>& measure);

// TRUE when a name holds one of \ / : ; , * ? " < > | as a single-byte
// character (or a control character); the bytes of a double-byte character
// never count.
BOOL HasInvalidFileChar(const char* text);
// Creates a folder level by level below its root (the drive, or the server
// and share of a network path, which are never created). The first level
// that cannot be made is reported with the system's reason and gives FALSE;
// the levels made before it stay. An existing file counts as existing.
BOOL CreateFolderPath(const char* path);

// Shows a string resource in a message box; 0 (no box) when it is missing.
int ResMessageBox(UINT stringId, UINT style);
// "<program folder>PATTERN\<name>".
CString GetPatternPath(const CString& name);
// "<program folder>LAYOUT.INI".
BOOL GetProgramLayoutIniPath(char* out, int size);
// The found file's full path, with a delimiter between folder and name.
void GetFoundFilePath(CFileFind* find, CString* out);
// The file's last write time (the caller deletes it); null when unreadable.
CTime* GetFileLastWriteTime(const char* path);

// Byte blocks in the application's profile as two lower-case hex digits a
// byte. Reading leaves the bytes as they are when the stored text is
// shorter than twice the length or holds a pair that is no hex number
// (characters beyond twice the length are ignored).
// Bytes as the settings store them: two lower-case hex digits per byte; the
// reverse gives nothing for an odd length or a character that is no hex digit.
CString HexOfBytes(const void* data, size_t n);
std::vector<BYTE> BytesOfHex(const CString& text);
void GetProfileHexBlock(LPCTSTR section, LPCTSTR key, void* bytes, int length);
BOOL WriteProfileHexBlock(LPCTSTR section, LPCTSTR key, const void* bytes, int length);

// The bitmap of a sortable list's heading arrows: two images 16 pixels wide,
// 0 ascending and 1 descending.
enum { IDB_SORT_ARROWS = 281 };
// Shows the sort arrow right of the sorted column's heading text (none for
// -1); the other headings show their text only. Each heading keeps its
// alignment. The arrows are loaded into `arrows` the first time; without
// the bitmap the headings stay plain.
void ShowHeaderSortArrow(CListCtrl* list, CImageList& arrows, int sortColumn, BOOL descending);
