/*
 * Helpers for MFC dialogs and controls: fitting pictures into an area, filling font combo boxes,
 * handling folders and paths, keeping byte blocks as hex text in the profile, and drawing sort
 * arrows or custom content. The functions largely stand alone and share no global state. The combo
 * boxes are filled by enumeration callbacks that receive the control through the LPARAM, and the
 * font name combo owns a LOGFONT copy for each face it added. Paths are handled in Windows form
 * and turned into Linux form only for the direct stat call. Hex blocks written by one helper are
 * read back by its counterpart.
 */
#include "AlbumHelpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PathFunc.h"
#include "Transfer.h"
#include "win/fontenum.h"
#include "win/pathmap.h"

// The result is relative to 0,0, not to the area's own corner. Without stretch, an image that fits
// both ways keeps its size. Otherwise it is scaled in proportion: for an area of 100 x 100 and an
// image of 200 x 100 the width decides and gives 100 x 50, moved down by 25 when centred. With
// cover the height decides and gives 200 x 100, moved left by 50, so the excess lies outside on
// both sides.
CRect FitRectToArea(RECT area, RECT image, BOOL cover, BOOL stretch, BOOL centre) {
  int W = area.right - area.left, H = area.bottom - area.top;
  int w = image.right - image.left, h = image.bottom - image.top;
  CRect r(0, 0, w, h);
  if (!stretch && w <= W && h <= H) {
    if (centre) r.OffsetRect((W - w) / 2, (H - h) / 2);
    return r;
  }
  // An empty image has no proportion to keep.
  if (w <= 0 || h <= 0) return CRect(0, 0, 0, 0);
  // The side with the smaller scale factor decides, so the other side cannot overflow. Cover turns
  // the choice round, so that no part of the area stays bare.
  BOOL byWidth = (double)H / h >= (double)W / w;
  if (cover) byWidth = !byWidth;
  if (byWidth)
    r.SetRect(0, 0, W, MulDiv(h, W, w));
  else
    r.SetRect(0, 0, MulDiv(w, H, h), H);
  if (centre) r.OffsetRect((W - r.Width()) / 2, (H - r.Height()) / 2);
  return r;
}

CString CFontSizeCombo::FormatSize(int twips) {
  CString s;
  if (twips < 0) return s;
  // A point is 20 twips, so a half point is 10, and adding 5 rounds to the nearest. 210 twips give
  // 21 half points and the text 10.5; 200 give 20 and the text 10.
  long h = (twips + 5) / 10;  // half points
  if (h % 2 == 0)
    s.Format("%ld", h / 2);
  else
    s.Format("%.1f", h * 0.5);
  return s;
}

// Duplicates are recognised by the text, not by the twips: 208 and 210 both read 10.5, and the
// first one stays. The twips kept as item data put the new entry before the first larger one, so
// the list ascends.
void CFontSizeCombo::AddSize(int twips) {
  CString text = FormatSize(twips);
  if (FindStringExact(-1, text) != CB_ERR) return;
  int n = GetCount(), at = n;
  for (int i = 0; i < n; ++i) {
    if ((int)GetItemData(i) > twips) {
      at = i;
      break;
    }
  }
  int index = InsertString(at, text);
  if (index >= 0) SetItemData(index, (DWORD_PTR)twips);
}

void CFontSizeCombo::FillSizes(CDC* dc, const char* face) {
  ResetContent();
  if (!face || !*face) return;
  // The resolution is remembered, so a later call without a device context goes on using the last
  // one; 96 stands in when there is none.
  if (dc) m_logPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
  if (m_logPixelsY <= 0) m_logPixelsY = 96;
  // A bitmap face lists the sizes it has; the first outline face gives the
  // standard list instead.
  EnumFontFamilies(
      dc ? dc->GetSafeHdc() : nullptr, face,
      [](const LOGFONT*, const TEXTMETRIC* tm, DWORD type, LPARAM p) -> int {
        auto* self = reinterpret_cast<CFontSizeCombo*>(p);
        // Returning 0 ends the enumeration, and the reset drops any bitmap sizes collected before
        // this face.
        if ((type & TRUETYPE_FONTTYPE) || (tm->tmPitchAndFamily & TMPF_VECTOR)) {
          self->ResetContent();
          static const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
          for (int s : kSizes) {
            CString t;
            t.Format("%d", s);
            self->AddString(t);
          }
          return 0;
        }
        // The height without internal leading is the character size in pixels. At 96 pixels per
        // inch, 13 pixels become 195 twips, which are listed as 10.
        self->AddSize(MulDiv(tm->tmHeight - tm->tmInternalLeading, 1440, self->m_logPixelsY));
        return 1;
      },
      (LPARAM)this);
}

