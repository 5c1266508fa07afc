// Simple MAPI mail with attachments.
#include "IMapi.h"

#include <cstdlib>
#include <cstring>

namespace {

// The class library's standard mail messages.
const UINT kFailedMapiLoad = 0xF190;
const UINT kInvalidMapiDll = 0xF191;
const UINT kFailedMapiSend = 0xF192;

void ShowMailMessage(UINT id)
{
    const char* text = id == kFailedMapiLoad   ? "メール システム DLL をロードできません。"
                       : id == kInvalidMapiDll ? "メール システム DLL は無効です。"
                                               : "メールの送信に失敗しました。";
    // The id also serves as the message's help context.
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, id);
}

// Uses malloc because FreeLists releases these strings with free. NULL stays NULL.
char* Copy(const char* s)
{
    if (!s) return NULL;
    size_t n = strlen(s) + 1;
    char* p = static_cast<char*>(malloc(n));
    if (p) memcpy(p, s, n);
    return p;
}

// Grows an array of records by one zero-filled entry; false when memory fails.
template <class T>
bool Grow(T*& array, ULONG& count)
{
    // The result goes into its own variable, so the old array and count stay valid when memory
    // fails. On success the array may have moved, so references to earlier entries no longer hold.
    T* grown = static_cast<T*>(realloc(array, sizeof(T) * (count + 1)));
    if (!grown) return false;
    memset(grown + count, 0, sizeof(T));
    array = grown;
    ++count;
    return true;
}

}  // namespace

HMODULE CIMapi::m_hInstMail = NULL;
int CIMapi::m_nUsers = 0;
// -1 means not looked up yet; HasEmail replaces it with 0 or 1.
int CIMapi::m_bMailAvailable = -1;

CIMapi::CIMapi() : m_lpfnSendMail(NULL), m_error(IMAPI_SUCCESS), m_hOwnRef(NULL)
{
    memset(&m_message, 0, sizeof m_message);
    memset(&m_originator, 0, sizeof m_originator);
    m_originator.ulRecipClass = MAPI_ORIG;
    // Points into this same object, so a plain member-wise copy would still refer to the first
    // object's originator.
    m_message.lpOriginator = &m_originator;
    m_hOwnRef = LoadLibrary("MAPI32.DLL");
    if (!m_hOwnRef) {
        ShowMailMessage(kFailedMapiLoad);
        m_error = IMAPI_LOADFAILED;
        return;
    }
    if (!m_hInstMail) m_hInstMail = m_hOwnRef;
    ++m_nUsers;
    m_lpfnSendMail = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(m_hOwnRef, "MAPISendMail"));
    if (!m_lpfnSendMail) {
        ShowMailMessage(kInvalidMapiDll);
        m_error = IMAPI_INVALIDDLL;
    }
}

CIMapi::~CIMapi()
{
    FreeLists();
    // Each object releases the reference it loaded itself. One whose load failed was never counted
    // in m_nUsers, so it must not lower the count.
    if (m_hOwnRef) {
        FreeLibrary(m_hOwnRef);
        if (--m_nUsers == 0) m_hInstMail = NULL;
    }
}

// The lookup runs once per process and the answer is kept, so a mail system installed later goes
// unnoticed until a restart.
int CIMapi::HasEmail()
{
    if (m_bMailAvailable < 0) {
        HMODULE lib = LoadLibrary("MAPI32.DLL");
        m_bMailAvailable = lib && GetProcAddress(lib, "MAPISendMail") ? 1 : 0;
        if (lib) FreeLibrary(lib);
    }
    return m_bMailAvailable;
}

// Reading the error also resets it, so a second call returns IMAPI_SUCCESS.
UINT CIMapi::Error()
{
    UINT e = (UINT)m_error;
    m_error = IMAPI_SUCCESS;
    return e;
}

int CIMapi::AllocNewTo() { return Grow(m_message.lpRecips, m_message.nRecipCount) ? 1 : 0; }

// The caller chooses the code that m_error gets when the list cannot grow.
int CIMapi::AddRecipient(const char* address, ULONG kind, int error)
{
    if (!AllocNewTo()) {
        m_error = error;
        return 0;
    }
    MapiRecipDesc& r = m_message.lpRecips[m_message.nRecipCount - 1];
    r.ulRecipClass = kind;
    r.lpszName = Copy(address);
    return 1;
}

int CIMapi::Attach(const char* path, const char* name)
{
    if (!Grow(m_message.lpFiles, m_message.nFileCount)) {
        m_error = IMAPI_FAILATTACH;
        return 0;
    }
    MapiFileDesc& f = m_message.lpFiles[m_message.nFileCount - 1];
    f.lpszPathName = Copy(path);
    f.lpszFileName = Copy(name);
    return 1;
}

// Leaves null pointers and zero counts behind, so the destructor can call it again after Send has
// already done so.
void CIMapi::FreeLists()
{
    for (ULONG i = 0; i < m_message.nRecipCount; ++i) free(m_message.lpRecips[i].lpszName);
    free(m_message.lpRecips);
    m_message.lpRecips = NULL;
    m_message.nRecipCount = 0;
    for (ULONG i = 0; i < m_message.nFileCount; ++i) {
        free(m_message.lpFiles[i].lpszPathName);
        free(m_message.lpFiles[i].lpszFileName);
    }
    free(m_message.lpFiles);
    m_message.lpFiles = NULL;
    m_message.nFileCount = 0;
}

int CIMapi::Send(ULONG flags)
{
    if (!m_lpfnSendMail) return 0;
    CWaitCursor wait;
    // One blank per attachment marks its place in the body.
    int length = m_text.GetLength();
    for (ULONG i = 0; i < m_message.nFileCount; ++i) {
        m_text += ' ';
        // With the text "Hello" and two attachments, the blanks stand at 5 and 6, and so do the
        // positions.
        m_message.lpFiles[i].nPosition = (ULONG)(length + (int)i);
    }
    // Borrowed from m_text, and taken only after the last append, which may have moved the buffer.
    m_message.lpszNoteText = const_cast<char*>((LPCTSTR)m_text);

    // The owner stays disabled while the mail program has the user.
    CWnd* owner = CWnd::GetSafeOwner(NULL, NULL);
    HWND hOwner = owner ? owner->GetSafeHwnd() : NULL;
    // An owner that was already disabled must stay so, so it is enabled again only if this call
    // disabled it.
    BOOL wasEnabled = hOwner && ::IsWindowEnabled(hOwner);
    if (wasEnabled) ::EnableWindow(hOwner, FALSE);
    ULONG result = m_lpfnSendMail(0, (ULONG_PTR)hOwner, &m_message, flags | MAPI_DIALOG, 0);
    if (wasEnabled) {
        ::EnableWindow(hOwner, TRUE);
        ::SetActiveWindow(hOwner);
        ::SetFocus(hOwner);
    }
    m_message.lpszNoteText = NULL;
    // The lists are emptied whatever the result, so a new attempt has to add its recipients and
    // attachments again.
    FreeLists();
    // Sent, or cancelled by the user in the mail program. A mail program
    // that could not log on has not taken the mail: that is a failure.
    if (result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT) return 1;
    ShowMailMessage(kFailedMapiSend);
    return 0;
}
