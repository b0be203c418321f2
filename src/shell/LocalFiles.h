#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kivo {

// gvPath + "tmp" (created when missing). Empty when it cannot be created.
QString ensureTmpFolder(const QString &appPath);

// The local logon file tmp/default.cfg: gateway host, client and e-mail, one per line.
// Never the password.
struct LogonData
{
    QString gateway;
    QString client;
    QString email;
};
// Creates the file empty when it is missing; nullopt unless it holds at least three lines.
std::optional<LogonData> loadLogonData(const QString &filePath);
bool saveLogonData(const QString &filePath, const LogonData &data);

// Generated menu pages carry the signed-in password, so they are readable by the owner only
// and are removed at sign-out and at exit. Remembers what it wrote.
class WebPageFiles
{
public:
    ~WebPageFiles() { removeAll(); }

    // Writes tmp/<command>.html (replacing an older one). Empty path when the command is not
    // a plain file name or the file cannot be written.
    QString write(const QString &tmpFolder, const QString &command, const QString &page);
    void removeAll();
    QStringList files() const { return m_files; }

private:
    QStringList m_files;
};

} // namespace kivo
