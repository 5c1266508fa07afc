// Mail through CIMapi over the suite's mail library: the body with one blank
// per attachment, the attachments with their display names, and the
// messages of a failed send.
#include "IMapi.h"

#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/codepage.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class MailEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("nximapi_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        setenv("NX_MAIL_OUTBOX", (m_dir / "outbox").c_str(), 1);
        // A mail program that notes its arguments, one per line.
        m_log = m_dir / "args.txt";
        fs::path script = m_dir / "mailer";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|\\n' \"$a\"; done > '" << m_log.string()
                              << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("NX_MAIL_PROGRAM", script.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("NX_MAIL_OUTBOX");
        unsetenv("NX_MAIL_PROGRAM");
        fs::remove_all(m_dir);
    }
    std::string File(const char* name)
    {
        std::ofstream(m_dir / name) << name;
        return win::ToWindowsPath((m_dir / name).string());
    }
    std::string Args()
    {
        std::ifstream in(m_log);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_dir, m_log;
};

}  // namespace

TEST_F(MailEnv, AttachmentsTakeOneBlankEachAfterTheBody)
{
    AfxTestHook hook;
    std::string a = File("a.jpg"), b = File("b.jpg");
    CIMapi mail;
    ASSERT_EQ(mail.Error(), 0u);
    EXPECT_EQ(CIMapi::HasEmail(), 1);
    mail.Text("0123456789");
    mail.Subject("件名");
    EXPECT_EQ(mail.To("site@example.com"), 1);
    EXPECT_EQ(mail.Attach(a.c_str(), "平面図.jpg"), 1);
    EXPECT_EQ(mail.Attach(b.c_str()), 1);
    EXPECT_EQ(mail.Send(), 1);
    std::string args = Args();
    EXPECT_NE(args.find("--body|\n0123456789  |\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--attach|\n" + (m_dir / "a.jpg").string() + "|\n--attach|\n" + (m_dir / "b.jpg").string()),
              std::string::npos);
    EXPECT_TRUE(hook.Shown().empty());
    // The lists are emptied by a send: a second one carries the body alone.
    EXPECT_EQ(mail.Send(), 1);
    EXPECT_EQ(Args().find("--attach"), std::string::npos);
}

TEST_F(MailEnv, FailedSendShowsTheStandardMessage)
{
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    CIMapi mail;
    mail.Attach(win::ToWindowsPath((m_dir / "missing.jpg").string()).c_str(), "x.jpg");
    EXPECT_EQ(mail.Send(), 0);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "メールの送信に失敗しました。");
    EXPECT_FALSE(fs::exists(m_log));
}

namespace {
// A mail object whose mail program answers with a given result.
ULONG g_sendResult = 0;
ULONG WINAPI AnswerSend(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG) { return g_sendResult; }
class AnsweringMail : public CIMapi {
public:
    explicit AnsweringMail(ULONG result)
    {
        g_sendResult = result;
        m_lpfnSendMail = &AnswerSend;
    }
};
}  // namespace

TEST_F(MailEnv, OnlyASentOrCancelledMailCountsAsDone)
{
    struct Case {
        ULONG result;
        int sent;
    };
    const Case cases[] = {
        {SUCCESS_SUCCESS, 1},
        {MAPI_USER_ABORT, 1},        // the user closed the compose window
        {MAPI_E_LOGIN_FAILURE, 0},   // the mail program never took the mail
        {MAPI_E_FAILURE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        AnsweringMail mail(c.result);
        EXPECT_EQ(mail.Send(), c.sent);
        EXPECT_EQ(hook.Shown().size(), c.sent ? 0u : 1u);
        if (!c.sent && !hook.Shown().empty()) {
            EXPECT_EQ(hook.Shown()[0].text, "メールの送信に失敗しました。");
        }
    }
}
