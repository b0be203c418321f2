/*
 * Reads and writes single document values: flags from true/false words or integers, written as -1
 * or 0; texts flattened to one line; Base64 lines from one pass of the shared encoder, decoded
 * strictly; and lines joined with CR LF.
 */
#include "src/format/DocumentValues.h"

#include "src/format/Encoders.h"

#include <QByteArray>
#include <QRegularExpression>

namespace kivo::format {

std::optional<bool> readFlag(const QString &text)
{
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // An empty text fails this conversion and gives no value.
    const qlonglong number = text.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return number != 0;
}

QString writeFlag(bool value)
{
    // The -1 reads back as true in readFlag, since any non-zero number counts as true.
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString oneLine(const QString &value)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QString result = value;
    return result.replace(lineBreak, QStringLiteral(" "));
}

QString encodeBase64Line(const QString &text)
{
    // Level 0 means one toBase64 pass over the UTF-8 bytes, so "hi" becomes "aGk=".
    return encodeBase64Passes(text, 0);
}

// Stricter than the shared decoder on purpose: a line that is not Base64 marks the
// document as damaged instead of decoding to noise.
std::optional<QString> decodeBase64Line(const QString &line)
{
    // toLatin1 turns characters outside Latin-1 into "?", which is not Base64, so such lines give
    // no value.
    auto decoded = QByteArray::fromBase64Encoding(line.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace kivo::format