BEGIN_MESSAGE_MAP(CFontNameCombo, CComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFontNameCombo::~CFontNameCombo() { FreeFonts(); }

// Runs on a refill, when the window goes and in the destructor. Emptying the vector after the
// deletes is what keeps a second run from freeing the same entries again.
void CFontNameCombo::FreeFonts() {
  for (LOGFONT* lf : m_fonts) delete lf;
  m_fonts.clear();
}

void CFontNameCombo::OnDestroy() {
  FreeFonts();
  CComboBox::OnDestroy();
}

// With clear FALSE the faces are added to those already listed, so several character sets can be
// gathered by one call each.
void CFontNameCombo::FillFonts(BYTE charset, BOOL clear) {
  if (clear) {
    FreeFonts();
    ResetContent();
  }
  LOGFONT want = {};
  want.lfCharSet = charset;
  CClientDC dc(this);
  EnumFontFamiliesEx(
      dc.GetSafeHdc(), &want,
      [](const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM p) -> int {
        auto* self = reinterpret_cast<CFontNameCombo*>(p);
        if (!(type & TRUETYPE_FONTTYPE)) return 1;
        // The enumeration can report one face several times, for instance per script. Only the
        // first report is listed, and its LOGFONT is the one kept.
        if (self->FindStringExact(-1, lf->lfFaceName) != CB_ERR) return 1;
        if (self->AddString(lf->lfFaceName) < 0) return 1;
        // Stored only after the string went in, so the vector holds no face that the list lacks.
        // The two may differ in order, which is why GetSelLogFont searches by name and not by
        // index.
        self->m_fonts.push_back(new LOGFONT(*lf));
        return 1;
      },
      (LPARAM)this, 0);
}

// Goes by the text shown in the control, compared with case. When no stored face matches, out is
// left untouched; a null out merely asks whether there is a match.
BOOL CFontNameCombo::GetSelLogFont(LOGFONT* out) {
  CString text;
  GetWindowText(text);
  for (LOGFONT* lf : m_fonts)
    if (strcmp(lf->lfFaceName, text) == 0) {
      if (out) *out = *lf;
      return TRUE;
    }
  return FALSE;
}

void CFontNameCombo::SelectFaceName(const char* name) { SelectString(-1, name ? name : ""); }

BOOL CTemplateOverwriteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(1005, m_message);
  if (CStatic* icon = (CStatic*)GetDlgItem(1004)) icon->SetIcon(::LoadIcon(nullptr, IDI_QUESTION));
  return TRUE;
}

