// Start types of the two services as units of the service manager: the
// unit files written and the manager's calls, through a stand-in systemctl
// that records its arguments and keeps the enabled units as files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ServerTools.h"
#include "ServiceCmd.h"
#include "win/pathmap.h"
#include "win/registry.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> LinesOf(const fs::path& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

const char kFakeManager[] = R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
[ "$1" = --user ] && shift
case "$1" in
enable)
    if [ -e "$here/refuse" ]; then echo "Failed to enable unit: Access denied" >&2; exit 1; fi
    mkdir -p "$here/enabled" && : > "$here/enabled/$2" ;;
disable) rm -f "$here/enabled/$2" ;;
is-enabled) [ "$2" = --quiet ] && shift; test -e "$here/enabled/$2"; exit $? ;;
daemon-reload) [ -e "$here/offline" ] && { echo "System has not been booted with systemd" >&2; exit 1; } ;;
esac
exit 0
)";

class ServiceUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nxservice.XXXXXX";
        m_dir = mkdtemp(tmpl);
        fs::create_directories(m_dir / "manager");
        m_manager = m_dir / "manager" / "systemctl";
        std::ofstream(m_manager) << kFakeManager;
        fs::permissions(m_manager, fs::perms::owner_all);
        // A data folder whose name the unit file must carry literally.
        m_data = m_dir / "da\"ta 5%$HOME";
        fs::create_directories(m_data);
        if (geteuid() == 0 && chown(m_data.c_str(), 65534, 65534) != 0) m_data.clear();
        m_units = m_dir / "units";
        // The server's tools as the unit names them (the unit checker wants
        // its programs to exist).
        fs::create_directories(m_dir / "pg bin");
        std::ofstream(m_dir / "pg bin" / "pg_ctl") << "#!/bin/sh\nexit 0\n";
        fs::permissions(m_dir / "pg bin" / "pg_ctl", fs::perms::owner_all);
        const char* sys = getenv("NX_SYSTEM_CONFIG_DIR");
        ASSERT_TRUE(sys && *sys) << "the tests' own settings folder is not set";
        m_ini = fs::path(sys) / "hostadmin.ini";
        Settings(m_manager.string());
        win::ResetRegistryStore();
    }
    void TearDown() override
    {
        fs::remove(m_ini);
        fs::remove_all(m_dir);
    }
    void Settings(const std::string& manager, bool withData = true)
    {
        std::ofstream ini(m_ini);
        ini << "[server]\nsystemctl=" << manager << "\nunitdir=" << m_units.string()
            << "\nbindir=" << (m_dir / "pg bin").string() << "\n";
        if (withData) ini << "datadir=" << m_data.string() << "\n";
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls = LinesOf(m_dir / "manager" / "calls");
        fs::remove(m_dir / "manager" / "calls");
        return calls;
    }
    // The manager's arguments as this user gives them.
    static std::string As(const std::string& args) { return (geteuid() == 0 ? "" : "--user ") + args; }

    fs::path m_dir, m_manager, m_data, m_units, m_ini;
};

}  // namespace

