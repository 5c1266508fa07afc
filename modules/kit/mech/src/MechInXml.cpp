// The mechanical-works delivered-XML reader.
#include "MechInXml.h"
#include "MechNodes.h"

#include <afxwin.h>
#include <sys/stat.h>

#include <PathFunc.h>
#include <VerUtils.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <memory>
#include <vector>

#include "BaseDoc.h"
#include "ExactTree.h"
#include "MechDoc.h"
#include "MechOutXml.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "StrChk.h"
#include "WriteXml.h"

namespace {

using mech::Att;
using mech::ChildText;

const char kBinderList[] = "完成図書データ";
const char kOrgFile[] = "オリジナルファイル情報";
const char kOrgName[] = "オリジナルファイル名";
const char kDrawInfo[] = "図面情報";
const char kDrawName[] = "図面ファイル名";

void SetAtt(CNodeOb* pNode, const char* pszName, const CString& strValue) {
  // Drops an earlier attribute of that name first, so a value from the delivered file does not
  // stay beside the new one.
  pNode->DelAtt(CString(pszName), 1);
  pNode->AddAtt(CString(pszName), strValue);
}

CNodeOb* AddText(CNodeOb* pParent, const char* pszName, const CString& strText) {
  return pParent->InsertChild(CString(pszName), strText, pParent->GetChildCnt());
}

// Looks at direct children only and gives them in their order; a null node gives none. The result
// is a separate list, so callers may delete a child from the node while they walk it, but the
// nodes still belong to their parent.
std::vector<CNodeOb*> Elements(CNodeOb* pNode, const char* pszName) {
  std::vector<CNodeOb*> out;
  for (int i = 0; pNode && i < pNode->GetChildCnt(); ++i)
    if (pNode->GetChild(i)->EleName() == pszName) out.push_back(pNode->GetChild(i));
  return out;
}

// The children of that name, taken out of the node for the caller to own
// (a read tree's items move into the new tree instead of being copied);
// the other children stay, in their order.
std::vector<std::unique_ptr<CNodeOb>> TakeElements(CNodeOb* pNode, const char* pszName) {
  std::vector<std::unique_ptr<CNodeOb>> out;
  int n = pNode ? pNode->GetChildCnt() : 0;
  if (n == 0) return out;
  std::vector<CNodeOb*> all;
  all.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) all.push_back(pNode->GetChild(i));
  // The 0 empties the child list without deleting the nodes, which the loop below still needs. The
  // pointers must be collected first, as the node no longer leads to them afterwards.
  pNode->DelAllChild(0);
  for (CNodeOb* c : all) {
    if (c->EleName() == pszName) {
      // The item is to outlive the read tree, so it must not keep pointing at its old parent.
      c->SetParentPtr(nullptr);
      out.emplace_back(c);
    } else {
      pNode->AddChild(c);
    }
  }
  return out;
}

