/*
 * Fills and reads back three small modal dialogs. The information dialog only displays facts about
 * an image and its file, while the other two keep the user's choice in a public member for the
 * caller to read after the dialog ends. GroupDigits formats the file size for the first one.
 */
#include "dialogs.h"

#include <afxcmn.h>
#include <imgdib.h>

#include "imagefile.h"
#include "resource.h"

CString GroupDigits(DWORD value) {
  CString digits;
  digits.Format("%u", (unsigned)value);
  CString out;
  int n = digits.GetLength();
  for (int i = 0; i < n; ++i) {
    // A comma goes in where a multiple of three digits remains: 1234567 has seven digits, so i = 1
    // and i = 4 give 1,234,567. The test i > 0 keeps 123 from becoming ,123.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The image is borrowed: it is not freed here and must outlive the dialog. Null just leaves the
// picture size unset.
CImageInfoDialog::CImageInfoDialog(CWnd* parent, LPCTSTR path, const void* image, int depth)
    : CDialog(IDD_IMAGE_INFO, parent), m_path(path), m_image(image), m_depth(depth) {}

BOOL CImageInfoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  char name[_MAX_FNAME] = {0}, ext[_MAX_EXT] = {0};
  _splitpath(m_path, nullptr, nullptr, name, ext);
  CString s;
  s.Format("%s%s", name, ext);
  SetDlgItemText(IDC_INFO_NAME, s);
  // Indexed by the ImageFormat value, so the order must follow that enum, from fmtOther at 0 to
  // fmtRle at 7.
  static const char* const formats[] = {"未サポート", "Photo CD", "Flash Pix", "BITMAP", "JPEG", "GIF", "TIFF", "RLE"};
  SetDlgItemText(IDC_INFO_FORMAT, CString(formats[GetImageFormat(m_path)]) + " ファイル");
  if (m_image) {
    int depth = m_depth;
    // A GIF holds at most 8 bits per pixel, so a greater depth from the decoder is shown as 8.
    if (GetImageFormat(m_path) == fmtGif && depth > 8) depth = 8;
    s.Format("%d X %d (%dBitColors)", (int)DibWidth(m_image), (int)DibHeight(m_image), depth);
    SetDlgItemText(IDC_INFO_PICSIZE, s);
  }
  WIN32_FIND_DATA fd;
  HANDLE h = ::FindFirstFile(m_path, &fd);
  if (h != INVALID_HANDLE_VALUE) {
    ::FindClose(h);
    SetDlgItemText(IDC_INFO_FILESIZE, GroupDigits(fd.nFileSizeLow) + " バイト");
    const FILETIME* times[2] = {&fd.ftCreationTime, &fd.ftLastWriteTime};
    const UINT ids[2] = {IDC_INFO_CREATED, IDC_INFO_WRITTEN};
    for (int i = 0; i < 2; ++i) {
      FILETIME local;
      SYSTEMTIME st;
      ::FileTimeToLocalFileTime(times[i], &local);
      ::FileTimeToSystemTime(&local, &st);
      s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
      SetDlgItemText(ids[i], s);
    }
  }
  return TRUE;
}

CWindowSettingsDialog::CWindowSettingsDialog(CWnd* parent, int type)
    : CDialog(IDD_WINDOW_SETTINGS, parent), m_nType(type) {}

BOOL CWindowSettingsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nType >= 0 && m_nType <= 2) CheckRadioButton(IDC_WINTYPE_0, IDC_WINTYPE_2, IDC_WINTYPE_0 + m_nType);
  return TRUE;
}

BOOL CWindowSettingsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // Relies on consecutive control ids. The member changes at the click, not at OK, so after Cancel
  // it may differ from the value passed in.
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_WINTYPE_0 && id <= IDC_WINTYPE_2) m_nType = (int)(id - IDC_WINTYPE_0);
  return CDialog::OnCommand(wParam, lParam);
}

CZoomDialog::CZoomDialog(CWnd* parent, int percent) : CDialog(IDD_ZOOM, parent), m_nPercent(percent) {}

BOOL CZoomDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CString s;
  s.Format("%d", m_nPercent);
  SetDlgItemText(IDC_ZOOM_EDIT, s);
  if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(IDC_ZOOM_SPIN)) spin->SetRange32(25, 400);
  if (CEdit* edit = (CEdit*)GetDlgItem(IDC_ZOOM_EDIT)) {
    edit->SetSel(0, -1);
    edit->SetFocus();
  }
  // FALSE tells the dialog manager to keep the focus set above.
  return FALSE;
}

void CZoomDialog::OnOK() {
  char text[15] = {0};
  GetDlgItemText(IDC_ZOOM_EDIT, text, 15);
  int v = atoi(text);
  // Typed text bypasses the spin range, so it is checked again; atoi gives 0 for text without a
  // leading number, which is refused here.
  if (v < 25 || v > 400) {
    CString msg;
    msg.Format("%d～%d", 25, 400);
    // Appended outside Format, where the percent sign would begin a conversion.
    msg += "%の範囲で指定して下さい。";
    ::MessageBox(m_hWnd, msg, "", MB_ICONEXCLAMATION);
    if (CEdit* edit = (CEdit*)GetDlgItem(IDC_ZOOM_EDIT)) {
      edit->SetSel(0, -1);
      edit->SetFocus();
    }
    return;
  }
  m_nPercent = v;
  CDialog::OnOK();
}
