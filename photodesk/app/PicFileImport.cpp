#include "PicFileImport.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <DlgCancel.h>
#include <FileFuncs.h>
#include <Picture.h>
#include <imgfile.h>
#include <win/displayname.h>

#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

CPicFileImport::Node::~Node() {
  for (INT_PTR i = 0; i < subs.GetSize(); i++) delete (Node*)subs[i];
}

int CPicFileImport::Node::Count() const {
  int n = (int)files.GetSize();
  for (INT_PTR i = 0; i < subs.GetSize(); i++) n += ((Node*)subs[i])->Count();
  return n;
}

CPicFileImport::CPicFileImport(CConstruction* pCon) : m_pCon(pCon), m_pRoot(nullptr), m_pCancel(nullptr), m_nPos(1) {}
CPicFileImport::~CPicFileImport() { delete m_pRoot; }

BOOL CPicFileImport::IsTargetFile(LPCTSTR lpszPath) {
  static const char* const kGroups[5] = {".bmp;.dib", ".jpg;.jpeg;.jpe;.jif;.jiff", ".fpx", ".pcd", ".tif;.tiff"};
  CString path = lpszPath;
  int dot = path.ReverseFind('.');
  if (dot < 0) return FALSE;
  CString ext = path.Mid(dot);
  ext.MakeLower();
  for (int g = 0; g < 5; g++) {
    if (!MainOption.m_aRegImgTypes[g]) continue;
    CString list = CString(kGroups[g]) + ";";
    if (list.Find(ext + ";") < 0) continue;
    if (g == 4 && FileCheck::IsTiffLZW(lpszPath)) return FALSE;
    return TRUE;
  }
  return FALSE;
}

