#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo::server {

// What a program list shows of a program.
struct ProgramHeader
{
    QString name; // upper case, as SAP names it (ZREPORT, SAPLZFG, ZREPORT_TOP)
    QString type; // program type: "1" executable, "I" include, "F" function group, "M" module pool
    QString title;
    QString package = QStringLiteral("$TMP");
    QString createdBy;
    QString createdOn; // yyyyMMdd
    QString changedBy;
    QString changedOn; // yyyyMMdd
};

// One program with every part it has: per transfer section ("SOURCE_CODE", "SCREENS" …) its
// records, each one line of ";"-separated fields exactly as the transfer text carries it.
struct ProgramObject
{
    ProgramHeader header;
    QMap<QString, QStringList> sections;

    // The transfer text: every section that has records, in the order of sectionNames(),
    // as "[NAME]", the records, "[END-NAME]", lines ended by CR LF.
    QString transferText() const;
    // Reads the sections of a transfer text; the header comes from its first SOURCE_ATTRIBUTE
    // and SOURCE_TITLE records. Empty name when the text has no attributes.
    static ProgramObject fromTransferText(const QString &text);
};

// The program store of one simulated SAP system: an SQLite database (DATA/sap/programs/<SID>.db)
// with two tables,
//   programs(name PRIMARY KEY, type, title, package, created_by, created_on, changed_by, changed_on)
//   program_sections(program, section, seq, line; PRIMARY KEY(program, section, seq))
// Every call opens its own connection, so the store may be used from any thread; writes are
// one transaction each.
class ProgramStore final
{
public:
    explicit ProgramStore(QString databasePath);

    // Creates the database and its tables when missing. Empty text on success.
    QString ensureSchema() const;

    // Programs whose name matches an SAP pattern ("*" any run of characters, "+" one character;
    // case-insensitive), ordered by name.
    QList<ProgramHeader> list(const QString &pattern, QString *error = nullptr) const;
    std::optional<ProgramObject> read(const QString &name, QString *error = nullptr) const;

    enum class Write { CreateOnly, Replace };
    // Stores the program with the sections it carries. With Replace an existing program is
    // replaced whole (header and all sections); with CreateOnly an existing one is an error.
    // Empty text on success, otherwise why not.
    QString write(const ProgramObject &program, Write mode) const;

    // The upload of the ABAP editor: creates or replaces the program's source, attributes and
    // title; other parts of an existing program (screens, texts …) stay. *created tells which.
    QString upsertSource(const QString &name, const QString &title, const QString &source,
                         const QString &user, bool *created = nullptr) const;

    static const QStringList &sectionNames();
    // A field value as a record carries it: quoted when it holds ";" or starts with a quote.
    static QString recordField(const QString &value);
    // The SOURCE_ATTRIBUTE record of a header (30 fields; the workbench reads 0, 2, 7, 9, 11-15,
    // 18, 20-22, 27, 28).
    static QString attributeRecord(const ProgramHeader &header);
    static bool validProgramName(const QString &name);

    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace kivo::server
