#include "AlbumHelpers.h"

#include <sys/stat.h>

#include "win/pathmap.h"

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
  long h = (twips + 5) / 10;  // half points
  if (h % 2 == 0)
    s.Format("%ld", h / 2);
  else
    s.Format("%.1f", h * 0.5);
  return s;
}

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
  if (dc) m_logPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
  static const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  for (int s : kSizes) {
    CString t;
    t.Format("%d", s);
    AddString(t);
  }
}

BOOL CTemplateOverwriteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(1005, m_message);
  if (CStatic* icon = (CStatic*)GetDlgItem(1004)) icon->SetIcon(::LoadIcon(nullptr, IDI_QUESTION));
  return TRUE;
}

BOOL CTemplateOverwriteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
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

int ResMessageBox(UINT stringId, UINT style) {
  CString text;
  if (!text.LoadString(stringId)) return 0;
  return AfxMessageBox(text, style);
}

namespace {
CString ProgramFolderWithDelimiter() {
  CString folder = win::ToWindowsPath(win::ProgramFolder()).c_str();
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

void GetFoundFilePath(CFileFind* find, CString* out) {
  if (!find || !out) return;
  CString path = find->GetFilePath(), name = find->GetFileName();
  CString folder = path.Left(path.GetLength() - name.GetLength());
  if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  *out = folder + name;
}

CTime* GetFileLastWriteTime(const char* path) {
  if (!path) return nullptr;
  struct stat st;
  if (stat(win::ToLinuxPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return new CTime((time_t)st.st_mtime);
}
