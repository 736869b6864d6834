// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// The made-up surveys the benchmarks run on: one generator, the site and the
// form of the lines given as parameters. The same site, count and form give
// the same bytes on every run, so the figures of two runs compare.

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

/// Where the points lie and how they are numbered and coded.
enum class SurveySite {
    /// 3 km × 2 km from (500000, 4200000); the elevation wanders from 120 m
    /// by up to ±0.5 m a point, kept within 80–180 m; numbers 1..N; codes
    /// YOL, BINA and AGAC in turn; coordinates to the millimetre.
    Rolling,
    /// The same site with each point's northing drawn before its easting
    /// (other points, as the plan-print and view benchmarks have always had).
    RollingNorthFirst,
    /// About 168 km × 168 km from (400000, 4400000), elevations 800–866 m;
    /// the numbers a permutation of 1..N, so that sorting has work to do;
    /// every 50th code in Turkish letters, the others KOSE; coordinates to
    /// a tenth of a millimetre.
    Shuffled,
    /// 180 m × 260 m from (500000, 4200000), so that all of it fits one A4
    /// page at 1:1000; elevations 100–166 m; numbers 1..N; codes as Shuffled.
    OnePage,
    /// 2 km × 2 km from (500000, 4200000) at random positions: a hill of
    /// 60 m over a floor sloping gently to the east; numbers 1..N, no codes.
    Hill,
};

/// How each point is written.
enum class SurveyLines {
    Raw,    ///< "P<TAB>number,east,north,elevation,code", as the instrument lists them
    Ncn,    ///< the fixed-column NCN record
    Words,  ///< "number east north elevation code", one blank between (no code: four words)
};

/// The points of a made-up survey, one after another.
class MadeUpSurvey
{
public:
    struct Point
    {
        long number = 0;
        double east = 0;
        double north = 0;
        double elev = 0;
        const char *code = "";
        int decimals = 3;   ///< of the easting and northing in a raw line
    };

    MadeUpSurvey(SurveySite site, long points) : m_site(site), m_points(points)
    {
        if (site == SurveySite::Hill)
            m_rng.seed(7);
    }

    /// The next point; the i-th call gives point i (from 0).
    Point next()
    {
        const long i = m_index++;
        Point p;
        switch (m_site) {
        case SurveySite::Rolling:
        case SurveySite::RollingNorthFirst: {
            std::uniform_real_distribution<double> east(500000, 503000), north(4200000, 4202000), dz(-0.5, 0.5);
            m_z = std::min(180.0, std::max(80.0, m_z + dz(m_rng)));
            if (m_site == SurveySite::Rolling) {
                p.east = east(m_rng);
                p.north = north(m_rng);
            } else {
                p.north = north(m_rng);
                p.east = east(m_rng);
            }
            p.number = i + 1;
            p.elev = m_z;
            p.code = i % 3 == 0 ? "YOL" : i % 3 == 1 ? "BINA" : "AGAC";
            break;
        }
        case SurveySite::Shuffled:
        case SurveySite::OnePage:
            m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
            if (m_site == SurveySite::Shuffled) {
                p.number = long((uint64_t(i) * 7919u) % uint64_t(m_points)) + 1;
                p.east = 400000 + double(m_state >> 40) / 100.0;
                p.north = 4400000 + double((m_state >> 16) & 0xFFFFFF) / 100.0;
                p.elev = 800 + double(m_state & 0xFFFF) / 1000.0;
            } else {
                p.number = i + 1;
                p.east = 500000 + double(m_state >> 44) / 1048576.0 * 180.0;
                p.north = 4200000 + double((m_state >> 20) & 0xFFFFF) / 1048576.0 * 260.0;
                p.elev = 100 + double(m_state & 0xFFFF) / 1000.0;
            }
            p.code = i % 50 == 0 ? "K\xDE\xD0\xFD" : "KOSE";
            p.decimals = 4;
            break;
        case SurveySite::Hill: {
            std::uniform_real_distribution<double> u(0, 2000);
            const double e = u(m_rng), n = u(m_rng);
            p.number = i + 1;
            p.east = 500000 + e;
            p.north = 4200000 + n;
            p.elev = 100 + 0.01 * e + 60 * std::exp(-((e - 900) * (e - 900) + (n - 1100) * (n - 1100)) / 202500.0);
            break;
        }
        }
        return p;
    }

    /// Appends the point in `form` to `out`, without a line end.
    static void append(QByteArray &out, const Point &p, SurveyLines form)
    {
        char line[192];
        int size = 0;
        switch (form) {
        case SurveyLines::Raw:
            size = std::snprintf(line, sizeof line, "P\t%ld,%.*f,%.*f,%.3f,%s", p.number, p.decimals, p.east,
                                 p.decimals, p.north, p.elev, p.code);
            break;
        case SurveyLines::Ncn:
            size = std::snprintf(line, sizeof line, "%10ld%12.3f%12.3f%10.3f 0 \"%s\" \"\" \"\"", p.number, p.east,
                                 p.north, p.elev, p.code);
            break;
        case SurveyLines::Words:
            size = std::snprintf(line, sizeof line, *p.code ? "%ld %.3f %.3f %.3f %s" : "%ld %.3f %.3f %.3f",
                                 p.number, p.east, p.north, p.elev, p.code);
            break;
        }
        out.append(line, std::min(size, int(sizeof line) - 1));
    }

private:
    SurveySite m_site;
    long m_points;
    long m_index = 0;
    std::mt19937 m_rng{42};
    double m_z = 120;
    uint64_t m_state = 12345;
};

/// The survey's lines, without line ends.
inline QByteArrayList surveyLines(SurveySite site, long points, SurveyLines form)
{
    QByteArrayList out;
    out.reserve(qsizetype(points));
    MadeUpSurvey survey(site, points);
    for (long i = 0; i < points; ++i) {
        QByteArray line;
        MadeUpSurvey::append(line, survey.next(), form);
        out << line;
    }
    return out;
}

/// Writes the survey to `path` in `form`, CR LF after each line.
inline void writeSurvey(const QString &path, SurveySite site, long points, SurveyLines form = SurveyLines::Raw)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    MadeUpSurvey survey(site, points);
    QByteArray chunk;
    for (long i = 0; i < points; ++i) {
        MadeUpSurvey::append(chunk, survey.next(), form);
        chunk.append("\r\n");
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}
