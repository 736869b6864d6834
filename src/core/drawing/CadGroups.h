// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>

#include <string_view>

// The group lines of the drawing for CAD (R12 DXF, code page ANSI_1254),
// each line ended by CR LF. Every unit that appends entities to the drawing
// writes through these, so that no value breaks a reader: numbers are always
// finite, texts always valid Windows-1254 without control sequences.

/// Longest text value R12 readers take, in bytes.
inline constexpr qsizetype CadMaxTextBytes = 255;

/// A group: the code right-aligned in three characters, then the value as given.
void appendCadGroup(QByteArray &out, int code, std::string_view value);
/// An integer group.
void appendCadInt(QByteArray &out, int code, int value);
/// A real group: the shortest text that reads back to the same double.
/// Throws KolmoError for a value that is not finite.
void appendCadReal(QByteArray &out, int code, double value);
/// Three real groups: x under `code`, y under code + 10, z under code + 20.
void appendCadPoint3(QByteArray &out, int code, double x, double y, double z);
/// A text group whose value every reader shows as exactly the characters of
/// `text` (Windows-1254 bytes): see cadTextValue.
void appendCadText(QByteArray &out, int code, std::string_view text);

/// The DXF value of a text (Windows-1254 bytes) shown as it stands:
/// - a control character (below 32, and 127) in caret notation: "^" and the
///   character XOR 64 (a tab is "^I");
/// - a caret as "^ ";
/// - a percent sign followed by another one is followed by "%%o%%o", an empty
///   overline that readers drop, so that no "%%c", "%%d", "%%p", "%%u", "%%o",
///   "%%k" or "%%%" of the text is read as a symbol or a switch;
/// - a byte the code page leaves undefined (81 8D 8E 8F 90 9D 9E, hex) as "?";
/// - every other byte as it is.
/// The value is cut before the first character that would take it past
/// CadMaxTextBytes; `shown`, if given, receives the number of characters kept.
QByteArray cadTextValue(std::string_view text, qsizetype *shown = nullptr);

/// The number of characters of `text` a text group shows (the cut applied).
qsizetype cadShownLength(std::string_view text);
