// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Timed program: reads of a 2 MB settings file, and a crowd of writer
// processes on one file.
//
//   bench_settings_store [processes writes-per-process]   (default 12 60)
//
// Prints median times of reads and of a write on two 2 MB files (many
// sections; one section with many values), then runs the writers, each its own
// process, and counts the writes that failed or did not survive.

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <time.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Times SettingsStore on generated files in a temporary directory, then forks writers that store
// numbers in one shared file. The parent waits for the children before it reads that file back.
// Failed writes reach it through the exit statuses, lost ones through the values it cannot find,
// and the program returns 0 only if both counts are 0.
const QString Config = QStringLiteral("Tasko\\Kolmo\\Config");

QByteArray settingsFile(int sections, int valuesPerSection)
{
    QByteArray out = "; Kolmo settings of the current user\n";
    for (int s = 0; s < sections; ++s) {
        out += "\n[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Section" + QByteArray::number(s) + "]\n";
        // The doubled escapes put two backslashes into the file for each one in the path, and the
        // read of Section0 expects single ones back.
        for (int v = 0; v < valuesPerSection; ++v)
            out += "\"Value" + QByteArray::number(v) + "\"=\"C:\\\\data\\\\survey\\\\" + QByteArray::number(v)
                + ".ncn\"\n";
    }
    // The Config section comes last, behind the generated sections, so the read of "alay" concerns
    // the end of the file.
    out += "\n[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n\"alay\"=\"1\"\n";
    return out;
}

/// Median milliseconds of `op`, by the wall clock and by this thread's processor time.
template <typename Op>
std::pair<double, double> medianMs(int runs, Op op)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        timespec before{}, after{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        QElapsedTimer timer;
        timer.start();
        op();
        wall.push_back(timer.nsecsElapsed() / 1e6);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        cpu.push_back((after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6);
    }
    // Each list is sorted by itself, so the two medians may come from different runs. With 15 runs
    // the middle is index 7, with 5 it is index 2; runs must be at least 1.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void expect(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "wrong value read\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Both arguments must be given to count; with only one, both defaults stay.
    const int processes = argc > 2 ? std::atoi(argv[1]) : 12;
    const int perProcess = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;

    struct Shape
    {
        const char *name;
        // Both shapes hold 50,000 generated values, so they differ in how these are spread over
        // sections. Section0 needs at least 50 values, because the timed read asks for number 49.
        int sections, values;
    } shapes[] = {{"many sections", 1000, 50}, {"one large section", 1, 50000}};
    for (const Shape &shape : shapes) {
        const QString path = dir.filePath(QStringLiteral("read.reg"));
        const QByteArray bytes = settingsFile(shape.sections, shape.values);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        // Closing flushes what QFile still buffers, so the store finds the complete file.
        file.close();
        SettingsStore store(path);
        // The fallback 0 differs from the stored 1, so a value that isn't found ends the program
        // instead of passing as read.
        const auto other = medianMs(15, [&] { expect(store.ReadNumber(Config, QStringLiteral("alay"), 0) == 1); });
        const auto own = medianMs(15, [&] {
            // The file spells the name "Value49", so this check also needs lookups that ignore
            // case.
            expect(store.ReadText(QStringLiteral("Tasko\\Kolmo\\Section0"), QStringLiteral("value49"), QString())
                   == QStringLiteral("C:\\data\\survey\\49.ncn"));
        });
        const auto write = medianMs(5, [&] { store.WriteNumber(Config, QStringLiteral("renk1"), 2); });
        std::printf("%s, %.2f MB file (median ms, wall / processor):\n"
                    "  ReadText of a small section after it   %6.1f / %6.1f\n"
                    "  ReadText in the file's first section   %6.1f / %6.1f\n"
                    "  WriteText (whole file read and written) %6.1f / %6.1f\n",
                    shape.name, bytes.size() / 1e6, other.first, other.second, own.first, own.second,
                    write.first, write.second);
    }

    const QString path = dir.filePath(QStringLiteral("crowd.reg"));
    QElapsedTimer timer;
    timer.start();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid < 0)
            return 1;
        if (pid == 0) {
            int failures = 0;
            // Each child makes its own store after the fork, so the writers share the file but no
            // object in memory.
            SettingsStore store(path);
            for (int i = 0; i < perProcess; ++i) {
                try {
                    // The names carry the process and write numbers, as in p3_7 with the value 7.
                    // No writer replaces another's value, so a missing one was lost.
                    store.WriteNumber(Config, QStringLiteral("p%1_%2").arg(p).arg(i), i);
                } catch (const KolmoError &e) {
                    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
                    ++failures;
                }
            }
            // _exit skips the flush of stdio, which could print again the parent's output copied
            // by the fork. An exit status keeps only 8 bits, so 256 failures would read as 0; the
            // cap of 100 prevents that.
            _exit(std::min(failures, 100));
        }
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status, so its whole share of writes counts as
        // failed.
        failed += WIFEXITED(status) ? WEXITSTATUS(status) : perProcess;
    }
    const double seconds = timer.elapsed() / 1000.0;
    SettingsStore store(path);
    // Written values start at 0, so the fallback -1 can't match one, and both missing and wrong
    // values count as lost.
    int lost = 0;
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < perProcess; ++i)
            lost += store.ReadNumber(Config, QStringLiteral("p%1_%2").arg(p).arg(i), -1) == i ? 0 : 1;
    std::printf("writers: %d processes x %d writes in %.1f s, %d reported failed, %d missing\n", processes,
                perProcess, seconds, failed, lost);
    return failed == 0 && lost == 0 ? 0 : 1;
}
