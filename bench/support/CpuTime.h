// Processor time (user and system) of this process and of the programs it
// has waited for, so that a benchmark on a shared machine can give, beside
// its wall-clock figures, what each side spent on the processor: the wait
// for a busy processor counts in the one and not in the other.
#pragma once

#include <sys/resource.h>

#include <cstdio>

namespace bench {

inline double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + (double)u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// This process's processor time so far.
inline double CpuSelf() { return CpuSeconds(RUSAGE_SELF); }
// The processor time of every child process waited for so far.
inline double CpuChildren() { return CpuSeconds(RUSAGE_CHILDREN); }

// The processor time a piece of work takes in this process (ours) or in the
// programs it starts and waits for (a reference); seconds.
template <class F>
double CpuOf(F&& work, bool children = false)
{
    const double t0 = children ? CpuChildren() : CpuSelf();
    work();
    return (children ? CpuChildren() : CpuSelf()) - t0;
}

// The line under a comparison that gives both sides' processor time.
inline void CpuLine(const char* what, double ours, const char* reference, double theirs)
{
    printf("  %-38s processor time %7.3f s   %-8s %7.3f s   ratio %5.2f\n", what, ours, reference, theirs,
           theirs > 0 ? ours / theirs : 0.0);
}

}  // namespace bench
