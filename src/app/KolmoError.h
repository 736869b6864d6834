#pragma once

#include <QString>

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

/// "'%s' is not a valid floating point value"; the word is kept as its bytes.
class ConversionError : public KolmoError
{
public:
    explicit ConversionError(const std::string &word)
        : KolmoError("'" + word + "' is not a valid floating point value"), m_word(word) {}
    const std::string &word() const { return m_word; }

private:
    std::string m_word;
};