BOOL CTemplateOverwriteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A command with lParam 0 comes from no control, as with a menu or accelerator, and is accepted
  // like a click. The four ids below close the dialog with the id itself as the result, so the
  // caller can tell the choices apart.
  if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
    switch (id) {
      case 6:
      case 7:
      case 1001:
      case 2:
        EndDialog((int)id);
        return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL HasInvalidFileChar(const char* text) {
  if (!text) return FALSE;
  for (const char* p = text; *p; ++p) {
    const int type = path::GetByteType(text, p);
    // The second byte of a double-byte character can have the value of a backslash, as in 表, so
    // both bytes are skipped before the single-byte test. Separators and the colon are refused
    // too: the text is meant as one name, not a path.
    if (type == 1 || type == 2) continue;  // a byte of a double-byte character
    const unsigned char c = (unsigned char)*p;
    if (c < 0x20 || strchr("\\/:;,*?\"<>|", c)) return TRUE;
  }
  return FALSE;
}

BOOL CreateFolderPath(const char* path) {
  CString p = path;
  p.Replace('/', '\\');
  if (p.IsEmpty()) return FALSE;
  // The root: the server and share of a network path, else the text before
  // the first backslash (the drive).
  CString root, rest;
  if (p.Left(2) == "\\\\") {
    // The search starts behind the two leading backslashes, which would otherwise be taken for the
    // end of the server name.
    const int server = p.Find('\\', 2);
    const int share = server >= 0 ? p.Find('\\', server + 1) : -1;
    root = share >= 0 ? p.Left(share) : p;
    rest = share >= 0 ? p.Mid(share + 1) : CString();
  } else {
    const int first = p.Find('\\');
    root = first >= 0 ? p.Left(first) : p;
    rest = first >= 0 ? p.Mid(first + 1) : CString();
  }
  CString built = root + "\\";
  while (!rest.IsEmpty()) {
    const int cut = rest.Find('\\');
    CString part = cut >= 0 ? rest.Left(cut) : rest;
    rest = cut >= 0 ? rest.Mid(cut + 1) : CString();
    if (part.IsEmpty()) continue;  // doubled or trailing backslash
    built += part;
    if (GetFileAttributes(built) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(built, nullptr)) {
      ShowLastErrorMsgF("フォルダを作成出来ませんでした。", nullptr, nullptr);
      return FALSE;
    }
    // Added only after the check, so the attribute query and the creation see the folder without a
    // trailing backslash.
    built += "\\";
  }
  return TRUE;
}

// Gives the chosen button's id, or 0 without showing a box when the string resource cannot be
// loaded.
int ResMessageBox(UINT stringId, UINT style) {
  CString text;
  if (!text.LoadString(stringId)) return 0;
  return AfxMessageBox(text, style);
}

namespace {
CString ProgramFolderWithDelimiter() {
  CString folder = win::ToWindowsPath(win::ProgramFolder()).c_str();
  // An empty folder stays empty rather than becoming a lone backslash. GetProgramLayoutIniPath
  // relies on that to notice that the folder is unknown.
  if (!folder.IsEmpty() && folder.Right(1) != "\\") folder += "\\";
  return folder;
}
}  // namespace

CString GetPatternPath(const CString& name) { return ProgramFolderWithDelimiter() + "PATTERN\\" + name; }

BOOL GetProgramLayoutIniPath(char* out, int size) {
  if (!out || size <= 0) return FALSE;
  CString folder = ProgramFolderWithDelimiter();
  if (folder.IsEmpty()) return FALSE;
  lstrcpyn(out, folder + "LAYOUT.INI", size);
  return TRUE;
}

// The folder is the path less the length of the name: C:\a\b.txt without 5 characters leaves
// C:\a\. A delimiter is added only where the folder lacks one.
void GetFoundFilePath(CFileFind* find, CString* out) {
  if (!find || !out) return;
  CString path = find->GetFilePath(), name = find->GetFileName();
  CString folder = path.Left(path.GetLength() - name.GetLength());
  if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  *out = folder + name;
}

// The caller owns the returned CTime and must delete it. A null pointer means no path, a failed
// query or something other than a regular file, such as a folder.
CTime* GetFileLastWriteTime(const char* path) {
  if (!path) return nullptr;
  struct stat st;
  if (stat(win::ToLinuxPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return new CTime((time_t)st.st_mtime);
}

CString CompactPath(const CString& path, int width, const std::function<int(const CString&)>& measure) {
  if (measure(path) <= width) return path;
  int lastSep = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  CString name = lastSep >= 0 ? path.Mid(lastSep + 1) : path;
  CString folder = lastSep >= 0 ? path.Left(lastSep) : CString();
  // The root: the drive or the server and share, kept in front.
  int rootEnd = folder.Find('\\');
  if (folder.Left(2) == "\\\\") {
    int server = folder.Find('\\', 2);
    rootEnd = server >= 0 ? folder.Find('\\', server + 1) : -1;
  }
  CString root = rootEnd >= 0 ? folder.Left(rootEnd) : folder;
  CString rest = rootEnd >= 0 ? folder.Mid(rootEnd + 1) : CString();
  // Drop the middle folders from the left, one at a time.
  while (!rest.IsEmpty()) {
    int cut = rest.Find('\\');
    rest = cut >= 0 ? rest.Mid(cut + 1) : CString();
    CString candidate = root + "\\..." + (rest.IsEmpty() ? CString() : "\\" + rest) + "\\" + name;
    if (measure(candidate) <= width) return candidate;
  }
  CString candidate = "...\\" + name;
  if (measure(candidate) <= width) return candidate;
  // Only part of the name fits; a double-byte character is never split.
  std::vector<int> starts;  // where each character begins
  for (int i = 0; i < name.GetLength();) {
    starts.push_back(i);
    BYTE b = (BYTE)name[i];
    // The two ranges are the Shift_JIS lead bytes. A lead byte in last place counts as one byte,
    // so the index does not run past the end.
    i += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < name.GetLength() ? 2 : 1;
  }
  for (size_t k = starts.size(); k-- > 1;) {
    CString part = name.Left(starts[k]) + "...";
    if (measure(part) <= width) return part;
  }
  return "...";
}

void GetProfileHexBlock(LPCTSTR section, LPCTSTR key, void* bytes, int length) {
  CWinApp* app = AfxGetApp();
  if (!app || !bytes || length <= 0) return;
  CString text = app->GetProfileString(section, key, "");
  if (text.GetLength() < length * 2) return;
  // Parsed into a buffer first, so the caller's bytes change only when the whole block was read. A
  // missing, short or unreadable entry leaves the defaults the caller put there.
  std::vector<BYTE> parsed(length);
  for (int i = 0; i < length; ++i) {
    unsigned v = 0;
    if (sscanf(text.Mid(i * 2, 2), "%x", &v) != 1) return;
    parsed[i] = (BYTE)v;
  }
  memcpy(bytes, parsed.data(), length);
}

CString HexOfBytes(const void* data, size_t n) {
  CString s;
  const BYTE* bytes = (const BYTE*)data;
  for (size_t i = 0; bytes && i < n; ++i) {
    CString h;
    h.Format("%02x", bytes[i]);
    s += h;
  }
  return s;
}

// An odd length or a pair that strtol does not consume fully, such as 1g, rejects the whole text.
// The result is then empty, the same as for an empty text.
std::vector<BYTE> BytesOfHex(const CString& text) {
  std::vector<BYTE> out;
  if (text.GetLength() % 2) return {};
  for (int i = 0; i < text.GetLength(); i += 2) {
    char pair[3] = {text[i], text[i + 1], 0};
    char* end = nullptr;
    long v = strtol(pair, &end, 16);
    if (end != pair + 2) return {};
    out.push_back((BYTE)v);
  }
  return out;
}

BOOL WriteProfileHexBlock(LPCTSTR section, LPCTSTR key, const void* bytes, int length) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  // A null pointer or a length of 0 or less stores an empty text. GetProfileHexBlock finds that
  // too short and keeps the caller's values.
  return app->WriteProfileString(section, key, HexOfBytes(bytes, length > 0 ? (size_t)length : 0));
}

void ShowHeaderSortArrow(CListCtrl* list, CImageList& arrows, int sortColumn, BOOL descending) {
  CHeaderCtrl* header = list && list->GetSafeHwnd() ? list->GetHeaderCtrl() : nullptr;
  if (!header) return;
  // The image list is loaded on the first call and stays in the caller's object. The header only
  // refers to it, so that object has to live as long as the header uses it.
  if (!arrows.GetSafeHandle()) arrows.Create(IDB_SORT_ARROWS, 16, 1, RGB(255, 0, 255));
  if (arrows.GetSafeHandle()) {
    CImageList* now = header->GetImageList();
    if (!now || now->GetSafeHandle() != arrows.GetSafeHandle()) header->SetImageList(&arrows);
  }
  for (int c = 0; c < header->GetItemCount(); ++c) {
    char text[128] = {0};
    HDITEM item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!header->GetItem(c, &item)) continue;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    // Only the alignment survives, which drops the image flags of an earlier call and so removes
    // the arrow from the former sort column. A sortColumn that matches no column, such as -1,
    // clears them all.
    item.fmt = (item.fmt & (HDF_LEFT | HDF_RIGHT | HDF_CENTER)) | HDF_STRING;
    item.iImage = -1;
    if (c == sortColumn && arrows.GetSafeHandle()) {
      item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
      item.iImage = descending ? 1 : 0;
    }
    header->SetItem(c, &item);
  }
}

BEGIN_MESSAGE_MAP(CPaintedStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CPaintedStatic::OnPaint() {
  // Default must run before any CPaintDC exists: creating one validates the window, and the
  // control's own painting would then find nothing left to draw.
  if (!m_paint) {
    Default();
    return;
  }
  CPaintDC dc(this);
  m_paint(&dc);
}

// TRUE tells Windows that the background is done, which avoids flicker but leaves it to the paint
// function to cover the whole client area.
BOOL CPaintedStatic::OnEraseBkgnd(CDC* pDC) { return m_paint ? TRUE : CStatic::OnEraseBkgnd(pDC); }
