/*
 * Lists the albums of a construction and joins chosen ones into a new album. LoadMergeEntries
 * gathers row values and file facts, on which the name, count and validation functions work
 * without touching the files again. MergeAlbums then creates a row, copies the first file, appends
 * the others in list order and stores the page total and paper direction. The row calls depend on
 * a current row: those without a row number apply to the one opened last, so they belong between
 * OpenAlb and CloseAlb.
 */
#include "AlbumMerge.h"

#include <cstring>

#include "AlbumAppender.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"

namespace {

const char* const kMergeName = "結合アルバム";

void Warn(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONWARNING); }

CString AlbValue(const char* column) {
  char buf[1024] = {0};
  GetValueAlb(column, buf, sizeof buf);
  return buf;
}

// Holds an album row for the length of a scope; held() is FALSE when
// another client has it, with that client's user in holder.
struct RowHold {
  long row;
  // The result of OpenAlb: 1 means held here, -1 held by another client, 0 not opened, in which
  // case there is nothing to close.
  int state;
  CString holder;
  explicit RowHold(long r) : row(r), state(OpenAlb(r)) {
    if (state == -1) {
      char user[1024] = {0};
      // This call takes no row number, so it must directly follow the OpenAlb that was refused.
      GetUserAlb(user, sizeof user);
      holder = user;
    }
  }
  ~RowHold() {
    if (state != 0) CloseAlb(row);
  }
  BOOL held() const { return state == 1; }
};

}  // namespace

// Gives 7 for the current layout, 1 for any older one and 0 for a file that is unreadable or
// unknown. The page count and direction are written only with 7, so callers must set their own
// defaults first.
int AlbumFileVersion(const char* path, int* pPageCount, int* pDirection) {
  CAlbumAppender app;
  AlbumSummary s;
  if (app.ReadAlbumSummary(path, s) && s.status == 7) {
    if (pPageCount) *pPageCount = s.pageCount;
    if (pDirection) *pDirection = s.direction;
    return 7;
  }
  // Files of the older layouts begin with a length-prefixed version text.
  CFile f;
  char head[16] = {0};
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone) || f.Read(head, sizeof head) < 8) return 0;
  unsigned char len = (unsigned char)head[0];
  // The first byte is the length of the text, which starts at head[1]; lengths from 6 to 63 are
  // accepted.
  if (len >= 6 && len < 64 && std::memcmp(head + 1, "Norvix", 6) == 0) return 1;
  return 0;
}

std::vector<MergeEntry> LoadMergeEntries(long construction) {
  std::vector<MergeEntry> out;
  long count = CountAlb(construction);
  std::vector<long> rows;
  for (long i = 0; i < count; ++i) rows.push_back(RecordNoAlb((int)i));
  for (size_t i = 0; i < rows.size(); ++i) {
    MergeEntry e;
    e.row = rows[i];
    // Counted over all rows, including skipped ones: if the second of three cannot be opened, the
    // positions are 1 and 3.
    e.position = (int)i + 1;
    int state = OpenAlb(e.row);
    if (state == 0) continue;
    // A row another client holds is still listed: its values are read all
    // the same.
    e.name = AlbValue("ALB_NAME");
    e.category = AlbValue("ALB_GROUP");
    e.author = AlbValue("ALB_USER");
    e.path = AlbValue("ALB_FILENAME");
    if (state != 0) CloseAlb(e.row);
    // The row is already released here, so these values may go stale; MergeInto reads them again
    // under its own hold.
    e.version = AlbumFileVersion(e.path, &e.pageCount, &e.direction);
    out.push_back(e);
  }
  return out;
}

CString MakeDefaultMergeName(const std::vector<MergeEntry>& albums) {
  auto used = [&](const CString& n) {
    for (const MergeEntry& e : albums)
      if (e.name == n) return true;
    return false;
  };
  // With the plain name and "(1)" taken, the result ends in "(2)". Should every number be used,
  // the plain name comes back and MergeInto still checks it for duplicates.
  if (!used(kMergeName)) return kMergeName;
  for (int i = 1; i <= 65535; ++i) {
    CString n;
    n.Format("%s (%d)", kMergeName, i);
    if (!used(n)) return n;
  }
  return kMergeName;
}

// Adds up the counts noted when the list was loaded; MergeInto makes its own total from the files.
int GetTotalPageCount(const std::vector<MergeEntry>& list) {
  int total = 0;
  for (const MergeEntry& e : list) total += e.pageCount;
  return total;
}

