// Mail through the suite's MAPI32 library, loaded by name as its callers load
// it: handed to a mail program when one is configured, else written to the
// outbox as a MIME message whose parts base64(1) decodes back to the files.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mapi.h"
#include "run_program.h"
#include "win/codepage.h"
#include "win/module.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// object, so it is not deleted here.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// Binary mode keeps the CR LF pairs the checks search for. A missing file reads as an empty
// string.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart. TearDown removes the whole folder, so a test
        // must not expect files from an earlier one.
        m_dir = fs::temp_directory_path() / ("nxmail_" + std::to_string(getpid()));
        fs::create_directories(m_dir / "files");
        setenv("NX_MAIL_OUTBOX", (m_dir / "outbox").c_str(), 1);
        // Set but empty means the outbox, whatever mail program the machine has installed. A test
        // that wants a program overrides this before it calls Send.
        setenv("NX_MAIL_PROGRAM", "", 1);
        m_lib = LoadLibrary("MAPI32.DLL");
        ASSERT_NE(m_lib, nullptr);
        m_send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(m_lib, "MAPISendMail"));
        ASSERT_NE(m_send, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so the library may not have been
        // loaded.
        if (m_lib) FreeLibrary(m_lib);
        unsetenv("NX_MAIL_OUTBOX");
        unsetenv("NX_MAIL_PROGRAM");
        fs::remove_all(m_dir);
    }
    // Creates the file under its Linux name and returns the Windows-style path that the MAPI
    // records expect.
    std::string File(const char* utf8Name, const std::string& text)
    {
        fs::path p = m_dir / "files" / fs::u8path(utf8Name);
        std::ofstream(p, std::ios::binary) << text;
        return win::ToWindowsPath(p.string());
    }
    std::vector<fs::path> Outbox()
    {
        std::vector<fs::path> v;
        // The library creates the folder only when it writes a message, so a missing folder is an
        // ordinary empty result.
        if (fs::exists(m_dir / "outbox"))
            for (auto& e : fs::directory_iterator(m_dir / "outbox")) v.push_back(e.path());
        return v;
    }
    // Sends a message with the given attachments (path, display name).
    ULONG Send(const std::vector<std::pair<std::string, std::string>>& files, FLAGS flags = MAPI_DIALOG)
    {
        std::vector<MapiFileDesc> descs;
        for (auto& f : files) {
            MapiFileDesc d = {};
            d.nPosition = (ULONG)-1;
            // The records hold plain pointers into files, which outlives the call. The casts are
            // needed because the MAPI structures have no const fields.
            d.lpszPathName = const_cast<char*>(f.first.c_str());
            // An empty display name is passed as null, so the library has to take the name from
            // the path.
            d.lpszFileName = f.second.empty() ? nullptr : const_cast<char*>(f.second.c_str());
            descs.push_back(d);
        }
        MapiRecipDesc to = {};
        to.ulRecipClass = MAPI_TO;
        // Given in the name field with no address, which exercises both the fallback from name to
        // address and the removal of the prefix.
        to.lpszName = const_cast<char*>("SMTP:site@example.com");
        MapiMessage m = {};
        m.lpszSubject = const_cast<char*>("参考図の送付");
        m.lpszNoteText = const_cast<char*>("  ");
        m.nRecipCount = 1;
        m.lpRecips = &to;
        m.nFileCount = (ULONG)descs.size();
        m.lpFiles = descs.data();
        return m_send(0, 0, &m, flags, 0);
    }

    fs::path m_dir;
    HMODULE m_lib = nullptr;
    LPMAPISENDMAIL m_send = nullptr;
};

// The base64 body of the part whose header holds the marker.
std::string PartBody(const std::string& eml, const std::string& marker)
{
    // Starts at the blank line that follows the marker and stops before the next boundary. Base64
    // contains no -, so the first line starting with -- is that boundary; the body's closing CR LF
    // is left out.
    size_t at = eml.find(marker);
    if (at == std::string::npos) return "";
    size_t start = eml.find("\r\n\r\n", at);
    size_t end = eml.find("\r\n--", start);
    return eml.substr(start + 4, end - start - 4);
}

}  // namespace

