// The TWAIN acquisition base: states 1 to 7 of the protocol, walked through
// the source manager's one entry point.
#include "Twain.h"

#include <cstring>

// Drives a TWAIN source through the protocol's states: loads and opens the source manager, opens
// and enables a source, pumps messages while it works, and hands over each image. State changes
// after loading follow from the results seen in CallManager and CallSource, so the other methods
// issue an operation and then test m_nState. The library handle, entry point and source identity
// are shared by all objects, while the state belongs to each one. DropToState walks back down one
// step at a time after an acquire, a selection or an error.
HMODULE CTwain::s_hDSMLib = NULL;
DSMENTRYPROC CTwain::s_pDSMEntry = NULL;
// -1 means not tried yet, 0 that loading failed, 1 that the entry point was found.
int CTwain::s_nAvailable = -1;
TW_IDENTITY CTwain::s_SourceId;

namespace {

void CopyStr(TW_STR32 out, const char* s)
{
    // sizeof takes the type, not out: an array parameter is a pointer, and its size would be
    // wrong. The last byte stays zero, so a long string is cut but terminated.
    memset(out, 0, sizeof(TW_STR32));
    strncpy(out, s, sizeof(TW_STR32) - 1);
}

}  // namespace

CTwain::CTwain()
    : m_nState(1), m_nStartState(1), m_rc(TWRC_SUCCESS), m_bShowUI(TRUE), m_pParent(NULL)
{
    memset(&m_AppId, 0, sizeof m_AppId);
    m_AppId.Version.MajorNum = 1;
    m_AppId.Version.MinorNum = 0;
    m_AppId.Version.Language = TWLG_JAPANESE;
    m_AppId.Version.Country = 1;
    CopyStr(m_AppId.Version.Info, "<?>");
    m_AppId.ProtocolMajor = 1;
    m_AppId.ProtocolMinor = 6;
    m_AppId.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyStr(m_AppId.Manufacturer, "<?>");
    CopyStr(m_AppId.ProductFamily, "<?>");
    CopyStr(m_AppId.ProductName, "<?>");
    memset(&m_ui, 0, sizeof m_ui);
    memset(&m_pendingXfers, 0, sizeof m_pendingXfers);
}

// Works downwards, source and manager before the library, since closing still needs the entry
// point. Calls made here no longer reach overrides in a derived class.
CTwain::~CTwain()
{
    CloseSourceManager(NULL);
    UnloadSourceManager();
}

BOOL CTwain::NegotiateCaps() { return TRUE; }
void CTwain::CloseDsRequest() { CloseSource(); }
// The image handle belongs to the receiver, so code that takes the image in place of this default
// must free it.
void CTwain::DibReceived(HGLOBAL hDib) { GlobalFree(hDib); }
void CTwain::StateChanged(int) {}
void CTwain::TwainError(TW_ERR) {}

void CTwain::SetState(int nState)
{
    // The state is stored before the notification, so StateChanged already sees the new value.
    m_nState = nState;
    StateChanged(nState);
}

// The window given wins, then the one set for the object, then the application's main window.
CWnd* CTwain::GetParentWnd(CWnd* pWnd) const
{
    if (pWnd) return pWnd;
    if (m_pParent) return m_pParent;
    return AfxGetMainWnd();
}

HWND CTwain::ParentHandle(CWnd* pWnd) const
{
    CWnd* w = GetParentWnd(pWnd);
    return w ? w->GetSafeHwnd() : NULL;
}

BOOL CTwain::IsAvailable()
{
    if (s_pDSMEntry) return TRUE;
    // Asked once: a failure is remembered here, though a direct call to LoadSourceManager tries
    // again. A successful test leaves this object in state 2.
    if (s_nAvailable < 0) LoadSourceManager();
    return s_nAvailable == 1;
}

// The suite installs its source manager in the program folder.
BOOL CTwain::LoadSourceManager()
{
    if (m_nState > 1) return TRUE;
    // If another object has already loaded the library, only this object's own state needs to
    // move.
    if (!s_pDSMEntry) {
        char folder[MAX_PATH] = {0};
        GetSystemDirectory(folder, sizeof folder);
        CString path = folder;
        if (path.IsEmpty() || path.Right(1) != "\\") path += "\\";
        path += "TWAIN_32.DLL";
        HMODULE lib = LoadLibrary(path);
        if (!lib) {
            s_hDSMLib = NULL;
            s_pDSMEntry = NULL;
            s_nAvailable = 0;
            return FALSE;
        }
        DSMENTRYPROC entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(lib, "DSM_Entry"));
        // A library without the entry point is of no use and is released at once, leaving the
        // shared pointers null.
        if (!entry) {
            FreeLibrary(lib);
            s_nAvailable = 0;
            return FALSE;
        }
        s_hDSMLib = lib;
        s_pDSMEntry = entry;
    }
    s_nAvailable = 1;
    SetState(2);
    return m_nState > 1;
}

