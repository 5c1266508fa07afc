// MAPISendMail: the message goes to the desktop's mail program through
// xdg-email, or, when there is none (or it refuses), into a MIME file in the
// outbox folder that any mail program opens as an unsent message.
#include "mapi.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/codepage.h"
#include "win/pathmap.h"

// Turns a MAPI message into either a run of the mail program or a MIME draft in the outbox.
// MAPISendMail first converts and checks all recipients and attachments into UTF-8 records, so a
// bad one is reported before anything is sent or written. It then tries RunMailProgram; if no
// program is set or the run fails, BuildMessage composes the document from the same records and
// WriteOutbox stores it. Apart from the environment variables and the file system there is no
// state kept between calls. The environment is also passed on to the mail program.
extern char** environ;

namespace {

// BuildMessage reads the bytes from path and labels the part with name. RunMailProgram passes path
// alone, so a different display name does not reach the mail program.
struct Attachment {
  std::string path;  // Linux path, UTF-8
  std::string name;  // display name, UTF-8
};

// kind is MAPI_TO, MAPI_CC or MAPI_BCC once MAPISendMail has checked it. address may still be
// empty when the caller gave neither address nor name; the users of the list skip such entries.
struct Recipient {
  ULONG kind;
  std::string address;  // UTF-8
  std::string name;     // UTF-8
};

// A null pointer becomes an empty string, so optional fields need no check by the caller.
std::string Utf8(LPCSTR s) { return s ? win::ToUtf8(s) : std::string(); }

// The mail program to hand messages to; empty when messages go to the outbox.
std::string MailProgram() {
  // A variable that is set wins even when empty, and the empty result sends the message to the
  // outbox. The standard program is considered only when the variable is absent.
  if (const char* env = getenv("NX_MAIL_PROGRAM")) return env;
  const char* standard = "/usr/bin/xdg-email";
  return access(standard, X_OK) == 0 ? standard : "";
}

// Unlike the program setting, an empty variable here counts as not set. The order is
// NX_MAIL_OUTBOX, XDG_DATA_HOME, HOME, then /tmp.
std::string OutboxFolder() {
  if (const char* env = getenv("NX_MAIL_OUTBOX"))
    if (*env) return env;
  std::string base;
  if (const char* data = getenv("XDG_DATA_HOME"); data && *data)
    base = data;
  else if (const char* home = getenv("HOME"))
    base = std::string(home) + "/.local/share";
  else
    base = "/tmp";
  return base + "/nxsuite/Outbox";
}

// Creates each leading part of the path in turn, starting at 1 to skip the root slash: "/a/b"
// gives "/a", then "/a/b". Folders it creates get mode 0700, while existing ones keep theirs.
bool MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos != std::string::npos; ++pos) {
    pos = path.find('/', pos);
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Leaves before ++pos, which would wrap npos round to 0 and start the walk again.
    if (pos == std::string::npos) break;
  }
  // EEXIST is also reported when a plain file has the name, so the end result is checked to be a
  // folder.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "SMTP:someone@example.com" names the transport before the address.
std::string BareAddress(const std::string& a) {
  // The prefix is matched in any letter case. The length test leaves a bare "SMTP:" as it is
  // instead of turning it into an empty address.
  if (a.size() > 5 && strncasecmp(a.c_str(), "SMTP:", 5) == 0) return a.substr(5);
  return a;
}

// Packs three bytes into 24 bits and writes them as four 6-bit characters, with = for missing
// bytes: "Ma" gives the indices 19, 22 and 4 and one pad, "TWE=". With wrap, lines end in CR LF
// after 76 characters, that is 57 input bytes. Header words are encoded without wrap, since
// EncodedWords does its own folding.
std::string Base64(const std::string& in, bool wrap) {
  static const char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(in.size() * 4 / 3 + in.size() / 54 * 2 + 4);
  size_t col = 0;
  for (size_t i = 0; i < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16;
    if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
    if (i + 2 < in.size()) v |= (unsigned char)in[i + 2];
    out += tbl[(v >> 18) & 63];
    out += tbl[(v >> 12) & 63];
    out += i + 1 < in.size() ? tbl[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? tbl[v & 63] : '=';
    if (wrap && (col += 4) >= 76) {
      out += "\r\n";
      col = 0;
    }
  }
  // Ends a partly filled last line. A line of exactly 76 characters has its break already, and
  // empty input stays empty.
  if (wrap && col) out += "\r\n";
  return out;
}

// Control characters fail too, so a subject containing a line break is encoded and does not split
// the header. EncodedWords leaves a text unencoded only if this returns true.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80 || c < 0x20) return false;
  return true;
}

