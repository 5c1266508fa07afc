// A stand-in for programs the photo management program starts. It appends
// its arguments to the file PD_TEST_LOG (one per line, then "--"), its own
// name (argv[0]) to PD_TEST_ARGV0 when that is set, and ends
// with the code PD_TEST_EXIT. Told PD_TEST_IMAGE, it plays the image editor:
// code 1 writes that picture over the work file (its first argument), code 2
// writes it beside the work file as a ".jpg".
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// "C:\tmp\x.jpg" -> "/tmp/x.jpg": drive C is the root of the file system.
std::string LinuxPath(std::string p)
{
    if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

void Copy(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* log = getenv("PD_TEST_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; i++) out << argv[i] << "\n";
        out << "--\n";
    }
    if (const char* name = getenv("PD_TEST_ARGV0")) std::ofstream(name, std::ios::trunc) << argv[0];
    int code = getenv("PD_TEST_EXIT") ? atoi(getenv("PD_TEST_EXIT")) : 0;
    const char* image = getenv("PD_TEST_IMAGE");
    if (image && argc > 1) {
        std::string work = LinuxPath(argv[1]);
        if (code == 1) Copy(image, work);
        if (code == 2) {
            size_t dot = work.rfind('.');
            Copy(image, (dot == std::string::npos ? work : work.substr(0, dot)) + ".jpg");
        }
    }
    return code;
}
