// Items and files of the mechanical-works document: drawings, 特記仕様書
// files, titles and their original files.
#include <afxwin.h>

#include <PathFunc.h>
#include <StrChk.h>
#include <win/codepage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AssetLedger.h"
#include "ItemFiles.h"
#include "MechDoc.h"
#include "NodeOb.h"
#include "NoSortNode.h"
#include "SxfInfo.h"

using items::AddText;
using items::ChildText;

namespace {

const char kOrgFile[] = "オリジナルファイル情報";
const char kDrawItem[] = "図面情報";
const char kLedgerItem[] = "台帳情報";
const char kCopyFailed[] = "ﾌｧｲﾙの取り込みに失敗しました。";
const char kOrgCopyFailed[] = "ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。";
// Takes the file name without extension, then the extension with its dot, so "a" and ".xls" read
// as "a.xls".
const char kBadLedger[] = "%s%s は不正な台帳ファイルです。取り込めません。";

// Limits handed to ChkAddFileCnt. Drawings added as a batch and single 特記仕様書 files use kDrawLimit,
// drawings made one at a time use kOneDrawLimit, titles in a binder use kTitleLimit and file
// records in a title use kOrgLimit.
enum { kDrawLimit = 359, kOneDrawLimit = 9999, kTitleLimit = 999, kOrgLimit = 9 };
// Tells the views to reload the records of the title passed along. A view that reacts to it must
// compare with this same value.
enum { HINT_ORGFILES_RELOAD = 1341 };

// The children CreateDrawingNode puts under 場所情報, all empty and in this order.
const char* const kPlaceChildren[] = {
    "測地系",           "起点側測点-n",     "起点側測点-m",     "終点側測点-n",     "終点側測点-m",
    "起点側距離標-n",   "起点側距離標-m",   "終点側距離標-n",   "終点側距離標-m",   "西側境界座標経度",
    "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度", "平面直角座標系",   "西側境界平面直角座標",
    "東側境界平面直角座標", "北側境界平面直角座標", "南側境界平面直角座標", "詳細住所"};

// With no separator n is -1, so Mid(0) returns the whole string.
CString FileName(const CString& strPath) {
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}

// Cuts at the last dot only: "a.b.dwg" gives "a.b". A name without a dot comes back whole.
CString NameNoExt(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? s : s.Left(n);
}

// Keeps the dot, as in ".p21", so that NameNoExt and Extension joined give the file name again.
// Only the name is searched, so a dot in a folder name does no harm.
CString Extension(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? CString() : s.Mid(n);
}

void Spares(CNodeOb* pParent) {
  for (const char* no : {"1", "2", "3"}) pParent->AddChild("予備")->AddAtt(CString("no"), CString(no));
}

// A folder of that name counts as existing too, which suits the search for a free name.
bool Exists(const CString& strPath) { return GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES; }

// Where a file goes: 0 free, 1 上書き (the file in the way went to the
// trash), -1 refused or cancelled.
int Place(CBaseDoc* pDoc, const CString& strFolder, bool bFresh, CString& strPath, const CString& strItem) {
  // In a folder made just now a plain name can meet no other file, so both checks are skipped.
  // Otherwise the path must first prove to lie inside the construction, and only then is a file in
  // the way dealt with, because that step can move it to the trash.
  if (bFresh && items::PlainNameIn(strFolder, strPath)) return 0;
  if (!items::InsideConstruction(pDoc, strPath, strItem)) return -1;
  return items::ResolveClash(strPath);
}

// The first free name with "_01", "_02", ... before the extension.
CString FreeName(const CString& strPath) {
  if (!Exists(strPath)) return strPath;
  // A dot counts as the start of an extension only after the last separator. For "C:\a.b\x" the
  // dot belongs to the folder, so the number goes at the very end: "C:\a.b\x_01".
  int nDot = strPath.ReverseFind('.');
  int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  CString strBase = nDot > nSlash ? strPath.Left(nDot) : strPath;
  CString strExt = nDot > nSlash ? strPath.Mid(nDot) : CString();
  // If "x.xls" is taken, "x_01.xls" and "x_02.xls" are tried in turn; from 100 on the number
  // simply grows wider. After 9999 the result is empty, which the caller must treat as a refusal.
  for (int i = 1; i < 10000; ++i) {
    CString s;
    s.Format("%s_%02d%s", static_cast<LPCTSTR>(strBase), i, static_cast<LPCTSTR>(strExt));
    if (!Exists(s)) return s;
  }
  return CString();
}

int CountOf(CNodeOb* pItem, const char* name) {
  CNodeList list(0);
  if (pItem) pItem->GetChildNodes(name, &list);
  return list.GetCount();
}

// The drawing number a standard drawing file name carries.
CString NumberOfName(const CString& strFile) {
  // Reads three characters from index 4 of the name and drops leading zeros: "C0PL012Z.P21" gives
  // "12". A name that is not a standard one gives an empty string, on which the callers use a
  // running number instead.
  if (!ChkeckDrawingFile(FileName(strFile))) return CString();
  CString s;
  s.Format("%d", atoi(NameNoExt(strFile).Mid(4, 3)));
  return s;
}

// Replaces the text of the existing 図面番号 element; the old text goes first so that two are not left
// side by side. An empty number leaves the element empty, and an item without the element is left
// alone.
void SetDrawNumber(CNodeOb* pItem, const CString& strNumber) {
  if (CNodeOb* p = pItem ? pItem->GetChild("図面番号") : nullptr) {
    p->DelAllChild(1);
    if (!strNumber.IsEmpty()) p->AddChild(strNumber, static_cast<UINT>(CNodeOb::NODE_TEXT));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Building blocks

CNodeOb* CMechDoc::AddOrgRecord(CNodeOb* pItem, const CString& strPath, int nDevice) {
  // The file must already be in its place, because its software version and, for a ledger, its
  // codes are read from it. The version and the content text pass the text rule, while the file
  // name is recorded unchanged. nDevice decides whether the record gets a 機器コード.
  CNodeOb* pEntry = pItem->AddChild(kOrgFile);
  CString strVersion;
  GetOrgFileVersion(strPath, strVersion);
  CStrChk::CorrectString(strVersion, items::kFileTextRule);
  CString strContent = NameNoExt(strPath);
  CStrChk::CorrectString(strContent, items::kFileTextRule);
  AddText(pEntry, "オリジナルファイル名", FileName(strPath));
  AddText(pEntry, "オリジナルファイル作成ソフトバージョン情報", strVersion);
  AddText(pEntry, "オリジナルファイル内容", strContent);
  pEntry->AddChild("施設コード");
  if (nDevice) pEntry->AddChild("機器コード");
  // This path is kept relative to the data folder: ChkLedgerFile and EditLedger put m_strDataPath
  // and a backslash before it to reach the file.
  AddText(pEntry, "file_path", CreateDlvPathName(strPath, pItem, 0));
  // A ledger's record starts with the codes the ledger holds, so that the
  // ledger index delivers what the user entered in the ledger; the record's
  // codes stay editable (the page's edits and 複数).
  if (pItem->EleName() == kLedgerItem) mech::FillLedgerCodes(pEntry, mech::ReadLedgerCodes(strPath), nullptr);
  return pEntry;
}

// Builds the full set of elements of a drawing and leaves empty what the file does not tell. It
// copies nothing, so the file must be in place first. 図面番号 stays empty here; the callers set it
// afterwards with SetDrawNumber.
CNodeOb* CMechDoc::CreateDrawingNode(CNodeOb* pParent, CString strPath, int nDrawings) {
  if (!pParent || strPath.IsEmpty()) return nullptr;
  CNodeOb* pItem = pParent->AddChild(kDrawItem);
  pItem->AddAtt(CString("item_type"), CString("file"));

  SXF_INFO sxf;
  std::memset(&sxf, 0, sizeof sxf);
  CString strExt = Extension(strPath);
  // Only a .p21 file is asked for its SXF data. The result must be above zero before the drawing
  // name or company name in sxf is used; otherwise the file name serves as the drawing name.
  int nSxf = strExt == ".p21" || strExt == ".P21" ? Get_SxfInfo(strPath, sxf) : 0;
  CString strName = nSxf > 0 ? CString(sxf.DrawName) : NameNoExt(strPath);
  ChkDrawingsName(strName);
  AddText(pItem, "図面名", strName);

  CString strFile = FileName(strPath);
  // A standard name is split by position: "C0PL012Z.P21" gives C, 0, PL, 012 and Z for the five
  // attributes. It is put in upper case for the record alone; file_path below keeps the spelling
  // of strPath.
  if (ChkeckDrawingFile(strFile)) {
    CString strUpper = strFile;
    strUpper.MakeUpper();
    CString strStem = NameNoExt(strUpper);
    CNodeOb* p = AddText(pItem, "図面ファイル名", strUpper);
    p->AddAtt(CString("ライフサイクル"), strStem.Mid(0, 1));
    p->AddAtt(CString("整理番号"), strStem.Mid(1, 1));
    p->AddAtt(CString("図面種類"), strStem.Mid(2, 2));
    p->AddAtt(CString("図面番号"), strStem.Mid(4, 3));
    p->AddAtt(CString("改定履歴"), strStem.Mid(7, 1));
  } else {
    // For any other name the element stays without text and three attributes get fixed starting
    // values. 図面種類 and 図面番号 are not set, since nothing in the name gives them.
    CNodeOb* p = pItem->AddChild("図面ファイル名");
    p->AddAtt(CString("ライフサイクル"), CString("C"));
    p->AddAtt(CString("改定履歴"), CString("0"));
    p->AddAtt(CString("整理番号"), CString("0"));
  }

  // With the option on, the drawer and scale come from the document's settings, nDrawings choosing
  // between the two sets. With it off, the drawer is the SXF company name if one was read, and the
  // scale stays empty.
  bool bDefaults = GetMeetOpEnable() == 1;
  CString strDrawer = bDefaults ? (nDrawings ? GetDrawsDrawer() : GetDrawfDrawer())
                                : (nSxf > 0 ? CString(sxf.CompanyName) : CString());
  AddText(pItem, "作成者名", strDrawer);
  CString strSoft;
  GetOrgFileVersion(strPath, strSoft);
  CStrChk::CorrectString(strSoft, items::kFileTextRule);
  AddText(pItem, "図面ファイル作成ソフトウェア名", strSoft);
  AddText(pItem, "図面尺度", bDefaults ? (nDrawings ? GetDrawsScale() : GetDrawfScale()) : CString());
  for (const char* name : {"図面番号", "施設コード", "機器コード", "工期終了日"}) pItem->AddChild(name);
  AddText(pItem, "file_path", CreateDlvPathName(strPath, pParent, 0));
  CNodeOb* pPlace = pItem->AddChild("場所情報");
  for (const char* name : kPlaceChildren) pPlace->AddChild(name);
  CNodeOb* pBase = pItem->AddChild("基準点情報");
  for (const char* name : {"基準点情報緯度", "基準点情報経度", "基準点情報平面直角座標系番号", "基準点情報平面直角座標X座標",
                           "基準点情報平面直角座標Y座標"})
    pBase->AddChild(name);
  CNodeOb* pOther = pItem->AddChild("その他");
  pOther->AddChild("受注者説明文");
  pOther->AddChild("発注者説明文");
  pOther->AddChild(DrawKeepPlace());
  Spares(pOther);
  return pItem;
}

// Makes the bare title with its folder name and 資料名. The callers then add the file record and the
// その他 block. The folder name must be set before any file is added, because the file's folder is
// worked out from the title.
CNodeOb* CMechDoc::CreateHyodaiNode(CNodeOb* pParent, CString strItemEle, CString strNameSource, int nFolder) {
  if (!pParent || strItemEle.IsEmpty()) return nullptr;
  CNodeOb* pItem = pParent->AddChild(strItemEle);
  pItem->AddAtt(CString("item_type"), CString("hyoudai"));
  SetFolderName(pParent, pItem, nFolder);
  CString strName = NameNoExt(strNameSource);
  ChkMeetName(strName);
  AddText(pItem, "資料名", strName);
  return pItem;
}

// Adds the closing block of a title, after the file record in each of the methods that make
// titles. Drawings have 受注者説明文 where this block has 請負者説明文, so the two cannot share one builder.
void CMechDoc::AddOtherNode(CNodeOb* pItem) {
  if (!pItem) return;
  CNodeOb* pOther = pItem->AddChild("その他");
  pOther->AddChild("請負者説明文");
  pOther->AddChild("発注者説明文");
  Spares(pOther);
}

int CMechDoc::ChkLedgerFile(CNodeOb* pItem, CString strSource) {
  // The first record of the title sets the kind the new file must match; -2 means there is none
  // yet. A null item skips the comparison too, and then only the test for a proper ledger applies.
  int nItemKind = -2;  // no record yet: no kind of its own
  CNodeList entries(0);
  if (pItem) pItem->GetChildNodes(kOrgFile, &entries);
  if (entries.GetCount() > 0)
    nItemKind = mech::LedgerKind(m_module, m_strDataPath + "\\" + ChildText(entries.GetObjectA(0), "file_path"));
  int nKind = mech::LedgerKind(m_module, strSource);
  CString strMsg;
  if (nKind == 0) {
    strMsg.Format(kBadLedger, static_cast<LPCTSTR>(NameNoExt(strSource)), static_cast<LPCTSTR>(Extension(strSource)));
    AfxMessageBox(strMsg, MB_OK);
    return 0;
  }
  // A title whose first record is of kind 2 refuses a source of kind 1 as 施設台帳ファイル. The user has
  // seen the message by the time 0 is returned, so callers need not show another.
  if (nItemKind != -2 && nKind != nItemKind) {
    strMsg.Format("%sは取り込めません。", nKind == 1 ? "施設台帳ファイル" : "機器台帳ファイル");
    AfxMessageBox(strMsg, MB_OK);
    return 0;
  }
  return 1;
}

int CMechDoc::EditLedger(const CString& strPath, int nKind) {
  // The ledger editor changes the file itself, so its codes are read once before and once after.
  // FillLedgerCodes gets both sets, and the first reading must therefore stay ahead of DLEdit.
  mech::LedgerCodes before = mech::ReadLedgerCodes(strPath);
  CAssetLedger ledger;
  ledger.SetDLCriterion(m_module.ledgerCriterion);
  int nResult = ledger.DLEdit(GetConNum(), strPath, nKind);
  mech::LedgerCodes after = mech::ReadLedgerCodes(strPath);
  CNodeOb* pBinder = GetTreeData() ? GetDataNode(GetTreeData(), "d_ldr") : nullptr;
  CNodeList titles(0);
  if (pBinder) pBinder->GetChildNodes(kLedgerItem, &titles);
  // Goes through the records of every title, not just the one in hand, since a record is tied to
  // the file only by its path. The editor's result is not consulted: the codes read from the file
  // decide whether anything changes.
  for (int i = 0; i < titles.GetCount(); ++i) {
    CNodeList records(0);
    titles.GetObjectA(i)->GetChildNodes(kOrgFile, &records);
    bool bChanged = false;
    for (int k = 0; k < records.GetCount(); ++k) {
      CNodeOb* pRecord = records.GetObjectA(k);
      // Windows paths do not depend on case, so a path spelled differently still finds its record.
      if ((m_strDataPath + "\\" + ChildText(pRecord, "file_path")).CompareNoCase(strPath) != 0) continue;
      if (mech::FillLedgerCodes(pRecord, after, &before)) bChanged = true;
    }
    records.RemoveAll(0);
    if (!bChanged) continue;
    // Reached only for a title with a changed record, so an edit that alters no code neither marks
    // the document as modified nor reloads a view.
    DocModified(1);
    UpdateAllViews(nullptr, HINT_ORGFILES_RELOAD, titles.GetObjectA(i));
  }
  titles.RemoveAll(0);
  return nResult;
}

// ---------------------------------------------------------------------------
// Original files

CNodeOb* CMechDoc::AddMekan16OrgFile(CNodeOb* pItem, CString strSrc, CString& strOut, CString strNewName,
                                     int nFlag) {
  // Copies a source file into the title's folder and adds its record. nullptr means that no record
  // was added, which includes a file that was overwritten. strOut is emptied on a refusal but
  // keeps the path after an overwrite.
  if (!pItem || strSrc.IsEmpty()) return nullptr;
  bool bFresh = false;
  std::string strReal;
  CString strFolder = items::OwnerFolder(this, pItem, bFresh, &strReal);
  if (strFolder.IsEmpty()) return nullptr;
  strOut = CreateDestPathName(strSrc, strFolder, strNewName);
  // The name the user asked for is passed along if there is one, otherwise the source path.
  int nClash = strOut.IsEmpty() ? -1 : Place(this, strFolder, bFresh, strOut, strNewName.IsEmpty() ? strSrc : strNewName);
  if (nClash < 0) {
    strOut.Empty();
    return nullptr;
  }
  // A plain name in a folder made empty just now is created there directly.
  std::string strNewReal;
  // Skipping the folder's length plus one leaves the bare name: "D:\c\M01\a.doc" in "D:\c\M01"
  // gives "a.doc". Joined to the real folder path, it tells CopyIn where to create the file; in
  // other cases strNewReal stays empty.
  if (bFresh && items::PlainNameIn(strFolder, strOut))
    strNewReal = strReal + "/" + win::ToUtf8(static_cast<LPCTSTR>(strOut.Mid(strFolder.GetLength() + 1)));
  if (!items::CopyIn(strSrc, strOut, strNewReal)) return nullptr;
  if (nClash == 1) return nullptr;  // the record of that name describes the file already
  return AddOrgRecord(pItem, strOut, nFlag);
}

// The counterpart of AddMekan16OrgFile for a file without a source: a new ledger from the ledger
// library, or else an empty file. The record is added only after the file exists.
CNodeOb* CMechDoc::CreateMekan16OrgFile(CNodeOb* pItem, CString strName, CString& strOut, int nFlag) {
  if (!pItem || strName.IsEmpty()) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(this, pItem, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  strOut.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  bool bLedger = pItem->EleName() == kLedgerItem;
  int nClash = 0;
  if (!items::InsideConstruction(this, strOut, strName)) {
    nClash = -1;
  } else if (bLedger) {
    // A new ledger does not replace an old one but takes the next free name, so "x.xls" may become
    // "x_01.xls". strOut gives the caller the name finally used. Other files go through the usual
    // question about the file in the way.
    strOut = FreeName(strOut);
    if (strOut.IsEmpty()) nClash = -1;
  } else {
    nClash = Place(this, strFolder, bFresh, strOut, strName);
  }
  if (nClash < 0) {
    strOut.Empty();
    return nullptr;
  }
  if (bLedger) {
    // The kind follows from the requested name: one containing 機器台帳 gives 2, anything else gives
    // 1. These are the kinds ChkLedgerFile tells apart.
    int nKind = strName.Find("機器台帳") >= 0 ? 2 : 1;
    if (mech::LedgerCreate(m_module, m_nConNum, strOut, nKind) < 1) return nullptr;
  } else if (!items::CreateEmptyFile(strOut)) {
    return nullptr;
  }
  // After an overwrite the title already has a record for this name, so a second one is not added.
  if (nClash == 1) return nullptr;
  return AddOrgRecord(pItem, strOut, nFlag);
}

void CMechDoc::TempOrgFile(CNodeOb* pItem, CString strFileName, CString strTemplate, CString& strCreated, int nHint,
                           int nDevice) {
  // The limit is tested before anything is copied, so a full title leaves no stray file in the
  // folder.
  if (!pItem || !ChkAddFileCnt(pItem, kOrgLimit, kOrgFile, 1)) return;
  DocModified(1);
  CNodeOb* pEntry = AddMekan16OrgFile(pItem, strTemplate, strCreated, strFileName, nDevice);
  // Without a new record, as after an overwrite, numbering and views are left as they are.
  if (!pEntry) return;
  UpdateAttNo(kOrgFile, pItem);
  // nHint only decides whether the record list is reloaded; the hint for the new record is sent
  // either way. The reload comes first, so the views already hold the record when the second hint
  // names it.
  if (nHint) UpdateAllViews(nullptr, HINT_ORGFILES_RELOAD, pItem);
  UpdateAllViews(nullptr, HINT_NEW_MEET_ORGFILE, pEntry);
}

void CMechDoc::CreateOrgFile(CNodeOb* pItem, CString strFileName, CString& strCreated, int nHint, int nDevice) {
  // Works like TempOrgFile but makes a new file instead of copying a template, and also selects
  // the new record at the end.
  if (!pItem || !ChkAddFileCnt(pItem, kOrgLimit, kOrgFile, 1)) return;
  DocModified(1);
  CNodeOb* pEntry = CreateMekan16OrgFile(pItem, strFileName, strCreated, nDevice);
  if (!pEntry) return;
  UpdateAttNo(kOrgFile, pItem);
  if (nHint) UpdateAllViews(nullptr, HINT_ORGFILES_RELOAD, pItem);
  UpdateAllViews(nullptr, HINT_NEW_PLAN_ORGFILE, pEntry);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pEntry);
}

void CMechDoc::AddOrgFiles(CNodeOb* pItem, CStringArray* pSources, FILEPROGRESSPROC pProc, long lUser,
                           CNodeList* pNew, int nHint, int nDevice) {
  if (!pItem || !pSources) return;
  DocModified(1);
  CNodeOb* pFirst = nullptr;
  bool bLedger = pItem->EleName() == kLedgerItem;
  int nCount = static_cast<int>(pSources->GetSize());
  for (int i = 0; i < nCount; ++i) {
    // Asked again for each file, since each record added brings the title nearer its limit.
    // Reaching it ends the batch, whereas a single refused file is merely skipped.
    if (!ChkAddFileCnt(pItem, kOrgLimit, kOrgFile, 1)) break;
    CString strSrc = pSources->GetAt(i);
    // The first ledger accepted into an empty title fixes the kind for the files after it, because
    // ChkLedgerFile looks at the records present at that moment.
    if (bLedger && !ChkLedgerFile(pItem, strSrc)) continue;
    CString strOut;
    CNodeOb* pEntry = AddMekan16OrgFile(pItem, strSrc, strOut, CString(), nDevice);
    if (!pEntry) continue;
    if (!pFirst) pFirst = pEntry;
    if (pNew) pNew->AddTail(pEntry);
    // Reports the share of files before this one: four files give 0, 25, 50 and 75, so 100 does
    // not occur.
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(kOrgFile, pItem);
  if (nHint) UpdateAllViews(nullptr, HINT_ORGFILES_RELOAD, pItem);
  // pFirst is null when no file was added, so a view must be ready for this hint without a record.
  UpdateAllViews(nullptr, HINT_NEW_PLAN_ORGFILE, pFirst);
}

// Numbers the records 1, 2, 3 in list order and sorts the last one's parent, so the list should
// come from a single title. The old number is removed first, so that a record does not carry two.
void CMechDoc::UpdateIndexOrgFile(CNodeList* pRecords) {
  if (!pRecords) return;
  DocModified(1);
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CNodeOb* p = pRecords->GetObjectA(i);
    CString no;
    no.Format("%d", i + 1);
    p->DelAtt(CString("no"), 1);
    p->AddAtt(CString("no"), no);
  }
  CNodeOb* pParent = pRecords->GetTail() ? pRecords->GetTail()->GetParentPtr() : nullptr;
  if (pParent) CNoSortNode().SortNode(pParent);
  UpdateAllViews(nullptr, HINT_ORGFILES_RELOAD, pParent);
}

// ---------------------------------------------------------------------------
// Drawings and 特記仕様書 files

void CMechDoc::AddDrawingFiles(CNodeOb* pParent, CStringArray* pSources, CString, FILEPROGRESSPROC pProc,
                               long lUser, CNodeList* pNew, int nHint, int nDrawings) {
  if (!pParent || !pSources) return;
  DocModified(1);
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(this, pParent, bFresh);
  if (strFolder.IsEmpty()) return;
  // Read once before the loop, because the drawings added below would change it.
  int nLast = GetLastDrawNumber(pParent);
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pSources->GetSize());
  for (int i = 0; i < nCount; ++i) {
    if (!ChkAddFileCnt(pParent, kDrawLimit, CString(), 1)) break;
    CString strSrc = pSources->GetAt(i);
    CString strDest = CreateDestPathName(strSrc, strFolder, CString());
    // Passes false rather than bFresh: the folder fills up during the batch and two sources can
    // share a name, so the shortcut for a new folder would not hold.
    int nClash = strDest.IsEmpty() ? -1 : Place(this, strFolder, false, strDest, strSrc);
    if (nClash < 0) continue;
    if (!items::CopyIn(strSrc, strDest)) {
      AfxMessageBox(kCopyFailed, MB_OK);
      return;
    }
    // The file in the way was replaced, and its drawing is already in the tree.
    if (nClash == 1) continue;
    CNodeOb* pItem = CreateDrawingNode(pParent, strDest, nDrawings);
    if (!pItem) continue;
    if (!pFirst) pFirst = pItem;
    if (pNew) pNew->AddTail(pItem);
    // A standard source name brings its own number. Otherwise the place in the batch counts,
    // skipped files included: after a last number of 5, the file at index 0 gets 6 and the one at
    // index 2 gets 8, even if index 1 was refused.
    CString strNumber = NumberOfName(strSrc);
    if (strNumber.IsEmpty()) strNumber.Format("%d", nLast + i + 1);
    SetDrawNumber(pItem, strNumber);
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(kDrawItem, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pFirst);
}

namespace {

// One drawing or 特記仕様書 file made from a template (strTemplate not
// empty) or new; the created path receives the file. Returns 0 free, 1
// overwritten, -1 nothing made.
int MakeOneFile(CMechDoc* pDoc, CNodeOb* pParent, const CString& strFileName, const CString& strTemplate,
                CString& strCreated) {
  strCreated.Empty();
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(pDoc, pParent, bFresh);
  if (strFolder.IsEmpty()) return -1;
  // Without a template the file name is used as given. With one, CreateDestPathName forms the path
  // from the template and the wanted name, as it does for copied files.
  if (strTemplate.IsEmpty())
    strCreated.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strFileName));
  else
    strCreated = pDoc->CreateDestPathName(strTemplate, strFolder, strFileName);
  int nClash = strCreated.IsEmpty() ? -1 : Place(pDoc, strFolder, false, strCreated, strFileName);
  // After a refusal the caller gets an empty path along with -1, so it cannot take the path for
  // that of a file made here.
  if (nClash < 0) {
    strCreated.Empty();
    return -1;
  }
  bool ok = strTemplate.IsEmpty() ? items::CreateEmptyFile(strCreated) : items::CopyIn(strTemplate, strCreated);
  if (!ok) {
    AfxMessageBox(kCopyFailed, MB_OK);
    return -1;
  }
  return nClash;
}

}  // namespace

CNodeOb* CMechDoc::TempDrawingFile(CNodeOb* pParent, CString strFileName, CString strTemplate, CString& strCreated,
                                   CString, int nHint, int nDrawings) {
  // Returns nullptr for a full binder, a refusal, a failed copy and an overwritten file alike. Any
  // result other than 0 from MakeOneFile means that no new item is due.
  if (!pParent || !ChkAddFileCnt(pParent, kOneDrawLimit, CString(), 1)) return nullptr;
  DocModified(1);
  // Must be read before the new item is in the tree.
  int nLast = GetLastDrawNumber(pParent);
  if (MakeOneFile(this, pParent, strFileName, strTemplate, strCreated) != 0) return nullptr;
  CNodeOb* pItem = CreateDrawingNode(pParent, strCreated, nDrawings);
  // The number is taken from the template's name, not from strFileName. If that is no standard
  // name, the drawing follows the last one: 12 gives 13.
  CString strNumber = NumberOfName(strTemplate);
  if (strNumber.IsEmpty()) strNumber.Format("%d", nLast + 1);
  SetDrawNumber(pItem, strNumber);
  UpdateAttNo(kDrawItem, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pItem);
  return pItem;
}

void CMechDoc::CreateDrawingFile(CNodeOb* pParent, CString strFileName, CString& strCreated, CString, int nHint,
                                 int nDrawings) {
  // Does the same as TempDrawingFile with an empty template, so that MakeOneFile creates an empty
  // file. Here the number is read from the new file's own name.
  if (!pParent || !ChkAddFileCnt(pParent, kOneDrawLimit, CString(), 1)) return;
  DocModified(1);
  int nLast = GetLastDrawNumber(pParent);
  if (MakeOneFile(this, pParent, strFileName, CString(), strCreated) != 0) return;
  CNodeOb* pItem = CreateDrawingNode(pParent, strCreated, nDrawings);
  CString strNumber = NumberOfName(strFileName);
  if (strNumber.IsEmpty()) strNumber.Format("%d", nLast + 1);
  SetDrawNumber(pItem, strNumber);
  UpdateAttNo(kDrawItem, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pItem);
}

CNodeOb* CMechDoc::TempSpecFile(CNodeOb* pParent, CString strFileName, CString strTemplate, CString& strCreated,
                                CString, int nHint) {
  // Uses the batch limit kDrawLimit, not the wider one for single drawings.
  if (!pParent || !ChkAddFileCnt(pParent, kDrawLimit, CString(), 1)) return nullptr;
  DocModified(1);
  if (MakeOneFile(this, pParent, strFileName, strTemplate, strCreated) != 0) return nullptr;
  // A 特記仕様書 item shares the element name of a drawing but holds just its file_path, so
  // CreateDrawingNode is not used. No select hint is sent; the caller receives the item and can
  // select it.
  CNodeOb* pItem = pParent->AddChild(kDrawItem);
  pItem->AddAtt(CString("item_type"), CString("file"));
  AddText(pItem, "file_path", CreateDlvPathName(strCreated, pParent, 0));
  UpdateAttNo(kDrawItem, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  return pItem;
}

// ---------------------------------------------------------------------------
// Titles

void CMechDoc::AddHyodaiItems(CNodeOb* pParent, CStringArray* pSources, CString strItemEle, CString,
                              FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint, int nDevice) {
  if (!pParent || !pSources || strItemEle.IsEmpty()) return;
  DocModified(1);
  // Lives until the method returns and so covers all titles made below, together with the view
  // updates.
  items::TitleFolderScope scope(pParent);
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pSources->GetSize());
  // The binder is read once for the batch: its entries against the limit and
  // the folder numbers its titles hold. Each new title takes the lowest
  // number still free, as one added alone does.
  int nHeld = 0;
  // One slot more than old children and new files together, so a free one is left for each search:
  // two children and three files give 6 slots, of which at most 5 are ever taken. The scan for a
  // free number thus cannot run off the end.
  std::vector<bool> used(static_cast<size_t>(pParent->GetChildCnt() + nCount) + 1, false);
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* pChild = pParent->GetChild(i);
    if (pChild->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    ++nHeld;
    CString strNum;
    // A child without folder_name reads as 0, since atol of an empty string is 0, and so takes up
    // number 0.
    if (!pChild->GetAttValue(CString("folder_name"), &strNum)) strNum.Empty();
    long n = atol(strNum);
    // Numbers beyond the table can be ignored, as no new title reaches them. With 0, 1 and 3 held,
    // the new titles get 2, then 4.
    if (n >= 0 && n < static_cast<long>(used.size())) used[static_cast<size_t>(n)] = true;
  }
  size_t nFree = 0;
  for (int i = 0; i < nCount; ++i) {
    // The running count spares a walk through the binder for each file. ChkAddFileCnt is asked
    // only once the count reaches the limit, and it has the final word.
    if (nHeld >= kTitleLimit && !ChkAddFileCnt(pParent, kTitleLimit, CString(), 1)) break;
    CString strSrc = pSources->GetAt(i);
    // Tested before the title is made, so a bad ledger leaves no empty title behind and the batch
    // goes on.
    if (strItemEle == kLedgerItem && mech::LedgerKind(m_module, strSrc) == 0) {
      CString strMsg;
      strMsg.Format(kBadLedger, static_cast<LPCTSTR>(NameNoExt(strSrc)), static_cast<LPCTSTR>(Extension(strSrc)));
      AfxMessageBox(strMsg, MB_OK);
      continue;
    }
    while (used[nFree]) ++nFree;
    CNodeOb* pItem = CreateHyodaiNode(pParent, strItemEle, strSrc, static_cast<int>(nFree));
    if (!pItem) continue;
    // Marks the number as taken; without this the next title would get the same folder.
    used[nFree] = true;
    ++nHeld;
    if (!pFirst) pFirst = pItem;
    CString strOut;
    if (!AddMekan16OrgFile(pItem, strSrc, strOut, CString(), nDevice)) {
      AfxMessageBox(kOrgCopyFailed, MB_OK);
      break;
    }
    UpdateAttNo(kOrgFile, pItem);
    AddOtherNode(pItem);
    if (pNew) pNew->AddTail(pItem);
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(strItemEle, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pFirst);
}

CNodeOb* CMechDoc::CreateHyodaiItem(CNodeOb* pParent, CString strFileName, CString strItemEle, CString& strCreated,
                                    CString, int nHint, int nDevice) {
  // The title must exist before its file, since the file goes into the title's folder.
  if (!pParent || strItemEle.IsEmpty() || !ChkAddFileCnt(pParent, kTitleLimit, CString(), 1)) return nullptr;
  DocModified(1);
  CNodeOb* pItem = CreateHyodaiNode(pParent, strItemEle, strFileName);
  if (!pItem) return nullptr;
  if (!CreateMekan16OrgFile(pItem, strFileName, strCreated, nDevice)) {
    // No file means no title: the one made above is taken out again, so the tree does not keep a
    // title without a record.
    pParent->DelChild(pItem, 1);
    return nullptr;
  }
  UpdateAttNo(kOrgFile, pItem);
  AddOtherNode(pItem);
  UpdateAttNo(strItemEle, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pItem);
  return pItem;
}

CNodeOb* CMechDoc::TempHyodaiItem(CNodeOb* pParent, CString strFileName, CString strItemEle, CString strTemplate,
                                  CString& strCreated, CString, int nHint, int nDevice) {
  if (!pParent || strItemEle.IsEmpty() || !ChkAddFileCnt(pParent, kTitleLimit, CString(), 1)) return nullptr;
  DocModified(1);
  // The title is named after the template, while its file gets strFileName. From the template
  // "a.xls" and the file name "b.xls" comes a title based on "a" that holds "b.xls".
  CNodeOb* pItem = CreateHyodaiNode(pParent, strItemEle, strTemplate);
  if (!pItem) return nullptr;
  AddMekan16OrgFile(pItem, strTemplate, strCreated, strFileName, nDevice);
  UpdateAttNo(kOrgFile, pItem);
  AddOtherNode(pItem);
  UpdateAttNo(strItemEle, pParent);
  if (nHint) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pItem);
  return pItem;
}
