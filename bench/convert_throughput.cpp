// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// End-to-end throughput of kolmo-convert on a large raw point list.
//
// Generates a reproducible raw file (1,000,000 points, about 47 MB, by
// default), runs `kolmo-convert ncn --dxf` and then `kolmo-convert csv` on it,
// then `ncn --cad-dxf` (the drawing for CAD, alone and with --dxf, plain,
// with one layer per code, and with point blocks),
// as child processes, and reports wall time, lines per second and peak memory
// of each run. For scale it times a plain copy of the same bytes: a child that
// reads the input and writes files of the outputs' sizes the way
// kolmo-convert writes (1 MB blocks into a temporary file, early writeback,
// fdatasync, rename).
//
//   bench_convert_throughput [--points N] [--runs N] [--dir DIR]

#include "SplitMix.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Carries the figures of one child process, or of several merged, from measurement to the printed
// table. spawn() and copyBytes() each fork a child and leave the measuring to waitFor(), so a
// conversion and its plain copy are timed the same way; best() merges the repetitions and report()
// sets the two side by side. The order of the fields matters, because main() also fills one by
// position for the combined row.
struct Run
{
    double seconds = 0;      // wall time
    double cpuSeconds = 0;   // user + system time of the child
    long peakKb = 0;
    // -1 until a child has been waited for, 0 on success, otherwise the exit code, or 128 for a
    // child that did not exit by itself.
    int status = -1;
};

// Gives -1 when the file cannot be examined, so a size is only meaningful once the run that writes
// the file has succeeded.
long long fileSize(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// "P<TAB>id,east,north,elev,code" with CR LF: about 47 bytes a line.
long long generate(const std::string &path, long points)
{
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    Random random{20240611};
    static const char *const codes[] = {"KOSE", "AGAC", "DIREK", "BINA", "0", "YOL", "SINIR", "KAP"};
    for (long i = 1; i <= points; ++i) {
        const uint64_t east = 400000 + random.below(200000);
        const uint64_t north = 4400000 + random.below(200000);
        // The fraction is drawn as a whole number and padded with zeros: a draw of 57 prints as
        // .0057 in a coordinate and as .057 in an elevation. Without the padding it would read as
        // .57.
        std::fprintf(out, "P\t%ld,%llu.%04llu,%llu.%04llu,%llu.%03llu,%s\r\n", i, (unsigned long long)east,
                     (unsigned long long)random.below(10000), (unsigned long long)north,
                     (unsigned long long)random.below(10000), (unsigned long long)(100 + random.below(900)),
                     (unsigned long long)random.below(1000), codes[random.below(8)]);
    }
    // Closing flushes what stdio still buffers; the size taken next would otherwise miss the last
    // lines.
    std::fclose(out);
    return fileSize(path);
}

// Seconds on a clock that never steps back. Its zero point is arbitrary, so only differences
// between two calls mean anything.
double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Run waitFor(pid_t pid, double start)
{
    Run run;
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child. getrusage(RUSAGE_CHILDREN) would add up the
    // processor time of all children so far and keep the largest peak among them.
    if (::wait4(pid, &status, 0, &usage) < 0) {
        std::perror("wait4");
        std::exit(1);
    }
    run.seconds = now() - start;
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return run;
}

// Runs args[0] as a path, without a PATH search, and waits for it. The pointers in argv borrow
// from `args`, which outlives the exec.
Run spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, so the wall time includes starting the process as well as its work.
    const double start = now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        // Reached only if execv failed. _exit leaves without flushing the stdout buffer inherited
        // from the parent, which would print pending text twice; 127 then arrives as the run's
        // status.
        std::perror(argv[0]);
        ::_exit(127);
    }
    return waitFor(pid, start);
}

