// test-run PROGRAM [ARGS...]
//
// Runs one test process in folders of its own, so that tests run in parallel
// never meet in each other's registry hives, profiles, named objects (those
// of every session too), runtime files, temporary files or home folder: a
// test that counts or cleans what it finds there sees only its own. Child
// processes inherit the folders, so cross-process cases still meet. The
// folders are removed when the test ends; the exit status is the test's (128
// plus the signal's number when a signal ended it).
//
// A program rather than a script: it runs before every one of thousands of
// test processes, and a shell with its mkdir, mktemp, chmod and rm cost as
// much as a short test.
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* Env(const char* name)
{
    const char* v = getenv(name);
    return v && *v ? v : nullptr;
}

// mkdir -p: every missing folder of the path; errors are left to what follows.
void MakePath(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos) break;
    }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: test-run PROGRAM [ARGS...]\n");
        return 99;
    }
    std::string base = Env("XDG_RUNTIME_DIR") ? Env("XDG_RUNTIME_DIR") : "/tmp";
    // A build folder whose path holds a space or letters outside ASCII keeps
    // the tests' own folders in a hidden folder of the user's under /tmp:
    // many tests join such a folder, as the file system gives it (UTF-8), to
    // names of the suite (code page 932). The programs, libraries and data
    // of the build stay where they are.
    bool plain = true;
    for (unsigned char c : base) plain = plain && c > ' ' && c < 0x80;
    if (!plain) {
        base = "/tmp/.suite-tests-" + std::to_string((unsigned long)getuid());
        mkdir(base.c_str(), 0700);
        struct stat st;
        if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077)) {
            fprintf(stderr, "test-run: %s is not a private folder of this user\n", base.c_str());
            return 99;
        }
    }
    MakePath(base);
    std::string dir = base + "/t.XXXXXX";
    if (!mkdtemp(&dir[0])) {
        fprintf(stderr, "test-run: cannot make a folder in %s: %s\n", base.c_str(), strerror(errno));
        return 99;
    }
    for (const char* sub : {"run", "config", "data", "system", "tmp", "home"})
        if (mkdir((dir + "/" + sub).c_str(), 0777) != 0) {
            fprintf(stderr, "test-run: cannot make %s/%s: %s\n", dir.c_str(), sub, strerror(errno));
            return 99;
        }
    chmod((dir + "/run").c_str(), 0700);
    // Caches (fonts, shaders) stay shared: they only make later runs faster.
    if (!Env("XDG_CACHE_HOME")) setenv("XDG_CACHE_HOME", ((Env("HOME") ? Env("HOME") : "/tmp") + std::string("/.cache")).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("NX_SYSTEM_CONFIG_DIR", (dir + "/system").c_str(), 1);
    setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    // No test reaches the machine's service manager: services switched to
    // start at boot are written here, and there is no systemctl unless a test
    // names one.
    setenv("NX_SERVICE_UNIT_DIR", (dir + "/units").c_str(), 1);
    setenv("NX_SYSTEMCTL", "", 1);
    setenv("NX_GLOBAL_OBJECT_DIR", (dir + "/global").c_str(), 1);
    // Writes are not flushed to the disk (libtest-nosync.so beside this
    // program): waiting for the disk is no part of what a test checks.
    // The loader splits its preload list at spaces and colons, with no way
    // to quote them: a build folder whose path holds one is reached through
    // a link in a private folder of its own, removed with the test's.
    char self[PATH_MAX];
    std::string linkDir;
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string lib = std::string(self, (size_t)n);
        lib = lib.substr(0, lib.rfind('/') + 1) + "libtest-nosync.so";
        if (access(lib.c_str(), R_OK) == 0 && lib.find_first_of(" :\t") != std::string::npos) {
            std::string link = "/tmp/test-nosync.XXXXXX";
            if (mkdtemp(&link[0])) {
                linkDir = link;
                link += "/libtest-nosync.so";
            }
            lib = !linkDir.empty() && symlink(lib.c_str(), link.c_str()) == 0 ? link : std::string();
        }
        if (!lib.empty() && access(lib.c_str(), R_OK) == 0) {
            const char* old = Env("LD_PRELOAD");
            setenv("LD_PRELOAD", (old ? lib + ":" + old : lib).c_str(), 1);
        }
    }

    int rc = 127;
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        int err = errno;
        fprintf(stderr, "test-run: %s: %s\n", argv[1], strerror(err));
        _exit(err == ENOENT ? 127 : 126);
    }
    if (pid > 0) {
        int status = 0;
        pid_t ended;
        while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        rc = ended != pid             ? 1
             : WIFEXITED(status)   ? WEXITSTATUS(status)
             : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                   : 1;
    } else {
        fprintf(stderr, "test-run: cannot start %s: %s\n", argv[1], strerror(errno));
    }
    nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (!linkDir.empty()) nftw(linkDir.c_str(), RemoveEntry, 4, FTW_DEPTH | FTW_PHYS);
    return rc;
}
