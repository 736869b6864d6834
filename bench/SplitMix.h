// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <cstdint>

/// splitmix64: the same sequence on every compiler and library, unlike the
/// std distributions, so a benchmark's made-up input is the same everywhere.
struct Random
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// A whole number in [0, n).
    uint64_t below(uint64_t n) { return next() % n; }
    /// A number in [low, high) with 53 random bits.
    double uniform(double low, double high) { return low + (high - low) * double(next() >> 11) / 9007199254740992.0; }
};
