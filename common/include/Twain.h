// Acquisition of images from a scanner through the TWAIN source manager.
// The owner feeds every window message to ProcessMessage (from its
// PreTranslateMessage) and receives each acquired image through DibReceived
// as a global memory handle of a packed DIB.
#pragma once
#include <afxwin.h>

#include "twain.h"

// Why an acquisition failed (TwainError). The class raises the first three;
// the other two are for derived classes that negotiate capabilities.
typedef enum {
    TWERR_OPEN_DSM = 0,
    TWERR_OPEN_SOURCE = 1,
    TWERR_ENABLE_SOURCE = 2,
    TWERR_NOT_4 = 3,
    TWERR_CAP_SET = 4
} TW_ERR;

class CTwain {
public:
    CTwain();
    virtual ~CTwain();

    // Called right after a source was opened; false counts as a failed open.
    virtual BOOL NegotiateCaps();
    // The source has images ready: transfers them one by one.
    virtual void NativeTransfer();
    // The source asks to be closed (its cancel or close button).
    virtual void CloseDsRequest();
    // One acquired image; the receiver owns the handle.
    virtual void DibReceived(HGLOBAL hDib);
    virtual void StateChanged(int nState);
    virtual void TwainError(TW_ERR e);

    BOOL IsAvailable();
    void SetParentWnd(CWnd* pWnd) { m_pParent = pWnd; }
    // The window given, else the one set, else the application's main window.
    CWnd* GetParentWnd(CWnd* pWnd = NULL) const;
    int GetState() const { return m_nState; }
    void SetShowUI(BOOL bShow) { m_bShowUI = bShow; }
    TW_UINT16 GetResultCode() const { return m_rc; }

    BOOL LoadSourceManager();
    BOOL OpenSourceManager(CWnd* pWnd);
    BOOL CloseSourceManager(CWnd* pWnd);
    BOOL UnloadSourceManager();
    BOOL OpenSource();
    BOOL EnableSource(CWnd* pWnd);
    BOOL DisableSource();
    BOOL CloseSource();
    BOOL EndXfer();
    BOOL ResetXfers();
    BOOL DropToState(int nState, CWnd* pWnd);
    // Lets the user choose the default source; true when one was chosen.
    BOOL SelectSource(CWnd* pWnd);
    // Opens and enables the source and runs a modal loop until the source
    // is disabled again, the parent window disabled meanwhile.
    BOOL Acquire(CWnd* pWnd);
    BOOL BeginAcquire(CWnd* pWnd);
    // True when the message was the source's (it must not be dispatched).
    BOOL ProcessMessage(MSG& msg);

protected:
    BOOL CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    BOOL CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    void SetState(int nState);
    HWND ParentHandle(CWnd* pWnd) const;

    int m_nState;
    int m_nStartState;
    TW_IDENTITY m_AppId;
    TW_UINT16 m_rc;
    TW_USERINTERFACE m_ui;
    BOOL m_bShowUI;
    TW_PENDINGXFERS m_pendingXfers;
    CWnd* m_pParent;

    // Shared by every object of the class in this module.
    static HMODULE s_hDSMLib;
    static DSMENTRYPROC s_pDSMEntry;
    static int s_nAvailable;  // -1 not yet known, 0 no, 1 yes
    static TW_IDENTITY s_SourceId;
};
