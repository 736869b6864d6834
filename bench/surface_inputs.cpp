// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The surface of the drawing for CAD on careless inputs, through
// kolmo-convert as a child process:
//
//   random   1,000,000 points at random positions over 2 km × 2 km with
//            random elevations between 800 and 900 m, contours at 1 m
//   zeros    a 100,000-point survey of a hill (800 to 870 m) in which every
//            tenth point has the elevation 0 (not measured), contours at 1 m
//   clean    the same survey without the zeros, for scale
//
// Reports the exit status, processor time (user + system of the child),
// peak resident memory, the drawing's size and the first line of the
// standard error. The child runs under an address-space limit (default
// 6 GB) so that a run that would take the machine's memory fails instead.
//
//   bench_surface_inputs [--convert PATH] [--dir DIR] [--limit-gb N] [--only NAME] [--extra OPTION]
//
// --extra passes one more option to kolmo-convert (--cad-leave-out-suspicious
// takes the random file past its suspicious points to the work estimate).

#include "SplitMix.h"

#include <cmath>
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

void writeFile(const std::string &path, int count, bool random, bool zeros)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    Random rng{random ? 11u : 7u};
    for (int i = 0; i < count; ++i) {
        const double e = rng.uniform(0, 2000), n = rng.uniform(0, 2000);
        double z;
        if (random) {
            z = rng.uniform(800, 900);
        } else {
            const double r2 = ((e - 900) * (e - 900) + (n - 1100) * (n - 1100)) / (450.0 * 450.0);
            z = 800 + 0.01 * e + 50 * std::exp(-r2) + 2 * std::sin(e / 70) * std::cos(n / 90);
            if (zeros && i % 10 == 9)
                z = 0;
        }
        std::fprintf(f, "P\t%d,%.3f,%.3f,%.3f,ZEMIN\r\n", i + 1, 500000 + e, 4400000 + n, z);
    }
    std::fclose(f);
}

long long fileSize(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

void run(const std::string &convert, const std::string &dir, const char *name, double limitGb, const std::string &extra)
{
    const std::string input = dir + "/" + name + ".MES", ncn = dir + "/" + name + ".ncn",
                      cad = dir + "/" + name + "-cad.dxf", err = dir + "/" + name + ".err";
    ::unlink(ncn.c_str());
    ::unlink(cad.c_str());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlim_t limit = rlim_t(limitGb * 1024 * 1024 * 1024);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        if (extra.empty())
            ::execl(convert.c_str(), convert.c_str(), "ncn", input.c_str(), "-o", ncn.c_str(), "--cad-dxf", cad.c_str(),
                    "--cad-contours", "1", "--force", static_cast<char *>(nullptr));
        else
            ::execl(convert.c_str(), convert.c_str(), "ncn", input.c_str(), "-o", ncn.c_str(), "--cad-dxf", cad.c_str(),
                    "--cad-contours", "1", "--force", extra.c_str(), static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                       + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    char line[400] = "";
    if (FILE *f = std::fopen(err.c_str(), "rb")) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = 0;
        std::fclose(f);
    }
    line[std::strcspn(line, "\n")] = 0;
    std::printf("%-7s exit %d  %8.2f s processor  %8.1f MB peak  drawing %10.1f MB\n        %s\n", name,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), cpu, double(usage.ru_maxrss) / 1024.0,
                double(fileSize(cad)) / 1e6, line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    std::string convert = KOLMO_CONVERT_PATH, dir = BENCH_OUTPUT_DIR, only, extra;
    double limitGb = 6;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--convert") == 0)
            convert = argv[i + 1];
        else if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[i + 1];
        else if (std::strcmp(argv[i], "--limit-gb") == 0)
            limitGb = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--extra") == 0)
            extra = argv[i + 1];
    }
    ::mkdir(dir.c_str(), 0755);
    std::printf("%s\n", convert.c_str());
    const struct
    {
        const char *name;
        int count;
        bool random, zeros;
    } inputs[] = {{"random", 1000000, true, false}, {"zeros", 100000, false, true}, {"clean", 100000, false, false}};
    for (const auto &in : inputs) {
        if (!only.empty() && only != in.name)
            continue;
        const std::string input = dir + "/" + in.name + ".MES";
        if (fileSize(input) <= 0)
            writeFile(input, in.count, in.random, in.zeros);
        run(convert, dir, in.name, limitGb, extra);
    }
    return 0;
}