// A header text as RFC 2047 encoded words, each holding whole characters.
std::string EncodedWords(const std::string& s) {
  if (IsAscii(s)) return s;
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    // Collects whole UTF-8 characters up to 45 bytes, using the lead byte for the length. 45 bytes
    // make 60 base64 characters, and with the 12 characters of framing 72, within the limit of 75
    // for an encoded word. Sixteen 3-byte characters are thus split into 15 and 1.
    size_t end = i;
    while (end < s.size()) {
      size_t len = 1;
      unsigned char c = s[end];
      if (c >= 0xF0) len = 4;
      else if (c >= 0xE0) len = 3;
      else if (c >= 0xC0) len = 2;
      if (end + len - i > 45) break;
      end += len;
    }
    if (end == i) end = std::min(s.size(), i + 1);
    // Folds the header between words. Decoders drop white space between neighbouring encoded
    // words, so the text joins up again.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(s.substr(i, end - i), false) + "?=";
    i = end;
  }
  return out;
}

// Works on bytes, not characters: a space becomes %20, and a 3-byte UTF-8 character becomes three
// such groups. The unsigned loop variable keeps high bytes from turning negative.
std::string PercentEncoded(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (isalnum(c) || strchr("-._~", c)) {
      out += (char)c;
    } else {
      char b[4];
      snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

// Goes by the display name's last extension in any letter case, so "A.JPG" is image/jpeg. A name
// without a dot, or with an unlisted extension, falls to application/octet-stream.
std::string ContentType(const std::string& name) {
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = (char)tolower((unsigned char)c);
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return "image/jpeg";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "bmp" || ext == "dib") return "image/bmp";
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt" || ext == "csv") return "text/plain";
  return "application/octet-stream";
}

std::string MailDate() {
  // The names come from fixed tables because mail dates need English ones, while strftime would
  // follow the locale.
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  // Offset from UTC in minutes: 32400 seconds give 540, printed as +0900. The sign is written
  // separately, so labs keeps hours and minutes positive, as in -210 giving -0330.
  long off = t.tm_gmtoff / 60;
  char buf[64];
  snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[t.tm_wday], t.tm_mday,
           months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, off < 0 ? '-' : '+', labs(off) / 60,
           labs(off) % 60);
  return buf;
}

// Joins the recipients of one kind with commas. A name equal to the address is not repeated, and
// an empty result makes BuildMessage leave out that header.
std::string AddressList(const std::vector<Recipient>& recips, ULONG kind) {
  std::string out;
  for (const Recipient& r : recips) {
    if (r.kind != kind || r.address.empty()) continue;
    if (!out.empty()) out += ", ";
    if (!r.name.empty() && r.name != r.address)
      out += EncodedWords(r.name) + " <" + r.address + ">";
    else
      out += r.address;
  }
  return out;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  // An empty file counts as read: inserting no characters sets the fail bit on s, not on in. Here
  // false means the file could not be opened or a read error occurred.
  return !in.bad();
}

// The whole message as a MIME document with CR LF line ends.
bool BuildMessage(const std::string& subject, const std::string& body, const std::string& from,
                  const std::vector<Recipient>& recips, const std::vector<Attachment>& files, std::string& out) {
  char boundary[64];
  // Body and attachments are all base64, whose alphabet has neither - nor _, so a boundary line
  // cannot occur inside a part.
  snprintf(boundary, sizeof boundary, "=_nx_%08lx%08lx", (unsigned long)time(nullptr), (unsigned long)getpid());
  std::ostringstream m;
  if (!from.empty()) m << "From: " << EncodedWords(from) << "\r\n";
  std::string to = AddressList(recips, MAPI_TO), cc = AddressList(recips, MAPI_CC), bcc = AddressList(recips, MAPI_BCC);
  if (!to.empty()) m << "To: " << to << "\r\n";
  if (!cc.empty()) m << "Cc: " << cc << "\r\n";
  if (!bcc.empty()) m << "Bcc: " << bcc << "\r\n";
  m << "Subject: " << EncodedWords(subject) << "\r\n";
  m << "Date: " << MailDate() << "\r\n";
  m << "MIME-Version: 1.0\r\n";
  // Mail programs open a message with this mark as a draft to be sent.
  m << "X-Unsent: 1\r\n";
  m << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
  m << "--" << boundary << "\r\n";
  m << "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  m << Base64(body, true);
  for (const Attachment& a : files) {
    std::string bytes;
    // The file may have vanished since MAPISendMail checked it. out is assigned only at the end,
    // so a failure leaves no half message in it.
    if (!ReadFile(a.path, bytes)) return false;
    m << "--" << boundary << "\r\n";
    m << "Content-Type: " << ContentType(a.name) << "; name=\"" << EncodedWords(a.name) << "\"\r\n";
    m << "Content-Transfer-Encoding: base64\r\n";
    // The filename* form carries the UTF-8 name as percent-encoded bytes, so the header line stays
    // plain ASCII.
    m << "Content-Disposition: attachment; filename*=UTF-8''" << PercentEncoded(a.name) << "\r\n\r\n";
    m << Base64(bytes, true);
  }
  m << "--" << boundary << "--\r\n";
  out = m.str();
  return true;
}

