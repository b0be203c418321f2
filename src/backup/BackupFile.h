#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Backup files: one encoded transfer text per program, named after the program.
namespace kivo::backup {

inline const QString kBackupExtension = QStringLiteral("abap");

// A file name for an object name that every common file system accepts and that maps back
// to the name: letters, digits, "_", "-" and "$" stay, every other character (the "/" of a
// namespace, ".", blanks, ":" ...) becomes "%" and the two upper-case hexadecimal digits of
// each of its UTF-8 bytes, and a name that Windows reserves for a device (CON, NUL, COM1 ...)
// gets its first letter escaped. `extension` (without dot) is appended after a ".".
// Empty when the name is empty or its file name would exceed 200 characters.
QString safeFileName(const QString &name, const QString &extension);
// The name a safe file name stands for: the extension (any letter case) is removed and every
// "%XX" escape is decoded. Names written by older tools, without escapes, map to themselves.
QString nameFromSafeFileName(const QString &fileName, const QString &extension);

// The same mapping for a folder name (no extension); empty when safeFileName would be.
QString safeFolderName(const QString &name);

// "ZPROG.abap", "%2FABC%2FPROG.abap".
QString backupFileName(const QString &programName);
QString programNameFromBackupFile(const QString &fileName);

// The file content: the trimmed transfer text through the host code page, six-bit encoded
// at level 0, as one line followed by CR LF. Empty text gives an empty file.
QByteArray encodeBackupFile(const QString &transferText);
// The transfer text; characters outside the six-bit alphabet (the line end) are skipped.
QString decodeBackupFile(QByteArrayView content);
// The same as UTF-8 bytes, as the decoder produces them, without a detour through UTF-16.
QByteArray decodeBackupFileBytes(QByteArrayView content);

struct FileResult
{
    QString path;  // the file written or read
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

// Writes the whole content or nothing: a temporary file in the same folder, flushed to disk,
// then renamed over `path`. A stopped or crashed writer never leaves a half file behind.
FileResult writeFileAtomically(const QString &path, const QByteArray &content);

// Writes the program's backup file into `folder` (which must exist), replacing an earlier
// one. The file name comes from safeFileName, and the result is checked to lie directly in
// `folder`, so no program name can write anywhere else.
FileResult writeBackupFile(const QString &folder, const QString &programName, const QString &transferText);

struct ReadResult
{
    QString text;
    QString error;

    bool ok() const { return error.isEmpty(); }
};
// The decoded transfer text of a backup file; an empty file gives empty text.
ReadResult readBackupFile(const QString &path);

} // namespace kivo::backup