BOOL CTwain::OpenSourceManager(CWnd* pWnd)
{
    if (!LoadSourceManager()) return FALSE;
    if (m_nState == 2) {
        HWND parent = ParentHandle(pWnd);
        // The manager expects the address of the window handle. CallManager moves to state 3 if
        // this succeeds, and the return below tests that.
        CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
    }
    return m_nState >= 3;
}

BOOL CTwain::CloseSourceManager(CWnd* pWnd)
{
    // The source goes first, because the manager can only be closed once no source is open.
    CloseSource();
    if (m_nState >= 3) {
        HWND parent = ParentHandle(pWnd);
        CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    }
    return m_nState < 3;
}

BOOL CTwain::UnloadSourceManager()
{
    if (m_nState == 2) {
        if (s_hDSMLib) FreeLibrary(s_hDSMLib);
        s_hDSMLib = NULL;
        s_pDSMEntry = NULL;
        SetState(1);
    }
    return m_nState == 1;
}

BOOL CTwain::OpenSource()
{
    if (m_nState != 3) return FALSE;
    // An empty identity opens the manager's default source.
    memset(&s_SourceId, 0, sizeof s_SourceId);
    // The manager fills s_SourceId with the source it opened; CallSource uses it afterwards as the
    // destination of its calls.
    CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s_SourceId);
    return m_nState == 4;
}

BOOL CTwain::EnableSource(CWnd* pWnd)
{
    if (m_nState != 4) return FALSE;
    m_ui.ShowUI = (TW_BOOL)(m_bShowUI ? 1 : 0);
    // The source's window is not asked to be modal; Acquire disables the parent window itself.
    // m_ui is a member because DisableSource passes it again.
    m_ui.ModalUI = 0;
    m_ui.hParent = ParentHandle(pWnd);
    CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui);
    return m_nState == 5;
}

BOOL CTwain::DisableSource()
{
    if (m_nState == 5) CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui);
    return m_nState < 5;
}

BOOL CTwain::CloseSource()
{
    // Each step lowers the state, so from 5 both calls run, and from 4 only the second.
    if (m_nState == 5) DisableSource();
    if (m_nState == 4) CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s_SourceId);
    return m_nState < 4;
}

BOOL CTwain::EndXfer()
{
    if (m_nState == 7) CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &m_pendingXfers);
    return m_nState < 7;
}

BOOL CTwain::ResetXfers()
{
    // A reset is valid only in state 6, so a transfer in state 7 is ended first; if that was the
    // last image the state is already 5 and no reset is sent.
    EndXfer();
    if (m_nState == 6) CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pendingXfers);
    return m_nState < 6;
}

// Undoes one state per pass. From 7 with images left, a target of 3 goes 7, 6, 5, 4, 3. A state
// already at or below the target needs nothing and returns TRUE.
BOOL CTwain::DropToState(int nState, CWnd* pWnd)
{
    while (m_nState > nState) {
        int before = m_nState;
        switch (m_nState) {
        case 7: EndXfer(); break;
        case 6: ResetXfers(); break;
        case 5: DisableSource(); break;
        case 4: CloseSource(); break;
        case 3: CloseSourceManager(pWnd); break;
        case 2: UnloadSourceManager(); break;
        default: return FALSE;
        }
        // A refused step would repeat for ever, so a pass without progress gives up.
        if (m_nState == before) return FALSE;
    }
    return TRUE;
}

BOOL CTwain::SelectSource(CWnd* pWnd)
{
    int start = m_nState;
    BOOL chosen = FALSE;
    if (!OpenSourceManager(pWnd)) {
        TwainError(TWERR_OPEN_DSM);
    } else {
        // A local identity is used so that the choice does not overwrite the shared s_SourceId.
        TW_IDENTITY id;
        memset(&id, 0, sizeof id);
        CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id);
        chosen = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id);
    }
    // Returns to the state found on entry, so a manager that was open before stays open.
    DropToState(start, pWnd);
    return chosen;
}

// Climbs to state 5, skipping steps already reached, and undoes its own steps on failure.
// m_nStartState remembers where to return to, and Acquire uses it too.
BOOL CTwain::BeginAcquire(CWnd* pWnd)
{
    m_nStartState = m_nState;
    if (m_nState < 3 && !OpenSourceManager(pWnd)) {
        TwainError(TWERR_OPEN_DSM);
        DropToState(m_nStartState, pWnd);
        return FALSE;
    }
    // NegotiateCaps runs only after this call opened the source, in state 4 before it is enabled;
    // a refusal is reported as TWERR_OPEN_SOURCE as well.
    if (m_nState < 4 && (!OpenSource() || !NegotiateCaps())) {
        TwainError(TWERR_OPEN_SOURCE);
        DropToState(m_nStartState, pWnd);
        return FALSE;
    }
    if (m_nState < 5 && !EnableSource(pWnd)) {
        TwainError(TWERR_ENABLE_SOURCE);
        DropToState(m_nStartState, pWnd);
        return FALSE;
    }
    return TRUE;
}

