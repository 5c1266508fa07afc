// Waiting for a line that another process writes into a file: woken by the
// kernel when the file's folder changes (inotify), so that the wait ends as
// soon as the line is there and costs nothing meanwhile. Should no event
// come (a file system that reports none), the file is read again at short
// steps all the same.
#pragma once
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hostadmin_testing {

// Whether the file comes to hold that line, whole (ended by its line
// break), within the patience.
inline bool WaitForLine(const std::filesystem::path& file, const std::string& line,
                        std::chrono::milliseconds patience = std::chrono::minutes(1))
{
    auto holds = [&] {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            if (text.compare(start, end - start, line) == 0) return true;
        return false;
    };
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0) {
        std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
        inotify_add_watch(fd, dir.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
    }
    const auto until = std::chrono::steady_clock::now() + patience;
    bool found = holds();
    while (!found && std::chrono::steady_clock::now() < until) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // An event, or the step without one.
        if (fd >= 0 && poll(&p, 1, (int)std::min<long long>(left.count() + 1, 250)) > 0) {
            char events[4096];
            while (read(fd, events, sizeof events) > 0) {
            }
        } else if (fd < 0) {
            usleep(50 * 1000);
        }
        found = holds();
    }
    if (fd >= 0) close(fd);
    return found;
}

}  // namespace hostadmin_testing
