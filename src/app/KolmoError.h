#pragma once

#include <QString>
#include <QStringDecoder>

#include <stdexcept>
#include <string>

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
class ConversionError : public KolmoError
{
public:
    explicit ConversionError(const std::string &word)
        : KolmoError("'" + ansiToUtf8(word) + "' is not a valid floating point value"), m_word(word) {}
    const std::string &word() const { return m_word; }

private:
    static std::string ansiToUtf8(const std::string &bytes)
    {
        const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
        QStringDecoder decoder("windows-1254");
        const QString text = decoder.isValid() ? QString(decoder(view)) : QString::fromLatin1(view);
        return text.toStdString();
    }

    std::string m_word;
};
