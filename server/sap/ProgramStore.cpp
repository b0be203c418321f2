/*
 * Keeps ABAP programs in one SQLite file: a programs table of headers keyed by name, and a
 * program_sections table with each section's records as numbered lines. Every call opens its own
 * connection through openDb and closes it on return. Only ensureSchema creates the file and
 * tables; list, read, write and upsertSource open an existing file. write and upsertSource work
 * inside a Transaction and store through storeProgram, which upserts the header and rewrites
 * sections. ProgramObject converts between stored sections and transfer text in the order of
 * sectionNames.
 */
#include "server/sap/ProgramStore.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <memory>

namespace kivo::server {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Deleters for unique_ptr, so connections are closed and statements finalized on every return
// path.
struct CloseDb
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct Finalize
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Db openDb(const QString &path, bool create, QString *error)
{
    sqlite3 *raw = nullptr;
    // NOMUTEX fits a connection that never leaves the call that opened it. CREATE is only asked
    // for by ensureSchema.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error =
                QStringLiteral("cannot open the program store: ") + QString::fromUtf8(sqlite3_errmsg(raw));
        // sqlite3_open_v2 can hand back a handle even on failure. The error message is read from
        // it first, then it is closed.
        sqlite3_close_v2(raw);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return Db(raw);
}

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The message is allocated by SQLite and released here. sqlite3_free accepts null.
    if (error)
        *error = QString::fromUtf8(message ? message : "unknown error");
    sqlite3_free(message);
    return false;
}

Statement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    // A failed prepare leaves raw null and gives an empty Statement. list tests for that before
    // stepping.
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

void bind(sqlite3_stmt *s, int index, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the QByteArray ends with this function.
    sqlite3_bind_text(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

QString column(sqlite3_stmt *s, int index)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, index));
    // A NULL column gives a null QString.
    return text ? QString::fromUtf8(text) : QString();
}

ProgramHeader headerFrom(sqlite3_stmt *s)
{
    ProgramHeader h;
    h.name = column(s, 0);
    h.type = column(s, 1);
    h.title = column(s, 2);
    h.package = column(s, 3);
    h.createdBy = column(s, 4);
    h.createdOn = column(s, 5);
    h.changedBy = column(s, 6);
    h.changedOn = column(s, 7);
    return h;
}

// SAP name patterns: "*" any run, "+" one character; everything else literal.
QRegularExpression patternExpression(const QString &pattern)
{
    // "Z+B*" matches ZAB and ZABC but not ZB. Every other character is escaped, so "." is literal.
    // The whole name must match, and an empty or blank pattern matches every name.
    QString re;
    for (const QChar c : pattern.trimmed().toUpper()) {
        if (c == u'*')
            re += QStringLiteral(".*");
        else if (c == u'+')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re.isEmpty() ? QStringLiteral(".*") : re));
}

// Scoped write transaction. BEGIN IMMEDIATE takes the write lock at the start, and the destructor
// rolls back unless commit was called.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db)
        : m_db(db)
    {
        m_open = exec(db, "BEGIN IMMEDIATE", nullptr);
    }
    ~Transaction()
    {
        if (m_open)
            exec(m_db, "ROLLBACK", nullptr);
    }
    bool open() const { return m_open; }
    bool commit(QString *error)
    {
        // m_open is cleared before COMMIT, so the destructor issues no ROLLBACK after a commit
        // attempt, whatever its outcome.
        m_open = false;
        return exec(m_db, "COMMIT", error);
    }

private:
    sqlite3 *m_db;
    bool m_open = false;
};

