// The option record: defaults, load from and save to MAIN/OPTIONS.
#include "MainOption.h"

#include <ApiFuncs.h>
#include <Picture.h>
#include <SiteFields.h>
#include <XRegKey.h>
#include <win/regtxn.h>

#include <cstring>

// Keeps the program's options in one global record, fills it with defaults, and moves it between
// memory and a registry key. SetDefaults gives the second group its real values only when the
// photo field table has entries, so it has to run again once that table is loaded, and before
// LoadMainOptions, which would otherwise have its results overwritten. Loading goes through
// Reader, which leaves scalar and text fields alone when a value is missing. SaveMainOptions
// writes under the same value names and in the same formats, so a change to one side needs the
// same change in the other.
CMainOption MainOption;

// The five members set here are the ones SetDefaults does not touch, so a later call to it keeps
// the loaded flag, the reload time, the update date and the selected lists.
CMainOption::CMainOption() {
  m_bLoaded = 0;
  m_nReloadTime = 0;
  m_dwAutoUpdateDate = 0;
  m_pThumbTitle = nullptr;
  m_pCardList = nullptr;
  SetDefaults();
}

void CMainOption::SetDefaults() {
  // Group 1.
  m_nViewMode = 1;
  // A COLORREF is laid out as 0xBBGGRR, so 0xFAE5D3 means red 211, green 229, blue 250: a light
  // blue, not the beige it would be in RGB order.
  m_clrStdThumb = 0xFAE5D3;
  m_clrExpThumb = 0xBEFFFF;
  m_clrAlbThumb = 0x80A9FF;
  m_bToolBar = m_bImageBar = m_bNetworkBar = m_bToolText = 1;
  // All zeros is also what Reader::Place leaves for a missing or malformed value, so both cases
  // look alike to the code that uses the placement.
  memset(&m_wpMain, 0, sizeof(m_wpMain));
  m_nFileCopyMode = 1;
  m_nFileCopyQuality = 80;
  m_bProgressiveJpeg = 0;
  m_nPcdQuality = 1;
  m_bExifDate = m_bEditCab = m_bCopyMove = 1;
  m_bStatBar = m_bMoveCheck = m_bTrashCheck = 1;
  for (int& t : m_aRegImgTypes) t = 1;
  m_bDefaultDsp = 0;
  memset(&m_wpMain4Alb, 0, sizeof(m_wpMain4Alb));
  memset(&m_wpAddImg, 0, sizeof(m_wpAddImg));
  memset(&m_wpPicCmp, 0, sizeof(m_wpPicCmp));
  memset(&m_wpDraDlg, 0, sizeof(m_wpDraDlg));
  m_nAddTree = m_nTreeWidth = m_nTreeHeight = -1;
  for (int& w : m_aListWidth) w = -1;
  for (int& w : m_aFileWidth) w = -1;
  m_aSlideShow[0] = 0; m_aSlideShow[1] = 1; m_aSlideShow[2] = 1; m_aSlideShow[3] = 0;
  m_strAddPath.Empty();
  m_nDraSplit = -1;
  m_strCsvConPath.Empty(); m_strCsvCabPath.Empty(); m_strCsvPicPath.Empty();

  // Group 2: only once the photo field table is loaded; zero until then.
  m_aryThumbTitle.RemoveAll(); m_aryThumbTitleE.RemoveAll(); m_aryThumbTitleS.RemoveAll();
  m_aryCardList.RemoveAll(); m_aryCardListE.RemoveAll(); m_aryCardListS.RemoveAll();
  m_aryLibItem.RemoveAll(); m_aryPhotoItem.RemoveAll(); m_aryPicInfItem.RemoveAll();
  m_strRunPathName.Empty(); m_strChkPath.Empty(); m_strVirusChkName.Empty(); m_strChkDate.Empty();
  m_strVirusDefDate.Empty(); m_strCDPathName.Empty();
  m_bPicFullImage = m_nPicPropSaved = 0;
  // The table's size decides the whole group. With an empty table these fields become 0 and the
  // label lists stay empty, since their texts are taken from the table.
  bool group2 = sitefields::fldPicture.GetSize() > 0;
  m_nBackMode = group2 ? 5 : 0;
  m_clrFore = group2 ? 0xFFFFE6 : 0;
  m_clrBack = group2 ? 0xFFFFFF : 0;
  m_nPhotoConst = 0;
  m_nEnterKbn = 0;
  m_nCabCnt = group2 ? 2 : 0;
  m_nTreeOpen = 0;
  m_bUseDateName = group2 ? 1 : 0;
  m_nCardView = group2 ? 1 : 0;
  m_bAutoUpdateCheck = group2 ? 1 : 0;
  m_nAutoUpdateIntvl = group2 ? 1 : 0;
  m_nTreeDspMode = 0;
  m_bCardDraMode = group2 ? 1 : 0;
  m_bNoEditKosyu = group2 ? 1 : 0;
  m_bCameraMemo = group2 ? 1 : 0;
  m_bExifTime = 0;
  m_nAutoTitle = group2 ? 3 : 0;
  m_nTitleSep = group2 ? 2 : 0;
  m_bWindowSnap = group2 ? 1 : 0;
  m_nTitleUpd = group2 ? 3 : 0;
  m_nTooltipInit = group2 ? 1500 : 0;
  m_nTooltipAuto = group2 ? 5000 : 0;
  m_nSplashTime = group2 ? 2000 : 0;
  m_bTitleUpdMsg = group2 ? 1 : 0;
  m_bCreateThumb = group2 ? 1 : 0;
  m_bKousyuCheck = 0;
  m_bPrtPageNo = m_bPrtConName = m_bPrtCabName = group2 ? 1 : 0;
  m_nPrtSetting = m_nPrtTab = m_bPrtThumbInfo = 0;
  m_bAutoAlbFlag = m_bAlbFlagMsg = group2 ? 1 : 0;
  if (group2) SetListDefaults();
}

