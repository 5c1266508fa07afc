// The building repair works module: its options and its document over ten
// flat binders of completion documents.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "BaseDoc.h"
#include "D02Module.h"
#include "ModuleHost.h"
#include "Option.h"

namespace repra {

// One binder of the module and what a delivery makes of it.
struct RepraKind {
  const char* dataName;    // data_name of the binder ("plan")
  const char* element;     // binder element under 完成図書データ
  const char* folder;      // folder of the construction and of a delivery
  const char* xml;         // binder XML of a delivery
  const char* dtd;         // its DTD
  const char* root;        // root element of the binder XML
  const char* mainPrefix;  // delivery name of the main files
  const char* orgPrefix;   // delivery name of the originals
  bool drawing;            // items are drawings (図面情報)
  int itemHint;            // hint: an original file of an item changed
  int listHint;            // hint: the original-file list changed
  const char* bigGroup;    // default 資料大分類 (null: the option's)
};

// The ten binders in tree order.
const RepraKind* Kinds(int* pCount);
const RepraKind* FindKind(const CString& strDataName);
const RepraKind* FindKindByElement(const CString& strElement);
// Element names of a kind's items.
const char* ItemElement(bool bDrawing);     // 図面情報 / 資料情報
const char* OrgElement(bool bDrawing);      // …オリジナルファイル情報
const char* NameElement(bool bDrawing);     // …ファイル名
const char* OrgNameElement(bool bDrawing);  // …オリジナルファイル名
const char* OrgSoftElement(bool bDrawing);  // …オリジナルファイル作成ソフトウェア名

// The module's row of the family's table.
const d02::D02Module& Module();

// Limits of the item operations.
enum { kBatchLimit = 999, kOneLimit = 359, kOrgLimit = 359 };

}  // namespace repra

// The module's options, one object per loaded module.
class COptionRepra : public COption {
 public:
  COptionRepra();
  ~COptionRepra() override;

  // Reads the file; a missing file, an unreadable one or one of another
  // standard leaves every value as it is. A text key present in the file
  // takes its text, also an empty one. 1 when read.
  int LoadOption(CString strPath);
  // Writes every key into a new file renamed over the old one; a file that
  // already holds these values is left untouched. 1 when the file holds the
  // values afterwards.
  int SaveOption(CString strPath);
  // The file's text for the current values (Shift_JIS).
  CString OptionText();
  void SetDefaults();

  // The start folder option of a binder ("plan" … "othrs"; "drawingf" is
  // drawf_path); null for another kind.
  CString* FolderOf(const CString& strDataName);
  // The default 資料小分類 of a document kind; null for another kind.
  CString* SmallGroupOf(const CString& strDataName);

  BOOL m_bEnablePath;
  CString m_strAddPath;
  CString m_strPlanPath, m_strSchedulePath, m_strMeetPath, m_strMaterialPath, m_strProcessPath, m_strInspectPath,
      m_strSalvagePath, m_strDrawfPath, m_strMaintPath, m_strOthrsPath;
  CString m_strFilePagePath;
  BOOL m_bShowWnd;
  BOOL m_bFileAddPreview;
  BOOL m_bEnableDefData;
  CString m_strOthrsBigGroup;
  CString m_strPlanSmall, m_strScheduleSmall, m_strMeetSmall, m_strMaterialSmall, m_strProcessSmall,
      m_strInspectSmall, m_strSalvageSmall, m_strMaintSmall, m_strOthrsSmall;
  BOOL m_bEnableDefDrawf;
  CString m_strDrawfType, m_strDrawfFloor, m_strDrawfAll, m_strDrawfScale, m_strDrawfInstCode, m_strDrawfBuildCode,
      m_strDrawfKind;

 private:
  struct Key {
    const char* name;
    BOOL COptionRepra::*flag;
    CString COptionRepra::*text;
  };
  static const Key kKeys[];
  void Fill();
};

namespace repra {
COptionRepra& Options();
}

class CRepraDoc : public CBaseDoc {
  DECLARE_DYNCREATE(CRepraDoc)

 public:
  CRepraDoc();
  ~CRepraDoc() override;

  COptionRepra& Option() const { return repra::Options(); }

  // ---- Identity, open and close -------------------------------------------------------
  CString Criterion() override;
  int GetConName(CString& strName) override;
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  void OnCloseDocument() override;
  // The version conversion of the opened tree: 1 done; 0 when the converted
  // tree could not be written back (reported; the file stays as it was).
  int ConvertProc();

  // ---- Set-up files -----------------------------------------------------------------------
  CString GetSettingFilePath(CString strFileName);

