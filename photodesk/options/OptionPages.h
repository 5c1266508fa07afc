// The pages of the option sheet: display, behaviour, photo handling,
// thumbnail background, thumbnail labels and card items. Each page copies
// its options out of the option record, and writes them back when the sheet
// is confirmed.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <PhotoCtrls.h>

class CPshOption;

// The registry key of the option record.
extern const char* const kMainOptionsKey;

class CPpgUsrinf : public CPropertyPage {
  DECLARE_DYNCREATE(CPpgUsrinf)
 public:
  enum { IDD = 189 };
  CPpgUsrinf();

  CColorButton m_btnStd, m_btnExp, m_btnAlb;
  int m_nViewMode;
  int m_bDefaultDsp;
  int m_nCabCnt;
  int m_nTreeOpen;
  int m_bAlbFlagMsg;
  int m_bAutoAlbFlag;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
  afx_msg void OnColorStd();
  afx_msg void OnColorExp();
  afx_msg void OnColorAlb();
  afx_msg void OnViewModeChanged();
  DECLARE_MESSAGE_MAP()

  // Starts at the colour stored in the record, not at the button's.
  void ChooseColor(CColorButton& button, COLORREF stored);
};

class CPpgUsrinf1 : public CPropertyPage {
  DECLARE_DYNCREATE(CPpgUsrinf1)
 public:
  enum { IDD = 4128 };
  CPpgUsrinf1();

  int m_bUseDateName;
  int m_bNoEditKosyu;
  int m_bCameraMemo;
  int m_bMoveCheck;
  int m_bTrashCheck;
  int m_bExifTime;
  int m_nTitleSep;
  int m_nAutoTitle;
  int m_bWindowSnap;
  int m_bPreferJpnName;   // bit 1 of the title update word
  int m_bKeepTitle;       // bit 0
  int m_bKousyuCheck;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnSetActive() override;
  afx_msg void OnNoEditKosyu();
  DECLARE_MESSAGE_MAP()
};

class CDlgPicInf : public CPropertyPage {
  DECLARE_DYNCREATE(CDlgPicInf)
 public:
  enum { IDD = 287 };
  CDlgPicInf();

  // The text shown for a JPEG quality, and the detail dialog's index for it.
  static CString QualityText(int quality);
  static int QualityIndex(int quality);

  int m_nCopyMode;  // 0 copy, 1 convert to JPEG
  int m_nPcdQuality;
  int m_bExifDate;
  int m_bEditCab;
  int m_bCopyMove;
  CString m_strQuality;
  CSpinButtonCtrl m_spin;
  CButton m_btnNoReload;
  int m_nQuality;
  int m_bProgressive;
  int m_nInterval;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
  afx_msg void OnNoReload();
  afx_msg void OnJpegDetail();
  DECLARE_MESSAGE_MAP()
};

// The JPEG detail dialog of the photo conversions, when the program has it:
// the quality index 0..3 (70, 80, 90, 100) and the progressive flag in and
// out; IDOK when confirmed. Without it the button ends as cancelled.
extern int (*g_pfnJpegDetail)(CWnd* parent, int* qualityIndex, int* progressive);

class CPpgBkPtn : public CPropertyPage {
  DECLARE_DYNCREATE(CPpgBkPtn)
 public:
  enum { IDD = 4107 };
  CPpgBkPtn();

  CImageList m_images;
  CStatic m_sample;
  int m_nPattern;
  COLORREF m_clrFore;
  COLORREF m_clrBack;
  CComboBoxEx m_combo;
  CColorButton m_btnFore, m_btnBack;

  // Draws the sample into a rectangle (also used by the test).
  void DrawSample(CDC* pDC, const CRect& rect, BOOL enabled);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
  afx_msg void OnUse();
  afx_msg void OnNoUse();
  afx_msg void OnPatternChanged();
  afx_msg void OnForeColor();
  afx_msg void OnBackColor();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  void EnableSettings(BOOL on);
  void ShowPatternColor();
};

class CPpgLabel : public CPropertyPage {
  DECLARE_DYNCREATE(CPpgLabel)
 public:
  enum { IDD = 4106 };
  CPpgLabel();
  CComboBox m_combo[4];

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
  DECLARE_MESSAGE_MAP()
};

class CPpgCardList : public CPropertyPage {
  DECLARE_DYNCREATE(CPpgCardList)
 public:
  enum { IDD = 367 };
  CPpgCardList();

  CListBox m_all;
  CListBox m_shown;
  int m_nCardView;
  int m_bCardDraMode;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnApply() override;
  afx_msg void OnSelChange();
  afx_msg void OnAdd();
  afx_msg void OnInsert();
  afx_msg void OnDelete();
  afx_msg void OnClear();
  DECLARE_MESSAGE_MAP()

  void UpdateButtons();
  BOOL CheckNotEmpty();
};

// Copies the selected entries of one list box into another at a position
// (-1 appends); with skipPresent, a text that the target already holds as
// the beginning of an entry (ignoring case) is left out. The copied entries
// end selected, alone. Shared by the card page and the CSV outputs.
void AddSelectedItems(CListBox& from, CListBox& to, int position, bool skipPresent);
// The texts of a list box, empty ones left out.
void ListTexts(CListBox& list, CStringArray& texts);
