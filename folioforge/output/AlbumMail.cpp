/*
 * Packs an album into a zip in a private temporary folder and passes it to the installed mail
 * program as an attachment. OfferSupportMail is the entry for the user: it asks first, then
 * SendSupportMail reads the address, zips, fills a CAlbumMapi and sends. That object loads the
 * mail library when constructed and gathers recipients and attachments until Send, which empties
 * both lists. Zip and folder are removed whether or not the mail went out.
 */
#include "AlbumMail.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PathFunc.h"
#include "XRegKey.h"
#include "win/pathmap.h"

namespace {

// The class library's standard mail messages.
void ShowMailMessage(UINT id) {
  // Any id other than the first two gets the send failure text; Send passes 0xF192 for it.
  const char* text = id == 0xF190   ? "メール システム DLL をロードできません。"
                     : id == 0xF191 ? "メール システム DLL は無効です。"
                                    : "メールの送信に失敗しました。";
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, id);
}

// Lead bytes of Shift-JIS. The gap from 0xA0 to 0xDF holds the half-width katakana, which are
// single bytes.
BOOL IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

CAlbumMapi::CAlbumMapi() {
  // A failed load throws nothing: m_send stays null, GetError tells the reason, and a later Send
  // refuses.
  m_library = LoadLibrary("MAPI32.DLL");
  if (!m_library) {
    ShowMailMessage(0xF190);
    m_error = MAIL_LOADFAILED;
    return;
  }
  // Only the send entry is needed: the mail library of this platform logs on
  // inside MAPISendMail (MAPI_LOGON_UI) and has no separate MAPILogon.
  m_send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(m_library, "MAPISendMail"));
  if (!m_send) {
    ShowMailMessage(0xF191);
    m_error = MAIL_INVALIDDLL;
  }
}

CAlbumMapi::~CAlbumMapi() {
  // m_send points into this library and is dead from here on.
  if (m_library) FreeLibrary(m_library);
}

// Only probes: unlike the constructor it shows no message and keeps nothing loaded.
BOOL CAlbumMapi::HasEmail() {
  HMODULE h = LoadLibrary("MAPI32.DLL");
  if (!h) return FALSE;
  BOOL ok = GetProcAddress(h, "MAPISendMail") != nullptr;
  FreeLibrary(h);
  return ok;
}

// The loop also visits the terminating zero, so the last part is added by the same branch as the
// others. "A; B;;" gives the recipients "A" and "B". A null text adds nobody and still counts as
// success.
BOOL CAlbumMapi::To(const char* text) {
  if (!text) return TRUE;
  CString part;
  for (const unsigned char* p = (const unsigned char*)text;; ++p) {
    // Both bytes are copied together, so a trail byte is never tested as a separator. The check of
    // p[1] keeps a lone lead byte at the end from carrying the loop past the terminator.
    if (*p && IsLeadByte(*p) && p[1]) {
      part += (char)p[0];
      part += (char)p[1];
      ++p;
      continue;
    }
    if (*p == ';' || *p == 0) {
      part.Trim();
      if (!part.IsEmpty()) m_to.Add(part);
      part.Empty();
      if (!*p) break;
      continue;
    }
    part += (char)*p;
  }
  return TRUE;
}

BOOL CAlbumMapi::Attach(const char* path, const char* name) {
  // The two arrays run in parallel, so each path needs its name entry, even an empty one.
  m_paths.Add(path);
  m_names.Add(name ? name : "");
  return TRUE;
}