// Stops at the first unsuitable album, so one message appears at most. An empty selection passes;
// the number of albums and their direction are left to ValidateMergeList.
BOOL CheckSelectedVersions(const std::vector<MergeEntry>& selection) {
  for (const MergeEntry& e : selection) {
    if (e.version == 7) continue;
    CString msg;
    if (e.version == 0)
      msg.Format("アルバム「%s」は、ファイルバージョンが不正なため結合できません。", (LPCSTR)e.name);
    else
      msg.Format("アルバム「%s」は、ファイルバージョンが古いため結合できません。\n\n"
                 "※アルバムを一度読み込んでから保存すると結合可能な新しいバージョンに更新されます。",
                 (LPCSTR)e.name);
    AfxMessageBox(msg, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  return TRUE;
}

BOOL ValidateMergeList(const std::vector<MergeEntry>& list) {
  if (list.size() < 2) {
    Warn("アルバムが２つ以上選択されていません。");
    return FALSE;
  }
  for (const MergeEntry& e : list) {
    if (e.version != 7) {
      CString msg;
      msg.Format("アルバム「%s」のファイルバージョンが古いため結合できません。\n"
                 "アルバムを一度読み込んでから保存しなおしてください。",
                 (LPCSTR)e.name);
      Warn(msg);
      return FALSE;
    }
    // The first entry has passed the version check by the time others are compared with it, so its
    // direction was really read from its file.
    if (e.direction != list.front().direction) {
      Warn("用紙方向(横、縦)の異なるアルバムは結合できません。");
      return FALSE;
    }
  }
  return TRUE;
}

long CAlbumMerger::MergeAlbums(const std::vector<MergeEntry>& list, const std::vector<MergeEntry>& albums,
                               const CString& name, const CString& category, const CString& author,
                               long construction) {
  // Every refusal or failure below is followed by the one message of a
  // merge that did not happen.
  long row = MergeInto(list, albums, name, category, author, construction);
  if (row < 0) AfxMessageBox("アルバムの結合に失敗しました。", MB_OK);
  return row;
}

long CAlbumMerger::MergeInto(const std::vector<MergeEntry>& list, const std::vector<MergeEntry>& albums,
                             const CString& name, const CString& category, const CString& author,
                             long construction) {
  // Cleared first, so that a refused merge does not leave the path of an earlier one.
  m_newPath.Empty();
  if (list.size() < 2) return -1;
  for (const MergeEntry& e : albums) {
    // Only the three values together must be unique: the same name under another category or
    // author is accepted.
    if (e.name == name && e.category == category && e.author == author) {
      CString msg;
      msg.Format("アルバム「%s」は、すでに存在しています。\nアルバム名を変更してください。", (LPCSTR)name);
      AfxMessageBox(msg, MB_OK);
      return -1;
    }
  }
  char path[MAX_PATH + 1] = {0};
  // Once this succeeds, a row exists. Later failures therefore set ok to FALSE and run on to the
  // clean-up at the end instead of returning at once.
  long row = CreateAlb(path, sizeof path, name, construction, category, author);
  if (row <= 0) {
    Warn("アルバムの作成に失敗しました。");
    return -1;
  }
  m_newPath = path;
  CString holder;
  BOOL ok = TRUE;
  int total = 0;
  CAlbumAppender app;
  for (size_t i = 0; ok && i < list.size(); ++i) {
    const MergeEntry& e = list[i];
    // The file is read while its row is held, so that nobody saves it
    // meanwhile; a row another user holds is not read at all.
    RowHold hold(e.row);
    if (!hold.held()) {
      holder = hold.holder;
      if (hold.state == -1) {
        CString msg;
        msg.Format("アルバム「%s」は、現在「%s」さんが使用中のため結合できません。", (LPCSTR)e.name,
                   (LPCSTR)holder);
        Warn(msg);
      }
      ok = FALSE;
      break;
    }
    int pages = 0, direction = 1;
    // The file may have been saved since the list was loaded, so version, pages and direction are
    // taken afresh.
    if (AlbumFileVersion(e.path, &pages, &direction) != 7 || direction != list.front().direction) {
      ok = FALSE;
      break;
    }
    total += pages;
    // The first album becomes the base of the new file, and FALSE lets the copy replace a file
    // already at that path. Albums of 4, 3 and 2 pages give a total of 9.
    ok = i == 0 ? CopyFile(e.path, m_newPath, FALSE) : app.AppendAlbumFile(m_newPath, e.path);
  }
  // The album counts as made only once its row knows its pages and paper.
  if (ok) {
    ok = OpenAlb(row) == 1;
    if (ok) {
      ok = SetPageCountAlb(total) && SetDirectionAlb(list.front().direction);
      CloseAlb(row);
    }
  }
  if (!ok) {
    // Row and file go together, so a failed merge leaves neither a row without its pages nor a
    // stray file. The file may not be there yet, and the result of deleting it is ignored.
    DeleteAlb(row);
    DeleteFile(m_newPath);
    m_newPath.Empty();
    return -1;
  }
  return row;
}