CNodeOb* NewBinder(const CString& strElement, const CString& strKind) {
  CNodeOb* p = new CNodeOb(strElement, nullptr);
  p->AddAtt(CString("data_name"), strKind);
  p->AddAtt(CString("item_type"), CString("binder"));
  return p;
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

// K_BOOK\B_SPC\BS.XML gives K_BOOK\B_SPC, and NamePart gives BS.XML. Without a backslash the
// folder is empty and the name is the whole text.
CString FolderOf(const CString& strPath) {
  int i = strPath.ReverseFind('\\');
  return i < 0 ? CString() : strPath.Left(i);
}

CString NamePart(const CString& strPath) {
  int i = strPath.ReverseFind('\\');
  return i < 0 ? strPath : strPath.Mid(i + 1);
}

bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

// A plain file (never a link) of a checked folder.
bool IsPlainFileIn(const std::string& dir, const CString& strName) {
  // With no folder to look in, the file counts as absent. The lstat below looks at a link itself
  // and not at its target, which is what keeps links out.
  if (dir.empty()) return false;
  struct stat st;
  std::string path = dir + "/" + win::ToUtf8(static_cast<LPCTSTR>(strName));
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Tell(DLVPROGRESSPROC pProc, long lParam, const CString& strTitle, const CString& strText, int nDone, int nTotal,
         int nFlag) {
  // Without a callback the answer is 0, which lets the work go on; the binder readers treat a
  // negative answer as a cancel.
  return pProc ? pProc(lParam, strTitle, strText, nDone, nTotal, nFlag) : 0;
}

// The book and draw binders: kind, delivered XML, binder element, item element.
struct BookRow {
  const char* kind;
  const char* xml;
  const char* binder;
  const char* item;
};
// GetDeliveryData walks this table from top to bottom, so its order is the order of the binders in
// the new tree.
const BookRow kBooks[] = {
    {"b_spc", "K_BOOK\\B_SPC\\BS.XML", "B実施仕様書", "実施仕様書情報"},
    {"b_check", "K_BOOK\\B_CHECK\\BC.XML", "B計算書", "計算書情報"},
    {"b_inst", "K_BOOK\\B_INST\\BI.XML", "B施工図面", "施工図面情報"},
    {"b_device", "K_BOOK\\B_DEVICE\\BD.XML", "B機器図", "機器図情報"},
    {"b_exam", "K_BOOK\\B_EXAM\\BE.XML", "B施工管理記録書", "施工管理記録書情報"},
    {"b_manual", "K_BOOK\\B_MANUAL\\BM.XML", "B取扱説明書", "取扱説明書情報"},
};
// d_ldr and d_drawf are absent because they have readers of their own. d_device must stay in the
// table: its turn is also the moment at which D施工図面 is read.
const BookRow kDraws[] = {
    {"d_spc", "K_DRAW\\D_SPC\\DS.XML", "D実施仕様書", "実施仕様書情報"},
    {"d_check", "K_DRAW\\D_CHECK\\DC.XML", "D計算書", "計算書情報"},
    {"d_device", "K_DRAW\\D_DEVICE\\DD.XML", "D機器図", "機器図情報"},
    {"d_exam", "K_DRAW\\D_EXAM\\DE.XML", "D施工管理記録書", "施工管理記録書情報"},
    {"d_manual", "K_DRAW\\D_MANUAL\\DM.XML", "D取扱説明書", "取扱説明書情報"},
};

// Item element of a book or draw kind (the ledger binder included).
const char* BookItemOf(const CString& strKind) {
  if (strKind == "d_ldr") return "台帳情報";
  for (const BookRow& r : kBooks)
    if (strKind == r.kind) return r.item;
  for (const BookRow& r : kDraws)
    if (strKind == r.kind) return r.item;
  // Null means a kind outside the two groups; ImportPartData relies on that to choose the
  // importer.
  return nullptr;
}

// Removes the original-file records that hold no stored file (their copy
// failed or their name was refused); the reader named each one already.
void DropUnstoredRecords(CNodeOb* pNode) {
  if (!pNode) return;
  // Runs from the last child to the first, since a deletion moves the later ones up. Elements
  // other than original-file records are searched in turn, at whatever depth they lie.
  for (int i = pNode->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = pNode->GetChild(i);
    if (c->EleName() == kOrgFile) {
      if (ChildText(c, "file_path").IsEmpty()) pNode->DelChild(c, 1);
    } else {
      DropUnstoredRecords(c);
    }
  }
}

}  // namespace

CInXmlTreeMech::CInXmlTreeMech(const mech::MechModule& module, int nConNum, CString strDataPath)
    : CInXml(nConNum, module.criterion, strDataPath), m_module(module) {}

CInXmlTreeMech::CInXmlTreeMech(const mech::MechModule& module, int nConNum, CString strDataPath, CNodeOb* pChkTree)
    : CInXml(nConNum, module.criterion, strDataPath), m_module(module) {
  // The tree stays the caller's, which the 0 in m_nOwnChkTree records. When it is not null, Init
  // uses it and loads no file.
  m_pChkTree = pChkTree;
  m_nOwnChkTree = 0;
  m_nCancel = 0;
}

CNodeOb* CInXmlTreeMech::_GetDataNode(CNodeOb* pTree, CString strDataName) {
  return mech::FindKindNode(pTree, strDataName);
}

int CInXmlTreeMech::LeaveOut(DLVPROGRESSPROC, long, const CString& strTitle, const CString& strName,
                             const CString& strReason, int, int) {
  // Only notes the name and the reason. ImportStart and ImportPartData empty the list when they
  // begin their work, so it holds the items of one run.
  m_leftOut.Add(strTitle + "\\" + strName + ": " + strReason);
  return 0;
}

// ---- Input job ------------------------------------------------------------------------------

int CInXmlTreeMech::Init() {
  if (m_nConNum <= 0 || m_strDataPath.IsEmpty()) return 0;
  if (!m_pChkTree) {
    CString strHome = GetHomeDir();
    while (!strHome.IsEmpty() && (strHome.Right(1) == "\\" || strHome.Right(1) == "/"))
      strHome.Delete(strHome.GetLength() - 1);
    CString strPath = strHome + "\\MastSet\\" + mech::XmlChkFile(m_module);
    if (!IsFile(strPath)) {
      AfxMessageBox("XMLﾂﾘｰ構成ﾁｪｯｸ用ﾌｧｲﾙが存在しません。\nｱﾌﾟﾘｹｰｼｮﾝの再ｲﾝｽﾄｰﾙを行ってください。", MB_OK);
    } else {
      m_pChkTree = LoadXmlFile(strPath);
      // The tree loaded here belongs to this object, unlike one passed to the constructor. If it
      // is still null after the load, Init gives 0.
      m_nOwnChkTree = 1;
    }
  }
  return m_pChkTree ? 1 : 0;
}

int CInXmlTreeMech::ChkStructure(CString strFolder) {
  if (strFolder.Right(1) == "\\") strFolder.Delete(strFolder.GetLength() - 1);
  // Stored whatever the check finds, and ImportStart refuses to run while it is empty, so this
  // call has to come first. Only the presence of the two index files is tested.
  m_strInFolder = strFolder;
  return IsFile(strFolder + "\\INDEX_C.XML") && IsFile(strFolder + "\\IND_MC01.DTD") ? 1 : 0;
}

int CInXmlTreeMech::CreateDir() {
  // The folder is the importer's own (the input job gives it a fresh one):
  // nothing is deleted here.
  CString strCon = ConstructionFolder();
  // The construction folder comes first because the others lie in it. The kind folders have the
  // upper-case names that the readers use to build their target paths: b_spc goes to B_SPC.
  MakeFolder(strCon);
  for (const char* sub : {"DRAWINGS", "SPEC", "MEET", "PLAN", "B_SPC", "B_CHECK", "B_INST", "B_DEVICE", "B_EXAM",
                          "B_MANUAL", "D_LDR", "D_SPC", "D_CHECK", "D_DRAWF", "D_DEVICE", "D_EXAM", "D_MANUAL",
                          "OTHRS", "日常管理フォルダ"})
    MakeFolder(strCon + "\\" + sub);
  return 1;
}

CNodeOb* CInXmlTreeMech::GetManageInfo() {
  CNodeOb* pManage = new CNodeOb(CString("manage_info"), nullptr);
  AddText(pManage, "check_flg", "0");
  AddText(pManage, "criterion", m_module.criterion);
  char buf[128] = {0};
  verutils::GetResourceVersionInfo(m_module.moduleFile, buf, "FileVersion");
  // The version call is not told the buffer's size, so the last byte is set by hand to end the
  // text.
  buf[sizeof buf - 1] = 0;
  AddText(pManage, "dll_version", buf);
  AddText(pManage, "dlv_version", mech::kNewDlvVersion);
  return pManage;
}

// Reads the binders in a fixed order. A reader that gives null ends the walk, and the list built
// so far is returned, so the caller must look at m_nCancel and not at the result to notice a
// cancel. A book or draw binder whose XML is absent does not end it: that binder comes back empty.
CNodeOb* CInXmlTreeMech::GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pList = new CNodeOb(CString(kBinderList), nullptr);
  const CString strTag = kOrgName;
  CNodeOb* pDrawings = GetDrawingsData("drawings", pProc, lParam);
  if (!pDrawings) return pList;
  pList->AddChild(pDrawings);
  CNodeOb* pSpec = GetSpecData("spec", pProc, lParam);
  if (!pSpec) return pList;
  // spec hangs below the drawings binder, not beside it, so the drawings must be read first.
  pDrawings->AddChild(pSpec);
  CNodeOb* pMeet = GetMeetData("meet", strTag, pProc, lParam);
  if (!pMeet) return pList;
  pList->AddChild(pMeet);
  CNodeOb* pPlan = GetPlanData("plan", strTag, pProc, lParam);
  if (!pPlan) return pList;
  pList->AddChild(pPlan);

  CNodeOb* pBook = pList->AddChild(NewBinder("完成図書", "k_book"));
  for (const BookRow& r : kBooks) {
    CNodeOb* p = GetBookDrawData(r.kind, r.xml, r.binder, r.item, pProc, lParam);
    if (!p) return pList;
    pBook->AddChild(p);
  }
  CNodeOb* pDraw = pList->AddChild(NewBinder("施工図", "k_draw"));
  CNodeOb* p = GetLedgerData("d_ldr", pProc, lParam);
  if (!p) return pList;
  pDraw->AddChild(p);
  for (const BookRow& r : kDraws) {
    if (CString(r.kind) == "d_device") {
      // D施工図面 comes between D計算書 and D機器図.
      CNodeOb* pDrawf = GetDrawfData("d_drawf", pProc, lParam);
      if (!pDrawf) return pList;
      pDraw->AddChild(pDrawf);
    }
    p = GetBookDrawData(r.kind, r.xml, r.binder, r.item, pProc, lParam);
    if (!p) return pList;
    pDraw->AddChild(p);
  }
  CNodeOb* pOthrs = GetOthrsData("othrs", strTag, pProc, lParam);
  if (pOthrs) pList->AddChild(pOthrs);
  return pList;
}

