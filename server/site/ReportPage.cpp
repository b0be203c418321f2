/*
 * Answers the report-page address. readReportPageRequest parses the query and decodes its Base64
 * pieces. answerReportPage signs the named account in through ReportPageServices, checks its
 * client against the address, loads the stored source and selection page through the caller's
 * loader, and renders the form. With `run`, runStoredReport fills the source's placeholders from
 * the posted values, hands the source to services.run and turns a [RESULT] reply into escaped
 * output. replaceMatches is the rewrite step shared by the selection-page and placeholder
 * substitutions.
 */
#include "server/site/ReportPage.h"

#include "src/format/Sections.h"

#include <QRegularExpression>

#include <functional>

namespace kivo::server {

namespace {

// Turns blanks back into "+" before decoding. Strict decoding rejects any other stray character,
// and the decoded bytes are then read as UTF-8.
std::optional<QString> decodeBase64Piece(QString value)
{
    value.replace(u' ', u'+');
    const auto decoded =
        QByteArray::fromBase64Encoding(value.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

// The text with each match of `expression` replaced by what `replacement` makes of it.
QString replaceMatches(const QString &text, const QRegularExpression &expression,
                       const std::function<QString(const QRegularExpressionMatch &)> &replacement)
{
    // Copies the text between matches unchanged and appends the replacement for each match. For
    // "a[X]b" with a match on "[X]", the result is "a", then the replacement, then "b". A
    // replacement's output is never searched again.
    QString replaced;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        replaced += text.mid(at, m.capturedStart() - at) + replacement(m);
        at = m.capturedEnd();
    }
    return replaced + text.mid(at);
}

} // namespace

std::optional<ReportPageRequest> readReportPageRequest(const QMap<QString, QString> &query)
{
    // All nine keys must be present before any value is read. Only presence is checked, so an
    // empty value passes this step.
    for (const char *key : {"qor_token", "qor_folder_model", "qor_file_name", "qor_file_title", "qor_mode",
                            "sap_gateway", "qor_client", "qor_username", "qor_password"})
        if (!query.contains(QLatin1String(key)))
            return std::nullopt;
    ReportPageRequest r;
    r.token = query.value(QStringLiteral("qor_token"));
    r.folder = query.value(QStringLiteral("qor_folder_model"));
    r.fileName = query.value(QStringLiteral("qor_file_name"));
    r.mode = query.value(QStringLiteral("qor_mode"));
    // The five Base64 pieces are decoded through this table of member pointers. The first piece
    // that fails to decode rejects the whole request. Token, folder, file name and mode were taken
    // above as plain text.
    const struct
    {
        const char *key;
        QString ReportPageRequest::*field;
    } encoded[] = {{"qor_file_title", &ReportPageRequest::title},
                   {"sap_gateway", &ReportPageRequest::sapGateway},
                   {"qor_client", &ReportPageRequest::client},
                   {"qor_username", &ReportPageRequest::email},
                   {"qor_password", &ReportPageRequest::password}};
    for (const auto &piece : encoded) {
        const std::optional<QString> value = decodeBase64Piece(query.value(QLatin1String(piece.key)));
        if (!value)
            return std::nullopt;
        r.*piece.field = *value;
    }
    return r;
}

QString renderSelectionForm(const QString &selectionPage, const QMap<QString, QString> &posted)
{
    // The backreference \1 requires the same name in isset and in echo. Name and default may not
    // contain apostrophes or angle brackets, so a match cannot run past the expression's own
    // quotes.
    static const QRegularExpression expression(
        QStringLiteral("<\\?php if \\(isset\\(\\$_POST\\['([^'<>]*)'\\]\\)\\)\\{ echo \\$_POST\\['\\1'\\]; "
                       "\\}else\\{echo '([^'<>]*)';\\}\\?>"));
    // Removes each remaining "<?php" up to the nearest "?>", or up to the end of the text when
    // none follows, across lines. It runs after the value expressions are replaced, so they are
    // not removed.
    static const QRegularExpression anyPhp(QStringLiteral("<\\?php.*?(\\?>|$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QString page =
        replaceMatches(selectionPage, expression, [&posted](const QRegularExpressionMatch &m) -> QString {
            const QString name = m.captured(1);
            // An empty posted value still counts as posted and replaces the default. For example,
            // a posted "a<b" is written as "a&lt;b".
            return (posted.contains(name) ? posted.value(name) : m.captured(2)).toHtmlEscaped();
        });
    return page.remove(anyPhp);
}

QString fillPlaceholders(const QString &source, const QMap<QString, QString> &posted)
{
    // Matches names made of letters, digits, "_" and "/", with an optional "-suffix", written as
    // '[NAME]'. The apostrophes are part of the match, so the replacement writes its own.
    static const QRegularExpression placeholder(
        QStringLiteral("'\\[([A-Za-z0-9_/]+(?:-[A-Za-z0-9_]+)?)\\]'"));
    return replaceMatches(source, placeholder, [&posted](const QRegularExpressionMatch &m) -> QString {
        QString value = posted.value(m.captured(1));
        // CRLF becomes one blank before lone CR and LF are replaced, so one line break never
        // becomes two blanks.
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        // Doubling apostrophes keeps the value one ABAP literal: posted "O'Hara" turns '[P_CITY]'
        // into 'O''Hara'.
        return u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\'';
    });
}

// In "html" mode the output is escaped once into the srcdoc attribute, and the browser unescapes
// it back into the framed document. The empty sandbox attribute grants nothing. Any other mode,
// including an unknown one, shows escaped text in pre.
QString reportOutputHtml(const QString &mode, const QString &output)
{
    if (mode == QLatin1String("html"))
        return QStringLiteral("<iframe class=\"qor_output\" sandbox=\"\" style=\"width: 100%; height: 70vh; "
                              "border: 0;\" srcdoc=\"") +
               output.toHtmlEscaped() + QStringLiteral("\"></iframe>");
    return QStringLiteral("<pre>") + output.toHtmlEscaped() + QStringLiteral("</pre>");
}

// view.form and view.result are inserted as HTML, while title and message are escaped. The empty
// form action posts back to the same address, query included.
QString reportPageHtml(const ReportPageView &view)
{
    // The address carries the account's password: no script runs here, and no other site
    // learns the address from a Referer.
    QString page =
        QStringLiteral("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; "
                       "object-src 'none'; base-uri 'none'; form-action 'self'\">"
                       "<meta name=\"referrer\" content=\"no-referrer\"><title>%1</title></head>\r\n"
                       "<body>\r\n<h1>%1</h1>\r\n")
            .arg(view.title.toHtmlEscaped());
    if (!view.form.isEmpty())
        page +=
            QStringLiteral("<form method=\"post\" action=\"\">\r\n") + view.form +
            QStringLiteral("\r\n<p><input type=\"submit\" id=\"qor_run\" value=\"Run\"></p>\r\n</form>\r\n");
    if (!view.message.isEmpty())
        page += QStringLiteral("<p class=\"qor_message\">") + view.message.toHtmlEscaped() +
                QStringLiteral("</p>\r\n");
    if (!view.result.isEmpty())
        page +=
            QStringLiteral("<div class=\"qor_result\">\r\n") + view.result + QStringLiteral("\r\n</div>\r\n");
    return page + QStringLiteral("</body></html>\r\n");
}

QString uploadFailurePage(const QString &reason)
{
    return QStringLiteral(
               "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Upload failed</title></head>"
               "<body>\r\n<h1>Upload failed</h1>\r\n<p>%1</p>\r\n</body></html>\r\n")
        .arg(reason.toHtmlEscaped());
}

// Without a run service there is only a message. A reply counts as output only when it holds
// "[RESULT]" and does not start with "Error"; that section's text then goes through
// reportOutputHtml in the request's mode. Any other reply is shown trimmed as the message.
ReportRun runStoredReport(const ReportPageRequest &verified, const StoredReport &stored,
                          const QMap<QString, QString> &posted, const ReportPageServices &services)
{
    if (!services.run)
        return {QString(), QStringLiteral("Running reports is not available on this gateway.")};
    const QString reply = services.run(verified, fillPlaceholders(stored.source, posted));
    if (reply.contains(QStringLiteral("[RESULT]")) && !reply.startsWith(QStringLiteral("Error")))
        return {reportOutputHtml(verified.mode, format::readSectionText(QStringLiteral("RESULT"), reply)),
                QString()};
    return {QString(), reply.trimmed()};
}

namespace {

// A refusal page uses the generic title and a message only, so it shows no form.
ReportPageAnswer refusal(int status, const QString &message)
{
    return {status, reportPageHtml({QStringLiteral("Report page"), QString(), QString(), message})};
}

} // namespace

// The checks run in a fixed order: incomplete address 400, failed sign-in 403, client mismatch
// 403, nothing stored 404. The loader is called only after the account is verified.
ReportPageAnswer answerReportPage(
    const std::optional<ReportPageRequest> &request,
    const std::function<std::optional<StoredReport>(const QString &folder, const QString &name)> &load,
    const QMap<QString, QString> &posted, bool run, const QString &peer, const ReportPageServices &services)
{
    if (!request)
        return refusal(400, QStringLiteral("The report page address is incomplete."));
    // Without a signIn service, every request is refused as a failed sign-in.
    const std::optional<QString> client =
        services.signIn ? services.signIn(request->email, request->password, peer) : std::nullopt;
    if (!client)
        return refusal(403,
                       QStringLiteral("The report page needs a valid account: e-mail or password is wrong."));
    // The signed-in client must equal both the client and the folder named in the address,
    // ignoring case. Otherwise an account could point the address at another client's folder.
    if (client->compare(request->client, Qt::CaseInsensitive) != 0 ||
        client->compare(request->folder, Qt::CaseInsensitive) != 0)
        return refusal(403, QStringLiteral("The report belongs to another client."));
    const std::optional<StoredReport> stored = load(request->folder, request->fileName);
    if (!stored)
        return refusal(404, QStringLiteral("No report %1 is stored for client %2.")
                                .arg(request->fileName, request->folder.toUpper()));

    ReportPageView view;
    view.title = request->title.isEmpty() ? request->fileName : request->title;
    // A first visit shows the defaults; only a run fills the form with what was posted.
    view.form = renderSelectionForm(stored->selectionPage, run ? posted : QMap<QString, QString>());
    if (run) {
        ReportPageRequest verified = *request;
        // The run carries the client that the sign-in returned, not the one typed into the
        // address.
        verified.client = *client;
        const ReportRun outcome = runStoredReport(verified, *stored, posted, services);
        view.result = outcome.result;
        view.message = outcome.message;
    }
    return {200, reportPageHtml(view)};
}

} // namespace kivo::server