// Writes `size` bytes the way kolmo-convert writes an output.
void writeLike(const std::string &target, long long size, const std::vector<char> &block)
{
    const std::string temp = target + ".copy-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        ::_exit(2);
    long long unsynced = 0;
    for (long long left = size; left > 0;) {
        // The last block may be partial: 2.5 MB goes out as two full blocks and one half. A size
        // of zero or less skips the loop and leaves an empty file.
        const size_t n = size_t(std::min<long long>(left, (long long)block.size()));
        if (::write(fd, block.data(), n) != ssize_t(n))
            ::_exit(2);
        left -= (long long)n;
        // Every eighth 1 MB block starts writeback of the dirty pages without waiting for it,
        // which leaves less for the final fdatasync.
        if ((unsynced += (long long)n) >= (8 << 20)) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            unsynced = 0;
        }
    }
    // The order counts: the data reaches the disk before the rename puts the file under its final
    // name. The first step that fails ends the child with status 2.
    if (::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        ::_exit(2);
}

// A child that reads `input` and writes files of the given sizes.
Run copyBytes(const std::string &input, const std::vector<std::pair<std::string, long long>> &outputs)
{
    const double start = now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char> block(1 << 20, 'x');
        const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            ::_exit(2);
        ssize_t got;
        // Reads to the end of the file and drops the data; the block is reused as filler for the
        // outputs, since only their sizes matter.
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
        }
        ::close(fd);
        for (const auto &[path, size] : outputs)
            writeLike(path, size, block);
        ::_exit(got < 0 ? 2 : 0);
    }
    return waitFor(pid, start);
}

// Takes the lowest wall time and the lowest processor time separately, so they may come from
// different runs: 3.1 s (cpu 5.0) and 2.9 s (cpu 5.2) give 2.9 and 5.0. The peak is the highest
// seen. The first failed run is returned at once, with its status for the caller to check.
template <typename Once>
Run best(int runs, const Once &once)
{
    Run result;
    for (int i = 0; i < runs; ++i) {
        const Run run = once();
        if (run.status != 0)
            return run;
        if (i == 0 || run.seconds < result.seconds)
            result.seconds = run.seconds;
        if (i == 0 || run.cpuSeconds < result.cpuSeconds)
            result.cpuSeconds = run.cpuSeconds;
        result.peakKb = std::max(result.peakKb, run.peakKb);
        result.status = 0;
    }
    return result;
}

// A ratio of 2.00 means the conversion took twice as long as the copy. Peak memory is in units of
// 1024 kB, while main() prints file sizes in millions of bytes.
void report(const char *what, const Run &run, const Run &copy, long lines, long long inputBytes)
{
    std::printf("%-20s %6.3f s (cpu %5.3f s) %8.0f lines/s  peak %5.1f MB = %.2f x input  |  copy %6.3f s "
                "(cpu %5.3f s)  ratio %.2f\n",
                what, run.seconds, run.cpuSeconds, double(lines) / run.seconds, run.peakKb / 1024.0,
                run.peakKb * 1024.0 / double(inputBytes), copy.seconds, copy.cpuSeconds,
                run.seconds / copy.seconds);
}

} // namespace

