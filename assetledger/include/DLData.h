// One ledger file while it is worked on: the item trees built from the
// settings, the list of known root elements, the related number, and the
// means to report problems as message boxes or silently (quiet mode).
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <memory>
#include <string>
#include <vector>

#include "DLItem.h"

class CNodeOb;
class CNodeList;

// One known root element: entry 0 is the main ledger element, the others the
// related elements (work types of a facility ledger, individual kinds of an
// equipment ledger).
struct DL_RELATEDINFO {
  int nId = 0;
  CString strName;
  CString strPreAttr;
  CString strPreVal;
};
typedef CArray<DL_RELATEDINFO, const DL_RELATEDINFO&> CDLRelatedInfoList;

// The known root elements LoadRelatedInfo lists, as read, without copying
// them into a list: the main entry when it was read, then the related
// entries (null when none were read).
struct DLRelatedView {
  BOOL bMain = FALSE;
  DL_RELATEDINFO main;
  std::shared_ptr<const std::vector<DL_RELATEDINFO>> entries;
  // The first entry of that name in the list's order, or null.
  const DL_RELATEDINFO* Find(const CString& strName) const;
};

// Messages of the checks for the results of CDLData::CheckItem.
enum { DLCHK_OK = 0, DLCHK_EMPTY = 1, DLCHK_CHAR = 2, DLCHK_LENGTH = 3, DLCHK_NOCHECKER = 4 };

// Size of the buffers CheckItems writes its message into.
const int kDLCheckMessageSize = 256;

typedef int (*PFN_GetConstInfo)(int construction, const char* label, char* out, char* out2);

class CDLData {
 public:
  explicit CDLData(int nCriterion);
  virtual ~CDLData();
  CDLData(const CDLData&) = delete;
  CDLData& operator=(const CDLData&) = delete;

  // Reading (0 read, 1 settings not read, 2 ledger not read completely).
  virtual BOOL ReadManageData(CNodeOb* pRoot);
  virtual BOOL ReadRelatedData(CNodeOb* pRoot);
  virtual BOOL LoadManageSetting();
  virtual BOOL LoadRelatedSetting();
  virtual BOOL LoadItemList(CNodeOb* pElement, CDLItem* pGroup);
  virtual BOOL ParseItems(CNodeList* pItems, CDLItem* pGroup);
  virtual BOOL ReadItem(CDLItem* pItem, CNodeOb* pElement);
  virtual int ReadLedgerFile(const char* pszPath);
  virtual CString GetTitle() const = 0;
  // A negative number means the current related number.
  virtual CString GetDtdName(int nNumber) const;
  // Fills the list (the data's own when null); the number of related entries.
  virtual int LoadRelatedInfo(CDLRelatedInfoList* pList);
  // Reads the same as LoadRelatedInfo and sets the same but the list, which
  // it leaves to the view.
  int ReadRelatedInfo(DLRelatedView& view);
  virtual void SetRelatedNo(int nNumber);

  BOOL MakeSettingPath(char* pszBuffer, const char* pszRelative) const;
  CString GetRelatedName(int nId, BOOL bNameOnly) const;
  // The entry of the data's own list, or null.
  const DL_RELATEDINFO* FindRelatedInfo(int nId) const;
  static int GetAdditionType(const CString& strKeyword);
  int FindRelatedNo(CNodeOb* pRoot);

  int ShowMessage(const char* pszText, UINT nType = MB_OK | MB_ICONEXCLAMATION, UINT nHelp = 0);
  void SetSoftTagValues();
  void LoadConstInfo();
  void SetConstInfoValues(CDLItem* pItem);
  int CheckItem(CDLItem* pItem);
  BOOL CheckItems(CDLItem* pItem, char* pszMessage);

  // What differs between the two ledger kinds.
  virtual BOOL IsEquipment() const = 0;
  virtual const char* SettingFolder() const = 0;   // "DLA" / "DLI"
  virtual const char* SettingPrefix() const = 0;   // "la" / "li"

  int m_nCriterion;
  int m_nConstNo = -1;
  CString m_strPath;
  CDLGroupItem* m_pManage = nullptr;
  CDLGroupItem* m_pRelated = nullptr;
  int m_nRelatedNo = 0;
  CDLRelatedInfoList m_relatedInfo;
  int m_nMinRelatedNo = 1;
  int m_nMaxRelatedNo = 0;
  int m_nQuiet = 0;
  CString m_strFirstMessage;
  int m_nConstInfo = 0;
  HMODULE m_hPhotobase = nullptr;
  PFN_GetConstInfo m_pfnGetConstInfo = nullptr;

 protected:
  void DropRelatedTree();
  // The texts of the reading messages: the equipment text or the facility one.
  const char* Text(const char* pszEquipment, const char* pszFacility) const {
    return IsEquipment() ? pszEquipment : pszFacility;
  }
  BOOL ReadSettingFile(const char* pszRelative, class CReadXml& reader, CString* pstrPath = nullptr);
};

class CDLAData : public CDLData {
 public:
  explicit CDLAData(int nCriterion);
  CString GetTitle() const override { return "機器台帳管理項目"; }
  BOOL IsEquipment() const override { return TRUE; }
  const char* SettingFolder() const override { return "DLA"; }
  const char* SettingPrefix() const override { return "la"; }
};

class CDLIData : public CDLData {
 public:
  explicit CDLIData(int nCriterion);
  CString GetTitle() const override { return "施設台帳管理項目"; }
  BOOL IsEquipment() const override { return FALSE; }
  const char* SettingFolder() const override { return "DLI"; }
  const char* SettingPrefix() const override { return "li"; }
};

// The string checker, bound on first use from the program folder: 1 passed
// (or corrected), 0 failed, -1 when it cannot be bound (with bWarn, a box
// names the library). Callable from any thread.
int CallChkStringData(CString& strText, int nCode, int nLimit, int bCorrect, BOOL bWarn = FALSE);
void FreeChkStringData();
// A string of the library's version block ("ProductName", "FileVersion"), from
// the library itself or a file in its folder; 0 when there is none.
int GetVersionString(const char* pszFile, char* pszBuffer, int nSize, const char* pszKey);
// The full path of a library in the program folder: libraries are loaded
// from there only.
CString ProgramFolderPath(const char* pszFile);
// The folders of a standard's ledger DTDs in the program folder (facility
// ledgers, then equipment ledgers), where a ledger's DTD is looked for when
// the ledger's own folder does not hold it.
std::vector<std::string> LedgerDtdFolders(int nCriterion);
// A string of the library's own string table (empty when missing).
CString LedgerString(UINT nId);
// Copies a text into a buffer of nSize bytes, cut on a character boundary.
void CopyTextBounded(char* pszBuffer, int nSize, const char* pszText);
