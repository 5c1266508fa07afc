// The file list of the photo view: texts and icons given as the list asks
// for them, kept per row, and the file information read once per photo.
#include "QvDBMainView.h"

#include <Cabinet.h>
#include <Picture.h>

#include <shellapi.h>

namespace {

const char kNoText[] = "     ";  // an empty cell, so that it is not read again

CString FileNameOf(const CString& path) {
  int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return path.Mid(slash + 1);
}

}  // namespace

void CQvDBMainView::ReadFileInfo(int nRow) {
  if (!m_pCab || nRow < 0 || nRow >= m_pCab->CountPic()) return;
  const long id = m_pCab->ItemIDPic(nRow);
  if (id == m_lFileInfoPic) return;
  m_strFileInfoPath.Empty();
  m_aFileInfo.RemoveAll();
  if (CPicture* pic = m_pCab->ItemPic(nRow)) {
    pic->Init(0);
    m_strFileInfoPath = pic->GetPicFileName(1);
    CStringArray names;
    pic->GetPhotoFileInfo((int)id, m_strFileInfoPath, names, m_aFileInfo);
    pic->Exit();
  }
  m_lFileInfoPic = id;
}

CString CQvDBMainView::FileListText(int nRow, int nCol) {
  if (nCol < 0 || nCol >= (int)m_aFileText.size() || nRow < 0 || nRow >= (int)m_aFileText[nCol].size())
    return CString();
  CString& cached = m_aFileText[nCol][nRow];
  if (!cached.IsEmpty()) return cached;
  ReadFileInfo(nRow);
  CString text;
  if (nCol == 0)
    text = FileNameOf(m_strFileInfoPath);
  else if (nCol < m_aFileInfo.GetSize())
    text = m_aFileInfo[nCol];
  cached = text.IsEmpty() ? CString(kNoText) : text;
  return cached;
}

int CQvDBMainView::FileListIcon(int nRow) {
  if (nRow < 0 || nRow >= (int)m_aFileIcon.size() || !m_pCab) return -1;
  int& cached = m_aFileIcon[nRow];
  if (cached >= 0) return cached;
  // By the name of the row's own file: the file itself need not exist.
  CString path;
  if (m_pCab->ItemIDPic(nRow) == m_lFileInfoPic) {
    path = m_strFileInfoPath;
  } else if (CPicture* pic = m_pCab->ItemPic(nRow)) {
    pic->Init(0);
    path = pic->GetPicFileName(1);
    pic->Exit();
  }
  SHFILEINFO shell;
  if (::SHGetFileInfo(path, FILE_ATTRIBUTE_NORMAL, &shell, sizeof shell,
                      SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    cached = shell.iIcon;
  return cached;
}

void CQvDBMainView::OnFilesGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* di = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  *pResult = 0;
  LVITEM& item = di->item;
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
    lstrcpyn(item.pszText, FileListText(item.iItem, item.iSubItem), item.cchTextMax);
  if ((item.mask & LVIF_IMAGE) && item.iSubItem == 0) item.iImage = FileListIcon(item.iItem);
}

// A double click on a row opens the information sheet at that row, Return
// at the current photo.
void CQvDBMainView::OnFilesDblClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  *pResult = 0;
  if (nm->iItem >= 0 && m_pCab && nm->iItem < m_pCab->CountPic()) ShowPictureInfoAt(nm->iItem, 0, -1);
}

void CQvDBMainView::OnFilesKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR);
  *pResult = 0;
  if (nm->wVKey == VK_RETURN && m_pCab && m_pCab->CountPic() > 0) ShowPictureInfoAt(GetCurrentIndex(), 0, -1);
}