// Gives 1 when the data file is written, 0 on failure and -1 on a cancel. The order matters:
// records without a file go first, then the tree is fitted to the check tree, and only then are
// the items numbered, so that the numbers have no gaps. Three records of which the second was
// dropped end as 1 and 2.
int CInXmlTreeMech::ImportStart(CString, DLVPROGRESSPROC pProc, long lParam) {
  if (m_strInFolder.IsEmpty()) return 0;
  m_leftOut.RemoveAll();
  delete m_pNewTree;
  m_pNewTree = new CNodeOb(CString("dlvdata"), nullptr);
  m_pNewTree->AddChild(GetManageInfo());
  m_pNewTree->AddChild(GetDeliveryData(pProc, lParam));
  if (m_nCancel) return -1;
  // Records whose file did not come along are left out of the tree.
  DropUnstoredRecords(m_pNewTree);
  CExactTreeMech fit(m_pNewTree, m_pChkTree);
  fit.EliminateAll();
  fit.FillUpAll();
  CNodeOb* t = m_pNewTree;
  RepairDrawings(t, "drawings", kDrawInfo);
  RepairSpec(t, "spec", kDrawInfo);
  RepairMeet(t, "meet", "打合せ簿情報");
  RepairPlan(t, "plan", "施工計画書情報");
  for (const BookRow& r : kBooks) RepairBookItems(t, r.kind, r.item);
  RepairDrawItems(t, "d_ldr", "台帳情報");
  RepairDrawItems(t, "d_spc", "実施仕様書情報");
  RepairDrawItems(t, "d_check", "計算書情報");
  RepairDrawfData(t, "d_drawf", kDrawInfo);
  RepairDrawItems(t, "d_device", "機器図情報");
  RepairDrawItems(t, "d_exam", "施工管理記録書情報");
  RepairDrawItems(t, "d_manual", "取扱説明書情報");
  RepairOthrs(t, "othrs", "その他資料情報");
  CString strDlv;
  strDlv.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
  if (!CWriteXml(m_pNewTree, CString()).WriteFile(strDlv, 0)) return 0;
  RememberFile(strDlv);
  return 1;
}

