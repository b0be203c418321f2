/*
 * Stores workbench documents as files under a root folder, with one folder per object kind and a
 * side file per object that records the account that first stored it. Every operation first goes
 * through resolve, which checks the folder, client and file name, builds the paths and turns any
 * refusal into the reply text. Listing and ownership checks read only a document's head, up to its
 * attribute section, and parse it with summarizeDocument. upload and remove hold m_writeMutex
 * while they read the recorded creator and write or delete, so two changes to an object through
 * one Repository do not interleave.
 */
#include "server/store/Repository.h"

#include "server/auth/AccountStore.h"
#include "server/core/AtomicFile.h"
#include "server/core/Framing.h"
#include "src/format/Encoders.h"
#include "src/format/StrictSplit.h"

#include <QDir>
#include <QFile>

namespace kivo::server {

namespace {

// Reports through *found whether the file could be opened, and returns the whole content decoded
// as UTF-8, or an empty string when it could not.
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
    // The head is at most 64 lines. When no line holds the closing tag, the first 64 lines are
    // returned; when the file cannot be opened, the loop does not run and the result is empty.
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

// The start of a document in memory, through its attribute section.
QString headOf(QByteArrayView document)
{
    constexpr int kMaxHeadLines = 64;
    // end is the byte offset just past the lines taken so far; it ends up covering the closing-tag
    // line itself.
    qsizetype end = 0;
    for (int i = 0; i < kMaxHeadLines && end < document.size(); ++i) {
        const qsizetype lineEnd = document.indexOf('\n', end);
        // The last line may have no newline, and then it runs to the end of the document. For
        // example, "a\n[END-ATTRIBUTES]\nbody" takes "a\n" (end 2), then the 17-byte tag line (end
        // 19), and returns the first 19 bytes.
        const qsizetype next = lineEnd < 0 ? document.size() : lineEnd + 1;
        const bool closing = document.sliced(end, next - end).indexOf("[END-ATTRIBUTES]") >= 0;
        end = next;
        if (closing)
            break;
    }
    return QString::fromUtf8(document.first(end));
}

// The record name starts with ".", which isSafePlainFileName refuses, so list skips record files
// and no request can name one as an object.
const QString kCreatorRecordPrefix = QStringLiteral(".creator-");

} // namespace

Repository::Repository(QString root)
    : m_root(std::move(root))
{
}

// Thirteen fields ending in "~": No, File Name and Kind, then the eight attribute columns, then
// End. Column six, Password, is attribute index 2, and Created By is index 4.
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
    // The client is upper-cased, so "acme" and "ACME" reach the same private folder. A public path
    // does not use the client at all.
    return m_root + QLatin1Char('/') + client.toUpper() + QStringLiteral("/private/") + kind.folder;
}

Repository::Target Repository::resolve(Location location, const QString &client, const QString &folderText,
                                       const QString &fileName) const
{
    // The checks run in a fixed order: folder, client, then file name. The client is checked for
    // public requests too.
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
    // A null name asks for the folder only, as list does. An empty but non-null name goes on to
    // the name check and fails its 1-to-64 length rule.
    if (fileName.isNull())
        return target;
    if (!isValidObjectFileName(fileName, *kind)) {
        target.error = errorText(QStringLiteral("bad file name (letters, digits, \"_\", \".\", \"-\", "
                                                "at most 64, ending with \"%1\")")
                                     .arg(kind->extension));
        return target;
    }
    // The validated name holds no slash, so the file path stays inside the folder.
    target.filePath = target.folderPath + QLatin1Char('/') + fileName;
    return target;
}

QString Repository::list(Location location, const QString &client, const QString &folderText) const
{
    const Target target = resolve(location, client, folderText, QString());
    if (!target.error.isEmpty())
        return target.error;

    QString reply = listHeader() + QStringLiteral("\r\n");
    // Files come back sorted by name, and rows are numbered from 1 over the files that are kept,
    // so a skipped stray leaves no gap in the numbering.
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
        // When the document's first line is not a "[TAG]", the row falls back to the folder's kind
        // tag.
        const QString kind = summary.kindTag.isEmpty() ? target.kind.kindTag : summary.kindTag;
        QStringList fields = {QString::number(++row), name, QLatin1Char('[') + kind + QLatin1Char(']')};
        fields += summary.attributes;
        // The closing tag and a final empty field make each row end in "~", as the header does.
        fields << QStringLiteral("[END-") + kind + QLatin1Char(']') << QString();
        // Quoted as the workbench's strict split reads it back, whatever the description holds.
        reply += format::joinStrict(fields, u'~') + QStringLiteral("\r\n");
    }
    return reply;
}

// For example, ".../sql/source/report.sql" gives ".../sql/source/.creator-report.sql". The record
// sits beside the object, in the same folder.
QString Repository::creatorRecordPath(const Target &target)
{
    const qsizetype slash = target.filePath.lastIndexOf(QLatin1Char('/'));
    return target.filePath.left(slash + 1) + kCreatorRecordPrefix + target.filePath.mid(slash + 1);
}

