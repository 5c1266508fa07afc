// Documents, views, document templates and printing of the class library
// (included by afxwin.h). MFC 4.2 names and behaviour: a document owns its
// views, a template creates document, frame and view together, commands go
// view -> document -> template -> frame -> application.
#pragma once

#include <afxres.h>

class CDocument;
class CView;
class CDocTemplate;
class CDocManager;
class CPrintDialog;
class CControlBar;

// ---- Creation context: what a frame needs to build its view ----------------------
// Frame and view styles.
#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS 0x00080000L
#endif
#ifndef AFX_WS_DEFAULT_VIEW
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#endif
// CScrollView map modes beyond the DC's.
#define MM_NONE 0
#define MM_SCALETOFIT (-1)

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// The layout request the frame sends its control bars (WM_SIZEPARENT, lParam
// = this): a bar takes its strip of rect (top or bottom), moves itself there
// and shrinks rect by it, then returns nonzero.
struct AFX_SIZEPARENTPARAMS {
  void* hDWP;
  RECT rect;
  SIZE sizeTotal;
  BOOL bStretch;
};
#ifndef WM_SIZEPARENT
#define WM_SIZEPARENT 0x0361
#endif

// ---- Printing ------------------------------------------------------------------
// A printer DC: pages are drawn at the printer's resolution and written to a
// PDF file (device "PDF", or any device when an output file is given) or sent
// to the CUPS printer of that name. lpszDevice null or "" = the default
// printer (the NX_PRINTER environment variable, else the system default, else
// PDF). Returns null when the device does not exist.
HDC AFXAPI AfxCreatePrinterDC(LPCTSTR lpszDevice, LPCTSTR lpszOutputFile = nullptr);
// Sets the PDF file a printer DC writes (before StartDoc). FALSE when hDC is
// not a printer DC.
BOOL AFXAPI AfxSetPrinterOutput(HDC hDC, LPCTSTR lpszOutputFile);
// Whether hDC is a printer DC of this library, and whether it writes PDF.
BOOL AFXAPI AfxIsPrinterDC(HDC hDC);
BOOL AFXAPI AfxIsPdfPrinterDC(HDC hDC);
// The page-drawing calls of a printer DC (CDC::StartDoc ... route here).
// Each returns a positive value on success and SP_ERROR (-1) on failure.
int AFXAPI AfxPrinterStartDoc(HDC hDC, LPCTSTR lpszDocName);
int AFXAPI AfxPrinterStartPage(HDC hDC);
int AFXAPI AfxPrinterEndPage(HDC hDC);
int AFXAPI AfxPrinterEndDoc(HDC hDC);
int AFXAPI AfxPrinterAbortDoc(HDC hDC);
// Device capabilities of a printer DC (HORZRES/VERTRES in printer pixels,
// LOGPIXELSX/Y = printer dpi, PHYSICALWIDTH...); FALSE for other DCs.
BOOL AFXAPI AfxPrinterDeviceCaps(HDC hDC, int nIndex, int* pValue);
// Resets a printer DC (outside a document) to a device mode's paper,
// orientation and copies; its page is then laid out anew. FALSE for other
// DCs or during a document.
struct _devicemodeA;  // DEVMODE (commdlg.h)
BOOL AFXAPI AfxResetPrinterDC(HDC hDC, const struct _devicemodeA* pDevMode);
// Makes a printer DC draw its pages for a print preview (before StartDoc):
// no file or printer is written; each finished page is kept as a picture
// of the page that a preview window shows.
BOOL AFXAPI AfxSetPrinterPreview(HDC hDC, BOOL bPreview);
// The number of pages a previewing printer DC has kept.
int AFXAPI AfxPrinterPreviewPages(HDC hDC);
// Releases a printer DC's job data (called when the DC is deleted).
void AFXAPI AfxDeletePrinterDC(HDC hDC);
#ifndef SP_ERROR
#define SP_ERROR (-1)
#endif

class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  CPrintDialog* m_pPD;     // the print dialog (page range, copies)
  BOOL m_bDocObject;
  DWORD m_dwFlags;
  BOOL m_bPreview;         // print preview
  BOOL m_bDirect;          // print without the dialog
  BOOL m_bContinuePrinting;
  UINT m_nCurPage;
  UINT m_nNumPreviewPages;
  CString m_strPageDesc;
  LPVOID m_lpUserData;
  CRect m_rectDraw;        // printable area of the page (logical units)
  // Where the pages go when printing to a file (PDF); empty = asked for.
  CString m_strOutputFile;

  void SetMinPage(UINT nMinPage);
  void SetMaxPage(UINT nMaxPage);
  UINT GetMinPage() const;
  UINT GetMaxPage() const;
  UINT GetFromPage() const;
  UINT GetToPage() const;
  UINT GetOffsetPage() const { return 0; }
};