BOOL CPicFileImport::IsFolder(LPCTSTR lpszPath) {
  DWORD attr = ::GetFileAttributes(lpszPath);
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

int CPicFileImport::Scan(Node* pNode, const CString& folder, int bSubFolders) {
  CFileFind find;
  BOOL more = find.FindFile(folder + "\\*.*");
  CStringArray dirs;
  while (more) {
    more = find.FindNextFile();
    if (find.IsDots()) continue;
    if (find.IsDirectory()) {
      if (bSubFolders && !find.IsHidden() && !find.IsSystem()) dirs.Add(find.GetFilePath());
      continue;
    }
    if (IsTargetFile(find.GetFilePath())) pNode->files.Add(find.GetFilePath());
  }
  find.Close();
  for (INT_PTR i = 0; i < dirs.GetSize(); i++) {
    Node* sub = new Node;
    CString d = dirs[i];
    int slash = d.ReverseFind('\\');
    int slash2 = d.ReverseFind('/');
    if (slash2 > slash) slash = slash2;
    sub->strName = win::DisplayNameOf(d).c_str();
    sub->strNote = CPicture::RenamedFileNote(d);
    Scan(sub, d, bSubFolders);
    if (sub->Count() > 0)
      pNode->subs.Add(sub);
    else
      delete sub;
  }
  return pNode->Count();
}

int CPicFileImport::CountFiles(LPCTSTR lpszFolder, int bSubFolders) {
  delete m_pRoot;
  m_pRoot = new Node;
  CString folder = lpszFolder;
  if (folder.Right(1) == "\\" || folder.Right(1) == "/") folder = folder.Left(folder.GetLength() - 1);
  int slash = folder.ReverseFind('\\');
  int slash2 = folder.ReverseFind('/');
  if (slash2 > slash) slash = slash2;
  if (slash < 0 || folder.Mid(slash + 1).IsEmpty()) return 0;
  m_pRoot->strName = win::DisplayNameOf(folder).c_str();
  m_pRoot->strNote = CPicture::RenamedFileNote(folder);
  return Scan(m_pRoot, folder, bSubFolders);
}

int CPicFileImport::RegisterNode(Node* pNode, CCabinet* pCab, LPCTSTR lpszKey, int bFolderCabs) {
  CCabinet* pTarget = pCab;
  if (bFolderCabs) {
    pTarget = pCab->FindByNameCab(pNode->strName);
    if (!pTarget) pTarget = pCab->CreateCab(pNode->strName, FILE_EDITCAB);
    if (!pTarget) return 0;
    if (!pNode->strNote.IsEmpty()) m_aryRenamed.Add(pNode->strNote);
  }
  pTarget->SetPicPart(lpszKey);
  pTarget->Init(1);
  for (INT_PTR i = 0; i < pNode->files.GetSize(); i++) {
    if (m_pCancel && m_pCancel->IsCancel()) {
      pTarget->Exit();
      return 0;
    }
    // The row and its file go in whole or not at all.
    CPhotoWrite write(CDBSystem::GetDatabase());
    CPicture* pPic = pTarget->CreatePic(pNode->files[i]);
    if (!pPic) {
      // No row for the photo: the file is named with the others not added.
      m_aryFailed.Add(pNode->files[i]);
      continue;
    }
    if (m_pCancel) {
      m_pCancel->m_strMessage.Format("「%s」コピー", (LPCTSTR)pPic->Name());
      m_pCancel->m_progress.SetPos(m_nPos++);
      m_pCancel->UpdateData(FALSE);
    }
    pPic->Init(1);
    // A file that cannot be stored leaves no photo behind; a database
    // failure ends the run.
    int added = pPic->AddPicture(pNode->files[i]);
    if (added <= 0) {
      // A full disk, named by the copy's message, ends the run as a
      // database failure does.
      const bool full = GetLastError() == ERROR_DISK_FULL;
      m_aryFailed.Add(pNode->files[i]);
      pTarget->DeletePic(pPic);
      if (full) m_bDiskFull = TRUE;
      if (added == 0 || full) {
        pTarget->Exit();
        return 0;
      }
      continue;
    }
    pPic->Exit();
    if (!write.Commit()) {
      m_aryFailed.Add(pNode->files[i]);
      pTarget->DeletePic(pPic);
    } else {
      CString note = CPicture::RenamedFileNote(pNode->files[i]);
      if (!note.IsEmpty()) m_aryRenamed.Add(note);
    }
  }
  pTarget->Exit();
  for (INT_PTR i = 0; i < pNode->subs.GetSize(); i++)
    if (!RegisterNode((Node*)pNode->subs[i], pTarget, lpszKey, bFolderCabs)) return 0;
  return 1;
}

int CPicFileImport::Import(int nCab, int nCount, LPCTSTR lpszKey, int bFolderCabs) {
  if (!g_pDBSystem || !m_pRoot) return 0;
  int busy = g_pDBSystem->SetRegFlagUserTbl(nCab);
  if (busy) {
    UINT id = (busy == 3) ? IDS_REG_BUSY : (busy == 4) ? IDS_RELOAD_BUSY : IDS_MOVE_BUSY;
    CString fmt, text;
    fmt.LoadString(id);
    text.Format(fmt, "他のユーザ", "写真の追加");
    AfxMessageBox(text, MB_OK);
    return 0;
  }
  // The box is one of the construction's, or one of the unsorted boxes the
  // document shows.
  CQvDBMainDoc* pDoc = QvApp()->GetMainDoc();
  CCabinet* pCab = m_pCon ? m_pCon->FindByID(nCab) : nullptr;
  if (!pCab && pDoc) pCab = pDoc->FindCab(nCab);
  g_bSelChangeCheck = 0;
  m_pCancel = new CDlgCancel(nullptr);
  m_pCancel->DoCreate(AfxGetMainWnd());
  m_pCancel->ShowWindow(SW_SHOW);
  m_pCancel->m_progress.SetRange32(0, nCount);
  m_nPos = 1;
  m_aryFailed.RemoveAll();
  m_aryRenamed.RemoveAll();
  // What a killed add left goes first.
  ClearPhotoLeftovers(CDBSystem::GetDatabase(), 0);
  m_bDiskFull = FALSE;
  int result = pCab ? RegisterNode(m_pRoot, pCab, lpszKey, bFolderCabs) : 0;
  m_pCancel->DoExit();
  delete m_pCancel;
  m_pCancel = nullptr;
  g_bSelChangeCheck = 1;
  CString id;
  CDBSystem::GetCurUser(id);
  ClearUserFlagBits(id, UFLAG_REG);
  if (pDoc) pDoc->NotifyCabChanged(nCab);
  ReportFilesNotAdded(m_aryFailed, m_bDiskFull ? kDiskFullReason : nullptr);
  ReportNamesChanged(m_aryRenamed);
  return result;
}

const char* const kDiskFullReason = "写真を保存するディスクの空き容量が不足しています。";

void ReportFilesNotAdded(const CStringArray& files, LPCTSTR lpszReason) {
  if (files.GetSize() == 0) return;
  CString text = "次の写真ファイルを追加できませんでした。\n";
  for (INT_PTR i = 0; i < files.GetSize() && i < 20; i++) text += "\n" + files[i];
  if (files.GetSize() > 20) text += "\n...";
  if (lpszReason && *lpszReason) text += CString("\n\n[理由]\n") + lpszReason;
  AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

void ReportNamesChanged(const CStringArray& notes) {
  if (notes.GetSize() > 0) AfxMessageBox(CPicture::RenamedFilesText(notes), MB_OK | MB_ICONINFORMATION);
}
