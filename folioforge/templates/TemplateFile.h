// Template files: one album card kept in a ".TPL" file of its own, in one
// folder per card layout under the photo data folder; and the per-user
// default templates "Even.tpl" and "Odd.tpl" that new pages take while the
// automatic layout is on.
#pragma once
#include <afxtempl.h>
#include <afxwin.h>

#include "AlbumHelpers.h"

class CCardObject;
class CComDataObject;
class CPageListObject;

struct CAPTIONFORMAT;
class CTextMetrics;

// The choices an automatic card is made from.
struct AUTOCARDITEM {
  CString name;  // a database item of the photo
  int rows = 1;  // text lines it takes
};
struct AUTOCARDINFO {
  CArray<AUTOCARDITEM, const AUTOCARDITEM&> Items;
  const CAPTIONFORMAT* Format = nullptr;
  int PictureSize = 14;  // 0 … 14: 30 % to 100 % of the share a photo may take
  int Margin = 0;        // 1 none, 2 wide, other narrow
  int Frame = 0;
  int ItemNames = 0;
  int Lines = 0;
  int FillSpace = 0;
  int LineSpace = 1;
  int Group = 0;
};

struct AutoLayoutSettings;
// The record of an automatic card from the stored settings of a layout;
// item indexes that the item names do not reach are left out. The format
// stays the settings'.
void FillAutoCardInfo(const AutoLayoutSettings& settings, const CStringArray& itemNames, int group,
                      AUTOCARDINFO& info);

// A card wider than 1.2 times its height.
BOOL IsWideCard(const class CInchSize& size);

#pragma pack(push, 1)
struct TEMPLATEHEADER {
  char magic[4];
  WORD major;
  WORD minor;
  DWORD kbn;
  DWORD direction;
  WORD columns;
  WORD rows;
};
#pragma pack(pop)
static_assert(sizeof(TEMPLATEHEADER) == 20, "template header");

class CTemplateFile {
 public:
  CTemplateFile() {}
  virtual ~CTemplateFile() {}

  // A new card owned by the caller, or null; the header's layout in the out
  // values (0 when the header is refused). With a load flag other than 1
  // only the layout is read.
  CCardObject* ReadTemplateFile(const char* path, int* pColumns, int* pRows, int load = 1);
  // Writes the card of a page into the layout's template folder under a
  // file name (template name and ".TPL"); FALSE after a reported failure.
  BOOL WriteTemplateFile(const char* fileName, const CPageListObject& pages, int page, int card);
  CString GetTemplateFolder(int columns = -1, int rows = -1, int direction = -1) const;
  int CountTemplates(int columns = -1, int rows = -1, int direction = -1) const;
  static CString GetDefTempFolder();
  static CString GetLayoutIniPath();
  void SaveDefaultTemplate(int bEven, CCardObject* pCard, int columns, int rows);
  CCardObject* LoadDefaultTemplate(int bEven, int* pColumns, int* pRows);
  static void ClearCardData(CCardObject* pCard);
  static void ClearObjectData(CComDataObject* pObj);
  // A name for a new template that no file of the folder has.
  static CString ProposeTemplateName(const char* folder);

  // A card of the layout with one photo frame and the texts of the chosen
  // items beside or below it; null when it cannot be made. Texts are
  // measured with the metrics given, else with the program's.
  static CCardObject* CreateAutoCard(const AUTOCARDINFO& info, int columns, int rows, int photoSide,
                                     CTextMetrics* pMetrics = nullptr);
  static BOOL ApplyTemplate(const CCardObject* pTemplate, CCardObject* pCard);
  BOOL MatchesDefaultTemplate(const CCardObject* pCard);
  static BOOL IsSameObject(const CComDataObject* a, const CComDataObject* b);

  int m_columns = 0;
  int m_rows = 0;
};

int GetEnterKbnClass(int kbn);
// Gives the model the default templates of this user (new pages of the
// automatic layout and the blank-card test of card insertion).
void InstallTemplateHooks();