// ---- Binders of the book and draw groups -----------------------------------------------------

CNodeOb* CInXmlTreeMech::GetBookDrawData(CString strKind, CString strXml, CString strBinder, CString strItem,
                                         DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pBinder = NewBinder(strBinder, strKind);
  CString strPath = m_strInFolder + "\\" + strXml;
  CString strSrc = FolderOf(strPath);
  std::string dir = SourceDir(m_strInFolder, strSrc);
  CReadXml reader;
  // A missing or unread XML is not an error: nRead is 0, and the binder is returned empty.
  int nRead = IsPlainFileIn(dir, NamePart(strPath)) ? ReadDelivered(reader, strPath) : 0;
  if (Tell(pProc, lParam, strBinder, CString(), 0, 0, nRead ? 1 : 0) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  CNodeOb* pRoot = nRead ? reader.GetObTree() : nullptr;
  if (!pRoot) return pBinder;
  CString strUpper = Upper(strKind);
  // Counted before TakeElements moves the items out of the tree, or the total would miss them.
  int nTotal = GetFileAllCnt(pRoot), nCount = 0;
  std::vector<std::unique_ptr<CNodeOb>> items = TakeElements(pRoot, strItem);
  // From here an item belongs either to its unique_ptr or, after the release, to the binder. A
  // cancel in the middle can therefore return at once after deleting the binder.
  for (size_t i = 0; i < items.size(); ++i) {
    std::unique_ptr<CNodeOb> pItem = std::move(items[i]);
    CString strFolder;
    strFolder.Format("%05d", static_cast<int>(i));
    SetAtt(pItem.get(), "folder_name", strFolder);
    SetAtt(pItem.get(), "item_type", "hyoudai");
    CString strDest;
    strDest.Format("%s\\%s\\%s", static_cast<LPCTSTR>(ConstructionFolder()), static_cast<LPCTSTR>(strUpper),
                   static_cast<LPCTSTR>(strFolder));
    // The item's folder is made for its first file with a plain name.
    bool bFolderMade = false;
    CString strRelFolder;
    strRelFolder.Format("documents\\Dlv%05d\\%s\\%s\\", m_nConNum, static_cast<LPCTSTR>(strUpper),
                        static_cast<LPCTSTR>(strFolder));
    for (CNodeOb* pOrg : Elements(pItem.get(), kOrgFile)) {
      // A path that came with the delivery says nothing about this import. With it gone, an empty
      // file_path means that no file was stored, which is what DropUnstoredRecords tests.
      pOrg->DelChildren(CString("file_path"), 1);
      CString strName = ChildText(pOrg, kOrgName);
      ++nCount;
      BOOL bCopied = FALSE;
      // The assignment inside the condition makes the folder once and remembers it. After a
      // failure bFolderMade stays false, so the next record tries again.
      if (IsPlainEntryName(strName) && (bFolderMade || (bFolderMade = MakeFolder(strDest) != FALSE)))
        bCopied = CopyDelivered(m_strInFolder, strSrc, dir, strName, strDest + "\\" + strName);
      if (Tell(pProc, lParam, strBinder, strName, nCount, nTotal, bCopied ? 1 : 0) < 0) {
        m_nCancel = 1;
        delete pBinder;
        return nullptr;
      }
      // Only the record goes; the item stays with its other files. GetDrawfData, in contrast,
      // drops the whole item, as there the item itself names the file.
      if (!bCopied) {
        LeaveOut(pProc, lParam, strBinder, strName,
                 IsPlainEntryName(strName) ? "ファイルを取り込めません" : "ファイル名が不正です", nCount, nTotal);
        pItem->DelChild(pOrg, 1);
        continue;
      }
      AddText(pOrg, "file_path", strRelFolder + strName);
    }
    pBinder->AddChild(pItem.release());
  }
  return pBinder;
}

CNodeOb* CInXmlTreeMech::GetLedgerData(CString strKind, DLVPROGRESSPROC pProc, long lParam) {
  const CString strBinder = "D台帳";
  CNodeOb* pBinder = NewBinder(strBinder, strKind);
  CString strPath = m_strInFolder + "\\K_DRAW\\D_LDR\\DL.XML";
  CString strSrc = FolderOf(strPath);
  std::string dir = SourceDir(m_strInFolder, strSrc);
  CReadXml reader;
  int nRead = IsPlainFileIn(dir, "DL.XML") ? ReadDelivered(reader, strPath) : 0;
  if (Tell(pProc, lParam, strBinder, CString(), 0, 0, nRead ? 1 : 0) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  CNodeOb* pRoot = nRead ? reader.GetObTree() : nullptr;
  if (!pRoot) return pBinder;
  CMechDoc::ChkLedgerImport(m_module, pRoot, strPath, pProc, lParam);
  CMechDoc::ChkLedgerImportKind(m_module, pRoot, strPath, pProc, lParam);
  CNodeList items(0);
  for (CNodeOb* p : Elements(pRoot, "台帳情報")) items.AddTail(p);
  // Unlike GetBookDrawData this goes through the partial importer, which copies each item and ends
  // at the first file it cannot copy. Items added before that stay in the binder, as the result is
  // not used here.
  ImportBookDrawItems(pBinder, &items, strSrc, kOrgName, strKind, pProc, lParam);
  // The list only borrowed nodes that belong to the read tree, so it is emptied without deleting
  // them.
  items.RemoveAll(0);
  return pBinder;
}

CNodeOb* CInXmlTreeMech::GetDrawfData(CString strKind, DLVPROGRESSPROC pProc, long lParam) {
  const CString strBinder = "D施工図面";
  CNodeOb* pBinder = NewBinder(strBinder, strKind);
  CString strSrc = m_strInFolder + "\\K_DRAW\\D_DRAWF";
  CString strPath = strSrc + "\\D_DRAWF.XML";
  std::string dir = SourceDir(m_strInFolder, strSrc);
  CReadXml reader;
  int nRead = IsPlainFileIn(dir, "D_DRAWF.XML") ? ReadDelivered(reader, strPath) : 0;
  if (Tell(pProc, lParam, strBinder, CString(), 0, 0, nRead ? 1 : 0) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  CNodeOb* pRoot = nRead ? reader.GetObTree() : nullptr;
  if (!pRoot) return pBinder;
  std::vector<std::unique_ptr<CNodeOb>> items = TakeElements(pRoot, kDrawInfo);
  int n = static_cast<int>(items.size());
  CString strDestFolder = ConstructionFolder() + "\\D_DRAWF";
  for (int i = 0; i < n; ++i) {
    std::unique_ptr<CNodeOb> pItem = std::move(items[static_cast<size_t>(i)]);
    SetAtt(pItem.get(), "item_type", "file");
    SetDrawFileAttribute(pItem.get());
    pItem->DelChildren(CString("file_path"), 1);
    CString strName = ChildText(pItem.get(), kDrawName);
    BOOL bCopied = FALSE;
    // The files of this binder lie side by side in D_DRAWF, without a folder for each item.
    if (IsPlainEntryName(strName) && MakeFolder(strDestFolder))
      bCopied = CopyDelivered(m_strInFolder, strSrc, dir, strName, strDestFolder + "\\" + strName);
    if (Tell(pProc, lParam, strBinder, strName, i + 1, n, bCopied ? 1 : 0) < 0) {
      m_nCancel = 1;
      delete pBinder;
      return nullptr;
    }
    if (!bCopied) {
      LeaveOut(pProc, lParam, strBinder, strName,
               IsPlainEntryName(strName) ? "ファイルを取り込めません" : "ファイル名が不正です", i + 1, n);
      // pItem still owns the node and frees it here, so a drawing without its file does not reach
      // the binder.
      continue;
    }
    CString strRel;
    strRel.Format("documents\\Dlv%05d\\D_DRAWF\\%s", m_nConNum, static_cast<LPCTSTR>(strName));
    AddText(pItem.get(), "file_path", strRel);
    pBinder->AddChild(pItem.release());
  }
  ImportDrawingfOthrs(pBinder, strSrc, pProc, lParam);
  return pBinder;
}

int CInXmlTreeMech::ImportBookDrawItems(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag,
                                        CString strKind, DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pItems || strFolder.IsEmpty() || strTag.IsEmpty() || strKind.IsEmpty()) return 0;
  CString strUpper = Upper(strKind);
  // The kind becomes a folder name in the target path, so it must be a plain name.
  if (!IsPlainEntryName(strUpper)) return 0;
  int nCounter = -1;
  int n = pItems->GetSize();
  for (int i = 0; i < n; ++i) {
    if (!CBaseDoc::ChkAddFileCnt(pBinder, 359, CString(), 1)) return 0;
    // Works on a copy, so the caller's items stay as they were and an early return frees the
    // half-done one.
    std::unique_ptr<CNodeOb> pCopy(pItems->GetObjectA(i)->CreateClon());
    SetAtt(pCopy.get(), "item_type", "hyoudai");
    if (nCounter >= 0) ++nCounter;
    CBaseDoc::SetFolderName(pBinder, pCopy.get(), nCounter);
    CString strItemFolder = Att(pCopy.get(), "folder_name");
    std::vector<CNodeOb*> records = Elements(pCopy.get(), kOrgFile);
    // At most nine original files are kept for an item. With 11 records, those at index 9 and 10
    // are deleted, and the resize then removes their dead pointers from the list before it is
    // walked.
    for (size_t k = 9; k < records.size(); ++k) pCopy->DelChild(records[k], 1);
    if (records.size() > 9) records.resize(9);
    for (CNodeOb* pOrg : records) {
      pOrg->DelChildren(CString("file_path"), 1);
      CString strName = ChildText(pOrg, strTag);
      CString strDest;
      strDest.Format("%s\\%s\\%s", static_cast<LPCTSTR>(ConstructionFolder()), static_cast<LPCTSTR>(strUpper),
                     static_cast<LPCTSTR>(strItemFolder));
      BOOL bCopied = FALSE;
      if (IsPlainEntryName(strName) && IsPlainEntryName(strItemFolder) && MakeFolder(strDest)) {
        strDest += "\\" + strName;
        CStrChk::ChkSameFileName(strDest, 0);
        ChkOutFolder(strDest);
        bCopied = CopyDelivered(strFolder, strFolder, std::string(), strName, strDest);
      }
      if (!bCopied) {
        // Named, and the import stops here: the item in hand is not added.
        LeaveOut(pProc, lParam, strKind, strName,
                 IsPlainEntryName(strName) ? "ファイルを取り込めません" : "ファイル名が不正です", i + 1, n);
        Tell(pProc, lParam, strKind, strName + "\n", i + 1, n, 0);
        CString strMsg;
        strMsg.Format("error : %s::ImportData", m_module.inXmlClass);
        AfxMessageBox(strMsg, MB_OK);
        return 0;
      }
      CString strRel;
      // The name comes from strDest, the path the file was copied to, and not from strName,
      // because the steps before the copy work on strDest.
      strRel.Format("documents\\Dlv%05d\\%s\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strUpper),
                    static_cast<LPCTSTR>(strItemFolder), static_cast<LPCTSTR>(NamePart(strDest)));
      AddText(pOrg, "file_path", strRel);
    }
    CNodeOb* pAdded = pCopy.release();
    pBinder->AddChild(pAdded);
    Tell(pProc, lParam, strKind, ChildText(pAdded, "資料名") + "\n", i + 1, n, 1);
  }
  return 1;
}

// ---- Partial import ------------------------------------------------------------------------------

int CInXmlTreeMech::ImportPartData(CString strKind, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                                   DLVPROGRESSPROC pProc, long lParam) {
  // All or nothing for one binder of an existing tree: 1 when the whole import went through,
  // otherwise 0 with the binder's items put back. A missing argument or an unknown kind ends the
  // call before the tree is touched.
  if (strKind.IsEmpty() || strFolder.IsEmpty() || !pTree) return 0;
  const char* pszBook = BookItemOf(strKind);
  bool bKnown = pszBook || strKind == "drawings" || strKind == "spec" || strKind == "meet" || strKind == "plan" ||
                strKind == "d_drawf" || strKind == "othrs";
  if (!bKnown) return 0;
  CNodeOb* pNode = mech::FindKindNode(pTree, strKind);
  if (!pNode) return 0;
  // What the binder held before: an importer that stops early leaves it so.
  std::unique_ptr<CNodeOb> pBefore(pNode->CreateClon());
  m_leftOut.RemoveAll();
  const CString strTag = kOrgName;
  int r = 0;
  if (pszBook)
    r = ImportBookDrawItems(pNode, pItems, strFolder, strTag, strKind, pProc, lParam);
  else if (strKind == "drawings" || strKind == "d_drawf")
    r = ImportDrawing(pNode, pItems, strFolder, CString(), strKind, pProc, lParam);
  else if (strKind == "spec")
    r = ImportSpec(pNode, pItems, strFolder, CString(), strKind, pProc, lParam);
  else if (strKind == "meet")
    r = ImportMeet(pNode, pItems, strFolder, strTag, strKind, pProc, lParam);
  else if (strKind == "plan")
    r = ImportPlan(pNode, pItems, strFolder, strTag, strKind, pProc, lParam);
  else
    r = ImportOthrs(pNode, pItems, strFolder, strTag, strKind, pProc, lParam);
  if (r != 1) {
    // Back as it was: the items added so far and the files copied for them go.
    DeleteData();
    pNode->DelAllChild(1);
    // Copies are put back because pBefore still owns its children and goes away at the return.
    for (int i = 0; i < pBefore->GetChildCnt(); ++i) pNode->AddChild(pBefore->GetChild(i)->CreateClon());
    return 0;
  }
  DropUnstoredRecords(pNode);
  // Same order as in ImportStart, but for this binder only. The renumbering that follows covers
  // the binder's old and new items together.
  CExactTree(m_pChkTree).Eliminate(strKind, pNode);
  CExactTree(m_pChkTree).FillUp(strKind, pNode);
  if (pszBook) {
    RepairBookItems(pTree, strKind, pszBook);
  } else if (strKind == "drawings") {
    RepairDrawings(pTree, strKind, kDrawInfo);
  } else if (strKind == "spec") {
    RepairSpec(pTree, strKind, kDrawInfo);
  } else if (strKind == "meet") {
    RepairMeet(pTree, strKind, "打合せ簿情報");
  } else if (strKind == "plan") {
    RepairPlan(pTree, strKind, "施工計画書情報");
  } else if (strKind == "d_drawf") {
    RepairDrawfData(pTree, strKind, kDrawInfo);
  } else {
    RepairOthrs(pTree, strKind, "その他資料情報");
  }
  return 1;
}

// ---- Renumbering ---------------------------------------------------------------------------------

int CInXmlTreeMech::RepairBookItems(CNodeOb* pTree, CString strKind, CString strItem) {
  if (!pTree) return 0;
  CNodeOb* pBinder = _GetDataNode(pTree, strKind);
  int i = 0;
  // A binder that is not found gives no items, and the result is still 1.
  for (CNodeOb* pItem : Elements(pBinder, strItem)) RepairItemNumbers(pItem, i++, strItem);
  return 1;
}

void CInXmlTreeMech::RepairItemNumbers(CNodeOb* pItem, int nIndex, CString) {
  if (!pItem) return;
  CString s;
  // nIndex counts from 0 and the no attribute from 1, so the first item gets 1. The 予備 elements
  // under その他 and the original files are each counted from 1 again; an item without その他 has none
  // of the former to number.
  s.Format("%d", nIndex + 1);
  SetAtt(pItem, "no", s);
  int n = 0;
  for (CNodeOb* pSpare : Elements(pItem->GetChild("その他"), "予備")) {
    s.Format("%d", ++n);
    SetAtt(pSpare, "no", s);
  }
  n = 0;
  for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) {
    s.Format("%d", ++n);
    SetAtt(pOrg, "no", s);
  }
}

int CInXmlTreeMech::RepairDrawfData(CNodeOb* pTree, CString strKind, CString strItem) {
  if (!pTree) return 0;
  CNodeOb* pBinder = _GetDataNode(pTree, strKind);
  int i = 0;
  for (CNodeOb* pItem : Elements(pBinder, strItem)) RepairDrawingData(pItem, i++);
  i = 0;
  // The drawings under OTHRS are counted apart from the others, from 0 again. A missing binder or
  // OTHRS passes null to Elements and numbers nothing.
  for (CNodeOb* pItem : Elements(pBinder ? pBinder->GetChild("OTHRS") : nullptr, kDrawInfo)) RepairSpecData(pItem, i++);
  return 1;
}