QString storeProgram(sqlite3 *db, const ProgramObject &program, bool replaceSections)
{
    const ProgramHeader &h = program.header;
    // On conflict, created_by and created_on are not updated, so the creation data of an existing
    // row survive every later write.
    Statement upsert =
        prepare(db, "INSERT INTO programs (name, type, title, package, created_by, created_on, "
                    "changed_by, changed_on) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                    "ON CONFLICT(name) DO UPDATE SET type = ?2, title = ?3, package = ?4, "
                    "changed_by = ?7, changed_on = ?8");
    const QStringList values = {h.name,      h.type,      h.title,     h.package,
                                h.createdBy, h.createdOn, h.changedBy, h.changedOn};
    for (int i = 0; i < values.size(); ++i)
        bind(upsert.get(), i + 1, values[i]);
    if (sqlite3_step(upsert.get()) != SQLITE_DONE)
        return lastError(db);

    Statement remove = prepare(db, "DELETE FROM program_sections WHERE program = ?1 AND section = ?2");
    Statement insert =
        prepare(db, "INSERT INTO program_sections (program, section, seq, line) VALUES (?1, ?2, ?3, ?4)");
    // True from write: all stored sections of the program go first, so sections missing from the
    // object disappear. False from upsertSource: sections not in the object, such as screens,
    // stay.
    if (replaceSections) {
        Statement all = prepare(db, "DELETE FROM program_sections WHERE program = ?1");
        bind(all.get(), 1, h.name);
        if (sqlite3_step(all.get()) != SQLITE_DONE)
            return lastError(db);
    }
    for (auto it = program.sections.cbegin(); it != program.sections.cend(); ++it) {
        // The two statements are reused for every section, so each use starts with a reset. Each
        // section's old lines are deleted before its new ones go in.
        sqlite3_reset(remove.get());
        bind(remove.get(), 1, h.name);
        bind(remove.get(), 2, it.key());
        if (sqlite3_step(remove.get()) != SQLITE_DONE)
            return lastError(db);
        int seq = 0;
        for (const QString &line : it.value()) {
            sqlite3_reset(insert.get());
            bind(insert.get(), 1, h.name);
            bind(insert.get(), 2, it.key());
            // seq restarts at 1 for each section and keeps the record order that read restores
            // with ORDER BY seq.
            sqlite3_bind_int(insert.get(), 3, ++seq);
            bind(insert.get(), 4, line);
            if (sqlite3_step(insert.get()) != SQLITE_DONE)
                return lastError(db);
        }
    }
    return {};
}

} // namespace

const QStringList &ProgramStore::sectionNames()
{
    // The order here is the order of transferText. write refuses any section name not in this
    // list.
    static const QStringList names = {QStringLiteral("SOURCE_CODE"),
                                      QStringLiteral("SOURCE_ATTRIBUTE"),
                                      QStringLiteral("SOURCE_TITLE"),
                                      QStringLiteral("TEXT_ELEMENTS"),
                                      QStringLiteral("MENUTEXT"),
                                      QStringLiteral("OBJECTTREE"),
                                      QStringLiteral("SCREENS"),
                                      QStringLiteral("SCREENS_DESCRIPTION"),
                                      QStringLiteral("SCREENS_ELEMENTS"),
                                      QStringLiteral("SCREENS_FLOWLOGIC"),
                                      QStringLiteral("SCREENS_PARAMS"),
                                      QStringLiteral("STATUS_LIST"),
                                      QStringLiteral("STATUS_MENUTREE"),
                                      QStringLiteral("STATUS_FUNCTIONKEYS"),
                                      QStringLiteral("FUNCTIONS"),
                                      QStringLiteral("TABLES"),
                                      QStringLiteral("TABLES_DESCRIPTION"),
                                      QStringLiteral("CUA_STA"),
                                      QStringLiteral("CUA_FUN"),
                                      QStringLiteral("CUA_MEN"),
                                      QStringLiteral("CUA_MTX"),
                                      QStringLiteral("CUA_ACT"),
                                      QStringLiteral("CUA_BUT"),
                                      QStringLiteral("CUA_PFK"),
                                      QStringLiteral("CUA_SET"),
                                      QStringLiteral("CUA_DOC"),
                                      QStringLiteral("CUA_TIT"),
                                      QStringLiteral("CUA_BIV")};
    return names;
}

QString ProgramStore::recordField(const QString &value)
{
    // A field is quoted only when it holds ";" or starts with a quote, and inner quotes are
    // doubled: a;b becomes "a;b", and "x becomes """x".
    if (!value.contains(u';') && !value.startsWith(u'"'))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ProgramStore::attributeRecord(const ProgramHeader &h)
{
    // Thirty fields, empty unless set here. Positions 0, 9 and 12 to 15 are the ones
    // fromTransferText and headerFor read back.
    QStringList f(30);
    f[0] = h.name;
    f[1] = QStringLiteral("A");
    f[9] = h.type;
    f[12] = h.createdBy;
    f[13] = h.createdOn;
    f[14] = h.changedBy;
    f[15] = h.changedOn;
    f[18] = QStringLiteral("T");
    f[20] = QStringLiteral("E");
    f[21] = QStringLiteral("X");
    f[28] = QStringLiteral("X");
    for (QString &v : f)
        v = recordField(v);
    return f.join(u';');
}

bool ProgramStore::validProgramName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9_/]{1,40}$"));
    return re.match(name).hasMatch();
}

