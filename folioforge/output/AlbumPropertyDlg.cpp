#include "AlbumPropertyDlg.h"

#include <cstdlib>

#include <widgets/PathDelim.h>

#include "AlbumMail.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "SysInfo.h"
#include "win/pathmap.h"

BEGIN_MESSAGE_MAP(CAlbumPropertyDlg, CDialog)
  ON_BN_CLICKED(1305, OnSupport)
END_MESSAGE_MAP()

CAlbumPropertyDlg::CAlbumPropertyDlg(CWnd* parent, long albumRow) : CDialog(IDD, parent), m_row(albumRow) {}

CString CAlbumPropertyDlg::FormatTime(const CTime& t) {
  CString s;
  s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
           t.GetSecond());
  return s;
}

BOOL CAlbumPropertyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  BOOL shift = m_shiftDown < 0 ? (::GetKeyState(VK_SHIFT) < 0) : m_shiftDown != 0;
  if (CWnd* support = GetDlgItem(1305)) support->ShowWindow(shift ? SW_SHOW : SW_HIDE);

  long con = GetAlbumState().constructionNo;
  if (con != -1 && OpenCon(con) == 1) {
    char name[512] = {0};
    if (GetValueConName(name, sizeof name)) m_construction = name;
    CloseCon();
  }
  // A row another user holds is read all the same (its values are only
  // shown), and closed again like any row this dialog opened.
  if (m_row != -1 && OpenAlb(m_row) != 0) {
    char text[1024] = {0};
    if (GetValueAlb("ALB_NAME", text, sizeof text)) {
      CString name = text;
      if (GetValueAlb("ALB_FILENAME", text, sizeof text)) {
        m_name = name;
        m_path = text;
      }
      if (GetValueAlb("ALB_GROUP", text, sizeof text)) m_category = text;
      if (GetValueAlb("ALB_USER", text, sizeof text)) m_author = text;
    }
    CloseAlb(m_row);
  }
  SetDlgItemText(1112, m_construction);
  SetDlgItemText(1144, m_name.IsEmpty() ? CString("新規アルバム") : m_name);
  SetDlgItemText(1145, m_category);
  SetDlgItemText(1146, m_author);
  if (!m_path.IsEmpty()) {
    char drive[8], dir[512], fname[256], ext[256];
    _splitpath(m_path, drive, dir, fname, ext);
    SetDlgItemText(1114, CString(drive) + dir);
    SetDlgItemText(1005, CString(fname) + ext);
    CFileStatus st;
    if (CFile::GetStatus(m_path, st)) {
      CString size;
      FormatByteSize(size, (ULONGLONG)st.m_size);
      SetDlgItemText(1007, size);
      SetDlgItemText(1013, FormatTime(st.m_ctime));
      SetDlgItemText(1015, FormatTime(st.m_mtime));
    }
  }
  if (CWnd* support = GetDlgItem(1305)) support->EnableWindow(!m_path.IsEmpty());
  CString caption;
  GetWindowText(caption);
  m_header.SetTitleText(caption);
  m_header.SetDescText("アルバムファイルに関する情報です。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr);
  m_header.SetHeaderHeight(40);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  return TRUE;
}

void CAlbumPropertyDlg::OnSupport() {
  if (m_path.IsEmpty()) return;
  SupportMailInfo info;
  info.construction = m_construction;
  info.name = m_name;
  info.category = m_category;
  info.author = m_author;
  info.path = m_path;
  std::string program = win::ProgramFolder() + "/PhotoDesk";
  info.product = GetModuleVersionValue(program.c_str(), "ProductName");
  info.version = GetModuleVersionValue(program.c_str(), "FileVersion");
  OfferSupportMail(info);
}