int main(int argc, char **argv)
{
    long points = 1000000;
    int runs = 3;
    std::string dir = BENCH_OUTPUT_DIR;
    // Options are read in pairs, so an unknown one is skipped together with its value and a last
    // one without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--points")
            points = std::atol(argv[i + 1]);
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--dir")
            dir = argv[i + 1];
    }
    ::mkdir(dir.c_str(), 0777);
    const std::string raw = dir + "/bench.MES";
    const std::string ncn = dir + "/bench.ncn";
    const std::string dxf = dir + "/bench.dxf";
    const std::string csv = dir + "/bench.csv";
    const std::string convert = KOLMO_CONVERT_PATH;

    const double genStart = now();
    const long long rawBytes = generate(raw, points);
    std::printf("input  %s: %ld points, %.1f MB (generated in %.2f s)\n", raw.c_str(), points, rawBytes / 1e6,
                now() - genStart);

    const Run toNcn = best(runs, [&] {
        return spawn({convert, "ncn", raw, "-o", ncn, "--dxf", dxf, "--force"});
    });
    // Stops here because the csv run reads this NCN file and the copies need its size.
    if (toNcn.status != 0) {
        std::fprintf(stderr, "kolmo-convert ncn failed: %d\n", toNcn.status);
        return 1;
    }
    const long long ncnBytes = fileSize(ncn), dxfBytes = fileSize(dxf);
    const Run toCsv = best(runs, [&] { return spawn({convert, "csv", ncn, "-o", csv, "--force"}); });
    if (toCsv.status != 0) {
        std::fprintf(stderr, "kolmo-convert csv failed: %d\n", toCsv.status);
        return 1;
    }
    const long long csvBytes = fileSize(csv);

    // The drawing for CAD beside the NCN output, against the DXF of --dxf.
    const std::string cad = dir + "/bench-cad.dxf";
    const Run toCad = best(runs, [&] { return spawn({convert, "ncn", raw, "-o", ncn, "--cad-dxf", cad, "--force"}); });
    // Measured before the next run overwrites the same path, so this is the size of the plain
    // drawing, without a layer per code.
    const long long cadBytes = fileSize(cad);
    const Run toCadPerCode = best(runs, [&] {
        return spawn({convert, "ncn", raw, "-o", ncn, "--cad-dxf", cad, "--cad-layer-per-code", "--force"});
    });
    const std::string cadBlocks = dir + "/bench-cad-blocks.dxf";
    const Run toCadBlocks = best(runs, [&] {
        return spawn({convert, "ncn", raw, "-o", ncn, "--cad-dxf", cadBlocks, "--cad-blocks", "--force"});
    });
    const long long cadBlocksBytes = fileSize(cadBlocks);
    const Run toBoth = best(runs, [&] {
        return spawn({convert, "ncn", raw, "-o", ncn, "--dxf", dxf, "--cad-dxf", cad, "--force"});
    });
    // The four statuses are checked together, before any of the sizes taken above is used.
    if (toCad.status != 0 || toCadPerCode.status != 0 || toCadBlocks.status != 0 || toBoth.status != 0) {
        std::fprintf(stderr, "kolmo-convert ncn --cad-dxf failed\n");
        return 1;
    }
    std::printf("output ncn %.1f MB, dxf %.1f MB, csv %.1f MB, cad dxf %.1f MB, with blocks %.1f MB\n",
                ncnBytes / 1e6, dxfBytes / 1e6, csvBytes / 1e6, cadBytes / 1e6, cadBlocksBytes / 1e6);

    const std::string copyA = dir + "/copy-a", copyB = dir + "/copy-b";
    const Run copyNcn = best(runs, [&] { return copyBytes(raw, {{copyA, ncnBytes}, {copyB, dxfBytes}}); });
    // Reads the NCN file, not the raw one, because that is the input of the csv conversion.
    const Run copyCsv = best(runs, [&] { return copyBytes(ncn, {{copyA, csvBytes}}); });
    const Run copyCad = best(runs, [&] { return copyBytes(raw, {{copyA, ncnBytes}, {copyB, cadBytes}}); });
    const Run copyCadBlocks = best(runs, [&] { return copyBytes(raw, {{copyA, ncnBytes}, {copyB, cadBlocksBytes}}); });
    ::unlink(copyA.c_str());
    ::unlink(copyB.c_str());

    std::printf("best of %d runs:\n", runs);
    report("ncn --dxf", toNcn, copyNcn, points, rawBytes);
    report("csv", toCsv, copyCsv, points, rawBytes);
    report("ncn --cad-dxf", toCad, copyCad, points, rawBytes);
    report("  + layer per code", toCadPerCode, copyCad, points, rawBytes);
    report("ncn --cad-dxf --cad-blocks", toCadBlocks, copyCadBlocks, points, rawBytes);
    report("ncn --dxf --cad-dxf", toBoth, copyCad, points, rawBytes);
    // The two commands run one after the other, so their times add up, while the peak is the
    // larger of the two. The copy's peak stays 0 because report() does not print it.
    report("ncn --dxf, then csv",
           Run{toNcn.seconds + toCsv.seconds, toNcn.cpuSeconds + toCsv.cpuSeconds, std::max(toNcn.peakKb, toCsv.peakKb), 0},
           Run{copyNcn.seconds + copyCsv.seconds, copyNcn.cpuSeconds + copyCsv.cpuSeconds, 0, 0}, points, rawBytes);
    return 0;
}