// Writes the message under a new unique name in the outbox; the path, or
// empty on failure.
std::string WriteOutbox(const std::string& message) {
  std::string folder = OutboxFolder();
  if (!MakeFolders(folder)) return "";
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  std::string name = folder + "/" + stamp + "-XXXXXX.eml";
  // mkstemps writes the chosen name back into its argument, hence a writable copy with a closing
  // zero. The 4 is the length of ".eml", which must stay behind the six X characters.
  std::vector<char> tmpl(name.begin(), name.end());
  tmpl.push_back('\0');
  int fd = mkstemps(tmpl.data(), 4);
  if (fd < 0) return "";
  const char* p = message.data();
  size_t left = message.size();
  bool ok = true;
  while (left && ok) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, otherwise the loop could spin without progress. A
    // short write simply continues from the new position.
    ok = n > 0;
    if (ok) {
      p += n;
      left -= (size_t)n;
    }
  }
  // close stands first so that it runs even after a failed write, and its own error counts because
  // some file systems report write failures only then. A partial file is removed below.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(tmpl.data());
    return "";
  }
  return tmpl.data();
}

// Runs the mail program by its full path with an argument list and waits for
// it; true when it reports success.
bool RunMailProgram(const std::string& program, const std::string& subject, const std::string& body,
                    const std::vector<Recipient>& recips, const std::vector<Attachment>& files) {
  // Arguments go to the program directly, without a shell, so spaces and quotes in subject, body
  // or paths need no escaping. To addresses have no option of their own and follow last.
  std::vector<std::string> args = {program, "--utf8", "--subject", subject, "--body", body};
  for (const Recipient& r : recips) {
    if (r.address.empty()) continue;
    if (r.kind == MAPI_CC) args.insert(args.end(), {"--cc", r.address});
    if (r.kind == MAPI_BCC) args.insert(args.end(), {"--bcc", r.address});
  }
  for (const Attachment& a : files) args.insert(args.end(), {"--attach", a.path});
  for (const Recipient& r : recips)
    if (r.kind == MAPI_TO && !r.address.empty()) args.push_back(r.address);
  std::vector<char*> argv;
  // The pointers are taken once args is complete, as a later insert could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  // A program ended by a signal counts as failed, like a nonzero exit code, and the caller then
  // turns to the outbox.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

extern "C" ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags, ULONG) {
  if (!lpMessage) return MAPI_E_FAILURE;
  std::vector<Recipient> recips;
  for (ULONG i = 0; i < lpMessage->nRecipCount; ++i) {
    const MapiRecipDesc& d = lpMessage->lpRecips[i];
    // MAPI_ORIG is 0 and names a sender, so the accepted classes are exactly 1 to 3.
    if (d.ulRecipClass > MAPI_BCC || d.ulRecipClass == MAPI_ORIG) return MAPI_E_BAD_RECIPTYPE;
    Recipient r{d.ulRecipClass, BareAddress(Utf8(d.lpszAddress)), Utf8(d.lpszName)};
    if (r.address.empty()) {
      // A recipient given by name only: the name is the address.
      r.address = BareAddress(r.name);
      r.name.clear();
    }
    recips.push_back(r);
  }
  std::vector<Attachment> files;
  for (ULONG i = 0; i < lpMessage->nFileCount; ++i) {
    const MapiFileDesc& d = lpMessage->lpFiles[i];
    if (!d.lpszPathName || !*d.lpszPathName) return MAPI_E_ATTACHMENT_NOT_FOUND;
    Attachment a;
    if (!win::ResolvePath(d.lpszPathName, a.path)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    if (access(a.path.c_str(), R_OK) != 0) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    std::string name = d.lpszFileName && *d.lpszFileName ? Utf8(d.lpszFileName) : std::string();
    // Without a usable display name, the last component of the resolved Linux path is taken.
    if (name.empty()) name = a.path.substr(a.path.rfind('/') + 1);
    // A display name is a name, never a path.
    size_t slash = name.find_last_of("/\\");
    // Both kinds of slash count as separators: a display name of "C:\x\plan.jpg" becomes
    // "plan.jpg".
    a.name = slash == std::string::npos ? name : name.substr(slash + 1);
    files.push_back(a);
  }
  std::string subject = Utf8(lpMessage->lpszSubject), body = Utf8(lpMessage->lpszNoteText);
  // Only the originator's name is used, and only in the outbox file; the mail program is not given
  // a sender.
  std::string from = lpMessage->lpOriginator ? Utf8(lpMessage->lpOriginator->lpszName) : std::string();

  std::string program = MailProgram();
  if (!program.empty() && RunMailProgram(program, subject, body, recips, files)) return SUCCESS_SUCCESS;

  std::string message;
  if (!BuildMessage(subject, body, from, recips, files, message)) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
  std::string path = WriteOutbox(message);
  // Any failure to create the folder or write the file is reported with this one code.
  if (path.empty()) return MAPI_E_DISK_FULL;
  // The box appears only for a message that was stored, and only if the caller allowed dialogs.
  // Success is returned either way, as the draft now exists.
  if (flFlags & MAPI_DIALOG) {
    std::string text = "メールソフトが見つからないため、メールを送信トレイに保存しました。\n"
                       "メールソフトでこのファイルを開いて送信してください。\n\n" +
                       win::ToWindowsPath(path);
    MessageBox((HWND)ulUIParam, text.c_str(), "メールの送信", MB_OK | MB_ICONINFORMATION);
  }
  return SUCCESS_SUCCESS;
}
