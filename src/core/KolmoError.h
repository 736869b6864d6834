// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>
#include <QStringDecoder>

#include <stdexcept>
#include <string>
#include <utility>

/// The one error type of the core. Its message is the exact text that the
/// error box shows (UTF-8); the windows catch it at their edge.
class KolmoError : public std::runtime_error
{
public:
    explicit KolmoError(const std::string &message) : std::runtime_error(message) {}
    explicit KolmoError(const QString &message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

/// "'%s' is not a valid floating point value"; the word is kept as its bytes,
/// and the message shows it decoded from the ANSI code page (Windows-1254).
/// A word longer than QuotedWordLimit bytes is quoted cut to that many, marked
/// by an ellipsis and followed by its length: "'1234…' (104857600 bytes) is not …".
class ConversionError : public KolmoError
{
public:
    static constexpr size_t QuotedWordLimit = 100;

    explicit ConversionError(std::string word) : KolmoError(messageFor(word)), m_word(std::move(word)) {}
    const std::string &word() const { return m_word; }

private:
    static std::string messageFor(const std::string &word)
    {
        const char *const tail = " is not a valid floating point value";
        if (word.size() <= QuotedWordLimit)
            return "'" + ansiToUtf8(word.data(), word.size()) + "'" + tail;
        return "'" + ansiToUtf8(word.data(), QuotedWordLimit) + "\u2026' (" + std::to_string(word.size()) + " bytes)"
               + tail;
    }

    static std::string ansiToUtf8(const char *bytes, size_t size)
    {
        const QByteArrayView view(bytes, qsizetype(size));
        QStringDecoder decoder("windows-1254");
        const QString text = decoder.isValid() ? QString(decoder(view)) : QString::fromLatin1(view);
        return text.toStdString();
    }

    std::string m_word;
};
