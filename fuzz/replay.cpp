// Replays saved inputs through a harness without a fuzzing engine, as the
// test suite does with every kept reproducer.
//
//   fuzz_<target> [--pending REASON] FILE|FOLDER...
//
// Each input runs under a time limit and an address-space limit, so an input
// that hangs or asks for gigabytes fails the run instead of stalling the
// machine. A single allocation past a few hundred megabytes stops the run
// (a small file must not ask for that much, even when the memory would never
// be touched), and so does a run whose memory peaked past that. --pending marks a reproducer whose fix is not in yet: nothing is
// run and the test reports itself skipped (exit code 77).
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {
const char* g_current = "";
size_t g_allocationLimit = 0;  // bytes; 0 until main has read the settings

[[noreturn]] void TooLarge(size_t size) {
  char msg[160];
  int n = snprintf(msg, sizeof msg, "replay: an allocation of %zu MB (limit %zu MB) on ", size >> 20,
                   g_allocationLimit >> 20);
  (void)!write(2, msg, (size_t)n);
  (void)!write(2, g_current, strlen(g_current));
  (void)!write(2, "\n", 1);
  abort();
}

void OnAlarm(int) {
  const char msg[] = "replay: time limit exceeded on ";
  (void)!write(2, msg, sizeof msg - 1);
  (void)!write(2, g_current, strlen(g_current));
  (void)!write(2, "\n", 1);
  _exit(124);
}

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* v = getenv(name);
  return v && *v ? strtoul(v, nullptr, 10) : fallback;
}

void Collect(const std::string& path, std::vector<std::string>& out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    exit(2);
  }
  if (!S_ISDIR(st.st_mode)) {
    out.push_back(path);
    return;
  }
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(path + "/" + e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) Collect(n, out);
}
}  // namespace

// The allocator, with the limit on single allocations in front of it.
extern "C" void* malloc(size_t size) {
  if (g_allocationLimit && size > g_allocationLimit) TooLarge(size);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  if (g_allocationLimit && size && count > g_allocationLimit / size) TooLarge(count * size);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
  if (g_allocationLimit && size > g_allocationLimit) TooLarge(size);
  return __libc_realloc(p, size);
}
extern "C" void free(void* p) { __libc_free(p); }

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--pending") == 0 && i + 1 < argc) {
      printf("SKIPPED: reproducer waits for its fix: %s\n", argv[i + 1]);
      return 77;
    }
    Collect(argv[i], inputs);
  }
  if (inputs.empty()) {
    fprintf(stderr, "usage: %s [--pending REASON] FILE|FOLDER...\n", argv[0]);
    return 2;
  }
  // Limits per process: a few seconds per input, and an address space that
  // leaves room for the libraries but not for runaway allocations.
  const unsigned seconds = (unsigned)EnvNumber("FUZZ_REPLAY_SECONDS", 10);
  const unsigned long megabytes = EnvNumber("FUZZ_REPLAY_MAX_MB", 2048);
  const unsigned long peakLimit = EnvNumber("FUZZ_REPLAY_PEAK_MB", 256);
  g_allocationLimit = (size_t)EnvNumber("FUZZ_REPLAY_ALLOCATION_MB", 512) << 20;
  if (megabytes) {
    rlimit lim{megabytes << 20, megabytes << 20};
    setrlimit(RLIMIT_AS, &lim);
  }
  signal(SIGALRM, OnAlarm);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const std::string& path : inputs) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    g_current = path.c_str();
    alarm(seconds);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    alarm(0);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const unsigned long peak = (unsigned long)usage.ru_maxrss / 1024;
  if (peakLimit && peak > peakLimit) {
    fprintf(stderr, "replay: memory peaked at %lu MB (limit %lu MB)\n", peak, peakLimit);
    return 1;
  }
  printf("replayed %zu input(s), peak memory %lu MB\n", inputs.size(), peak);
  return 0;
}
