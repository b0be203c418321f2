// kivo-cli menu FILE: what the workbench makes of a defaults file, for publishers to check
// one before they publish it.
#include "cli/CliCommand.h"
#include "src/shell/DefaultsFile.h"
#include "src/shell/MenuTree.h"

#include <QFile>

namespace kivo::cli {

namespace {

// Formats one report entry as an indented "name: text" line; an empty text still gives the line,
// so unset values show as blank.
QString value(const QString &name, const QString &text)
{
    return QStringLiteral("  ") + name + QStringLiteral(": ") + text + QLatin1Char('\n');
}

// Counts only CRLF pairs, so "a\r\nb" reports 1 line(s) and a page split by bare LF reports 0.
QString lineCount(const QString &text)
{
    return QString::number(text.isEmpty() ? 0 : text.count(QStringLiteral("\r\n"))) +
           QStringLiteral(" line(s)");
}

// Takes exactly one argument, the file path; the full report is written even when reading or the
// menu fails, and the exit code is 1 then.
int runMenu(const QStringList &args, CliIo &io)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("menu needs one defaults file")};
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly)) {
        io.writeError((QStringLiteral("kivo-cli: cannot read ") + args.first() + QLatin1Char('\n')).toUtf8());
        return 1;
    }
    const DefaultsReading reading = readDefaults({}, QString::fromUtf8(file.readAll()), true);
    const QString &error = reading.error;
    const DefaultsValues &s = reading.values;
    const MenuTree tree = createMenuTree(s.gvMenu, s.gvMenuData);

    QString out = QStringLiteral("[MENU]\n") + describeMenuTree(tree);
    // errorLine counts from 1, so errorLine 3 quotes gvMenu's third entry; QStringList::value
    // gives an empty quote when the line is out of range.
    if (!tree.ok())
        out += QStringLiteral("menu stops at line %1 (\"%2\"): %3\n")
                   .arg(tree.errorLine)
                   .arg(s.gvMenu.value(tree.errorLine - 1), tree.error);
    out += QStringLiteral("[SWF]\n") + value(QStringLiteral("web framework"), s.gvSWFURL) +
           value(QStringLiteral("report pages"), s.gvReportURL) +
           value(QStringLiteral("token"), s.gvSWFToken) + value(QStringLiteral("layout"), s.gvSWFLayout) +
           value(QStringLiteral("title"), s.gvSWFTitle) + value(QStringLiteral("logo 1"), s.gvSWFLogo1) +
           value(QStringLiteral("logo 2"), s.gvSWFLogo2) + value(QStringLiteral("logo"), s.gvSWFLogo);
    out += QStringLiteral("[HTML-HOME]\n") + value(QStringLiteral("page"), lineCount(s.gvHTMLHome));
    out += QStringLiteral("[HTML-LOGIN]\n") + value(QStringLiteral("page"), lineCount(s.gvHTMLLogin));
    // Only whether a publisher password is set shows; any set password prints as the same eight
    // asterisks, hiding its length.
    out += QStringLiteral("[QOR-ADMIN]\n") + value(QStringLiteral("publisher"), s.gvPublisherUser) +
           value(QStringLiteral("password"),
                 s.gvPublisherPassword.isEmpty() ? QString() : QStringLiteral("********"));
    out += QStringLiteral("[INFO]\n") + value(QStringLiteral("home page"), s.gvHomeURL);
    out += QStringLiteral("[QOR-LOGON]\n") + value(QStringLiteral("gateway"), s.gvDefaultGateway) +
           value(QStringLiteral("client"), s.gvDefaultClient);
    writeText(io, out);
    // The reading error goes to stderr after the report, so stdout keeps the whole report either
    // way.
    if (!error.isEmpty())
        io.writeError((QStringLiteral("kivo-cli: ") + error + QLatin1Char('\n')).toUtf8());
    // Success needs both a clean reading and a menu tree built to the end.
    return error.isEmpty() && tree.ok() ? 0 : 1;
}

const CommandRegistration menuCommand(
    {{QStringLiteral("menu")},
     {QStringLiteral("menu FILE      (the menu tree and values a defaults file gives the workbench)")},
     runMenu});

} // namespace

} // namespace kivo::cli
