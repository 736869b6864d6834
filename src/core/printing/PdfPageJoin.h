// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <functional>

class QFile;
class QIODevice;

// A page too large to hold in memory while it is drawn is written as a run
// of hidden pages, each a part of the drawing; joining them gives back the
// one page, its content the parts' streams in order, copied as they are.

/// Writes to `output` the PDF document in `input` (read from its start) with
/// all its pages joined into the first: that page shows every page's content
/// in turn, each part's graphics state kept to itself, with the resources of
/// all. Returns false, the output left incomplete, as soon as `stop` answers
/// true. Throws KolmoError with the reason when the input is not a PDF
/// document, two pages give one resource name different meanings, or the
/// output cannot be written.
bool joinPdfPages(QFile &input, QIODevice &output, const std::function<bool()> &stop = {});