// "-auto" writes the service's unit and enables it, "-demand" disables it
// and leaves the file; the start type read back is the manager's. The
// unit's command lines carry paths with quotes, %, $ and blanks literally.
TEST_F(ServiceUnits, AutomaticServicesAreEnabledUnits)
{
    ASSERT_FALSE(m_data.empty()) << "cannot give the data folder to another owner";
    const bool root = geteuid() == 0;
    const std::string pgctl = (m_dir / "pg bin" / "pg_ctl").string();
    const std::string bin = win::ProgramFolder();
    struct Case {
        const char* service;
        const char* unit;
        std::vector<std::string> lines;   // each must be a line of the unit
    } cases[] = {
        {CServiceCmd::DatabaseServer(),
         "hostadmin-database.service",
         {"Type=forking",
          "ExecStart=\"" + pgctl + "\" \"start\" \"-D\" \"" + m_dir.string() + "/da\\\"ta 5%%$$HOME\" \"-w\" \"-t\" \"120\" \"-l\" \"" +
              m_dir.string() + "/da\\\"ta 5%%$$HOME/hostadmin-start.log\"",
          "ExecStop=\"" + pgctl + "\" \"stop\" \"-D\" \"" + m_dir.string() + "/da\\\"ta 5%%$$HOME\" \"-m\" \"fast\"",
          "PIDFile=" + m_dir.string() + "/da\"ta 5%%$HOME/postmaster.pid",
          root ? "User=nobody" : "[Service]"}},
        {CServiceCmd::Agent(),
         "hostadmin-agent.service",
         {"Type=simple", "ExecStart=\"" + bin + "/HostAgent\"", "After=network.target hostadmin-database.service",
          "Environment=\"NX_SYSTEM_CONFIG_DIR=" + std::string(getenv("NX_SYSTEM_CONFIG_DIR")) + "\"",
          "Restart=on-failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        CServiceCmd cmd({c.service});
        EXPECT_EQ(cmd.UnitName(), c.unit);
        EXPECT_FALSE(cmd.IsAutomatic());
        Calls();

        EXPECT_EQ(cmd.RunCommand("-auto"), 0);
        ASSERT_EQ(cmd.LastResult(), CServiceCmd::Done) << cmd.Error();
        fs::path unit = m_units / c.unit;
        std::vector<std::string> lines = LinesOf(unit);
        for (const std::string& want : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\n" << ReadAll(unit);
        EXPECT_NE(std::find(lines.begin(), lines.end(), root ? "WantedBy=multi-user.target" : "WantedBy=default.target"),
                  lines.end());
        EXPECT_EQ(fs::status(unit).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(Calls(), (std::vector<std::string>{As("daemon-reload"), As(std::string("enable ") + c.unit)}));
        // The manager's own checker reads the unit as it is meant.
        if (access("/usr/bin/systemd-analyze", X_OK) == 0) {
            ToolResult check = RunTool("/usr/bin/systemd-analyze", {"verify", "--man=no", "--generators=no", unit.string()});
            EXPECT_EQ(check.exitCode, 0) << check.errors;
            EXPECT_EQ(check.errors.find("rror"), std::string::npos) << check.errors;
        }
        EXPECT_TRUE(cmd.IsAutomatic());
        EXPECT_EQ(Calls(), std::vector<std::string>{As(std::string("is-enabled --quiet ") + c.unit)});

        cmd.RunCommand("-demand");
        EXPECT_EQ(cmd.LastResult(), CServiceCmd::Done) << cmd.Error();
        EXPECT_EQ(Calls(), (std::vector<std::string>{As("daemon-reload"), As(std::string("disable ") + c.unit)}));
        EXPECT_FALSE(cmd.IsAutomatic());
        EXPECT_TRUE(fs::exists(unit));
    }
    // Nothing but the two units was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_units), fs::directory_iterator()), 2);
}

// A manager that is not running still enables (read at the next boot); one
// that refuses is a failure with its words; without a manager the start
// type is kept and the result says nothing starts it; a service that is
// not set up writes nothing.
TEST_F(ServiceUnits, ManagerMissingOrRefusing)
{
    CServiceCmd agent({CServiceCmd::Agent()});
    fs::path unit = m_units / "hostadmin-agent.service";

    std::ofstream(m_dir / "manager" / "offline");
    agent.RunCommand("-auto");
    EXPECT_EQ(agent.LastResult(), CServiceCmd::Done) << agent.Error();
    EXPECT_TRUE(agent.IsAutomatic());
    agent.RunCommand("-demand");
    fs::remove(m_dir / "manager" / "offline");

    std::ofstream(m_dir / "manager" / "refuse");
    agent.RunCommand("-auto");
    EXPECT_EQ(agent.LastResult(), CServiceCmd::Failed);
    EXPECT_NE(agent.Error().find("Access denied"), std::string::npos) << agent.Error();
    EXPECT_FALSE(agent.IsAutomatic());
    fs::remove(m_dir / "manager" / "refuse");
    Calls();

    for (const std::string& manager : {(m_dir / "none" / "systemctl").string(), std::string("manager/systemctl")}) {
        SCOPED_TRACE(manager);
        Settings(manager);
        fs::remove(unit);
        agent.RunCommand("-auto");
        EXPECT_EQ(agent.LastResult(), CServiceCmd::NoServiceManager);
        EXPECT_NE(agent.Error().find("systemctl"), std::string::npos) << agent.Error();
        EXPECT_TRUE(fs::exists(unit));
        EXPECT_TRUE(agent.IsAutomatic());
        agent.RunCommand("-demand");
        EXPECT_EQ(agent.LastResult(), CServiceCmd::NoServiceManager);
        EXPECT_FALSE(agent.IsAutomatic());
    }
    EXPECT_TRUE(Calls().empty());

    Settings(m_manager.string(), false);
    CServiceCmd server({CServiceCmd::DatabaseServer()});
    server.RunCommand("-auto");
    EXPECT_EQ(server.LastResult(), CServiceCmd::NotInstalled);
    EXPECT_NE(server.Error().find("datadir"), std::string::npos) << server.Error();
    CServiceCmd other({"Spooler"});
    other.RunCommand("-auto");
    EXPECT_EQ(other.LastResult(), CServiceCmd::NotInstalled);
    EXPECT_FALSE(fs::exists(m_units / "hostadmin-database.service"));
    EXPECT_TRUE(Calls().empty());
}
