/*
 * Serves the program side of the SAP port on a ProgramStore: listing programs by name pattern,
 * downloading one as transfer text, and taking in an upload text. inboundReply checks everything
 * before it writes: the package, each rename, the target name, whether the program exists and
 * whether replace was asked. Only then does it merge the sent upload groups into the stored
 * object, renaming the leading name of each record. It adds an object tree for a new program,
 * computes the header from the merged records and calls ProgramStore::write once. A refusal is an
 * "Error : " line; success is one summary line.
 */
#include "server/sap/AbapTransfer.h"

#include "src/format/StrictSplit.h"
#include "src/format/TransferText.h"
#include "src/format/UploadText.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace kivo::server {

namespace {

using format::TransferSection;
using format::UploadGroup;

const QString kCrLf = QStringLiteral("\r\n");

QString errorText(const QString &text)
{
    return QStringLiteral("Error : ") + text + kCrLf;
}

// Today's date as eight digits: year, month, day.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// Packages a customer may create objects in: local ($…), Z or Y, or a namespace.
bool isCustomerPackage(const QString &package)
{
    // $TMP, ZSALES and /NS/ pass; TEST and /NS (no closing slash) fail. The pattern has no
    // lower-case letters, so the caller upper-cases first. Length is capped at 30 on top of the
    // pattern.
    static const QRegularExpression re(
        QStringLiteral("^(?:\\$[A-Z0-9_]*|[ZY][A-Z0-9_]*|/[A-Z0-9_]+/[A-Z0-9_]*)$"));
    return package.size() <= 30 && re.match(package).hasMatch();
}

// The record with its program or include name (field 0, or the program part of a screen key
// "PROGRAM 0100") changed by `names`; every other character stays as it was.
QString renamedRecord(const QString &record, const QHash<QString, QString> &names)
{
    // The key is the text up to the first ";", or the whole record without one. A key that starts
    // with a quote is a quoted field and is never renamed.
    const qsizetype semicolon = record.indexOf(u';');
    const QString key = semicolon < 0 ? record : record.left(semicolon);
    if (key.startsWith(u'"'))
        return record;
    if (const auto it = names.constFind(key); it != names.cend())
        return *it + record.mid(key.size());
    // With no exact match, the part before the first blank is tried. With ZOLD→ZNEW, "ZOLD 0100;x"
    // becomes "ZNEW 0100;x". A blank at position 0 is not taken as a split.
    const qsizetype blank = key.indexOf(u' ');
    if (blank > 0)
        if (const auto it = names.constFind(key.left(blank)); it != names.cend())
            return *it + record.mid(blank);
    return record;
}

// The tree the workbench shows for a program the inbound created: the program, its includes,
// screens and GUI statuses.
QStringList objectTree(const QString &program, const ProgramObject &object)
{
    // The trailing 01, 02 and 03 mark the depth: program root, group heading, member. A group with
    // no members gets no heading.
    QStringList tree = {program + QStringLiteral(";PROG;") + program + QStringLiteral(";01")};
    const auto addGroup = [&tree, &program](const QString &kind, const QString &heading,
                                            const QStringList &items) {
        if (items.isEmpty())
            return;
        tree << program + u';' + kind + u';' + heading + QStringLiteral(";02");
        for (const QString &item : items)
            tree << program + u';' + kind + u';' + ProgramStore::recordField(item) + QStringLiteral(";03");
    };
    // Collects the trimmed field at that index from each record of a section, skipping empty and
    // repeated values, in first-seen order.
    const auto fieldsOf = [&object](const QString &section, int field) {
        QStringList values;
        for (const QString &record : object.sections.value(section)) {
            const QString value = format::splitStrict(record, u';').value(field).trimmed();
            if (!value.isEmpty() && !values.contains(value))
                values << value;
        }
        return values;
    };
    // Includes are the attribute records' names other than the program itself. Screens take field
    // 1 of SCREENS, and statuses take field 0 of CUA_STA.
    QStringList includes = fieldsOf(QStringLiteral("SOURCE_ATTRIBUTE"), 0);
    includes.removeAll(program);
    addGroup(QStringLiteral("INCL"), QStringLiteral("Includes"), includes);
    addGroup(QStringLiteral("DYNP"), QStringLiteral("Screens"), fieldsOf(QStringLiteral("SCREENS"), 1));
    addGroup(QStringLiteral("CUAD"), QStringLiteral("GUI Status"), fieldsOf(QStringLiteral("CUA_STA"), 0));
    return tree;
}

// The header of the stored program from its (renamed) attribute and title records.
ProgramHeader headerFor(const QString &program, const QString &package, const ProgramObject &object,
                        const std::optional<ProgramObject> &existing, const QString &user)
{
    // Starts from the stored header so the creation user and date survive a replace. Name and
    // package are always overwritten.
    ProgramHeader h = existing ? existing->header : ProgramHeader{};
    h.name = program;
    h.package = package;
    // The type comes from field 9 of the attribute record whose field 0 is the program. The last
    // such record wins, and the type defaults to "1" when none sets it.
    for (const QString &record : object.sections.value(QStringLiteral("SOURCE_ATTRIBUTE"))) {
        const QStringList fields = format::splitStrict(record, u';');
        if (fields.value(0) == program && !fields.value(9).trimmed().isEmpty())
            h.type = fields.value(9).trimmed();
    }
    if (h.type.isEmpty())
        h.type = QStringLiteral("1");
    const QStringList title =
        format::splitStrict(object.sections.value(QStringLiteral("SOURCE_TITLE")).value(0), u';');
    // Title is field 2 of the first SOURCE_TITLE record. When that record has fewer than three
    // fields, the stored title or an empty one stays.
    if (title.size() > 2)
        h.title = title.at(2);
    if (!existing) {
        h.createdBy = user;
        h.createdOn = today();
    }
    h.changedBy = user;
    h.changedOn = today();
    return h;
}

} // namespace

