/*
 * Keeps the simulated SAP systems as one key=value text file per system, and hashes and checks
 * their dialog passwords in libsodium's Argon2id string form. format and parse are inverses. write
 * formats a system, parses the result back to validate it, then stores it atomically. load parses
 * every *.txt file of the folder in name order. parse accepts only a complete system whose hash
 * starts with $argon2id$, so logon only meets entries that verifySapPassword can check.
 */
#include "server/sap/SapSystems.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace kivo::server {

namespace {

// sodium_init runs once, on first use, and the static keeps its result; after a failure, hashing
// returns empty text and verification fails.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Exactly three ASCII digits or capital letters, e.g. DE1. parse upper-cases system_id before this
// test, so "de1" in a file also passes.
bool validSystemId(const QString &sid)
{
    if (sid.size() != 3)
        return false;
    for (const QChar c : sid)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

} // namespace

QString hashSapPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    // The encoded string carries the salt and the cost parameters, so verification needs nothing
    // but this string and the password.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifySapPassword(const QString &hash, const QString &password)
{
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

SapSystemFolder::SapSystemFolder(QString folder)
    : m_folder(std::move(folder))
{
}

QString SapSystemFolder::format(const SapSystem &s)
{
    return QStringLiteral("# Simulated SAP system of kivo-gateway\n"
                          "application_server=%1\nsystem_number=%2\nsystem_id=%3\nclient=%4\nuser=%5\n"
                          "password_hash=%6\n")
        .arg(s.applicationServer, s.systemNumber, s.systemId, s.client, s.user, s.passwordHash);
}

bool SapSystemFolder::parse(const QString &text, SapSystem &s)
{
    // Reset first so fields from an earlier use of the same object never stay in the result.
    s = {};
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A non-comment line without "=", or starting with it, makes the whole text invalid.
        // Unknown keys are ignored, and a repeated key keeps its last value.
        if (eq <= 0)
            return false;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"application_server")
            s.applicationServer = value;
        else if (key == u"system_number")
            s.systemNumber = value;
        else if (key == u"system_id")
            s.systemId = value.toUpper();
        else if (key == u"client")
            s.client = value;
        else if (key == u"user")
            s.user = value.toUpper();
        else if (key == u"password_hash")
            s.passwordHash = value;
    }
    return !s.applicationServer.isEmpty() && !s.systemNumber.isEmpty() && validSystemId(s.systemId) &&
           !s.client.isEmpty() && !s.user.isEmpty() && s.passwordHash.startsWith(u"$argon2id$");
}

QList<SapSystem> SapSystemFolder::load(QStringList *problems) const
{
    QList<SapSystem> systems;
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        SapSystem system;
        // Files over 64 KiB, unreadable files and unparsable files are skipped and only named in
        // problems.
        if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly) ||
            !parse(QString::fromUtf8(file.readAll()), system)) {
            if (problems)
                *problems << name;
            continue;
        }
        systems << system;
    }
    return systems;
}

QString SapSystemFolder::write(const SapSystem &system) const
{
    // Values are written one per line, so a line break would end the value and start another key;
    // such values are refused before formatting.
    for (const QString &value : {system.applicationServer, system.systemNumber, system.systemId,
                                 system.client, system.user, system.passwordHash})
        if (value.contains(u'\n') || value.contains(u'\r'))
            return QStringLiteral("a line break in an SAP system value");
    SapSystem check;
    // Validates exactly the text that will be stored, with the same rules load uses, so a written
    // file is always loadable.
    if (!parse(format(system), check))
        return QStringLiteral("incomplete SAP system values");
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("cannot create ") + m_folder;
    // QSaveFile writes a temporary file and renames it on commit, so a logon reading the folder
    // never sees a half-written system.
    QSaveFile file(QDir(m_folder).filePath(system.systemId + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(format(system).toUtf8());
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace kivo::server
