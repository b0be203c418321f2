/*
 * Turns editor inputs and gateway replies into what the test run, the check and the report page
 * need. Each function reads only its arguments, and block text comes through
 * format::readSectionText and format::splitLines.
 */
#include "src/abap/TestRun.h"

#include "src/format/Encoders.h"
#include "src/format/Sections.h"

#include <QRegularExpression>
#include <algorithm>

namespace kivo::abap {

namespace {

QString base64(const QString &text)
{
    return format::encodeBase64Passes(text, 0);
}

} // namespace

QString testRunOutputPath(const QString &tmpFolder, const QDateTime &time, const QString &objectName)
{
    QString name = objectName;
    // Both separators become "_", so "Z/PROG" yields "..._Z_PROG.html". tmpFolder must end with a
    // separator because it is joined as it is.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return tmpFolder + time.toString(QStringLiteral("yyyyMMdd_HHmmss_")) + name + QStringLiteral(".html");
}

bool isRunFailure(const QString &reply)
{
    return reply.contains(QStringLiteral("Error")) || reply.contains(QStringLiteral("Line ="));
}

QStringList testRunPageLines(const QString &reply)
{
    const QStringList result = format::splitLines(format::readSectionText(QStringLiteral("RESULT"), reply));
    // The HTML test looks at the whole reply, not only the RESULT block.
    if (reply.contains(QStringLiteral("<html>")) || reply.contains(QStringLiteral("</table>")))
        return result;
    QStringList page{QStringLiteral("<!DOCTYPE html><html><body>")};
    for (const QString &line : result)
        page << QStringLiteral("<br/>") + line;
    page << QString() << QStringLiteral("</body></html>");
    return page;
}

QString reportMode(const QString &source)
{
    QString upper = source.toUpper();
    // One pass turns each pair of spaces into one, so "report  html_x" matches, while a run of
    // three spaces still leaves two.
    upper.replace(QStringLiteral("  "), QStringLiteral(" "));
    return upper.contains(QStringLiteral("REPORT HTML_")) ? QStringLiteral("html") : QStringLiteral("text");
}

QString reportPageUrl(const ReportPageRequest &r)
{
    // An empty token and a missing connection both give "default", which maskReportPageUrl leaves
    // visible.
    const QString token = !r.token.isEmpty() && r.hasConnection ? r.token : QStringLiteral("default");
    return r.baseUrl + QStringLiteral("?qor_token=") + token + QStringLiteral("&qor_folder_model=") +
           r.client + QStringLiteral("&qor_file_name=") + r.objectName + QStringLiteral("&qor_file_title=") +
           base64(r.description) + QStringLiteral("&qor_mode=") + r.mode + QStringLiteral("&sap_gateway=") +
           base64(r.sapGatewayUrl) + QStringLiteral("&qor_client=") + base64(r.client) +
           QStringLiteral("&qor_username=") + base64(r.email) + QStringLiteral("&qor_password=") +
           base64(r.password);
}

QString maskReportPageUrl(const QString &url)
{
    // "default" is no secret; any other token is.
    static const QRegularExpression secret(
        QStringLiteral("([?&](?:qor_password|qor_token)=)(?!default(?:&|$))[^&]+"));
    // Group 1 keeps the "?qor_password=" or "&qor_token=" prefix, so "&qor_token=abc&x" becomes
    // "&qor_token=********&x". "defaultX" is masked too, because "default" must end the value.
    QString masked = url;
    return masked.replace(secret, QStringLiteral("\\1********"));
}

bool Diagnostic::isError() const
{
    return severity.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0;
}

QList<Diagnostic> readDiagnostics(const QString &reply)
{
    QList<Diagnostic> found;
    for (const QString &line :
         format::splitLines(format::readSectionText(QStringLiteral("DIAGNOSTICS"), reply))) {
        // line;column;severity;message (the message comes last and may hold ";" itself)
        const QStringList fields = line.split(u';');
        if (fields.size() < 4)
            continue;
        bool lineOk = false;
        Diagnostic d;
        d.line = fields.at(0).trimmed().toInt(&lineOk);
        // A column that is not a number reads as 0, and negatives clamp to 0.
        d.column = std::max(0, fields.at(1).trimmed().toInt());
        d.severity = fields.at(2).trimmed();
        d.message = fields.mid(3).join(u';');
        if (lineOk && d.line >= 1)
            found << d;
    }
    return found;
}

std::optional<QString> resultBlockText(const QString &reply)
{
    const QStringList lines = format::splitLines(reply);
    const bool hasBlock = std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) {
        // Only a line that is exactly "[RESULT]" after trimming counts, which tells an absent
        // block from an empty one.
        return l.trimmed() == QStringLiteral("[RESULT]");
    });
    if (!hasBlock)
        return std::nullopt;
    return format::readSectionText(QStringLiteral("RESULT"), reply);
}

} // namespace kivo::abap
