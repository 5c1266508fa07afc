// The print dialog: printer, paper, page range and copies, and one page per
// sheet that computes its photo list, layout and page count.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <PhotoCtrls.h>

class CDb3XmlDoc;
class CBPrintData;
class CPrintInfo;

// The printer settings the dialog shows: the platform's printers print A4
// portrait pages.
struct CViewerDevMode {
  short paperSize = 9;   // A4
  short orientation = 1; // portrait
  short copies = 1;
  BOOL collate = FALSE;
};

class CDlgPrintMain;
class CPrintImageData;

// A page of the print dialog: the print job and the document it prints.
class CSheetPrintPage : public CFormTabPage {
 public:
  CSheetPrintPage(UINT templateId, CPrintInfo* info, CDb3XmlDoc* doc)
      : CFormTabPage(templateId), m_pInfo(info), m_pDoc(doc) {}
  CDlgPrintMain* Main() const;
  CPrintInfo* m_pInfo;
  CDb3XmlDoc* m_pDoc;
  int m_nPages = 0;
};

// The thumbnail and photo sheets: cells in columns and rows on the page.
class CImageSheetPage : public CSheetPrintPage {
 public:
  using CSheetPrintPage::CSheetPrintPage;
  void DoDataExchange(CDataExchange* pDX) override = 0;
  virtual void UpdatePhotoCount() = 0;
  virtual void UpdateLayout() = 0;
  virtual int GetOptions() const = 0;
  virtual CBPrintData* SetupPrintData() = 0;
  // A choice that changes the photos: the count, layout, pages and buttons
  // follow (selected photos only within one box).
  void Recount();
  // Hands the layout to the sheet's print data and the pages to the job.
  CBPrintData* ApplyLayout(CPrintImageData& data);
  int m_nScope = 0, m_nKind = 0;  // kind 1: only the selected photos
  BOOL m_bBreak = TRUE;
  CSize m_sizePage = CSize(0, 0), m_sizeCell = CSize(0, 0);
  int m_nCols = 0, m_nRows = 0, m_nPhotos = 0;
};

class CThumbPrintPage : public CImageSheetPage {
 public:
  CThumbPrintPage(CPrintInfo* info, CDb3XmlDoc* doc);
  BOOL OnInitDialog() override;
  void OnActivatePage() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdatePhotoCount() override;
  void UpdateLayout() override;
  int GetOptions() const override;
  CBPrintData* SetupPrintData() override;
  int m_nSize = 0;
  BOOL m_bInfo = FALSE;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CPhotoPrintPage : public CImageSheetPage {
 public:
  CPhotoPrintPage(CPrintInfo* info, CDb3XmlDoc* doc);
  BOOL OnInitDialog() override;
  void OnActivatePage() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdatePhotoCount() override;
  void UpdateLayout() override;
  int GetOptions() const override;
  CBPrintData* SetupPrintData() override;
  int m_nPerPage = 0;  // 0 to 2: one to three photos a page

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CInfoPrintPage : public CSheetPrintPage {
 public:
  CInfoPrintPage(CPrintInfo* info, CDb3XmlDoc* doc);
  BOOL OnInitDialog() override;
  void OnActivatePage() override;
  void Paginate();
  CBPrintData* SetupPrintData();
  int m_nKindId = 1263;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgPrintMain : public CDialog {
 public:
  CDlgPrintMain(CPrintInfo* info, CWnd* pParent);
  ~CDlgPrintMain() override;
  BOOL OnInitDialog() override;
  CBPrintData* GetPrintData(CPrintInfo* info);
  void UpdateOkButton();
  void UpdatePageRange();
  void EnablePageRange(BOOL on);
  int GetPageCount() const;
  HDC PrinterDC() const;
  // A layout without room for one cell: the message, once per page change.
  void ReportNoRoom();
  CPrintInfo* m_pInfo;
  CDb3XmlDoc* m_pDoc;
  CFormTabCtrl m_tab;
  CThumbPrintPage m_thumb;
  CPhotoPrintPage m_photo;
  CInfoPrintPage m_info;
  CViewerDevMode m_devMode;
  CString m_strDevice;
  int m_nTab = 0;
  int m_nFrom = 1, m_nTo = 1;
  BOOL m_bNoRoomShown = FALSE;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnPrinterSetup();
  void ShowPrinter();
  DECLARE_MESSAGE_MAP()
};

// The default printer's device name ("PDF" when there is none).
CString DefaultPrinterName();