// ---- Documents -----------------------------------------------------------------
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  virtual ~CDocument();

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  virtual POSITION GetFirstViewPosition() const;
  virtual CView* GetNextView(POSITION& rPosition) const;
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
  virtual void OnChangedViewList();

  virtual void DeleteContents();
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
  virtual void OnCloseDocument();
  virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
  virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
  virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual BOOL SaveModified();  // asks to save a modified document; FALSE = cancel
  virtual void PreCloseFrame(CFrameWnd* pFrame) {}
  virtual void Serialize(CArchive& ar);
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
  virtual BOOL DoFileSave();
  void UpdateFrameCounts();

  BOOL m_bAutoDelete;      // deleted when its last view closes
  BOOL m_bEmbedded;

 protected:
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate;
  CPtrList m_viewList;
  BOOL m_bModified;

  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();
  DECLARE_MESSAGE_MAP()
  friend class CDocTemplate;
  friend class CSingleDocTemplate;
  friend class CMultiDocTemplate;
};

// ---- Views ---------------------------------------------------------------------
class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  virtual ~CView();
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const { return CWnd::GetParentFrame(); }

  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL IsSelected(const CObject* pDocItem) const { return FALSE; }
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {}
  virtual void OnDraw(CDC* pDC) = 0;
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  virtual void PostNcDestroy();

  // Printing.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  // The end of a print preview: ends the printing (OnEndPrinting).
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CView* pView);
  // Prints the document through the print loop (also used by the commands).
  BOOL PrintDocument(CPrintInfo* pInfo);
  // The print preview in a window of its own: prepares the printing with a
  // preview print information, draws the pages of its range and shows them
  // one at a time until the window is closed, which ends the preview
  // through OnEndPrintPreview. FALSE when nothing is shown (the preparation
  // failed, or no page could be drawn; the preview has then been ended).
  BOOL DoPrintPreview();

 protected:
  CDocument* m_pDocument;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  DECLARE_MESSAGE_MAP()
  friend class CDocument;
  friend class CFrameWnd;
};

// ---- Print preview ---------------------------------------------------------------
// The window of a view's print preview (CView::DoPrintPreview): the pages
// drawn for it, the page shown, and buttons for the previous and next page
// and for closing. It owns the preview's print information and printer DC.
class CPrintPreviewWnd {
 public:
  // The open preview of a view, or null.
  static CPrintPreviewWnd* Of(const CView* pView);
  int GetPageCount() const;
  int GetCurPage() const;       // 1 = the first page drawn
  void ShowPage(int nPage);     // clamped to the pages drawn
  // Whether a page is white all over (nothing was drawn on it).
  BOOL IsPageBlank(int nPage) const;
  CPrintInfo* GetPrintInfo() const { return m_pInfo; }
  // Closes the window and ends the preview, as its close button does.
  void Close();

 private:
  friend class CView;
  struct Impl;
  CPrintPreviewWnd(CView* pView, CDC* pDC, CPrintInfo* pInfo);
  ~CPrintPreviewWnd();
  CView* m_pView;
  CDC* m_pDC;
  CPrintInfo* m_pInfo;
  Impl* m_pImpl;
};

// ---- Scroll views ----------------------------------------------------------------
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  CScrollView();
  virtual ~CScrollView();
  static const SIZE sizeDefault;

  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  void SetScaleToFitSize(SIZE sizeTotal);
  CPoint GetScrollPosition() const;       // logical units
  CPoint GetDeviceScrollPosition() const; // pixels
  void ScrollToPosition(POINT pt);        // logical units
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  int GetMapMode() const { return m_nMapMode; }
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

 protected:
  int m_nMapMode;
  CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
  BOOL m_bCenter;
  BOOL m_bInsideUpdate;
  CPoint m_ptScroll;  // device scroll position
  void UpdateBars();
  void ScrollToDevicePosition(POINT ptDev);
  CSize LogToDev(SIZE s) const;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

// ---- Document templates ------------------------------------------------------------
class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

  virtual ~CDocTemplate();
  virtual void LoadTemplate();
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;  // "Title\nDocName\nFileNew\nFilter\n.ext\nTypeId\nTypeName"

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);
  virtual ~CSingleDocTemplate();
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual POSITION GetFirstDocPosition() const;
  virtual CDocument* GetNextDoc(POSITION& rPos) const;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE);
  virtual void SetDefaultTitle(CDocument* pDocument);

 protected:
  CDocument* m_pOnlyDoc;
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                    CRuntimeClass* pViewClass);
  virtual ~CMultiDocTemplate();
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual POSITION GetFirstDocPosition() const;
  virtual CDocument* GetNextDoc(POSITION& rPos) const;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE);
  virtual void SetDefaultTitle(CDocument* pDocument);

  HMENU m_hMenuShared;
  HACCEL m_hAccelTable;

 protected:
  CPtrList m_docList;
  UINT m_nUntitledCount;
};

// ---- The application's documents ---------------------------------------------------
class CDocManager : public CObject {
  DECLARE_DYNAMIC(CDocManager)
 public:
  CDocManager();
  virtual ~CDocManager();
  virtual void AddDocTemplate(CDocTemplate* pTemplate);
  virtual POSITION GetFirstDocTemplatePosition() const;
  virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate);
  virtual void OnFileNew();
  virtual void OnFileOpen();
  virtual int GetOpenDocumentCount();
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

 protected:
  CPtrList m_templateList;
};