BOOL CAlbumMapi::Send(ULONG flags) {
  if (!m_send) {
    ShowMailMessage(0xF192);
    return FALSE;
  }
  CWaitCursor wait;
  // Simple MAPI puts an attachment in place of the body character at nPosition, so a blank is
  // added for each file. With a body of 100 bytes and two files, the blanks and positions are 100
  // and 101. m_body itself stays unchanged.
  CString body = m_body;
  std::vector<MapiFileDesc> files(m_paths.GetSize());
  for (int i = 0; i < m_paths.GetSize(); ++i) {
    MapiFileDesc& f = files[i];
    std::memset(&f, 0, sizeof f);
    f.nPosition = (ULONG)(m_body.GetLength() + i);
    // The descriptors borrow the strings' buffers, so the member arrays must not change until
    // m_send has returned.
    f.lpszPathName = const_cast<char*>((LPCSTR)m_paths[i]);
    f.lpszFileName = m_names[i].IsEmpty() ? nullptr : const_cast<char*>((LPCSTR)m_names[i]);
    body += ' ';
  }
  std::vector<MapiRecipDesc> to(m_to.GetSize());
  for (int i = 0; i < m_to.GetSize(); ++i) {
    std::memset(&to[i], 0, sizeof to[i]);
    to[i].ulRecipClass = MAPI_TO;
    to[i].lpszName = const_cast<char*>((LPCSTR)m_to[i]);
  }
  MapiMessage msg;
  std::memset(&msg, 0, sizeof msg);
  msg.lpszSubject = const_cast<char*>((LPCSTR)m_subject);
  msg.lpszNoteText = const_cast<char*>((LPCSTR)body);
  msg.nRecipCount = (ULONG)to.size();
  msg.lpRecips = to.empty() ? nullptr : to.data();
  msg.nFileCount = (ULONG)files.size();
  msg.lpFiles = files.empty() ? nullptr : files.data();
  CWnd* owner = CWnd::GetSafeOwner(nullptr, nullptr);
  HWND hOwner = owner ? owner->GetSafeHwnd() : nullptr;
  // The owner is enabled again only if it was enabled before, so a window that was already
  // disabled stays so.
  BOOL wasEnabled = hOwner && ::IsWindowEnabled(hOwner);
  if (wasEnabled) ::EnableWindow(hOwner, FALSE);
  ULONG result = m_send(0, (ULONG_PTR)hOwner, &msg, flags | MAPI_LOGON_UI, 0);
  if (wasEnabled) {
    ::EnableWindow(hOwner, TRUE);
    ::SetActiveWindow(hOwner);
  }
  // Cleared after failures too: another Send needs To and Attach again, while subject and body
  // remain.
  m_to.RemoveAll();
  m_paths.RemoveAll();
  m_names.RemoveAll();
  // A failed logon has sent nothing: it is reported like any other failure
  // rather than taken for a sent mail.
  if (result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT) return TRUE;
  ShowMailMessage(0xF192);
  return FALSE;
}

BOOL MakeTempZipPath(CString& folder, CString& path) {
  char buffer[MAX_PATH + 1] = {0};
  const DWORD length = GetTempPath(sizeof buffer, buffer);
  // A result above MAX_PATH is the size needed, not a length written, so the buffer holds no
  // usable path.
  if (length == 0 || length > MAX_PATH || !buffer[0]) return FALSE;
  std::string temp = win::ToLinuxPath(buffer);
  if (temp.empty()) return FALSE;
  if (temp.back() != '/') temp += '/';
  // A new folder only this account may enter (mkdtemp: unique, mode 0700):
  // nobody else can read the album in it, nor have put a file or a link
  // under the zip's name.
  std::string tmpl = temp + "ALBZIP_XXXXXX";
  if (!mkdtemp(&tmpl[0])) return FALSE;
  // mkdtemp has replaced the X's within tmpl, so it now names the real folder. That folder is new
  // and empty, hence the fixed number 0001 below is free.
  folder = win::ToWindowsPath(tmpl).c_str();
  path = folder + "\\ALB_0001.ZIP";
  return TRUE;
}

