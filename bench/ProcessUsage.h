// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Processor time and peak memory of the benchmark's own process, for the
// window benchmarks that time a user's action until the program is idle.

#include <sys/resource.h>

/// Highest resident memory of the process so far, in kilobytes.
inline long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Highest resident memory of the process so far, in megabytes.
inline double peakMegabytes() { return double(peakKb()) / 1024.0; }

/// User and system time of the process in seconds: on a busy machine the
/// wall time also counts the waits for a processor.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
