// The support mail: the album zipped into a private temporary folder and
// handed to the mail program, whose outbox message is read back and its zip
// unpacked; the wrapper's recipients and its reporting of failures.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <QByteArray>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "AlbumMail.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SupportMail : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ff_mail_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "outbox");
    setenv("NX_MAIL_OUTBOX", (dir / "outbox").c_str(), 1);
    setenv("NX_MAIL_PROGRAM", "", 1);  // always the outbox
    // The temporary folder of this test alone, to see what is left there.
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    fs::create_directories(dir / "tmp");
    // A program folder of this test alone: the mail library, and the
    // support address file the test writes.
    static const std::string original = win::ProgramFolder();
    static const char* const originalEnv = getenv("SUITE_BIN_DIR") ? strdup(getenv("SUITE_BIN_DIR")) : nullptr;
    savedBin = originalEnv ? originalEnv : "";
    fs::path lib = fs::path(original) / "libMAPI32.so";
    fs::create_directories(dir / "bin");
    fs::create_symlink(fs::absolute(lib), dir / "bin" / "libMAPI32.so");
    setenv("SUITE_BIN_DIR", (dir / "bin").c_str(), 1);
    ini = dir / "bin" / "SUPPORT.INI";
    std::ofstream(ini) << "[Support]\r\nAddress=album-support@example.com\r\n";
    album = dir / "ALB0001.HLX";
    std::ofstream(album, std::ios::binary) << std::string("HLX1") + std::string(5000, 'a');
  }
  void TearDown() override {
    unsetenv("NX_MAIL_OUTBOX");
    unsetenv("NX_MAIL_PROGRAM");
    unsetenv("TMPDIR");
    if (savedBin.empty())
      unsetenv("SUITE_BIN_DIR");
    else
      setenv("SUITE_BIN_DIR", savedBin.c_str(), 1);
    fs::remove_all(dir);
  }
  SupportMailInfo Info() {
    SupportMailInfo i;
    i.construction = "橋梁工事";
    i.name = "竣工写真";
    i.category = "分類A";
    i.author = "作成者";
    i.path = win::ToWindowsPath(album.string()).c_str();
    i.product = "PhotoDesk";
    i.version = "7.0.0";
    return i;
  }
  std::vector<fs::path> Outbox() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir / "outbox")) out.push_back(e.path());
    return out;
  }
  fs::path dir, ini, album;
  std::string savedBin;
};

// The one file of a zip archive held in memory: its name and bytes.
bool Unzip(const std::string& zipBytes, const fs::path& scratch, std::string& name, std::string& data) {
  std::ofstream(scratch, std::ios::binary) << zipBytes;
  unzFile uz = unzOpen(scratch.c_str());
  if (!uz) return false;
  bool ok = unzGoToFirstFile(uz) == UNZ_OK;
  char fname[256] = {0};
  unz_file_info info;
  ok = ok && unzGetCurrentFileInfo(uz, &info, fname, sizeof fname, nullptr, 0, nullptr, 0) == UNZ_OK;
  ok = ok && unzOpenCurrentFile(uz) == UNZ_OK;
  data.assign(info.uncompressed_size, 0);
  ok = ok && unzReadCurrentFile(uz, &data[0], (unsigned)data.size()) == (int)data.size();
  unzCloseCurrentFile(uz);
  ok = ok && unzGoToNextFile(uz) == UNZ_END_OF_LIST_OF_FILE;
  unzClose(uz);
  name = fname;
  return ok;
}