  // ---- Binders ------------------------------------------------------------------------------
  int GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) override;
  CString GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) override;
  int RepairBinder(CNodeOb* pBinder) override;
  int ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int GetHyoudaiAllCnt() override;
  int DelOrgFilePath(CNodeOb* pItem) override;
  char** GetDataName() override;
  char** GetDataNameJp() override;
  int GetDataCnt() override;
  int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                 long lUser) override;
  int ChkExportFileName(CString, CDWordArray&, CDWordArray&, DLVPROGRESSPROC, long) override { return 1; }
  int DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                 long lUser) override;
  void UpdateIndexData(CString strDataName, CNodeList* pItems) override;
  void InitMeetTypeList() override {}

  // ---- Options through the document ------------------------------------------------------
  CString GetFilePagePathOption() override;
  int GetFileAddPreViewOption() override;
  void SetFileAddPreViewOption(int n) override;
  CString GetDrawfScale() override;
  int GetEnablePath() override;
  void SetAddPath(CString s) override;

  // ---- Data items and original files (bDrawing: the 完成図 variant) -----------------------
  void AddShiryouFiles(CNodeOb* pBinder, CStringArray* pPaths, CString strKind, CString strDefault,
                       FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nAppend);
  void AddDrawingfFiles(CNodeOb* pBinder, CStringArray* pPaths, CString strKind, CString strDefault,
                        FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nAppend);
  CNodeOb* AddShiryouFromTemplate(CNodeOb* pBinder, CString strTemplate, CString strNewName, CString& strOut,
                                  CString strKind, CString strDefault, int nAppend);
  CNodeOb* AddDrawingfFromTemplate(CNodeOb* pBinder, CString strTemplate, CString strNewName, CString& strOut,
                                   CString strKind, CString strDefault, int nAppend);
  CNodeOb* AddShiryouNewFile(CNodeOb* pBinder, CString strNewName, CString& strOut, CString strKind,
                             CString strDefault, int nAppend);
  CNodeOb* AddDrawingfNewFile(CNodeOb* pBinder, CString strNewName, CString& strOut, CString strKind,
                              CString strDefault, int nAppend);
  void AddShiryouOrgFiles(CNodeOb* pItem, CStringArray* pPaths, CString strKind, FILEPROGRESSPROC pProc, long lUser,
                          CNodeList* pNew, int nRefresh);
  void AddDrawingfOrgFiles(CNodeOb* pItem, CStringArray* pPaths, CString strKind, FILEPROGRESSPROC pProc,
                           long lUser, CNodeList* pNew, int nRefresh);
  void AddShiryouOrgFromTemplate(CNodeOb* pItem, CString strNewName, CString strTemplate, CString strKind,
                                 CString& strOut, int nRefresh);
  void AddDrawingfOrgFromTemplate(CNodeOb* pItem, CString strNewName, CString strTemplate, CString strKind,
                                  CString& strOut, int nRefresh);
  void AddShiryouNewOrgFile(CNodeOb* pItem, CString strNewName, CString& strOut, CString strKind, int nRefresh);
  void AddDrawingfNewOrgFile(CNodeOb* pItem, CString strNewName, CString& strOut, CString strKind, int nRefresh);
  void SetOrgFileOrder(CNodeList* pList, CString strKind);
  CNodeOb* CreateShiryouNode(CNodeOb* pBinder, CString strPath, CString strKind, int& nFolder);
  CNodeOb* CreateDrawingfNode(CNodeOb* pBinder, CString strPath, CString strKind, int& nFolder);
  // 1 when the file went to a new name; 0 for 上書き (the old file went to
  // the trash), a cancel or a failure.
  int CopyDataFile(CString strKind, CString strSrc, CString& strDest, CString strNewName);
  int CreateDataFile(CString strKind, CString& strDest, CString strNewName);
  void ChkShiryouName(CString& strName, CString strKind);
  void ChkDrawingfName(CString& strName);
  static int GetItemUpdateHint(const CString& strKind);
  static int GetListUpdateHint(const CString& strKind);

  // Test access to what the host fills.
  void SetHostValues(const modkit::HostValues& v);

 protected:
  void LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile);
  void LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource);
  int SaveTree(CNodeOb* pTree, const CString& strFile);

 private:
  void AddFiles(bool bDrawing, CNodeOb* pBinder, CStringArray* pPaths, const CString& strKind,
                FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nAppend);
  CNodeOb* AddOne(bool bDrawing, CNodeOb* pBinder, const CString* pTemplate, const CString& strNewName,
                  CString& strOut, const CString& strKind, int nAppend);
  CNodeOb* CreateItem(bool bDrawing, CNodeOb* pBinder, const CString& strPath, const CString& strKind, int& nFolder);
  CNodeOb* PlaceOrgFile(bool bDrawing, CNodeOb* pItem, const CString* pSource, const CString& strNewName,
                        CString& strOut);
  void AddOrgFiles(bool bDrawing, CNodeOb* pItem, CStringArray* pPaths, const CString& strKind,
                   FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nRefresh);
  void AddOrgFromTemplate(bool bDrawing, CNodeOb* pItem, const CString& strNewName, const CString& strTemplate,
                          const CString& strKind, CString& strOut, int nRefresh);
  void AddNewOrgFile(bool bDrawing, CNodeOb* pItem, const CString& strNewName, CString& strOut,
                     const CString& strKind, int nRefresh);
  void ChkNameBy(CString& strName, const CString& strKind, const char* pszMessage);
  CString KindFolder(const CString& strKind);

  CString m_strSettingPath;

  // The save command (Ctrl+S) writes the data tree through the document
  // base's save.
  DECLARE_MESSAGE_MAP()
};
