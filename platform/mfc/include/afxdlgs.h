// Common dialogs and property sheets of the class library. Every one of them
// goes through the test hook (afxtesthook.h) when a test installed it.
#pragma once
#include <afxwin.h>
#include <commdlg.h>
#include <commctrl.h>

#include <vector>

class CTabCtrl;

class CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)
 public:
  explicit CCommonDialog(CWnd* pParentWnd);
 protected:
  virtual void OnOK();
  virtual void OnCancel();
  // Called by OnOK before the dialog ends: the dialog takes what its
  // controls show into its record; FALSE keeps the dialog open.
  virtual BOOL TakeControlValues() { return TRUE; }
};

class CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  OPENFILENAME m_ofn;
  // lpszFilter: "Name|*.jpg;*.jpeg|All files|*.*||" as in MFC.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog();
  virtual int DoModal();
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const;
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;
  void SetDefExt(LPCSTR lpsz);
  // A label of the dialog's own controls: IDOK relabels the accept button
  // (set before DoModal or while the dialog is shown).
  void SetControlText(int nID, LPCSTR lpsz);
 protected:
  BOOL m_bOpenFileDialog;
  CString m_strAcceptLabel;
  CString m_strFilter;
  CString m_strDefExt;
  CString m_strTitle;
  CString m_strInitialDir;
  char m_szFileName[MAX_PATH * 16];
  char m_szFileTitle[MAX_PATH];
  std::vector<CString>* m_pSelected;
  virtual UINT OnShareViolation(LPCTSTR lpszPathName);
  virtual BOOL OnFileNameOK();
  virtual void OnInitDone() {}
  virtual void OnFileNameChange() {}
  virtual void OnFolderChange() {}
  virtual void OnTypeChange() {}

 private:
  // With OFN_ENABLETEMPLATE the dialog carries the child template (created
  // on this object, which receives its messages) and reports every change
  // of the selected file name through OnFileNameChange, with GetPathName
  // naming the file meanwhile.
  BOOL AskWithTemplate();
  void ReportFileNameChange(const std::string& path);
};

class CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  CHOOSECOLOR m_cc;
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual int DoModal();
  void SetCurrentColor(COLORREF clr);
  COLORREF GetColor() const { return m_cc.rgbResult; }
  static COLORREF* GetSavedCustomColors();
 protected:
  static COLORREF clrSavedCustom[16];
};

class CFontDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  CHOOSEFONT m_cf;
  LOGFONT m_lf;
  explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
  virtual int DoModal();
  void GetCurrentFont(LPLOGFONT lplf);
  CString GetFaceName() const;
  CString GetStyleName() const;
  int GetSize() const;  // tenths of a point
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return (int)m_lf.lfWeight; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut; }
  BOOL IsUnderline() const { return m_lf.lfUnderline; }
  BOOL IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic; }
};

// Ids of the controls of the print and print set-up dialogs. A program's
// own template (PD_ENABLEPRINTTEMPLATE / PD_ENABLESETUPTEMPLATE) holds those
// of them it shows, under these ids, beside controls of its own.
enum : UINT {
  PDC_SETUP_PRINTER = 1136,   // set-up form: printer combo
  PDC_PAPER = 1137,           // paper combo (item data: DMPAPER_* code)
  PDC_PRINTER = 1139,         // print form: printer combo
  PDC_PROPERTIES = 1025,      // "プロパティ(&P)...": paper and orientation of the printer
  PDC_PRINT_TO_FILE = 1040,
  PDC_COLLATE = 1041,
  PDC_ALL = 1056,             // print form: range "all"; set-up form: portrait
  PDC_SELECTION = 1057,       // print form: range "selection"; set-up form: landscape
  PDC_PAGES = 1058,
  PDC_FROM = 1152,
  PDC_TO = 1153,
  PDC_COPIES = 1154,
  PDC_STATUS = 1093,
  PDC_TYPE = 1094,
  PDC_WHERE = 1095,
  PDC_COMMENT = 1096,
  PDC_PORTRAIT = 1056,
  PDC_LANDSCAPE = 1057,
};

class CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  PRINTDLG m_pd;
  explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                              PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  virtual ~CPrintDialog();
  // The print form, or with PD_PRINTSETUP the set-up form (printer, paper,
  // orientation); the program's template replaces the standard one with
  // PD_ENABLEPRINTTEMPLATE / PD_ENABLESETUPTEMPLATE (m_pd.hInstance and the
  // template name). IDOK leaves the choice in hDevNames and hDevMode and,
  // with PD_RETURNDC, a printer DC for it in hDC.
  virtual int DoModal();
  // The settings of the program's printer without asking (a DC too with
  // PD_RETURNDC).
  BOOL GetDefaults();
  // A printer DC for the chosen printer, paper and orientation (also kept
  // in m_pd.hDC).
  HDC CreatePrinterDC();
  int GetCopies() const;
  BOOL PrintCollate() const;
  BOOL PrintSelection() const;
  BOOL PrintAll() const;
  BOOL PrintRange() const;
  BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
  int GetFromPage() const;
  int GetToPage() const;
  // The device settings (locked; the dialog keeps the block).
  LPDEVMODE GetDevMode() const;
  CString GetDeviceName() const;
  CString GetDriverName() const;
  CString GetPortName() const;
  HDC GetPrinterDC() const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL TakeControlValues() override;

 private:
  BOOL m_bFilling = FALSE;  // the dialog itself is writing its controls
  void FillPrinters();
  void FillPapers();
  void ShowSettings();
  void ShowPrinterStatus();
  void OnProperties();
  CString ChosenPrinter() const;
};

// The printer, paper and orientation the program prints with: what the
// last print set-up chose (copies of the blocks; the caller frees them),
// or the defaults ($NX_PRINTER or the desktop's default printer, else
// "PDF"; $NX_PRINTER_PAPER and $NX_PRINTER_ORIENTATION, else the printer's
// own paper, portrait).
void AFXAPI AfxGetPrinterSettings(HGLOBAL* phDevNames, HGLOBAL* phDevMode);
void AFXAPI AfxSetPrinterSettings(HGLOBAL hDevNames, HGLOBAL hDevMode);
// Forgets the program's choice: the defaults apply again.
void AFXAPI AfxResetPrinterSettings();
// A printer DC for device settings (hDevMode may be null: the defaults).
HDC AFXAPI AfxCreatePrinterDCFromSettings(HGLOBAL hDevNames, HGLOBAL hDevMode, LPCTSTR lpszOutputFile = nullptr);
// Runs the print set-up form on the program's settings (the framework's
// ID_FILE_PRINT_SETUP); IDOK stores the choice for every later print.
int AFXAPI AfxDoPrintSetup(CWnd* pParentWnd = nullptr);

// ---- Property sheets -----------------------------------------------------------------
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008
#define PSH_DEFAULT 0x00000000
#define PSH_WIZARD 0x00000020
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_PROPTITLE 0x00000001
#define PSH_HASHELP 0x00000200
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
// The record of the PSN_* notifications a sheet sends its pages.
typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define ID_APPLY_NOW 0x3021

typedef struct _PROPSHEETPAGEA {
  DWORD dwSize; DWORD dwFlags; HINSTANCE hInstance; LPCSTR pszTemplate; HICON hIcon; LPCSTR pszTitle;
  DLGPROC pfnDlgProc; LPARAM lParam; void* pfnCallback; UINT* pcRefParent;
} PROPSHEETPAGE, *LPPROPSHEETPAGE;
typedef struct _PROPSHEETHEADERA {
  DWORD dwSize; DWORD dwFlags; HWND hwndParent; HINSTANCE hInstance; HICON hIcon; LPCSTR pszCaption;
  UINT nPages; UINT nStartPage; void* ppsp; void* pfnCallback;
} PROPSHEETHEADER, *LPPROPSHEETHEADER;

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  PROPSHEETPAGE m_psp;
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  virtual ~CPropertyPage();
  void CancelToClose();
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bChanged; }
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
  CPropertySheet* GetSheet() const { return m_pSheet; }
  CString GetCaption() const { return m_strCaption; }

  virtual BOOL OnApply();
  virtual void OnReset();
  virtual void OnOK();
  virtual void OnCancel();
  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnQueryCancel();
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  virtual BOOL OnWizardFinish();
  // PSN_* from the sheet to the handlers above (a message map entry wins).
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
 protected:
  CString m_strCaption;
  BOOL m_bChanged;
  CPropertySheet* m_pSheet;
  friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  PROPSHEETHEADER m_psh;
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  virtual ~CPropertySheet();
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
  virtual int DoModal();
  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage);
  // The sheet's tab control (null before the sheet's window exists).
  CTabCtrl* GetTabControl() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
  void SetWizardMode();
  BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  void SetFinishText(LPCTSTR lpszText);
  void SetWizardButtons(DWORD dwFlags);
  DWORD GetWizardButtons() const { return m_dwWizButtons; }
  void EndDialog(int nEndID);
  BOOL PressButton(int nButton);
  // Buttons of PressButton.
  enum { PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_APPLYNOW = 4, PSBTN_CANCEL = 5 };
  virtual BOOL OnInitDialog();
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  struct SheetData;
 protected:
  CString m_strCaption;
  CWnd* m_pParentWnd;
  DWORD m_dwWizButtons;
  SheetData* m_pData;
  BOOL m_bModeless;
};
