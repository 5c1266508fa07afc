// The option record of the photo management program: one global object,
// built with its defaults at load time, filled from and written to
// MAIN/OPTIONS in the registry, read directly by every window and dialog.
#pragma once
#include <afx.h>
#include <afxtempl.h>
#include <afxwin.h>

class CPicture;

class CMainOption {
 public:
  CMainOption();
  // Defaults of both groups; the lists take the view names of the photo
  // field table when it is loaded.
  void SetDefaults();
  void SetListDefaults();

  int m_bLoaded;
  int m_nViewMode;
  COLORREF m_clrStdThumb, m_clrExpThumb, m_clrAlbThumb;
  int m_bToolBar, m_bImageBar, m_bNetworkBar, m_bToolText;
  WINDOWPLACEMENT m_wpMain;
  int m_nFileCopyMode, m_nFileCopyQuality, m_bProgressiveJpeg, m_nPcdQuality, m_bExifDate, m_bEditCab, m_bCopyMove;
  int m_bStatBar, m_bMoveCheck, m_bTrashCheck;
  int m_aRegImgTypes[6];
  int m_bDefaultDsp;
  WINDOWPLACEMENT m_wpMain4Alb, m_wpAddImg;
  int m_nAddTree, m_nTreeWidth, m_nTreeHeight;
  int m_aListWidth[35];
  int m_aFileWidth[10];
  int m_aSlideShow[4];
  WINDOWPLACEMENT m_wpPicCmp;
  CString m_strAddPath;
  WINDOWPLACEMENT m_wpDraDlg;
  int m_nDraSplit;
  int m_nReloadTime;
  CStringArray* m_pThumbTitle;
  CStringArray m_aryThumbTitle, m_aryThumbTitleE, m_aryThumbTitleS;
  int m_nBackMode;
  COLORREF m_clrFore, m_clrBack;
  int m_nPhotoConst, m_nEnterKbn;
  CString m_strRunPathName, m_strChkPath, m_strVirusChkName, m_strChkDate, m_strVirusDefDate, m_strCDPathName;
  int m_nCabCnt, m_nTreeOpen, m_bUseDateName;
  CStringArray* m_pCardList;
  CStringArray m_aryCardList, m_aryCardListE, m_aryCardListS;
  CStringArray m_aryLibItem, m_aryPhotoItem, m_aryPicInfItem;
  CString m_strCsvConPath, m_strCsvCabPath, m_strCsvPicPath;
  int m_nCardView;
  int m_bPicFullImage, m_nPicPropSaved;
  int m_bAutoUpdateCheck, m_nAutoUpdateIntvl;
  DWORD m_dwAutoUpdateDate;
  int m_nTreeDspMode, m_bCardDraMode, m_bNoEditKosyu, m_bCameraMemo, m_bExifTime, m_nAutoTitle, m_nTitleSep;
  int m_bWindowSnap, m_nTitleUpd, m_nTooltipInit, m_nTooltipAuto, m_nSplashTime, m_bTitleUpdMsg;
  int m_bCreateThumb;
  int m_bKousyuCheck, m_bPrtPageNo, m_bPrtConName, m_bPrtCabName, m_bAutoAlbFlag, m_bAlbFlagMsg;
  // The print dialog's last choices: the setting word of the thumbnail and
  // photo tabs, the tab to reopen and the thumbnail information flag.
  int m_nPrtSetting, m_nPrtTab, m_bPrtThumbInfo;

  // Chooses the thumbnail title and card lists for a construction's owner kind.
  void SelectListsForKind(int nKind);
};

extern CMainOption MainOption;

void LoadMainOptions(HKEY hRoot, LPCTSTR lpszPath);
void SaveMainOptions(HKEY hRoot, LPCTSTR lpszPath);
COLORREF GetPicFlagColor(CPicture* pPic);