QString ProgramObject::transferText() const
{
    QString text;
    // Sections come out in sectionNames order, and empty ones are skipped. Sections with other
    // names are never written.
    for (const QString &name : ProgramStore::sectionNames()) {
        const QStringList records = sections.value(name);
        if (records.isEmpty())
            continue;
        text += u'[' + name + u']' + kCrLf;
        for (const QString &line : records)
            text += line + kCrLf;
        text += QStringLiteral("[END-") + name + u']' + kCrLf;
    }
    return text;
}

ProgramObject ProgramObject::fromTransferText(const QString &text)
{
    ProgramObject program;
    for (const QString &name : ProgramStore::sectionNames()) {
        // Empty lines are dropped, and a section with no records is left out of the map.
        const QStringList lines = format::splitLines(format::readSectionText(name, text));
        QStringList records;
        for (const QString &line : lines)
            if (!line.isEmpty())
                records << line;
        if (!records.isEmpty())
            program.sections.insert(name, records);
    }
    const QStringList attributes =
        format::splitStrict(program.sections.value(QStringLiteral("SOURCE_ATTRIBUTE")).value(0), u';');
    ProgramHeader &h = program.header;
    // The header is read from the first attribute record and the first title record, at the
    // positions attributeRecord writes. package is not in the text and stays empty.
    h.name = attributes.value(0).trimmed().toUpper();
    h.type = attributes.value(9).trimmed();
    h.createdBy = attributes.value(12).trimmed();
    h.createdOn = attributes.value(13).trimmed();
    h.changedBy = attributes.value(14).trimmed();
    h.changedOn = attributes.value(15).trimmed();
    h.title =
        format::splitStrict(program.sections.value(QStringLiteral("SOURCE_TITLE")).value(0), u';').value(2);
    return program;
}

ProgramStore::ProgramStore(QString databasePath)
    : m_path(std::move(databasePath))
{
}

QString ProgramStore::ensureSchema() const
{
    // The folder is created first, because SQLite does not create directories.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return QStringLiteral("cannot create the folder of ") + m_path;
    QString error;
    const Db db = openDb(m_path, true, &error);
    if (!db)
        return error;
    // IF NOT EXISTS lets each request run this again with no effect on an existing store. The
    // primary key (program, section, seq) allows one line per position, and deleting a program
    // cascades to its sections.
    if (!exec(
            db.get(),
            "CREATE TABLE IF NOT EXISTS programs (name TEXT PRIMARY KEY, type TEXT NOT NULL DEFAULT '1', "
            "title TEXT NOT NULL DEFAULT '', package TEXT NOT NULL DEFAULT '$TMP', created_by TEXT NOT NULL "
            "DEFAULT '', created_on TEXT NOT NULL DEFAULT '', changed_by TEXT NOT NULL DEFAULT '', "
            "changed_on "
            "TEXT NOT NULL DEFAULT '');"
            "CREATE TABLE IF NOT EXISTS program_sections (program TEXT NOT NULL REFERENCES programs(name) ON "
            "DELETE CASCADE, section TEXT NOT NULL, seq INTEGER NOT NULL, line TEXT NOT NULL, PRIMARY KEY "
            "(program, section, seq));",
            &error))
        return error;
    return {};
}

QList<ProgramHeader> ProgramStore::list(const QString &pattern, QString *error) const
{
    QList<ProgramHeader> result;
    const Db db = openDb(m_path, false, error);
    if (!db)
        return result;
    // Rows come back in name order, and the pattern is applied here rather than in SQL.
    const QRegularExpression match = patternExpression(pattern);
    Statement s = prepare(db.get(), "SELECT name, type, title, package, created_by, created_on, changed_by, "
                                    "changed_on FROM programs ORDER BY name");
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        ProgramHeader h = headerFrom(s.get());
        if (match.match(h.name).hasMatch())
            result << h;
    }
    return result;
}

