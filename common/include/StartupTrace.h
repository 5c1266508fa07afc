// Start-up steps for timing a program's start from outside: when the
// environment setting SUITE_STARTUP_TRACE names a file, every step appends a
// line "<step> <seconds on the monotonic clock> <processor seconds of the
// process so far>" to it. Without the setting a
// step costs one test of a flag read once.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

inline void StartupStep(const char* step) {
  static const char* file = [] {
    const char* f = std::getenv("SUITE_STARTUP_TRACE");
    return f && *f ? f : nullptr;
  }();
  if (!file) return;
  timespec ts, cpu;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  if (FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%s %.6f %.6f\n", step, ts.tv_sec + ts.tv_nsec / 1e9, cpu.tv_sec + cpu.tv_nsec / 1e9);
    std::fclose(out);
  }
}
