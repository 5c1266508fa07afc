// The photo property dialog, and the window part's services to the loader:
// the system message box for its messages and the wait cursor.
#include "DxfConvertDlg.h"
#include "ImageWnd.h"
#include "image_res.h"
#include "imgfile.h"

#include <MessageDlg.h>

namespace {
// Counts the digits still to come, so 1048576 becomes 1,048,576 and a number of up to three digits
// stays as it is.
CString Grouped(unsigned long long n) {
  CString digits;
  digits.Format("%llu", n);
  CString out;
  int len = digits.GetLength();
  for (int i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) out += ",";
    out += digits[i];
  }
  return out;
}

CString TimeText(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return CString();
  CString s;
  s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return s;
}

const char* FormatName(int kind) {
  static const char* const names[] = {"未サポート", "Photo CD", "Flash Pix", "BITMAP", "JPEG", "GIF", "TIFF", "RLE", "不明"};
  // The table is indexed by kind, so its order matters. Entry 0 also answers for numbers outside
  // the table.
  return kind >= 0 && kind <= 8 ? names[kind] : names[0];
}

void ShowLoaderMessage(const char* text, int* keepShowing) {
  MessageDlg(text, "Norvix", MB_OK | MB_ICONSTOP, keepShowing);
}

void WaitCursor(int waiting) {
  // MFC counts these calls, so each call with a nonzero value needs a later one with 0. Without an
  // application object nothing happens.
  if (waiting) AfxGetApp() ? AfxGetApp()->BeginWaitCursor() : (void)0;
  else AfxGetApp() ? AfxGetApp()->EndWaitCursor() : (void)0;
}

// The library's window part gives the loader its message box and cursor.
struct InstallHooks {
  // Runs as g_installHooks is initialised, so the hooks need no explicit setup call.
  InstallHooks() {
    CFileRead::s_messageHook = ShowLoaderMessage;
    CFileRead::s_cursorHook = WaitCursor;
    CFileRead::s_dxfConvertHook = RunDxfConversion;
  }
} g_installHooks;
}

// The dialog keeps the dib pointer without copying or freeing it; the picture must stay valid
// until OnInitDialog has run.
CImagePropertyDlg::CImagePropertyDlg(CWnd* parent, LPCTSTR name, LPCTSTR path, void* dib)
    : CDialog(IDD_IMAGE_PROPERTY, parent), m_pParent(parent), m_name(name), m_path(path), m_pDib(dib) {}

BOOL CImagePropertyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  char fname[_MAX_FNAME] = "";
  _splitpath(m_path, nullptr, nullptr, fname, nullptr);
  // The caller's name survives only if it differs from the file's base name in letter case at
  // most; otherwise the base name is shown.
  if (m_name.CompareNoCase(fname) != 0) m_name = fname;
  SetDlgItemText(IDC_PROP_NAME, m_name);
  int kind = GetImageFileType(m_path);
  SetDlgItemText(IDC_PROP_FORMAT, CString(FormatName(kind)) + " ファイル");
  unsigned long w = 0, h = 0, bits = 0;
  // The file's header is asked first and the loaded picture serves as the fallback. With neither,
  // the size is shown as zeros.
  if (!CFileRead::GetInfoImage(m_path, w, h, bits) && m_pDib) {
    w = (unsigned long)DibWidth(m_pDib);
    h = (unsigned long)DibHeight(m_pDib);
    bits = (unsigned long)DibBitCount(m_pDib);
  }
  // GIF pixels index a palette of at most 256 colours, so a decoded 24-bit picture must not be
  // reported as 24.
  if (kind == 5 && bits > 8) bits = 8;
  CString size;
  size.Format("%lu X %lu (%luBitColors)", w, h, bits);
  SetDlgItemText(IDC_PROP_IMAGESIZE, size);
  WIN32_FIND_DATA fd;
  HANDLE f = FindFirstFileA(m_path, &fd);
  // If the lookup fails, these three fields keep the text of the dialog template.
  if (f != INVALID_HANDLE_VALUE) {
    FindClose(f);
    SetDlgItemText(IDC_PROP_FILESIZE, Grouped(fd.nFileSizeLow) + " バイト");
    SetDlgItemText(IDC_PROP_CREATED, TimeText(fd.ftCreationTime));
    SetDlgItemText(IDC_PROP_UPDATED, TimeText(fd.ftLastWriteTime));
  }
  return TRUE;
}
