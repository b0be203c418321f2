#include "server/sql/ConnectionPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSet>

namespace kivo::server {

namespace {

using Pair = QPair<QString, QString>; // keyword as written, value without braces

const QStringList kSqliteDrivers = {QStringLiteral("SQLite3")};
const QStringList kPostgresDrivers = {QStringLiteral("PostgreSQL ANSI"),
                                      QStringLiteral("PostgreSQL Unicode")};

// Keywords that only tune the driver. Everything else (DSN, FILEDSN, SAVEFILE, TraceFile,
// LoadExt, pqopt, ssl key files …) can point the driver at other files, other services or
// other code, so it is refused rather than passed on.
const QSet<QString> kSqliteKeys = {
    QStringLiteral("DRIVER"),     QStringLiteral("DATABASE"),   QStringLiteral("TIMEOUT"),
    QStringLiteral("STEPAPI"),    QStringLiteral("SYNCPRAGMA"), QStringLiteral("NOTXN"),
    QStringLiteral("NOCREAT"),    QStringLiteral("NOWCHAR"),    QStringLiteral("LONGNAMES"),
    QStringLiteral("SHORTNAMES"), QStringLiteral("FKSUPPORT"),  QStringLiteral("BIGINT"),
    QStringLiteral("JDCONV"),     QStringLiteral("JOURNALMODE")};
const QSet<QString> kPostgresKeys = {QStringLiteral("DRIVER"),
                                     QStringLiteral("SERVER"),
                                     QStringLiteral("SERVERNAME"),
                                     QStringLiteral("PORT"),
                                     QStringLiteral("DATABASE"),
                                     QStringLiteral("UID"),
                                     QStringLiteral("USERNAME"),
                                     QStringLiteral("PWD"),
                                     QStringLiteral("PASSWORD"),
                                     QStringLiteral("SSLMODE"),
                                     QStringLiteral("READONLY"),
                                     QStringLiteral("BOOLSASCHAR"),
                                     QStringLiteral("TEXTASLONGVARCHAR"),
                                     QStringLiteral("MAXVARCHARSIZE"),
                                     QStringLiteral("MAXLONGVARCHARSIZE"),
                                     QStringLiteral("USEDECLAREFETCH"),
                                     QStringLiteral("FETCH")};

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

// Reads "key=value;key={va;lue};…" the way ODBC defines it: a value in braces may hold ";"
// and "}}" stands for "}". Blanks and line breaks around pairs are not part of them, since
// the workbench keeps the string as typed on several lines.
QString parse(const QString &text, QList<Pair> &pairs)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString rest = text.mid(i, semi < 0 ? n - i : semi - i).trimmed();
            if (!rest.isEmpty())
                return QStringLiteral("\"%1\" is not a keyword=value pair").arg(rest);
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        if (key.isEmpty())
            return QStringLiteral("a value without a keyword");
        i = eq + 1;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == u'{') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == u'}') {
                    if (i + 1 < n && text.at(i + 1) == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed)
                return QStringLiteral("the value of %1 lacks its closing brace").arg(key);
            while (i < n && text.at(i) != u';') {
                if (!text.at(i).isSpace())
                    return QStringLiteral("text after the braced value of %1").arg(key);
                ++i;
            }
        } else {
            const qsizetype end = text.indexOf(u';', i);
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end;
        }
        if (hasControlCharacter(key) || hasControlCharacter(value))
            return QStringLiteral("a control character in %1").arg(key);
        pairs.append({key, value});
        if (i < n)
            ++i; // the ";"
    }
    return {};
}

QString braceIfNeeded(const QString &value)
{
    const bool needed =
        value.contains(u';') || value.startsWith(u'{') || value.contains(u'}') || value != value.trimmed();
    if (!needed)
        return value;
    QString escaped = value;
    escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

QString matchDriver(const QString &name, const QStringList &names)
{
    for (const QString &allowed : names)
        if (name.compare(allowed, Qt::CaseInsensitive) == 0)
            return allowed;
    return {};
}

CheckedConnection refuse(const QString &reason)
{
    CheckedConnection c;
    c.error = QStringLiteral("Error : connection refused by the gateway: ") + reason;
    return c;
}

} // namespace

ConnectionPolicy::ConnectionPolicy(QString sqlFolder)
    : m_sqlFolder(std::move(sqlFolder))
{
}

QStringList ConnectionPolicy::allowedDrivers()
{
    return kSqliteDrivers + kPostgresDrivers;
}

QString ConnectionPolicy::resolveSqliteFile(const QString &value) const
{
    if (value.isEmpty())
        return {};
    const QString root = QFileInfo(m_sqlFolder).canonicalFilePath();
    const QFileInfo file(QDir(m_sqlFolder).absoluteFilePath(value));
    const QString real = file.canonicalFilePath();
    if (root.isEmpty() || real.isEmpty() || !file.isFile() || !real.startsWith(root + u'/'))
        return {};
    return real;
}