QString Repository::creatorOf(const Target &target, bool *exists) const
{
    bool found = false;
    const QString head = readHead(target.filePath, &found);
    *exists = found;
    if (!found)
        return {}; // a record left without its object names nobody
    bool recorded = false;
    // trimmed drops the newline that upload writes after the email. A record, when present, wins
    // over the document's own created-by line.
    const QString creator = readText(creatorRecordPath(target), &recorded).trimmed();
    if (recorded)
        return creator;
    // Objects stored before the store kept records: their own line is all there is.
    return summarizeDocument(head).createdBy().trimmed();
}

QString Repository::check(Location location, const QString &client, const QString &folderText,
                          const QString &fileName) const
{
    const Target target = resolve(location, client, folderText, fileName);
    if (!target.error.isEmpty())
        return target.error;
    bool exists = false;
    const QString creator = creatorOf(target, &exists);
    if (!exists)
        return QStringLiteral("File not found~~~");
    return format::joinStrict({QStringLiteral("File exist"), fileName, creator, QString()}, u'~');
}

QByteArray Repository::downloadBytes(Location location, const QString &client, const QString &folderText,
                                     const QString &fileName) const
{
    const Target target = resolve(location, client, folderText, fileName);
    // A refused request answers with its error text in place of the document bytes. A missing or
    // unreadable file answers with empty bytes.
    if (!target.error.isEmpty())
        return target.error.toUtf8();
    QFile file(target.filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Repository::download(Location location, const QString &client, const QString &folderText,
                             const QString &fileName) const
{
    return QString::fromUtf8(downloadBytes(location, client, folderText, fileName));
}

QString Repository::upload(Location location, const QString &client, const QString &folderText,
                           const QString &fileName, const QString &documentText, const Actor &actor)
{
    // The temporary UTF-8 array lives until the end of the full expression, so the view stays
    // valid for the whole call.
    return upload(location, client, folderText, fileName, QByteArrayView(documentText.toUtf8()), actor);
}

QString Repository::upload(Location location, const QString &client, const QString &folderText,
                           const QString &fileName, QByteArrayView document, const Actor &actor)
{
    // Everything that needs only the request is checked before the lock is taken: target,
    // publisher right, emptiness, UTF-8 and the creator the document names.
    const Target target = resolve(location, client, folderText, fileName);
    if (!target.error.isEmpty())
        return target.error;
    if (location == Location::Public && !actor.publisher)
        return errorText(QStringLiteral("only the publisher saves objects in the public location"));
    if (document.trimmed().isEmpty())
        return errorText(QStringLiteral("the document is empty"));
    if (!format::isWellFormedUtf8(document))
        return errorText(QStringLiteral("the document is not UTF-8 text"));
    const QString named = summarizeDocument(headOf(document)).createdBy().trimmed();

    std::lock_guard lock(m_writeMutex);
    bool exists = false;
    const QString recorded = creatorOf(target, &exists);
    // A creator recorded for an existing object binds the replacement; for example, an object
    // stored by a@x is refused to b@x. An existing object with no recorded creator can be replaced
    // by any actor who got this far.
    if (exists && !recorded.isEmpty() && !sameEmail(recorded, actor.email))
        return errorText(
            QStringLiteral("%1 was created by %2; only its creator may replace it").arg(fileName, recorded));
    // For a new object, the uploader becomes the creator.
    const QString creator = exists && !recorded.isEmpty() ? recorded : actor.email;
    // The document's created-by line may be blank, but otherwise it must name the creator. A new
    // object whose text names c@x, uploaded by a@x, is refused before anything is written.
    if (!named.isEmpty() && !sameEmail(named, creator))
        return errorText(QStringLiteral("the document names %1 as its creator, but %2 is the creator of %3")
                             .arg(named, creator, fileName));
    QString error;
    // The record goes first: a document never stands without one.
    bool recordOk = true;
    // An existing record is never rewritten. One is written only for a new object, or for an old
    // object that has none, and then it holds the creator found above.
    if (!exists || !QFile::exists(creatorRecordPath(target)))
        recordOk = writeFileAtomically(creatorRecordPath(target), creator.toUtf8() + '\n', 0600, &error);
    // When the record cannot be written, the document is not written either, and the reply is the
    // same error.
    if (!recordOk || !writeFileAtomically(target.filePath, document, 0600, &error))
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

    // The lock keeps the creator check and the deletion together, so an upload through the same
    // Repository cannot slip between them.
    std::lock_guard lock(m_writeMutex);
    bool exists = false;
    const QString creator = creatorOf(target, &exists);
    if (!exists)
        return QStringLiteral("File not found");
    // An object with no recorded creator may be deleted by any actor who passed the publisher
    // check.
    if (!creator.isEmpty() && !sameEmail(creator, actor.email))
        return errorText(
            QStringLiteral("%1 was created by %2; only its creator may delete it").arg(fileName, creator));
    if (!QFile::remove(target.filePath))
        return errorText(QStringLiteral("the object could not be deleted"));
    // The record goes only after the document is gone, so a document is not left standing without
    // its record. The outcome of this removal does not change the reply.
    QFile::remove(creatorRecordPath(target));
    return QStringLiteral("succeed");
}

} // namespace kivo::server