// Gives the display text of one photo field. An index outside the table yields an empty string, so
// a default list keeps its number of entries even when the table is shorter than expected.
static CString FieldView(int i) {
  if (i < 0 || i >= sitefields::fldPicture.GetSize()) return CString();
  return sitefields::fldPicture[i].View();
}

// Appends four labels, with field 0 both first and last; the caller picks only the second one. The
// list is not emptied here: SetListDefaults does that itself, while the loader relies on appending
// to what was read.
static void DefaultThumbTitle(CStringArray& list, int second) {
  list.Add(FieldView(0));
  list.Add(FieldView(second));
  list.Add(FieldView(12));
  list.Add(FieldView(0));
}
static void DefaultCardList(CStringArray& list, int second) {
  list.Add(FieldView(0));
  list.Add(FieldView(second));
  list.Add(FieldView(12));
}

// The E lists differ from the other two sets only in their second label, field 11 instead of field
// 4. Each list is emptied first, so repeated calls do not pile up entries.
void CMainOption::SetListDefaults() {
  m_aryThumbTitle.RemoveAll(); DefaultThumbTitle(m_aryThumbTitle, 4);
  m_aryThumbTitleE.RemoveAll(); DefaultThumbTitle(m_aryThumbTitleE, 11);
  m_aryThumbTitleS.RemoveAll(); DefaultThumbTitle(m_aryThumbTitleS, 4);
  m_aryCardList.RemoveAll(); DefaultCardList(m_aryCardList, 4);
  m_aryCardListE.RemoveAll(); DefaultCardList(m_aryCardListE, 11);
  m_aryCardListS.RemoveAll(); DefaultCardList(m_aryCardListS, 4);
}

// Points the two current-list pointers at one of three sets: 7 takes the E lists, 8 to 10 the S
// lists, any other kind the plain ones. Both pointers are null until the first call. They refer to
// the member arrays themselves, so lists reloaded later are seen without selecting again.
void CMainOption::SelectListsForKind(int nKind) {
  if (nKind == 7) {
    m_pThumbTitle = &m_aryThumbTitleE;
    m_pCardList = &m_aryCardListE;
  } else if (nKind >= 8 && nKind <= 10) {
    m_pThumbTitle = &m_aryThumbTitleS;
    m_pCardList = &m_aryCardListS;
  } else {
    m_pThumbTitle = &m_aryThumbTitle;
    m_pCardList = &m_aryCardList;
  }
}