QString transferObjectName(const QStringList &payloadLines)
{
    // Field 4 up to the first "~", trimmed: "Z*~" gives "Z*". A line without "~" is taken whole,
    // and a missing line gives an empty name.
    const QString field = payloadLines.value(4);
    const qsizetype tilde = field.indexOf(u'~');
    return (tilde < 0 ? field : field.left(tilde)).trimmed();
}

bool isCustomerProgramName(const QString &name)
{
    // A prefix match only, with no end anchor. ZPROG and LZGRPTOP pass, SAPLABC fails, and
    // validProgramName checks the rest of the name.
    static const QRegularExpression re(
        QStringLiteral("^(?:[ZY]|SAPL[ZY]|SAPM[ZY]|L[ZY]|M[ZY]|/[A-Z0-9_]+/)"));
    return re.match(name).hasMatch();
}

QString abapListReply(const ProgramStore &store, const QString &pattern, const QString &systemId)
{
    if (pattern.isEmpty())
        return errorText(QStringLiteral("a program name pattern is needed"));
    // The schema is created when missing, so a new system answers with a count of 0 rather than an
    // open error.
    if (const QString problem = store.ensureSchema(); !problem.isEmpty())
        return errorText(problem);
    QString problem;
    const QList<ProgramHeader> programs = store.list(pattern, &problem);
    if (!problem.isEmpty())
        return errorText(problem);
    // The count is the number of matches. Record positions count from 1.
    QString reply =
        QStringLiteral("%1 programs matching %2 in %3").arg(programs.size()).arg(pattern, systemId) + kCrLf;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        const ProgramHeader &h = programs.at(i);
        reply += format::writeAbapListRecord({QString::number(i + 1), h.name, h.title, h.createdBy,
                                              h.createdOn, h.changedBy, h.changedOn}) +
                 kCrLf;
    }
    return reply;
}

QString abapDownloadReply(const ProgramStore &store, const QString &program, const QString &systemId)
{
    // The name is upper-cased before the read. A store error text takes precedence over the
    // not-found text.
    const QString name = program.trimmed().toUpper();
    if (name.isEmpty())
        return errorText(QStringLiteral("a program name is needed"));
    if (const QString problem = store.ensureSchema(); !problem.isEmpty())
        return errorText(problem);
    QString problem;
    const std::optional<ProgramObject> object = store.read(name, &problem);
    if (!object)
        return errorText(problem.isEmpty() ? QStringLiteral("program %1 not found in %2").arg(name, systemId)
                                           : problem);
    return object->transferText();
}

