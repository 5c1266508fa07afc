// Every benchmark says how busy the machine was while it ran: the load
// average as it started and as it ended, and whether that counts as loaded
// (more than a quarter of the processors busy), so that a figure taken
// under load is not read as a regression. Linked into every benchmark
// program by the benchmarks' build file.
#include <unistd.h>

#include <cstdio>

namespace {

// The one-minute load average, -1 when it cannot be read.
double LoadAverage()
{
    double one = -1;
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf", &one) != 1) one = -1;
        fclose(f);
    }
    return one;
}

struct LoadReport {
    double start = LoadAverage();
    ~LoadReport()
    {
        double end = LoadAverage();
        long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        if (start < 0 || end < 0 || cpus <= 0) return;
        bool loaded = start > cpus / 4.0 || end > cpus / 4.0;
        printf("load: %.2f at start, %.2f at end, %ld processors: %s\n", start, end, cpus,
               loaded ? "LOADED, figures may be slower than on a quiet machine" : "quiet");
        fflush(stdout);
    }
} s_load;

}  // namespace