std::optional<ProgramObject> ProgramStore::read(const QString &name, QString *error) const
{
    const Db db = openDb(m_path, false, error);
    if (!db)
        return std::nullopt;
    Statement head =
        prepare(db.get(), "SELECT name, type, title, package, created_by, created_on, changed_by, "
                          "changed_on FROM programs WHERE name = ?1");
    // The lookup name is trimmed and upper-cased. No matching row gives nullopt with error
    // untouched, which callers read as not found.
    bind(head.get(), 1, name.trimmed().toUpper());
    if (sqlite3_step(head.get()) != SQLITE_ROW)
        return std::nullopt;
    ProgramObject program;
    program.header = headerFrom(head.get());
    // Lines are ordered by section then seq, so each section's records come back in stored order,
    // grouped under the section name.
    Statement lines = prepare(db.get(), "SELECT section, line FROM program_sections WHERE program = ?1 "
                                        "ORDER BY section, seq");
    bind(lines.get(), 1, program.header.name);
    while (sqlite3_step(lines.get()) == SQLITE_ROW)
        program.sections[column(lines.get(), 0)] << column(lines.get(), 1);
    return program;
}

QString ProgramStore::write(const ProgramObject &program, Write mode) const
{
    // Name and section names are checked before the file is opened. The existence check and
    // storeProgram both run after BEGIN IMMEDIATE.
    if (!validProgramName(program.header.name))
        return QStringLiteral("the program name \"%1\" is not valid").arg(program.header.name);
    for (auto it = program.sections.cbegin(); it != program.sections.cend(); ++it)
        if (!sectionNames().contains(it.key()))
            return QStringLiteral("unknown section ") + it.key();
    QString error;
    const Db db = openDb(m_path, false, &error);
    if (!db)
        return error;
    Transaction transaction(db.get());
    if (!transaction.open())
        return lastError(db.get());
    if (mode == Write::CreateOnly && read(program.header.name).has_value())
        return QStringLiteral("program %1 exists already").arg(program.header.name);
    if (const QString problem = storeProgram(db.get(), program, true); !problem.isEmpty())
        return problem;
    // If any earlier step returns, the Transaction destructor rolls back, leaving the store as it
    // was.
    return transaction.commit(&error) ? QString() : error;
}

QString ProgramStore::upsertSource(const QString &rawName, const QString &title, const QString &source,
                                   const QString &user, bool *created) const
{
    // Stores a plain source as a type "1" program with the given title. Only SOURCE_CODE,
    // SOURCE_ATTRIBUTE and SOURCE_TITLE are written, so other stored sections stay, and creation
    // fields are kept when the program exists.
    const QString name = rawName.trimmed().toUpper();
    if (!validProgramName(name))
        return QStringLiteral(
                   "the program name \"%1\" is not valid (letters, digits, \"_\" and \"/\", at most 40)")
            .arg(name);
    QString error;
    const Db db = openDb(m_path, false, &error);
    if (!db)
        return error;
    Transaction transaction(db.get());
    if (!transaction.open())
        return lastError(db.get());

    const std::optional<ProgramObject> existing = read(name);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    ProgramObject program;
    program.header = existing ? existing->header : ProgramHeader{};
    program.header.name = name;
    program.header.type = QStringLiteral("1");
    program.header.title = title;
    if (!existing) {
        program.header.createdBy = user;
        program.header.createdOn = today;
    }
    program.header.changedBy = user;
    program.header.changedOn = today;

    // Each source line becomes a record "NAME;line", quoted by recordField when needed. Trailing
    // empty records are trimmed down to one record, so "X.\n\n" yields only "ZP;X.", and an empty
    // source yields "ZP;".
    QString text = source;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList code;
    for (const QString &line : text.split(u'\n'))
        code << name + u';' + recordField(line);
    while (code.size() > 1 && code.last() == name + u';')
        code.removeLast();
    program.sections.insert(QStringLiteral("SOURCE_CODE"), code);
    // The attribute record is built from the final header, so its users and dates match the
    // programs row.
    program.sections.insert(QStringLiteral("SOURCE_ATTRIBUTE"), {attributeRecord(program.header)});
    program.sections.insert(QStringLiteral("SOURCE_TITLE"),
                            {name + QStringLiteral(";E;") + recordField(title)});
    if (const QString problem = storeProgram(db.get(), program, false); !problem.isEmpty())
        return problem;
    if (!transaction.commit(&error))
        return error;
    // created is set only after a successful commit, and only when the caller passed a pointer.
    if (created)
        *created = !existing.has_value();
    return {};
}

} // namespace kivo::server
