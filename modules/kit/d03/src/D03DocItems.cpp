// The facility documents of the family's document: titles and their
// original files.
#include <afxwin.h>

#include <StrChk.h>

#include <algorithm>

#include "D03Doc.h"
#include "D03Nodes.h"
#include "FacilityDocs.h"
#include "ItemFiles.h"
#include "NoSortNode.h"
#include "NodeOb.h"

namespace {

using d03::Att;
using d03::Elements;
using items::AddText;

const char kOrgFile[] = "オリジナルファイル情報";
const char kFacilityItem[] = "設備図書情報";
const char kOrgCopyFailed[] = "ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。";
enum { kLimit = 359 };
const facility::RecordLayout kLayout = {true};
enum { HINT_ORGFILES_CHANGED = 2225, HINT_NEW_FACILITY = 2226, HINT_NEW_FACILITY_ORGFILE = 2227 };

CString FileName(const CString& strPath) {
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}

CString NameNoExt(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? s : s.Left(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Original-file records

CNodeOb* CD03Doc::AddFacilityRecord(CNodeOb* pItem, const CString& strPath) {
  return facility::AddRecord(this, pItem, strPath, kLayout);
}

CNodeOb* CD03Doc::CreateFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString& strPath) {
  return facility::CreateOrgFile(this, pItem, strFileName, strPath, kLayout);
}

CNodeOb* CD03Doc::AddFacilityOrgFile(CNodeOb* pItem, CString strSource, CString& strPath, CString strDestName) {
  return facility::AddOrgFile(this, pItem, strSource, strPath, strDestName, kLayout);
}

void CD03Doc::AddOrgFile(CNodeOb* pItem, CString strFileName, CString strSource, CString& strCreated,
                         int nRefresh) {
  DocModified(1);
  if (!pItem || !ChkAddFileCnt(pItem, kLimit, kOrgFile, 1)) return;
  CNodeOb* pEntry = AddFacilityOrgFile(pItem, strSource, strCreated, strFileName);
  UpdateAttNo(kOrgFile, pItem);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pEntry);
}

void CD03Doc::CreateOrgFile(CNodeOb* pItem, CString strFileName, CString& strCreated, int nRefresh) {
  DocModified(1);
  if (!pItem || !ChkAddFileCnt(pItem, kLimit, kOrgFile, 1)) return;
  CNodeOb* pEntry = CreateFacilityOrgFile(pItem, strFileName, strCreated);
  if (!pEntry) return;
  UpdateAttNo(kOrgFile, pItem);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pEntry);
}

void CD03Doc::AddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                          CNodeList* pNew, int nRefresh) {
  DocModified(1);
  if (!pItem || !pPaths) return;
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    if (!ChkAddFileCnt(pItem, kLimit, kOrgFile, 1)) break;
    CString strOut;
    CNodeOb* pEntry = AddFacilityOrgFile(pItem, pPaths->GetAt(i), strOut, CString());
    if (!pEntry) continue;
    if (!pFirst) pFirst = pEntry;
    if (pNew) pNew->AddTail(pEntry);
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(kOrgFile, pItem);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pFirst);
}

void CD03Doc::UpdateOrgFileNo(CNodeList* pRecords) {
  DocModified(1);
  if (!pRecords) return;
  UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, facility::Renumber(pRecords));
}

void CD03Doc::DelFacilityOrgFile(CNodeOb* pItem, CNodeList* pRecords) {
  DocModified(1);
  if (!pItem || !pRecords) return;
  facility::DeleteOrgFiles(this, pItem, pRecords);
  UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
}

// ---------------------------------------------------------------------------
// Facility items

void CD03Doc::ChkFacilityName(CString& strTitle) {
  facility::FitName(this, strTitle, "CVoltraDoc::ChkFacilityName");
}

CNodeOb* CD03Doc::AddOtherNode(CNodeOb* pItem) {
  return facility::AddOtherGroup(pItem);
}

CNodeOb* CD03Doc::CreateFacilityNode(CNodeOb* pBinder, CString strFileName, CString, int& nFolder) {
  if (!pBinder || strFileName.IsEmpty()) return nullptr;
  CNodeOb* pItem = pBinder->AddChild(kFacilityItem);
  SetFolderName(pBinder, pItem, nFolder);
  CString strTitle = NameNoExt(strFileName);
  ChkFacilityName(strTitle);
  pItem->AddChild("シリアル番号", "0");
  AddText(pItem, "設備図書名称", strTitle);
  return pItem;
}

void CD03Doc::CreateFacilityItem(CNodeOb* pBinder, CString strFileName, CString& strCreated, CString strDefault,
                                 int nRefresh) {
  DocModified(1);
  if (!pBinder || !ChkAddFileCnt(pBinder, kLimit, CString(), 1)) return;
  int nFolder = -1;
  CNodeOb* pItem = CreateFacilityNode(pBinder, strFileName, strDefault, nFolder);
  if (pItem) {
    d03::SetAtt(pItem, "item_type", "hyoudai");
    CreateFacilityOrgFile(pItem, strFileName, strCreated);
    UpdateAttNo(kOrgFile, pItem);
    AddOtherNode(pItem);
  }
  UpdateAttNo(kFacilityItem, pBinder);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY, pItem);
}

CNodeOb* CD03Doc::AddFacilityItem(CNodeOb* pBinder, CString strFileName, CString strTemplate, CString& strCreated,
                                  CString strDefault, int nRefresh) {
  DocModified(1);
  if (!pBinder || !ChkAddFileCnt(pBinder, kLimit, CString(), 1)) return nullptr;
  int nFolder = -1;
  CNodeOb* pItem = CreateFacilityNode(pBinder, strFileName, strDefault, nFolder);
  if (pItem) {
    d03::SetAtt(pItem, "item_type", "hyoudai");
    AddFacilityOrgFile(pItem, strTemplate, strCreated, strFileName);
    UpdateAttNo(kOrgFile, pItem);
    AddOtherNode(pItem);
  }
  UpdateAttNo(kFacilityItem, pBinder);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY, pItem);
  return pItem;
}

void CD03Doc::AddFacilityItems(CNodeOb* pBinder, CStringArray* pPaths, CString strDefault, FILEPROGRESSPROC pProc,
                               long lUser, CNodeList* pNew, int nRefresh) {
  DocModified(1);
  if (!pBinder || !pPaths) return;
  items::TitleFolderScope scope(pBinder);
  CNodeOb* pFirst = nullptr;
  int nFolder = -1;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    if (!ChkAddFileCnt(pBinder, kLimit, CString(), 1)) break;
    CString strSrc = pPaths->GetAt(i);
    CNodeOb* pItem = CreateFacilityNode(pBinder, strSrc, strDefault, nFolder);
    if (nFolder >= 0) ++nFolder;
    if (!pFirst) pFirst = pItem;
    bool bStop = false;
    if (pItem) {
      d03::SetAtt(pItem, "item_type", "hyoudai");
      CString strOut;
      if (!AddFacilityOrgFile(pItem, strSrc, strOut, CString())) {
        // The title stays without its file, the source is named, and no
        // further title is added.
        AfxMessageBox(CString(kOrgCopyFailed) + "\n" + strSrc, MB_OK);
        bStop = true;
      } else {
        UpdateAttNo(kOrgFile, pItem);
        AddOtherNode(pItem);
      }
      if (pNew) pNew->AddTail(pItem);
    }
    if (pProc) pProc(lUser, 100 * i / nCount);
    if (bStop) break;
  }
  UpdateAttNo(kFacilityItem, pBinder);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pFirst);
}