QString inboundReply(const ProgramStore &store, const QStringList &payloadLines, const SapTokenGrant &grant)
{
    const std::optional<format::UploadRequest> request =
        format::readUploadText(payloadLines.mid(8).join(kCrLf));
    if (!request)
        return errorText(QStringLiteral("the upload text has no [PARAMETER] line with a program name"));
    const QString program = request->program.trimmed().toUpper();
    QString package = request->package.trimmed().toUpper();
    // An empty package becomes $TMP before the customer-package check.
    if (package.isEmpty())
        package = QStringLiteral("$TMP");
    if (!isCustomerPackage(package))
        return errorText(
            QStringLiteral("package %1 is not a customer package (use $TMP, a $, Z or Y package, or "
                           "a package of your namespace)")
                .arg(package));

    QHash<QString, QString> names;
    QStringList newNames;
    // Every rename is checked before the store is opened. A blank old name is skipped, and the new
    // name must be valid and inside the customer namespace. Two different old names may not share
    // one new name, but the same pair sent twice passes, since names then already maps that old
    // name to the same new name.
    for (const format::SourceRename &rename : request->renames) {
        const QString oldName = rename.oldName.trimmed().toUpper();
        const QString newName = rename.newName.trimmed().toUpper();
        if (oldName.isEmpty())
            continue;
        if (newName.isEmpty())
            return errorText(QStringLiteral("%1 has no new name").arg(oldName));
        if (!ProgramStore::validProgramName(newName))
            return errorText(
                QStringLiteral("the name \"%1\" is not valid (letters, digits, \"_\" and \"/\", at most 40)")
                    .arg(newName));
        if (!isCustomerProgramName(newName))
            return errorText(
                QStringLiteral("%1 is outside the customer namespace (names begin with Z or Y, SAPLZ, "
                               "SAPLY, SAPMZ, SAPMY, LZ, LY, MZ, MY, or a namespace /NAME/)")
                    .arg(newName));
        if (newNames.contains(newName) && names.value(oldName) != newName)
            return errorText(QStringLiteral("two programs or includes would both be named %1").arg(newName));
        names.insert(oldName, newName);
        newNames << newName;
    }
    // The stored name is the program's new name when a rename lists it, else its own. It must pass
    // both checks even when it is not renamed.
    const QString target = names.value(program, program);
    if (!ProgramStore::validProgramName(target) || !isCustomerProgramName(target))
        return errorText(QStringLiteral("%1 is not a customer program name").arg(target));

    if (const QString problem = store.ensureSchema(); !problem.isEmpty())
        return errorText(problem);
    // read is given no error pointer, so a store that cannot be read counts as having no program.
    const std::optional<ProgramObject> existing = store.read(target);
    if (existing && !request->replace)
        return errorText(
            QStringLiteral("program %1 exists already in %2; choose \"Replace Object\" to replace it")
                .arg(target, grant.systemId));
    if (!existing && !request->hasGroup(UploadGroup::SourceCode))
        return errorText(
            QStringLiteral("program %1 does not exist in %2: the source code is needed to create it")
                .arg(target, grant.systemId));

    // Only groups that were sent touch the object, and each of their sections is replaced whole. A
    // section that arrives empty, or with only empty lines, is removed from the stored program.
    ProgramObject object = existing.value_or(ProgramObject{});
    for (int g = 0; g < format::kUploadGroupCount; ++g) {
        if (!request->hasGroup(UploadGroup(g)))
            continue; // a replaced program keeps the parts that were not sent
        for (const TransferSection section : format::uploadGroupSections(UploadGroup(g))) {
            QStringList records;
            for (const QString &record : request->sections.lines(section))
                if (!record.isEmpty())
                    records << renamedRecord(record, names);
            const QString name = format::transferSectionName(section);
            if (records.isEmpty())
                object.sections.remove(name);
            else
                object.sections.insert(name, records);
        }
    }
    // The object tree is generated only when creating. On a replace, OBJECTTREE stays as the merge
    // left it.
    if (!existing)
        object.sections.insert(QStringLiteral("OBJECTTREE"), objectTree(target, object));
    // The header is built after the merge, so it reads the renamed attribute and title records.
    object.header = headerFor(target, package, object, existing, grant.sapUser);
    // Replace when the program existed at the read, otherwise CreateOnly, which the store refuses
    // if the name is taken by the time it writes.
    if (const QString problem =
            store.write(object, existing ? ProgramStore::Write::Replace : ProgramStore::Write::CreateOnly);
        !problem.isEmpty())
        return errorText(problem);
    // Includes are the attribute records minus the program's own, never below zero: three
    // attribute records give 2 includes.
    const qsizetype includes =
        qMax<qsizetype>(0, object.sections.value(QStringLiteral("SOURCE_ATTRIBUTE")).size() - 1);
    const qsizetype screens = object.sections.value(QStringLiteral("SCREENS")).size();
    return QStringLiteral("Program %1 %2 in %3 client %4, package %5 (%6 includes, %7 screens)")
               .arg(target, existing ? QStringLiteral("replaced") : QStringLiteral("created"), grant.systemId,
                    grant.sapClient, package)
               .arg(includes)
               .arg(screens) +
           kCrLf;
}

} // namespace kivo::server