// ---- Load ------------------------------------------------------------------------
namespace {

// Wraps an open key so that each option loads in one line. It holds only a reference, so the key
// must stay open while the reader is in use.
struct Reader {
  CXRegKey& key;
  void Int(LPCTSTR name, int& field) {
    DWORD type = 0, v = 0, size = sizeof(v);
    if (key.GetKeyValue(name, &type, &v, &size) != ERROR_SUCCESS) return;
    // The field changes only for a four-byte DWORD value; a string or a failed read leaves the
    // default. The cast keeps the bits, so a stored 0xFFFFFFFF comes back as -1.
    if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && size == 4) field = (int)v;
  }
  void Color(LPCTSTR name, COLORREF& field) {
    // Seeded with the present colour, because Int leaves its argument alone when the value is
    // missing and the result is assigned back regardless.
    int v = (int)field;
    Int(name, v);
    field = (COLORREF)v;
  }
  void Text(LPCTSTR name, CString& field) {
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the type. The text is then read into a
    // local string, so a failure in the second call can't damage the field.
    if (key.GetKeyValue(name, &type, nullptr, &size) != ERROR_SUCCESS) return;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return;
    CString v;
    if (key.GetKeyValue(name, v) == ERROR_SUCCESS) field = v;
  }
  // A list is emptied first; FALSE when the value is missing or not a list.
  BOOL List(LPCTSTR name, CStringArray& list) {
    list.RemoveAll();
    DWORD type = 0, size = 0;
    if (key.GetKeyValue(name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ) return FALSE;
    return key.GetKeyValue(name, list) == ERROR_SUCCESS;
  }
  void Place(LPCTSTR name, WINDOWPLACEMENT& wp) {
    BYTE buf[64];
    DWORD type = 0, size = sizeof(buf);
    // 44 is the size of a WINDOWPLACEMENT, and any other length is refused. The buffer is larger,
    // so a value of 45 to 64 bytes can still be read and rejected by its size. Unlike Int and
    // Text, a refusal clears the field instead of keeping it.
    if (key.GetKeyValue(name, &type, buf, &size) == ERROR_SUCCESS && type == REG_BINARY && size == 44)
      memcpy(&wp, buf, 44);
    else
      memset(&wp, 0, sizeof(wp));
  }
  // Read as binary whatever the type; missing values keep the field.
  void Binary(LPCTSTR name, void* field, DWORD nSize) {
    BYTE buf[64];
    DWORD type = 0, size = sizeof(buf);
    if (key.GetKeyValue(name, &type, buf, &size) != ERROR_SUCCESS) return;
    // Copies the smaller of the two sizes, so a long value can't run past the field and a short
    // one replaces only its front: 8 stored bytes for a field of four ints change the first two.
    // Values over 64 bytes do not fit the buffer and leave the field as it was.
    memcpy(field, buf, size < nSize ? size : nSize);
  }
};

}  // namespace