TEST_F(MailTest, WithoutMailProgramTheMessageLandsInTheOutboxAndTheUserIsTold)
{
    // Must exist before Send, as it records the message box that is checked at the end.
    AfxTestHook hook;
    std::string a = File("DRA00001.jpg", "first drawing\n"), b = File("DRA00002_tmp.jpg", "second drawing\n");
    ASSERT_EQ(Send({{a, "配置図.jpg"}, {b, ""}}), (ULONG)SUCCESS_SUCCESS);

    auto files = Outbox();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".eml");
    // The folder did not exist before, so its mode shows what the library sets: access for the
    // owner alone.
    EXPECT_EQ(fs::status(m_dir / "outbox").permissions() & fs::perms::all, fs::perms::owner_all);
    std::string eml = Slurp(files[0]);
    EXPECT_NE(eml.find("To: site@example.com\r\n"), std::string::npos);
    EXPECT_NE(eml.find("X-Unsent: 1\r\n"), std::string::npos);
    // The Japanese subject and display name travel encoded, the bytes unchanged.
    EXPECT_NE(eml.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(eml.find("filename*=UTF-8''%E9%85%8D%E7%BD%AE%E5%9B%B3.jpg"), std::string::npos);
    EXPECT_NE(eml.find("filename*=UTF-8''DRA00002_tmp.jpg"), std::string::npos);
    EXPECT_NE(eml.find("Content-Type: image/jpeg"), std::string::npos);
    // The first marker is the end of the percent-encoded display name, the second the file name
    // taken from the path. Each leads to its own part of the message.
    const std::pair<const char*, const char*> parts[] = {{"%E5%9B%B3.jpg", "first drawing"},
                                                         {"DRA00002_tmp.jpg", "second drawing"}};
    for (auto& p : parts) {
        fs::path b64 = m_dir / "part.b64";
        // These texts are shorter than 57 bytes, so each body is a single base64 line and the
        // decoder meets no carriage return.
        std::ofstream(b64, std::ios::binary) << PartBody(eml, p.first);
        auto lines = dbms_testing::RunProgram({"/usr/bin/base64", "-d", b64.string()});
        ASSERT_EQ(lines.size(), 1u) << p.first;
        EXPECT_EQ(lines[0], p.second);
    }
    // Send allows dialogs by default, so exactly one box is expected, and it must show the file's
    // Windows path.
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].kind, AfxShownRecord::MessageBox);
    EXPECT_NE(hook.Shown()[0].text.find(win::ToWindowsPath(files[0].string())), std::string::npos);
}

TEST_F(MailTest, MissingAttachmentFailsAndWritesNothing)
{
    AfxTestHook hook;
    // A good attachment comes first, so the test shows that a later bad one stops the call before
    // anything is written.
    std::string a = File("a.jpg", "x");
    EXPECT_EQ(Send({{a, ""}, {win::ToWindowsPath((m_dir / "gone.jpg").string()), ""}}),
              (ULONG)MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_TRUE(Outbox().empty());
    EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(MailTest, MailProgramGetsAnArgumentListAndItsFailureFallsBackToTheOutbox)
{
    AfxTestHook hook;
    fs::path log = m_dir / "args.txt";
    struct Case {
        int exitCode;
        // Exit code 0 leaves the outbox empty, while 3 makes the library store the message there.
        // The outbox is not cleared between rounds, so the successful case has to come first.
        size_t outboxFiles;
    } cases[] = {{0, 0}, {3, 1}};
    std::string a = File("s p a c e.jpg", "x");
    for (const Case& c : cases) {
        // Removes the previous round's log, so its arguments cannot satisfy the checks of this
        // one.
        fs::remove(log);
        fs::path script = m_dir / "mailer";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << log.string() << "'\nexit "
                              << c.exitCode << "\n";
        // The script must be executable, or it could not be started and even the first case would
        // end in the outbox.
        fs::permissions(script, fs::perms::owner_all);
        setenv("NX_MAIL_PROGRAM", script.c_str(), 1);
        EXPECT_EQ(Send({{a, "名前.jpg"}}, 0), (ULONG)SUCCESS_SUCCESS);
        std::string args = Slurp(log);
        // The script prints one argument per line, so finding the whole path on one line shows
        // that its spaces did not split it.
        EXPECT_NE(args.find("--attach\n" + (m_dir / "files" / "s p a c e.jpg").string() + "\n"), std::string::npos)
            << args;
        EXPECT_NE(args.find("--subject\n" + win::ToUtf8("参考図の送付") + "\n"), std::string::npos);
        EXPECT_NE(args.find("site@example.com\n"), std::string::npos);
        EXPECT_EQ(Outbox().size(), c.outboxFiles) << c.exitCode;
    }
    // Without MAPI_DIALOG nothing is shown.
    EXPECT_TRUE(hook.Shown().empty());
}
