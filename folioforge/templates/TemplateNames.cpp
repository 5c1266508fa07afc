/*
 * Checks template names typed by the user, then writes or renames the file. Both paths trim the
 * name and refuse it in the same order: empty, invalid characters, too long. They part at an
 * existing file, where saving asks whether to overwrite and renaming refuses.
 */
#include "TemplateNames.h"

#include <algorithm>
#include <cstring>

#include "AlbumState.h"
#include "PageList.h"
#include "TemplateFile.h"

const char* const kMsgTemplateNameEmpty = "テンプレート名を入力してください。";
const char* const kMsgTemplateNameInvalid = "テンプレート名に使用できない文字が含まれています。";
const char* const kMsgTemplateNameLong = "テンプレート名が長すぎます。";
const char* const kMsgTemplateNameDuplicate = "テンプレート名が重複しています。";
const char* const kMsgTemplateOverwrite = "すでに同名のテンプレートが存在しています。\n上書きしますか？";

namespace {
BOOL Exists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Accepts both kinds of slash and cuts at the last one: "C:/a\b.TPL" gives "C:/a". Without a slash
// the result is empty.
CString FolderOf(const char* path) {
  CString p = path;
  int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  return slash >= 0 ? p.Left(slash) : CString();
}
}  // namespace

BOOL SaveCardAsTemplate(const CPageListObject& pages, int page, int card, const char* name) {
  CString n = name;
  n.TrimLeft();
  n.TrimRight();
  CTemplateFile tf;
  // Sets the members before the path is built; WriteTemplateFile later derives its folder from
  // them, so both name the same file.
  pages.GetPageLayout(page, &tf.m_columns, &tf.m_rows);
  CString path;
  path.Format("%s\\%s.TPL", (const char*)tf.GetTemplateFolder(tf.m_columns, tf.m_rows, GetAlbumState().paperDirection),
              (const char*)n);
  if (n.IsEmpty()) {
    AfxMessageBox(kMsgTemplateNameEmpty, MB_OK);
    return FALSE;
  }
  if (HasInvalidFileChar(n)) {
    AfxMessageBox(kMsgTemplateNameInvalid, MB_OK);
    return FALSE;
  }
  if (path.GetLength() > MAX_PATH) {
    AfxMessageBox(kMsgTemplateNameLong, MB_OK);
    return FALSE;
  }
  if (Exists(path) && AfxMessageBox(kMsgTemplateOverwrite, MB_YESNO) != IDYES) return FALSE;
  // A write that failed has told why; the dialog stays so that the user can
  // try another name or folder.
  return tf.WriteTemplateFile(n + ".TPL", pages, page, card);
}

BOOL CheckTemplateRename(const char* oldPath, const char* name, CString* pNewPath, BOOL* pSame) {
  if (pSame) *pSame = FALSE;
  CString n = name;
  n.TrimLeft();
  n.TrimRight();
  if (n.IsEmpty()) {
    AfxMessageBox(kMsgTemplateNameEmpty, MB_OK);
    return FALSE;
  }
  CString path = FolderOf(oldPath) + "\\" + n + ".TPL";
  if (HasInvalidFileChar(n)) {
    AfxMessageBox(kMsgTemplateNameInvalid, MB_OK);
    return FALSE;
  }
  // Lengths are in bytes, so a double-byte character counts twice.
  if (path.GetLength() > MAX_PATH || n.GetLength() > 256) {
    AfxMessageBox(kMsgTemplateNameLong, MB_OK);
    return FALSE;
  }
  // Slashes are made equal on copies, for the comparison only. This has to come before the Exists
  // test, which would find the old file itself and report a duplicate.
  CString a = path, b = oldPath;
  a.Replace('/', '\\');
  b.Replace('/', '\\');
  if (a.CompareNoCase(b) == 0) {
    if (pSame) *pSame = TRUE;
    return FALSE;
  }
  if (Exists(path)) {
    AfxMessageBox(kMsgTemplateNameDuplicate, MB_OK);
    return FALSE;
  }
  if (pNewPath) *pNewPath = path;
  return TRUE;
}

BOOL RenameTemplate(const char* oldPath, const char* name, CString* pNewPath) {
  CString path;
  // No pSame is passed, so an unchanged name looks to the caller like a refused one.
  if (!CheckTemplateRename(oldPath, name, &path)) return FALSE;
  if (!MoveFile(oldPath, path)) {
    CString msg;
    msg.Format("テンプレート名を変更できませんでした。\n(ファイル名:%s)", oldPath);
    AfxMessageBox(msg, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // Set only after the move, so a failed rename leaves the caller's path alone.
  if (pNewPath) *pNewPath = path;
  return TRUE;
}