// Runs its own message loop until the source is disabled or closed, then returns to the starting
// state. TRUE means the acquire was started, not that an image arrived.
BOOL CTwain::Acquire(CWnd* pWnd)
{
    if (!BeginAcquire(pWnd)) return FALSE;
    CWnd* parent = GetParentWnd(pWnd);
    HWND hParent = parent ? parent->GetSafeHwnd() : NULL;
    if (hParent) ::EnableWindow(hParent, FALSE);
    while (m_nState > 4) {
        MSG msg;
        if (!::GetMessage(&msg, NULL, 0, 0)) {
            // The quit goes on to the application's own loop.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (!ProcessMessage(msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    // The window may have been destroyed while the loop dispatched messages, hence the check.
    if (hParent && ::IsWindow(hParent)) ::EnableWindow(hParent, TRUE);
    DropToState(m_nStartState, pWnd);
    return TRUE;
}

BOOL CTwain::ProcessMessage(MSG& msg)
{
    if (m_nState < 5) return FALSE;
    TW_EVENT ev;
    ev.pEvent = &msg;
    ev.TWMessage = MSG_NULL;
    CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev);
    // Read before the switch, because the calls made there overwrite m_rc. TRUE tells Acquire that
    // the message was the source's and must not be dispatched.
    BOOL taken = m_rc == TWRC_DSEVENT;
    switch (ev.TWMessage) {
    case MSG_XFERREADY: NativeTransfer(); break;
    case MSG_CLOSEDSREQ: CloseDsRequest(); break;
    default: break;
    }
    return taken;
}

// Fetches images while the source reports more. Two pending images take the state through 6, 7, 6,
// 7, 5.
void CTwain::NativeTransfer()
{
    do {
        TW_HANDLE handle = NULL;
        CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (m_rc == TWRC_FAILURE && m_nState == 6) {
            // A failed transfer leaves the source ready: asking again would
            // fail for ever, so the pending images are given up.
            ResetXfers();
            break;
        }
        // A cancelled transfer also reaches state 7 and must be ended, but carries no image.
        HGLOBAL dib = m_rc == TWRC_XFERDONE ? static_cast<HGLOBAL>(handle) : NULL;
        // The transfer is ended before the image is handed over, so the receiver runs in state 5
        // or 6.
        EndXfer();
        if (dib) DibReceived(dib);
    } while (m_nState == 6);
}

BOOL CTwain::CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!s_pDSMEntry) {
        m_rc = TWRC_FAILURE;
        return FALSE;
    }
    m_rc = s_pDSMEntry(&m_AppId, NULL, dg, dat, msg, data);
    // The state moves only on success, so a refused operation leaves it where it was and callers
    // notice by testing it.
    if (m_rc == TWRC_SUCCESS) {
        if (dat == DAT_PARENT && msg == MSG_OPENDSM) SetState(3);
        else if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) SetState(2);
        else if (dat == DAT_IDENTITY && msg == MSG_OPENDS) SetState(4);
        else if (dat == DAT_IDENTITY && msg == MSG_CLOSEDS) SetState(3);
    }
    return m_rc == TWRC_SUCCESS;
}

BOOL CTwain::CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!s_pDSMEntry) {
        m_rc = TWRC_FAILURE;
        return FALSE;
    }
    m_rc = s_pDSMEntry(&m_AppId, &s_SourceId, dg, dat, msg, data);
    // Event calls answer with codes other than success in normal use, so they are left out. The
    // status call's own result is not stored, which keeps m_rc as the answer to the caller's
    // operation.
    if (m_rc != TWRC_SUCCESS && dat != DAT_STATUS && dat != DAT_EVENT) {
        // The condition code is fetched so that the source can clear it.
        TW_STATUS status = {};
        s_pDSMEntry(&m_AppId, m_nState >= 4 ? &s_SourceId : NULL, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    }
    if (dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
        const TW_EVENT* ev = static_cast<const TW_EVENT*>(data);
        // State 6 is set here, before ProcessMessage calls NativeTransfer, which relies on it.
        if (ev->TWMessage == MSG_XFERREADY) SetState(6);
        else if (ev->TWMessage == MSG_CLOSEDSREQ) SetState(5);
    } else if (dat == DAT_PENDINGXFERS && m_rc == TWRC_SUCCESS) {
        // Count is what the source reports as still pending: nonzero leads back to 6 for the next
        // image, zero to 5.
        if (msg == MSG_ENDXFER) SetState(static_cast<pTW_PENDINGXFERS>(data)->Count ? 6 : 5);
        else if (msg == MSG_RESET) SetState(5);
    } else if (dat == DAT_USERINTERFACE && m_rc == TWRC_SUCCESS) {
        if (msg == MSG_DISABLEDS) SetState(4);
        else if (msg == MSG_ENABLEDS) SetState(5);
    } else if (dat == DAT_IDENTITY && msg == MSG_CLOSEDS && m_rc == TWRC_SUCCESS) {
        SetState(3);
    } else if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) {
        // Done and cancelled both leave a transfer to be ended, hence 7. Other results keep the
        // source ready in 6, which NativeTransfer tests to give up.
        SetState(m_rc == TWRC_XFERDONE || m_rc == TWRC_CANCEL ? 7 : 6);
    }
    return m_rc == TWRC_SUCCESS;
}