int ZipAlbumFile(const char* zipPath, const char* filePath) {
  std::string zipLinux = win::ToLinuxPath(zipPath);
  if (zipLinux.empty()) return ZIP_PARAMERROR;
  CFile in;
  // Writers are shut out while the file is read, so the zip cannot mix two states of the album.
  if (!in.Open(filePath, CFile::modeRead | CFile::shareDenyWrite)) return ZIP_ERRNO;
  zipFile zf = zipOpen(zipLinux.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return ZIP_ERRNO;
  char fname[_MAX_FNAME] = {0}, ext[_MAX_EXT] = {0};
  _splitpath(filePath, nullptr, nullptr, fname, ext);
  CString name = CString(fname) + ext;
  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  int rc = zipOpenNewFileInZip(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
  if (rc == ZIP_OK) {
    std::vector<char> buf(65536);
    try {
      for (;;) {
        UINT n = in.Read(buf.data(), (UINT)buf.size());
        if (n == 0) break;
        rc = zipWriteInFileInZip(zf, buf.data(), n);
        if (rc != ZIP_OK) break;
      }
    } catch (CFileException* e) {
      // The exception becomes an error code so that the entry and the archive are still closed
      // below.
      e->Delete();
      rc = ZIP_ERRNO;
    }
    int closeRc = zipCloseFileInZip(zf);
    // The first error wins; a close error counts only if all went well before it.
    if (rc == ZIP_OK) rc = closeRc;
  }
  // zipClose writes the archive's directory, so a full disk may show only here. A partly written
  // zip is left for the caller to delete.
  int endRc = zipClose(zf, nullptr);
  return rc != ZIP_OK ? rc : endRc;
}

CString ZipErrorText(int code) {
  CString s;
  switch (code) {
    case ZIP_ERRNO: s = "ファイルの読み書きに失敗しました。"; break;
    case ZIP_PARAMERROR: s = "圧縮ファイルの指定が正しくありません。"; break;
    case ZIP_BADZIPFILE: s = "圧縮ファイルが壊れています。"; break;
    case ZIP_INTERNALERROR: s = "圧縮処理で内部エラーが発生しました。"; break;
    default: s.Format("圧縮に失敗しました。(%d)", code);
  }
  return s;
}

CString GetSupportAddress() {
  CString ini = win::ToWindowsPath(win::ProgramFolder() + "/SUPPORT.INI").c_str();
  char address[512] = {0};
  // A missing file, section or key gives the empty default, which SendSupportMail reports as no
  // address set.
  GetPrivateProfileString("Support", "Address", "", address, sizeof address, ini);
  return address;
}

BOOL SendSupportMail(const SupportMailInfo& info) {
  CString address = GetSupportAddress();
  if (address.IsEmpty()) {
    AfxMessageBox("サポートセンターのメールアドレスが設定されていません。", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  CString folder, zip;
  if (!MakeTempZipPath(folder, zip)) {
    AfxMessageBox("一時ファイルを作成出来ませんでした。", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  auto cleanUp = [&] {
    // The zip goes first, because RemoveDirectory only removes an empty folder.
    DeleteFile(zip);
    RemoveDirectory(folder);
  };
  int rc = ZipAlbumFile(zip, info.path);
  if (rc != 0) {
    cleanUp();
    AfxMessageBox(ZipErrorText(rc), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  BOOL sent;
  {
    CAlbumMapi mail;
    mail.SetSubject("Support:DorozOdadu");
    mail.To(address);
    mail.m_body.Format(
        "工事名：「%s」\nアルバム名：「%s」\nカテゴリー：「%s」\n作成者：「%s」\nアルバムファイル名：「%s」\n"
        "プロダクト名：「%s」\nバージョン：「%s」\n",
        (LPCSTR)info.construction, (LPCSTR)info.name, (LPCSTR)info.category, (LPCSTR)info.author,
        (LPCSTR)info.path, (LPCSTR)info.product.Left(128), (LPCSTR)info.version.Left(128));
    mail.m_body += "上記項目は編集しないでください。\n\n備考：\n";
    mail.Attach(zip);
    // If the library did not load, the constructor has already told the user; skipping Send avoids
    // a second message.
    sent = mail.GetError() == CAlbumMapi::MAIL_OK && mail.Send(MAPI_DIALOG);
  }
  cleanUp();
  return sent;
}

BOOL IsMapiAvailable() {
  // The answer holds for the whole run: a mail library installed meanwhile is noticed only after a
  // restart.
  static const BOOL available = CAlbumMapi::HasEmail();
  return available;
}

BOOL OfferSupportMail(const SupportMailInfo& info) {
  if (IsSetToHotmail()) {
    AfxMessageBox("Hotmailには対応していません。", MB_OK);
    return FALSE;
  }
  if (AfxMessageBox("サポートセンターにメールを送信するためにメール作成画面を表示します。\nよろしいですか？",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return FALSE;
  if (!IsMapiAvailable()) return FALSE;
  return SendSupportMail(info);
}
