#include "server/store/Repository.h"

#include "server/core/AtomicFile.h"
#include "server/core/Framing.h"

#include <QDir>
#include <QFile>

namespace kivo::server {

namespace {

QString readText(const QString &path, bool *found)
{
    QFile file(path);
    *found = file.open(QIODevice::ReadOnly);
    return *found ? QString::fromUtf8(file.readAll()) : QString();
}

// The start of a stored document, through its attribute section: enough for the list, the
// check and the creator rules without reading whole sources.
QString readHead(const QString &path, bool *found)
{
    constexpr int kMaxHeadLines = 64;
    QFile file(path);
    *found = file.open(QIODevice::ReadOnly);
    QByteArray head;
    for (int i = 0; *found && i < kMaxHeadLines && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine();
        head += line;
        if (line.contains("[END-ATTRIBUTES]"))
            break;
    }
    return QString::fromUtf8(head);
}

bool sameEmail(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Repository::Repository(QString root)
    : m_root(std::move(root))
{
}

const QString &Repository::listHeader()
{
    static const QString header = QStringLiteral("No~File Name~Kind~Group~Description~Password~Protect~"
                                                 "Created By~Created Date~Changed By~Changed Date~End~");
    return header;
}

QString Repository::folderPath(Location location, const QString &client, const FolderKind &kind) const
{
    if (location == Location::Public)
        return m_root + QStringLiteral("/public/") + kind.folder;
    return m_root + QLatin1Char('/') + client.toUpper() + QStringLiteral("/private/") + kind.folder;
}

Repository::Target Repository::resolve(Location location, const QString &client, const QString &folderText,
                                       const QString &fileName) const
{
    Target target;
    const auto kind = folderFromText(folderText);
    if (!kind) {
        target.error = errorText(QStringLiteral("unknown folder"));
        return target;
    }
    if (!isValidClientName(client)) {
        target.error = errorText(QStringLiteral("bad client name"));
        return target;
    }
    target.kind = *kind;
    target.folderPath = folderPath(location, client, *kind);
    if (fileName.isNull())
        return target;
    if (!isValidObjectFileName(fileName, *kind)) {
        target.error = errorText(QStringLiteral("bad file name (letters, digits, \"_\", \".\", \"-\", "
                                                "at most 64, ending with \"%1\")")
                                     .arg(kind->extension));
        return target;
    }
    target.filePath = target.folderPath + QLatin1Char('/') + fileName;
    return target;
}

QString Repository::list(Location location, const QString &client, const QString &folderText) const
{
    const Target target = resolve(location, client, folderText, QString());
    if (!target.error.isEmpty())
        return target.error;

    QString reply = listHeader() + QStringLiteral("\r\n");
    const QStringList names = QDir(target.folderPath).entryList(QDir::Files, QDir::Name);
    int row = 0;
    for (const QString &name : names) {
        if (!isValidObjectFileName(name, target.kind))
            continue; // temporary files and strays
        bool found = false;
        const QString text = readHead(target.folderPath + QLatin1Char('/') + name, &found);
        if (!found)
            continue; // deleted meanwhile
        DocumentSummary summary = summarizeDocument(text);
        summary.attributes[2].clear(); // the object password never leaves the store
        const QString kind = summary.kindTag.isEmpty() ? target.kind.kindTag : summary.kindTag;
        reply += QString::number(++row) + QLatin1Char('~') + name + QStringLiteral("~[") + kind +
                 QStringLiteral("]~") + summary.attributes.join(QLatin1Char('~')) + QStringLiteral("~[END-") +
                 kind + QStringLiteral("]~\r\n");
    }
    return reply;
}

QString Repository::check(Location location, const QString &client, const QString &folderText,
                          const QString &fileName) const
{
    const Target target = resolve(location, client, folderText, fileName);
    if (!target.error.isEmpty())
        return target.error;
    bool found = false;
    const QString text = readHead(target.filePath, &found);
    if (!found)
        return QStringLiteral("File not found~~~");
    return QStringLiteral("File exist~") + fileName + QLatin1Char('~') + summarizeDocument(text).createdBy() +
           QLatin1Char('~');
}

QString Repository::download(Location location, const QString &client, const QString &folderText,
                             const QString &fileName) const
{
    const Target target = resolve(location, client, folderText, fileName);
    if (!target.error.isEmpty())
        return target.error;
    bool found = false;
    return readText(target.filePath, &found);
}

QString Repository::upload(Location location, const QString &client, const QString &folderText,
                           const QString &fileName, const QString &documentText, const Actor &actor)
{
    const Target target = resolve(location, client, folderText, fileName);
    if (!target.error.isEmpty())
        return target.error;
    if (location == Location::Public && !actor.publisher)
        return errorText(QStringLiteral("only the publisher saves objects in the public location"));
    if (documentText.trimmed().isEmpty())
        return errorText(QStringLiteral("the document is empty"));

    std::lock_guard lock(m_writeMutex);
    bool found = false;
    const QString stored = readHead(target.filePath, &found);
    if (found) {
        const QString creator = summarizeDocument(stored).createdBy();
        if (!creator.isEmpty() && !sameEmail(creator, actor.email))
            return errorText(QStringLiteral("%1 was created by %2; only its creator may replace it")
                                 .arg(fileName, creator));
    }
    QString error;
    if (!writeFileAtomically(target.filePath, documentText.toUtf8(), 0600, &error))
        return errorText(QStringLiteral("the object could not be saved"));
    return QStringLiteral("File saved : ") + fileName;
}

QString Repository::remove(Location location, const QString &client, const QString &folderText,
                           const QString &fileName, const Actor &actor)
{
    const Target target = resolve(location, client, folderText, fileName);
    if (!target.error.isEmpty())
        return target.error;
    if (location == Location::Public && !actor.publisher)
        return errorText(QStringLiteral("only the publisher deletes objects in the public location"));

    std::lock_guard lock(m_writeMutex);
    bool found = false;
    const QString stored = readHead(target.filePath, &found);
    if (!found)
        return QStringLiteral("File not found");
    const QString creator = summarizeDocument(stored).createdBy();
    if (!creator.isEmpty() && !sameEmail(creator, actor.email))
        return errorText(QStringLiteral("%1 was created by %2; only its creator may delete it")
                             .arg(fileName, creator));
    if (!QFile::remove(target.filePath))
        return errorText(QStringLiteral("the object could not be deleted"));
    return QStringLiteral("succeed");
}

} // namespace kivo::server