TEST_F(SupportMail, TheMessageCarriesTheAlbumsZip) {
  AfxTestHook hook;
  ASSERT_TRUE(SendSupportMail(Info()));
  std::vector<fs::path> mails = Outbox();
  ASSERT_EQ(mails.size(), 1u);
  std::string eml = Contents(mails[0]);
  EXPECT_NE(eml.find("To: album-support@example.com"), std::string::npos) << eml.substr(0, 400);
  EXPECT_NE(eml.find("Subject: Support:DorozOdadu"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(eml, m, std::regex("filename\\*=UTF-8''(ALB_\\d{4}\\.ZIP)\r\n\r\n([A-Za-z0-9+/=\r\n]+)")));
  EXPECT_EQ(m[1].str(), "ALB_0001.ZIP");
  std::string zip = QByteArray::fromBase64(QByteArray::fromStdString(m[2].str())).toStdString();
  std::string name, data;
  ASSERT_TRUE(Unzip(zip, dir / "check.zip", name, data));
  EXPECT_EQ(name, "ALB0001.HLX");
  EXPECT_EQ(data, Contents(album));
  // The body: the album's facts, the product, the closing lines.
  ASSERT_TRUE(std::regex_search(eml, m, std::regex("charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n([A-Za-z0-9+/=\r\n]+)")));
  std::string body = QByteArray::fromBase64(QByteArray::fromStdString(m[1].str())).toStdString();
  EXPECT_NE(body.find(u8"アルバム名：「竣工写真」\n"), std::string::npos) << body;
  EXPECT_NE(body.find(u8"プロダクト名：「PhotoDesk」\nバージョン：「7.0.0」\n上記項目は編集しないでください。"), std::string::npos);
  // Nothing is left in the temporary folder.
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  // At most the outbox's notice of where the message lies; no failure.
  for (auto& r : hook.Shown()) EXPECT_EQ(r.text.find("失敗"), std::string::npos) << r.text;
}

TEST_F(SupportMail, FailuresAreReportedAndLeaveNothing) {
  struct Case {
    const char* what;
    std::function<void(SupportMailInfo&)> prepare;
    const char* message;
  } cases[] = {
      {"album file missing", [&](SupportMailInfo& i) { fs::remove(album); }, "ファイルの読み書きに失敗しました。"},
      {"mail program fails",
       [&](SupportMailInfo&) {
         fs::path bad = dir / "failing_mailer";
         std::ofstream(bad) << "#!/bin/sh\nexit 3\n";
         fs::permissions(bad, fs::perms::owner_all);
         setenv("NX_MAIL_PROGRAM", bad.c_str(), 1);
         setenv("NX_MAIL_OUTBOX", "/proc/no/such/outbox", 1);
       },
       "メールの送信に失敗しました。"},
      {"no support address", [&](SupportMailInfo&) { fs::remove(ini); },
       "サポートセンターのメールアドレスが設定されていません。"},
  };
  for (const Case& c : cases) {
    SetUp();
    AfxTestHook hook;
    SupportMailInfo info = Info();
    c.prepare(info);
    EXPECT_FALSE(SendSupportMail(info)) << c.what;
    ASSERT_FALSE(hook.Shown().empty()) << c.what;
    EXPECT_EQ(hook.Shown().back().text, c.message) << c.what;
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.what;
    TearDown();
  }
}

// The support button's run: Hotmail as the default mail program is refused
// before anything is asked; "No" sends nothing; "Yes" sends the mail.
TEST_F(SupportMail, TheButtonAsksFirstAndRefusesHotmail) {
  auto setClient = [](const char* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", &key), ERROR_SUCCESS);
    RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), DWORD(strlen(name) + 1));
    RegCloseKey(key);
  };
  struct Case {
    const char* client;
    int answer;
    size_t mails;
    const char* firstMessage;
  } cases[] = {
      {"Hotmail", IDYES, 0, "Hotmailには対応していません。"},
      {"Thunderbird", IDNO, 0, "サポートセンターにメールを送信するためにメール作成画面を表示します。\nよろしいですか？"},
      {"Thunderbird", IDYES, 1, "サポートセンターにメールを送信するためにメール作成画面を表示します。\nよろしいですか？"},
  };
  for (const Case& c : cases) {
    SetUp();
    setClient(c.client);
    AfxTestHook hook;
    hook.AnswerMessageBox(c.answer);
    EXPECT_EQ(OfferSupportMail(Info()), c.mails == 1) << c.client << c.answer;
    EXPECT_EQ(Outbox().size(), c.mails) << c.client << c.answer;
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(hook.Shown()[0].text, c.firstMessage);
    if (c.mails == 0) {
      EXPECT_EQ(hook.Shown().size(), 1u) << c.client;
    }
    setClient("");
    TearDown();
  }
}

TEST(AlbumMapi, RecipientsSplitAtSemicolons) {
  setenv("NX_MAIL_PROGRAM", "", 1);
  AfxTestHook hook;
  CAlbumMapi mail;
  ASSERT_EQ(mail.GetError(), 0);
  EXPECT_TRUE(CAlbumMapi::HasEmail());
  mail.To("a@example.com;b@example.com;");
  mail.To(";;");
  mail.To("\x83\x3b@example.com");  // ";" as the second byte of a double-byte character
  ASSERT_EQ(mail.RecipientCount(), 3);
  EXPECT_EQ(mail.Recipient(0), "a@example.com");
  EXPECT_EQ(mail.Recipient(1), "b@example.com");
  EXPECT_EQ(mail.Recipient(2), "\x83\x3b@example.com");
  unsetenv("NX_MAIL_PROGRAM");
}

TEST(TempZip, PrivateFolderAndNumberedName) {
  CString folder, path;
  ASSERT_TRUE(MakeTempZipPath(folder, path));
  std::string f = win::ToLinuxPath(folder);
  EXPECT_TRUE(fs::is_directory(f));
  EXPECT_TRUE(fs::is_empty(f));
  // Only this account may enter it: the album in it is nobody else's to read.
  struct stat st;
  ASSERT_EQ(lstat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(fs::path(win::ToLinuxPath(path)).filename(), "ALB_0001.ZIP");
  // Another call gets another folder.
  CString folder2, path2;
  ASSERT_TRUE(MakeTempZipPath(folder2, path2));
  EXPECT_NE(folder, folder2);
  RemoveDirectory(folder);
  RemoveDirectory(folder2);
}

}  // namespace
