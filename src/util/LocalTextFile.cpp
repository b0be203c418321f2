/*
 * Converts local document copies between text and bytes and writes them to disk. Encoding always
 * puts a byte-order mark before the UTF-8 bytes; decoding lets a leading mark pick the decoder and
 * otherwise hands the bytes to the code-page 1252 routine.
 */
#include "src/util/LocalTextFile.h"

#include "src/format/Codepage1252.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace kivo {

QByteArray encodeLocalText(const QString &text)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString decodeLocalText(const QByteArray &bytes)
{
    QStringConverter::Encoding encoding;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        encoding = QStringConverter::Utf8;
    else if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else
        return format::fromCodepage1252(bytes);
    // The decoder drops the mark itself.
    QStringDecoder decoder(encoding);
    return decoder(bytes);
}

bool writeOwnerOnlyFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    // Only commit() replaces the target, so a failed write leaves the old file in place.
    return file.commit();
}

} // namespace kivo
