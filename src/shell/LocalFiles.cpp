#include "shell/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace kivo {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; 0 marks the five unused codes.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    return file.commit();
}

} // namespace

QByteArray toHostCodePage(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u && u != 0)
                mapped = char(0x80 + i);
        out.append(mapped);
    }
    return out;
}

QString fromHostCodePage(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] ? QChar(kHigh[b - 0x80]) : QChar(b));
    }
    return out;
}

QString ensureTmpFolder(const QString &appPath)
{
    const QString tmp = QDir(appPath).filePath(QStringLiteral("tmp"));
    return QDir().mkpath(tmp) ? tmp : QString();
}

std::optional<LogonData> loadLogonData(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists()) {
        writeOwnerOnly(filePath, {});
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines = fromHostCodePage(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 3)
        return std::nullopt;
    return LogonData{lines.at(0), lines.at(1), lines.at(2)};
}

bool saveLogonData(const QString &filePath, const LogonData &d)
{
    const QString crlf = QStringLiteral("\r\n");
    return writeOwnerOnly(filePath, toHostCodePage(d.gateway + crlf + d.client + crlf + d.email + crlf));
}

QString WebPageFiles::write(const QString &tmpFolder, const QString &command, const QString &page)
{
    // The command comes from the downloaded defaults file: it must not steer the path.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,99}$"));
    if (tmpFolder.isEmpty() || !plainName.match(command).hasMatch() || command.contains(QLatin1String("..")))
        return {};
    const QString path = QDir(tmpFolder).filePath(command + QStringLiteral(".html"));
    if (!writeOwnerOnly(path, toHostCodePage(page)))
        return {};
    if (!m_files.contains(path))
        m_files << path;
    return path;
}

void WebPageFiles::removeAll()
{
    for (const QString &path : std::as_const(m_files))
        QFile::remove(path);
    m_files.clear();
}

} // namespace kivo