void LoadMainOptions(HKEY hRoot, LPCTSTR lpszPath) {
  CMainOption& o = MainOption;
  // Set before the key is opened, so the record counts as loaded even when there is no key yet and
  // the defaults stay in force.
  o.m_bLoaded = 1;
  CXRegKey key;
  if (key.OpenPath(hRoot, lpszPath) != ERROR_SUCCESS) return;
  Reader r{key};
  r.Int("VIEWMODE", o.m_nViewMode);
  r.Int("TOOLBAR", o.m_bToolBar);
  r.Int("IMAGEBAR", o.m_bImageBar);
  r.Int("TOOLTEXT", o.m_bToolText);
  r.Int("STATBAR", o.m_bStatBar);
  r.Color("COLOR_STD_THUMB1", o.m_clrStdThumb);
  r.Color("COLOR_EXP_THUMB1", o.m_clrExpThumb);
  r.Color("COLOR_ALB_THUMB1", o.m_clrAlbThumb);
  r.Int("FILE_COPY_MODE", o.m_nFileCopyMode);
  r.Int("NETWORKBAR", o.m_bNetworkBar);
  // A stored 0 is turned into the default mode 1, so the mode is not 0 after a load that found the
  // key.
  if (o.m_nFileCopyMode == 0) o.m_nFileCopyMode = 1;
  r.Int("FILE_COPY_QUALITY", o.m_nFileCopyQuality);
  r.Int("FILE_PROGRESSIVE_JPEG", o.m_bProgressiveJpeg);
  r.Int("FILE_PCD_QUALITY", o.m_nPcdQuality);
  r.Int("FILE_EXIF_DATE", o.m_bExifDate);
  r.Int("FILE_EDITCAB", o.m_bEditCab);
  r.Int("FILE_COPYMOVE", o.m_bCopyMove);
  r.Int("MOVECHECK", o.m_bMoveCheck);
  r.Int("TRASHCHECK", o.m_bTrashCheck);
  r.Int("RELOADTIME", o.m_nReloadTime);
  for (int i = 0; i < 6; i++) {
    CString name;
    name.Format("REGIMGTYPES%d", i);
    r.Int(name, o.m_aRegImgTypes[i]);
  }
  r.Place("PICCMP_PLACE", o.m_wpPicCmp);
  r.Place("ADDIMG_PLACE", o.m_wpAddImg);
  r.Int("ADDTREE", o.m_nAddTree);
  r.Text("ADDPATH", o.m_strAddPath);
  r.Place("DRADLG_PLACE", o.m_wpDraDlg);
  r.Int("DRASPLIT", o.m_nDraSplit);
  r.Binary("SLIDESHOW", o.m_aSlideShow, sizeof(o.m_aSlideShow));
  r.Int("BACKMODE", o.m_nBackMode);
  r.Color("FORECOLOR1", o.m_clrFore);
  r.Color("BACKCOLOR1", o.m_clrBack);
  // A label list that is missing or shorter than four names gets the four
  // defaults appended.
  auto thumbs = [&](LPCTSTR name, CStringArray& list, int second) {
    // List must run first, as it empties the array and the size test looks at what was read. A
    // missing value therefore ends with exactly four names, while a stored list of three keeps
    // them and grows to seven.
    if (!r.List(name, list) || list.GetSize() < 4) DefaultThumbTitle(list, second);
  };
  thumbs("THUMBTITLE_E", o.m_aryThumbTitleE, 11);
  thumbs("THUMBTITLE", o.m_aryThumbTitle, 4);
  thumbs("THUMBTITLE_S", o.m_aryThumbTitleS, 4);
  r.Int("PHOTOCONST", o.m_nPhotoConst);
  r.Int("ENTERKBN", o.m_nEnterKbn);
  r.Text("RUNPATHNAME", o.m_strRunPathName);
  r.Text("CHKPATH", o.m_strChkPath);
  r.Text("VIRUSCHKNAME", o.m_strVirusChkName);
  r.Text("CHKDATE", o.m_strChkDate);
  r.Text("VIRUSDEFDATE", o.m_strVirusDefDate);
  r.Text("CDPATHNAME", o.m_strCDPathName);
  // These three lists have no defaults to fall back on: a missing value leaves them empty.
  r.List("ARYLIBITEM", o.m_aryLibItem);
  r.List("ARYPHOTOITEM", o.m_aryPhotoItem);
  r.List("ARYPICINFITEM", o.m_aryPicInfItem);
  r.Text("CSVCONPATH", o.m_strCsvConPath);
  r.Text("CSVCABPATH", o.m_strCsvCabPath);
  r.Text("CSVPICPATH", o.m_strCsvPicPath);
  r.Int("CABCNT", o.m_nCabCnt);
  r.Int("TREEOPEN", o.m_nTreeOpen);
  r.Int("USEDATENAME", o.m_bUseDateName);
  // A card list that was read stays as read, even without entries.
  auto cards = [&](LPCTSTR name, CStringArray& list, int second) {
    // Only the read result counts here; there is no minimum length as there is for the thumbnail
    // titles.
    if (!r.List(name, list)) DefaultCardList(list, second);
  };
  cards("CARDLIST_E", o.m_aryCardListE, 11);
  cards("CARDLIST", o.m_aryCardList, 4);
  cards("CARDLIST_S", o.m_aryCardListS, 4);
  r.Int("CARDVIEW", o.m_nCardView);
  r.Int("AUTO_UPDATE_CHECK", o.m_bAutoUpdateCheck);
  r.Int("AUTO_UPDATE_INTVL", o.m_nAutoUpdateIntvl);
  r.Binary("AUTO_UPDATE_DATE", &o.m_dwAutoUpdateDate, 4);
  r.Int("TREEDSPMODE", o.m_nTreeDspMode);
  r.Int("CARDDRAMODE", o.m_bCardDraMode);
  r.Int("NOEDITKOSYU", o.m_bNoEditKosyu);
  r.Int("CAMERAMEMO", o.m_bCameraMemo);
  r.Int("EXIFTIME", o.m_bExifTime);
  r.Int("AUTOTITLE", o.m_nAutoTitle);
  r.Int("TITLESEP", o.m_nTitleSep);
  r.Int("WINDOWSNAP", o.m_bWindowSnap);
  r.Int("TITLEUPD", o.m_nTitleUpd);
  r.Int("TOOLTIP_INITDSPTIME", o.m_nTooltipInit);
  r.Int("TOOLTIP_AUTODSPTIME", o.m_nTooltipAuto);
  r.Int("SPLASH_DSPTIME", o.m_nSplashTime);
  r.Int("TITLEUPDMSG", o.m_bTitleUpdMsg);
  r.Int("KOUSYUCHECK", o.m_bKousyuCheck);
  r.Int("PRTPAGENO", o.m_bPrtPageNo);
  r.Int("PRTCONNAME", o.m_bPrtConName);
  r.Int("PRTCABNAME", o.m_bPrtCabName);
  r.Int("PRTSETTING", o.m_nPrtSetting);
  r.Int("PRTTAB", o.m_nPrtTab);
  r.Int("PRTTHUMBINFO", o.m_bPrtThumbInfo);
  r.Int("AUTOALBFLAG", o.m_bAutoAlbFlag);
  r.Int("ALBFLAGMSG", o.m_bAlbFlagMsg);
  r.Int("DEFAULTDSP", o.m_bDefaultDsp);
  // DEFAULTDSP has to be read before this test. With 1, the stored window places and widths are
  // ignored and the values already in the record stay, which after SetDefaults are zeros and -1.
  if (o.m_bDefaultDsp != 1) {
    r.Place("MAIN_WIN_PLACE", o.m_wpMain);
    CString name;
    for (int i = 0; i < 35; i++) {
      // Two digits with a leading zero, LISTWIDTH00 to LISTWIDTH34; SaveMainOptions builds the
      // names in the same way.
      name.Format("LISTWIDTH%02d", i);
      r.Int(name, o.m_aListWidth[i]);
    }
    for (int i = 0; i < 10; i++) {
      name.Format("FILEWIDTH%02d", i);
      r.Int(name, o.m_aFileWidth[i]);
    }
    r.Int("TREEWIDTH", o.m_nTreeWidth);
    r.Int("TREEHEIGHT", o.m_nTreeHeight);
    r.Place("MAIN_WIN_PLACE4ALB", o.m_wpMain4Alb);
  }
  key.Close();
  // Owner kind 12 belongs to the optional local plug-in; without it the
  // kind falls back to 0.
  if (o.m_nEnterKbn == 12) {
    CString local;
    // Only the record changes here; the key keeps 12 until the next save writes the 0.
    if (!GetLocalName(&local) || local.IsEmpty()) o.m_nEnterKbn = 0;
  }
}

