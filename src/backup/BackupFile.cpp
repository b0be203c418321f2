/*
 * Maps program names to file names and back, and reads and writes the encoded backup files.
 * safeFileName escapes a name byte by byte into a file name, nameFromSafeFileName undoes it, and
 * the backup and folder variants fix the extension. writeBackupFile builds the path from that
 * mapping, encodes the trimmed text and hands it to writeFileAtomically, whose QSaveFile replaces
 * the target only on commit. readBackupFile decodes a whole file back to text.
 */
#include "src/backup/BackupFile.h"

#include "src/format/Encoders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kivo::backup {

namespace {

// Limit on the whole file name, extension included; an escaped byte takes three characters, so
// names with many escaped bytes reach it sooner.
constexpr qsizetype kMaxFileNameLength = 200;

bool keptAsIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '$';
}

// Windows refuses these as file names whatever the extension.
bool isDeviceName(const QString &name)
{
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    const QString upper = name.toUpper();
    if (fixed.contains(upper))
        return true;
    // Matches COM1 to COM9 and LPT1 to LPT9; COM0 and longer names such as COM10 are not matched.
    return upper.size() == 4 && (upper.startsWith(u"COM") || upper.startsWith(u"LPT")) &&
           upper.at(3) >= u'1' && upper.at(3) <= u'9';
}

QString escapeByte(unsigned char byte)
{
    // The whole result is upper-cased, so byte 0x2f becomes "%2F".
    return QStringLiteral("%%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString safeFileName(const QString &name, const QString &extension)
{
    if (name.isEmpty())
        return {};
    const QByteArray bytes = name.toUtf8();
    QString base;
    // Works on UTF-8 bytes, so a non-ASCII character becomes several escapes: "Ä" gives "%C3%84".
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // Only the first byte of a device name is escaped, which is enough to change the name:
        // "CON" becomes "%43ON".
        const bool escapeDevice = i == 0 && isDeviceName(name);
        if (keptAsIs(c) && !escapeDevice)
            base += QLatin1Char(c);
        else
            base += escapeByte(static_cast<unsigned char>(c));
    }
    const QString fileName = base + u'.' + extension;
    return fileName.size() > kMaxFileNameLength ? QString() : fileName;
}

QString safeFolderName(const QString &name)
{
    // An empty or too long name gives an empty string here, and chopping it leaves it empty.
    QString folder = safeFileName(name, QString());
    folder.chop(1); // the "." before the empty extension
    return folder;
}

QString nameFromSafeFileName(const QString &fileName, const QString &extension)
{
    QString base = fileName;
    const QString suffix = u'.' + extension;
    // The extension is matched in any letter case, so "ZPROG.ABAP" gives "ZPROG"; a name without
    // it is decoded whole.
    if (base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    const auto isEscape = [&base](qsizetype i) {
        // A "%" counts as an escape only with two hex digits after it; any other "%" is kept as a
        // literal character.
        return base.at(i) == u'%' && i + 2 < base.size() && hexValue(base.at(i + 1)) >= 0 &&
               hexValue(base.at(i + 2)) >= 0;
    };
    QByteArray bytes;
    qsizetype i = 0;
    while (i < base.size()) {
        if (isEscape(i)) {
            bytes += char(hexValue(base.at(i + 1)) * 16 + hexValue(base.at(i + 2)));
            i += 3;
            continue;
        }
        const qsizetype start = i;
        while (i < base.size() && !isEscape(i))
            ++i;
        // Runs between escapes are added as UTF-8 and the byte array is decoded once at the end,
        // so multi-byte escapes such as "%C3%84" rejoin into one character.
        bytes += QStringView(base).sliced(start, i - start).toUtf8();
    }
    return QString::fromUtf8(bytes);
}

QString backupFileName(const QString &programName)
{
    return safeFileName(programName, kBackupExtension);
}

QString programNameFromBackupFile(const QString &fileName)
{
    return nameFromSafeFileName(fileName, kBackupExtension);
}

QByteArray encodeBackupFile(const QString &transferText)
{
    const QString text = transferText.trimmed();
    if (text.isEmpty())
        return {};
    // Trimmed text that is empty gives an empty array rather than an encoded line.
    return format::encodeSixBit(text, 0).toLatin1() + "\r\n";
}

QString decodeBackupFile(QByteArrayView content)
{
    return QString::fromUtf8(decodeBackupFileBytes(content));
}

QByteArray decodeBackupFileBytes(QByteArrayView content)
{
    return format::decodeSixBitBytes(content, 0);
}

FileResult writeFileAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {path, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    // A short write and a failed commit both return the error; an uncommitted QSaveFile discards
    // its temporary file, leaving any earlier file at path as it was.
    if (file.write(content) != content.size() || !file.commit())
        return {path, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    return {path, {}};
}

FileResult writeBackupFile(const QString &folder, const QString &programName, const QString &transferText)
{
    const QString fileName = backupFileName(programName);
    if (fileName.isEmpty())
        return {{}, QStringLiteral("No backup file name for the program name \"%1\"").arg(programName)};
    const QDir dir(folder);
    const QString path = dir.filePath(fileName);
    // The escaping leaves no separator and no "..", so this only guards against a change of
    // the mapping ever letting a name climb out of the chosen folder.
    if (QFileInfo(path).absoluteDir() != QDir(dir.absolutePath()))
        return {{}, QStringLiteral("The program name \"%1\" leads out of %2").arg(programName, folder)};
    return writeFileAtomically(QDir::toNativeSeparators(path), encodeBackupFile(transferText));
}

ReadResult readBackupFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    // Only a failure to open is reported; the content is decoded as read.
    return {decodeBackupFile(file.readAll()), {}};
}

} // namespace kivo::backup
