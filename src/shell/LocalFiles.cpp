/*
 * Handles the local files: the tmp folder, the logon file of three CR LF lines in code page 1252,
 * and the generated menu pages. WebPageFiles writes those pages and remembers their paths so
 * removeAll can delete them. Every write goes through writeOwnerOnlyFile.
 */
#include "src/shell/LocalFiles.h"

#include "src/format/Codepage1252.h"
#include "src/format/Sections.h"
#include "src/util/LocalTextFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kivo {

QString ensureTmpFolder(const QString &appPath)
{
    const QString tmp = QDir(appPath).filePath(QStringLiteral("tmp"));
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(tmp) ? tmp : QString();
}

std::optional<LogonData> loadLogonData(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists()) {
        // A missing file is created empty so it exists at the next start. This call still answers
        // nullopt.
        writeOwnerOnlyFile(filePath, {});
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = format::splitLines(format::fromCodepage1252(file.readAll()));
    // An empty or short file gives nullopt. Lines past the third are ignored.
    if (lines.size() < 3)
        return std::nullopt;
    return LogonData{lines.at(0), lines.at(1), lines.at(2)};
}

bool saveLogonData(const QString &filePath, const LogonData &d)
{
    const QString crlf = QStringLiteral("\r\n");
    // Each of the three values ends with CR LF, including the e-mail.
    return writeOwnerOnlyFile(filePath,
                              format::toCodepage1252(d.gateway + crlf + d.client + crlf + d.email + crlf));
}

QString WebPageFiles::write(const QString &tmpFolder, const QString &command, const QString &page)
{
    // The command comes from the downloaded defaults file: it must not steer the path.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,99}$"));
    // The name must be 1 to 100 characters of letters, digits, '_', '.' and '-', must not start
    // with a dot, and must not contain "..". So "SAP_CONNECTION" becomes tmp/SAP_CONNECTION.html,
    // while "../x" gives an empty path.
    if (tmpFolder.isEmpty() || !plainName.match(command).hasMatch() || command.contains(QLatin1String("..")))
        return {};
    const QString path = QDir(tmpFolder).filePath(command + QStringLiteral(".html"));
    if (!writeOwnerOnlyFile(path, format::toCodepage1252(page)))
        return {};
    // A path written twice is recorded once.
    if (!m_files.contains(path))
        m_files << path;
    return path;
}

void WebPageFiles::removeAll()
{
    // The result of each removal is ignored, and the list is cleared anyway.
    for (const QString &path : std::as_const(m_files))
        QFile::remove(path);
    m_files.clear();
}

} // namespace kivo
