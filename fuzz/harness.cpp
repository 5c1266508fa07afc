/*
 * Gives the harnesses one scratch folder per process, made on first use, where inputs and fixtures
 * become real files for readers that take a path. A planted secret and the searches for its text
 * show when a reader took in a file it must not. Failures end in abort, so they count as crashes.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {
std::string MakeScratch() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz.XXXXXX";
  if (!mkdtemp(&pattern[0])) {
    perror("fuzz: mkdtemp");
    abort();
  }
  return pattern;
}

struct Scratch {
  std::string dir = MakeScratch();
  ~Scratch() {
    // The error code keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
}  // namespace

const std::string& ScratchDir() {
  // Built on the first call and destroyed at normal exit; abort skips the destructor, so the
  // folder then stays behind.
  static Scratch s;
  return s.dir;
}

std::string WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  // The name may contain a subfolder, which must already exist.
  std::string path = ScratchDir() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    perror("fuzz: cannot write the input file");
    abort();
  }
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  return path;
}

void WriteScratchFile(const std::string& name, const std::string& text) {
  std::ofstream(ScratchDir() + "/" + name, std::ios::binary) << text;
}

namespace {
const char kSecret[] = "7fd3f09de2215c17";  // the text of the secret file
constexpr size_t kSecretSize = sizeof kSecret - 1;

uint64_t Fnv(const char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ (unsigned char)p[i]) * 1099511628211ull;
  return h;
}
}  // namespace

void PlantSecret() { WriteScratchFile("secret.txt", kSecret); }

bool HoldsSecret(const char* text, size_t size) {
  static const uint64_t secret = Fnv(kSecret, kSecretSize);
  // Adding on the left avoids unsigned wrap-around: with a 16-byte secret, 20 bytes give starts 0
  // to 4, and under 16 give none.
  for (size_t i = 0; i + kSecretSize <= size; ++i)
    if (Fnv(text + i, kSecretSize) == secret) return true;
  return false;
}

void CheckCopiedFiles(const std::string& dir, size_t maxSize) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Does not follow links, so a link is refused below even if its target is a regular file.
    std::filesystem::file_status st = it->symlink_status(ec);
    if (ec) Fail("an entry of the copies' folder vanished");
    if (std::filesystem::is_directory(st)) continue;
    if (!std::filesystem::is_regular_file(st)) Fail("a copy that is no regular file (a link, FIFO or device)");
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes;
    // One byte beyond the limit is enough to detect an oversized file without reading it whole.
    bytes.resize(maxSize + 1);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > maxSize) Fail("a copy larger than any file the harness planted");
    if (HoldsSecret(bytes.data(), bytes.size())) Fail("a file from outside its folder was copied");
  }
}

void Fail(const char* what) {
  fprintf(stderr, "fuzz: %s\n", what);
  abort();
}

std::string SourcePath(const std::string& relative) {
  const char* root = getenv("SUITE_SOURCE_DIR");
  if (!root || !*root) Fail("SUITE_SOURCE_DIR is not set (the test command and ./dev fuzz set it)");
  return std::string(root) + "/" + relative;
}

}  // namespace fuzz
