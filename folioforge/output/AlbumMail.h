// Mail of the album program: its Simple MAPI wrapper (one subject copied in,
// ";"-separated recipients, the mail program's logon allowed) and the
// support mail that sends an album, zipped, to the support centre.
#pragma once
#include <afxwin.h>

#include "mapi.h"

class CAlbumMapi {
 public:
  enum { MAIL_OK = 0, MAIL_LOADFAILED = 1, MAIL_INVALIDDLL = 2, MAIL_FAILTO = 3, MAIL_FAILATTACH = 5 };
  CAlbumMapi();
  ~CAlbumMapi();
  CAlbumMapi(const CAlbumMapi&) = delete;
  CAlbumMapi& operator=(const CAlbumMapi&) = delete;

  // Whether this workstation can send mail (the suite's mail library).
  static BOOL HasEmail();
  int GetError() const { return m_error; }

  void SetSubject(const char* text) { m_subject = text; }
  // Splits the text at ";" (double-byte aware); each non-empty part becomes
  // a recipient.
  BOOL To(const char* text);
  BOOL Attach(const char* path, const char* name = nullptr);
  // Hands the message over; TRUE when the mail program took it or the user
  // cancelled it. Every other result, a logon failure included, is reported
  // and gives FALSE.
  BOOL Send(ULONG flags);
  int RecipientCount() const { return (int)m_to.GetSize(); }
  const CString& Recipient(int i) const { return m_to[i]; }

  CString m_body;

 private:
  HMODULE m_library = nullptr;
  LPMAPISENDMAIL m_send = nullptr;
  int m_error = MAIL_OK;
  CString m_subject;
  CStringArray m_to;
  CStringArray m_paths, m_names;
};

// A fresh private folder under the temporary folder and, inside it, the
// zip path "ALB_%04d.ZIP" with the first free number; FALSE when neither
// can be made. The caller removes both.
BOOL MakeTempZipPath(CString& folder, CString& path);

// Stores one file under its own name in a new zip archive; 0 on success,
// else an error code for ZipErrorText.
int ZipAlbumFile(const char* zipPath, const char* filePath);
CString ZipErrorText(int code);

// The facts of an album the support mail describes.
struct SupportMailInfo {
  CString construction, name, category, author, path;
  CString product, version;
};

// The support centre's address: "Address" of the section "Support" of
// SUPPORT.INI in the program folder.
CString GetSupportAddress();

// Zips the album file and hands a prepared mail with the zip to the mail
// program; the zip and its folder are removed afterwards. TRUE when the mail
// program took the mail (or the user cancelled it); every failure is shown.
BOOL SendSupportMail(const SupportMailInfo& info);

// Whether Simple MAPI can be used here (the mail library is found and has
// its send entry); asked once, then cached.
BOOL IsMapiAvailable();

// The support button's run: refused with a message when the default mail
// program is Hotmail, then the user's confirmation; without Simple MAPI it
// stops silently, otherwise SendSupportMail. TRUE when the mail was handed
// over.
BOOL OfferSupportMail(const SupportMailInfo& info);