CheckedConnection ConnectionPolicy::check(const QString &connectionString) const
{
    QList<Pair> pairs;
    if (const QString problem = parse(connectionString, pairs); !problem.isEmpty())
        return refuse(problem);

    QSet<QString> seen;
    QString driverValue;
    for (const Pair &p : pairs) {
        const QString key = p.first.toUpper();
        if (seen.contains(key))
            return refuse(QStringLiteral("%1 is given twice").arg(p.first));
        seen.insert(key);
        if (key == u"DRIVER")
            driverValue = p.second;
    }
    if (driverValue.isEmpty())
        return refuse(QStringLiteral("name a driver with Driver={...} (allowed: %1)")
                          .arg(allowedDrivers().join(QStringLiteral(", "))));

    const QString sqliteDriver = matchDriver(driverValue, kSqliteDrivers);
    const QString postgresDriver = matchDriver(driverValue, kPostgresDrivers);
    if (sqliteDriver.isEmpty() && postgresDriver.isEmpty())
        return refuse(QStringLiteral("driver \"%1\" is not allowed (allowed: %2)")
                          .arg(driverValue, allowedDrivers().join(QStringLiteral(", "))));
    const bool sqlite = !sqliteDriver.isEmpty();
    const QSet<QString> &allowedKeys = sqlite ? kSqliteKeys : kPostgresKeys;

    CheckedConnection result;
    result.sqlite = sqlite;
    for (const Pair &p : pairs) {
        const QString key = p.first.toUpper();
        if (!allowedKeys.contains(key))
            return refuse(
                QStringLiteral("keyword %1 is not allowed with driver %2").arg(p.first, driverValue));
        // The SQLite driver splits at ";" without knowing braces: a braced value could
        // smuggle in a keyword we never saw.
        if (sqlite && (p.second.contains(u';') || p.second.contains(u'{') || p.second.contains(u'}')))
            return refuse(QStringLiteral("the value of %1 may not hold ';', '{' or '}'").arg(p.first));
        QString value = braceIfNeeded(p.second);
        if (key == u"DRIVER") {
            value = u'{' + (sqlite ? sqliteDriver : postgresDriver) + u'}';
        } else if (sqlite && key == u"DATABASE") {
            // The SQLite driver takes the value literally (no braces) and would create a
            // missing file, so the file must exist and its real path, links resolved, must
            // lie inside the SQL folder.
            const QString real = resolveSqliteFile(p.second);
            if (real.isEmpty())
                return refuse(
                    QStringLiteral("database \"%1\" is not an existing file inside the gateway's SQL folder")
                        .arg(p.second));
            value = real;
        } else if (!sqlite && (key == u"SERVER" || key == u"SERVERNAME")) {
            // A path here would be a local socket folder: the gateway host's own database
            // server, reached with the gateway's own operating-system identity.
            if (p.second.startsWith(u'/') || p.second.startsWith(u'@'))
                return refuse(QStringLiteral("a local socket path as server is not allowed"));
        } else if (!sqlite && key == u"DATABASE") {
            // libpq may read a database name holding "=" or a URI as a whole set of
            // connection options (files and services included).
            if (p.second.contains(u'=') || p.second.contains(QStringLiteral("://")))
                return refuse(QStringLiteral("a database name may not hold connection options"));
        }
        result.connectionString += p.first + u'=' + value + u';';
        result.keys << key;
    }
    if (sqlite && !seen.contains(QStringLiteral("DATABASE")))
        return refuse(QStringLiteral("name the database file with Database=..."));
    return result;
}

namespace {

// Names that hand a statement more than its own database: code loading, a tokenizer built
// from a raw pointer, raw page access and schema rewriting (which could plant any of the
// others where this check never sees them). Matched anywhere, literals included.
const char *const kForbiddenNames[] = {"LOAD_EXTENSION", "FTS3_TOKENIZER", "SQLITE_DBPAGE",
                                       "WRITABLE_SCHEMA"};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127;
}

// The index just past a run closed by `close`, where a doubled `close` stands for one.
qsizetype skipQuoted(const QString &text, qsizetype i, QChar close, bool doubling)
{
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i) == close) {
            if (doubling && i + 1 < n && text.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

QString checkSqliteStatement(const QString &statement)
{
    const QString upper = statement.toUpper();
    for (const char *name : kForbiddenNames)
        if (upper.contains(QLatin1String(name)))
            return QStringLiteral("Error : %1 is not allowed on this gateway")
                .arg(QLatin1String(name).toString().toLower());

    bool vacuum = false; // a VACUUM earlier in the same statement
    const qsizetype n = upper.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = upper.at(i);
        if (c == u'-' && i + 1 < n && upper.at(i + 1) == u'-') {
            const qsizetype end = upper.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && upper.at(i + 1) == u'*') {
            const qsizetype end = upper.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            i = skipQuoted(upper, i + 1, c, true);
        } else if (c == u'[') {
            i = skipQuoted(upper, i + 1, u']', false);
        } else if (c == u';') {
            vacuum = false;
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(upper.at(i)))
                ++i;
            const QStringView word = QStringView(upper).mid(start, i - start);
            if (word == u"ATTACH")
                return QStringLiteral("Error : ATTACH is not allowed on this gateway: "
                                      "the connection's database is the only one a statement may use");
            if (word == u"VACUUM")
                vacuum = true;
            else if (vacuum && word == u"INTO")
                return QStringLiteral("Error : VACUUM INTO is not allowed on this gateway");
        } else {
            ++i;
        }
    }
    return {};
}

} // namespace kivo::server