// ---- Save ------------------------------------------------------------------------
void SaveMainOptions(HKEY hRoot, LPCTSTR lpszPath) {
  // Writes the record as it stands, without looking at m_bLoaded, so saving before a load would
  // replace stored options with defaults. If the key can't be created, it returns without telling
  // the caller.
  const CMainOption& o = MainOption;
  CXRegKey key;
  if (key.CreatePath(hRoot, lpszPath) != ERROR_SUCCESS) return;
  // The options are one set: they reach the store together when the key is
  // closed, or not at all.
  win::RegBeginTransaction(key);
  // Negative numbers survive the cast: -1 is stored as 0xFFFFFFFF, and Reader::Int turns it back
  // into -1.
  auto i = [&](LPCTSTR name, int v) { key.SetKeyValue(name, (DWORD)v); };
  auto t = [&](LPCTSTR name, const CString& v) { key.SetKeyValue(name, (LPCTSTR)v); };
  auto b = [&](LPCTSTR name, const void* p, DWORD n) { key.SetKeyValue(name, REG_BINARY, p, n); };
  auto l = [&](LPCTSTR name, const CStringArray& v) {
    // Empty entries are dropped: a stored list never holds an empty name.
    CStringArray kept;
    // Filters into a copy, so the list in memory keeps its empty entries. The order is kept but
    // later names move up: "A", "", "C" is stored as "A", "C".
    for (INT_PTR k = 0; k < v.GetSize(); k++)
      if (!v[k].IsEmpty()) kept.Add(v[k]);
    key.SetKeyValue(name, kept);
  };
  i("VIEWMODE", o.m_nViewMode);
  i("TOOLBAR", o.m_bToolBar);
  i("IMAGEBAR", o.m_bImageBar);
  i("TOOLTEXT", o.m_bToolText);
  i("STATBAR", o.m_bStatBar);
  i("COLOR_STD_THUMB1", (int)o.m_clrStdThumb);
  i("COLOR_EXP_THUMB1", (int)o.m_clrExpThumb);
  i("COLOR_ALB_THUMB1", (int)o.m_clrAlbThumb);
  i("FILE_COPY_MODE", o.m_nFileCopyMode);
  i("FILE_COPY_QUALITY", o.m_nFileCopyQuality);
  i("FILE_PROGRESSIVE_JPEG", o.m_bProgressiveJpeg);
  i("FILE_PCD_QUALITY", o.m_nPcdQuality);
  i("FILE_EXIF_DATE", o.m_bExifDate);
  i("FILE_EDITCAB", o.m_bEditCab);
  i("FILE_COPYMOVE", o.m_bCopyMove);
  i("MOVECHECK", o.m_bMoveCheck);
  i("TRASHCHECK", o.m_bTrashCheck);
  i("NETWORKBAR", o.m_bNetworkBar);
  i("RELOADTIME", o.m_nReloadTime);
  for (int k = 0; k < 6; k++) {
    CString name;
    name.Format("REGIMGTYPES%d", k);
    i(name, o.m_aRegImgTypes[k]);
  }
  // The length must remain 44, because Reader::Place refuses any other size and would clear the
  // placement at the next load.
  b("ADDIMG_PLACE", &o.m_wpAddImg, 44);
  i("ADDTREE", o.m_nAddTree);
  // An empty path is not written, so a path stored earlier stays in the key and returns at the
  // next load. The other texts are written even when empty, which lets them be cleared.
  if (!o.m_strAddPath.IsEmpty()) t("ADDPATH", o.m_strAddPath);
  b("DRADLG_PLACE", &o.m_wpDraDlg, 44);
  i("DRASPLIT", o.m_nDraSplit);
  b("PICCMP_PLACE", &o.m_wpPicCmp, 44);
  // Sixteen bytes are the four ints of the array, stored as one value and read back by
  // Reader::Binary.
  b("SLIDESHOW", o.m_aSlideShow, 16);
  i("BACKMODE", o.m_nBackMode);
  i("FORECOLOR1", (int)o.m_clrFore);
  i("BACKCOLOR1", (int)o.m_clrBack);
  l("THUMBTITLE_E", o.m_aryThumbTitleE);
  l("THUMBTITLE", o.m_aryThumbTitle);
  l("THUMBTITLE_S", o.m_aryThumbTitleS);
  i("PHOTOCONST", o.m_nPhotoConst);
  i("ENTERKBN", o.m_nEnterKbn);
  t("RUNPATHNAME", o.m_strRunPathName);
  t("CHKPATH", o.m_strChkPath);
  t("VIRUSCHKNAME", o.m_strVirusChkName);
  t("CHKDATE", o.m_strChkDate);
  t("VIRUSDEFDATE", o.m_strVirusDefDate);
  t("CDPATHNAME", o.m_strCDPathName);
  l("ARYLIBITEM", o.m_aryLibItem);
  l("ARYPHOTOITEM", o.m_aryPhotoItem);
  l("ARYPICINFITEM", o.m_aryPicInfItem);
  t("CSVCONPATH", o.m_strCsvConPath);
  t("CSVCABPATH", o.m_strCsvCabPath);
  t("CSVPICPATH", o.m_strCsvPicPath);
  i("CABCNT", o.m_nCabCnt);
  i("TREEOPEN", o.m_nTreeOpen);
  i("USEDATENAME", o.m_bUseDateName);
  l("CARDLIST_E", o.m_aryCardListE);
  l("CARDLIST", o.m_aryCardList);
  l("CARDLIST_S", o.m_aryCardListS);
  i("CARDVIEW", o.m_nCardView);
  // Stored as four raw bytes, matching the Binary call in the loader; Reader::Int would not accept
  // this type.
  b("AUTO_UPDATE_DATE", &o.m_dwAutoUpdateDate, 4);
  i("TREEDSPMODE", o.m_nTreeDspMode);
  i("CARDDRAMODE", o.m_bCardDraMode);
  i("NOEDITKOSYU", o.m_bNoEditKosyu);
  i("CAMERAMEMO", o.m_bCameraMemo);
  i("EXIFTIME", o.m_bExifTime);
  i("AUTOTITLE", o.m_nAutoTitle);
  i("TITLESEP", o.m_nTitleSep);
  i("WINDOWSNAP", o.m_bWindowSnap);
  i("TITLEUPD", o.m_nTitleUpd);
  i("TOOLTIP_INITDSPTIME", o.m_nTooltipInit);
  i("TOOLTIP_AUTODSPTIME", o.m_nTooltipAuto);
  i("SPLASH_DSPTIME", o.m_nSplashTime);
  i("TITLEUPDMSG", o.m_bTitleUpdMsg);
  i("KOUSYUCHECK", o.m_bKousyuCheck);
  i("PRTPAGENO", o.m_bPrtPageNo);
  i("PRTCONNAME", o.m_bPrtConName);
  i("PRTCABNAME", o.m_bPrtCabName);
  i("PRTSETTING", o.m_nPrtSetting);
  i("PRTTAB", o.m_nPrtTab);
  i("PRTTHUMBINFO", o.m_bPrtThumbInfo);
  i("AUTOALBFLAG", o.m_bAutoAlbFlag);
  i("ALBFLAGMSG", o.m_bAlbFlagMsg);
  i("DEFAULTDSP", o.m_bDefaultDsp);
  // The same condition as in the loader. With 1, the layout values already in the key are left
  // untouched rather than deleted or replaced.
  if (o.m_bDefaultDsp != 1) {
    b("MAIN_WIN_PLACE", &o.m_wpMain, 44);
    CString name;
    for (int k = 0; k < 35; k++) {
      name.Format("LISTWIDTH%02d", k);
      i(name, o.m_aListWidth[k]);
    }
    for (int k = 0; k < 10; k++) {
      name.Format("FILEWIDTH%02d", k);
      i(name, o.m_aFileWidth[k]);
    }
    i("TREEWIDTH", o.m_nTreeWidth);
    i("TREEHEIGHT", o.m_nTreeHeight);
    b("MAIN_WIN_PLACE4ALB", &o.m_wpMain4Alb, 44);
  }
  // Ends the set begun with RegBeginTransaction, so every option has to be written above this
  // line.
  key.Close();
}

// Picks a thumbnail colour from the picture's flag field, compared as text: "0" gives the EXP
// colour, "1" the ALB colour, and anything else, such as "01" or an empty flag, the standard one.
// A null picture leaves the flag empty and so gets the standard colour too. The colours are read
// from the global record at each call, so a changed option applies the next time.
COLORREF GetPicFlagColor(CPicture* pPic) {
  CString flag;
  if (pPic) pPic->GetField("写真整理フラグ", flag);
  if (flag == "0") return MainOption.m_clrExpThumb;
  if (flag == "1") return MainOption.m_clrAlbThumb;
  return MainOption.m_clrStdThumb;
}
