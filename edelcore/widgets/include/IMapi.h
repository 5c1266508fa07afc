// Mail with attached files through Simple MAPI. The mail library is loaded at
// run time by name and stays loaded while any mail object lives; the mail
// program's own compose step shows the message to the user.
#pragma once
#include <afxwin.h>

#include "mapi.h"

class CIMapi {
public:
    // Error codes (Error).
    enum { IMAPI_SUCCESS = 0, IMAPI_LOADFAILED, IMAPI_INVALIDDLL, IMAPI_FAILTO, IMAPI_FAILCC, IMAPI_FAILBCC,
           IMAPI_FAILATTACH };

    CIMapi();
    ~CIMapi();
    CIMapi(const CIMapi&) = delete;
    CIMapi& operator=(const CIMapi&) = delete;

    // Whether mail can be sent from this workstation; asked once per process.
    static int HasEmail();
    // The last error code, reset by reading it.
    UINT Error();

    // The subject and the originator point at the caller's texts, which must
    // live until Send returns; the body is copied.
    void Subject(const char* text) { m_message.lpszSubject = const_cast<char*>(text); }
    void Text(const char* text) { m_text = text; }
    void From(const char* text) { m_originator.lpszName = const_cast<char*>(text); }
    int To(const char* address) { return AddRecipient(address, MAPI_TO, IMAPI_FAILTO); }
    int Cc(const char* address) { return AddRecipient(address, MAPI_CC, IMAPI_FAILCC); }
    int Bcc(const char* address) { return AddRecipient(address, MAPI_BCC, IMAPI_FAILBCC); }
    // The file and the name the receiver sees (null: the file's own name).
    int Attach(const char* path, const char* name = NULL);
    // Runs the mail program's send step (always with its dialog); 1 when sent
    // or cancelled by the user, 0 after a failure message.
    int Send(ULONG flags = 0);

protected:
    // The mail library's send entry, looked up at construction.
    LPMAPISENDMAIL m_lpfnSendMail;

private:
    int AddRecipient(const char* address, ULONG kind, int error);
    int AllocNewTo();
    void FreeLists();

    MapiMessage m_message;
    MapiRecipDesc m_originator;
    int m_error;
    CString m_text;
    HMODULE m_hOwnRef;

    static HMODULE m_hInstMail;
    static int m_nUsers;
    static int m_bMailAvailable;
};
