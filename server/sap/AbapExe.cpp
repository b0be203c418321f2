/*
 * Turns a sap_abap_exe payload into a request, and an engine answer into the CRLF-terminated text
 * the workbench reads. runOnEngine refuses an empty source or a missing database before taking a
 * worker. Otherwise it builds one JSON call with id, op, source, database path and version, and
 * blocks on AbapEngine::call. It then hands the reply to fromRun, fromCheck or fromPretty
 * according to the mode. Each of these first maps a gateway failure through failureText, then an
 * answer with ok false through engineError plus its line, and only then formats the output.
 */
#include "server/sap/AbapExe.h"

#include <QFileInfo>
#include <QJsonArray>

namespace kivo::server {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Payload field at index, trimmed. A lone "-" and an index past the end both give an empty string,
// because QStringList::value returns a default QString out of range.
QString field(const QStringList &lines, qsizetype index)
{
    const QString value = lines.value(index);
    return value.trimmed() == u"-" ? QString() : value.trimmed();
}

// The gateway's own words for a worker that did not answer.
QString failureText(const EngineReply &reply, const AbapEngineOptions &options)
{
    using F = EngineReply::Failure;
    switch (reply.failure) {
    case F::Timeout:
        // The limit is shown in seconds: the default 10000 ms gives "10 s", 2500 ms gives "2.5 s".
        return QStringLiteral("the program ran longer than %1 s and was stopped (time limit)")
            .arg(double(options.timeout.count()) / 1000.0);
    case F::Memory:
        return QStringLiteral("the program used more than %1 MB of memory and was stopped (memory limit)")
            .arg(options.memoryMegabytes);
    case F::Crash:
        return QStringLiteral("the ABAP engine stopped unexpectedly (%1); the next request gets a fresh one")
            .arg(reply.detail);
    case F::Unavailable:
        return QStringLiteral("the ABAP engine is not available on this gateway: ") + reply.detail;
    case F::Busy:
        return QStringLiteral("the ABAP engine is busy; try again in a moment");
    // Engine failures carry the engine's own words in detail, which the return below passes on
    // unchanged.
    case F::Engine:
    case F::None:
        break;
    }
    return reply.detail;
}

// Message of a failed engine answer, marked by its kind: output adds " (output limit)", syntax
// adds a "syntax error: " prefix, and any other kind gives the bare message.
QString engineError(const QJsonObject &body)
{
    const QString kind = body.value(QStringLiteral("kind")).toString();
    const QString message = body.value(QStringLiteral("error")).toString();
    if (kind == u"output")
        return message + QStringLiteral(" (output limit)");
    if (kind == u"syntax")
        return QStringLiteral("syntax error: ") + message;
    return message;
}

// Each array element as a string. A value that is not an array gives an empty list, and non-string
// elements become empty strings.
QStringList linesOf(const QJsonValue &value)
{
    QStringList lines;
    for (const QJsonValue &v : value.toArray())
        lines << v.toString();
    return lines;
}

} // namespace

AbapExeRequest AbapExeRequest::fromPayload(const QStringList &p)
{
    AbapExeRequest r;
    // The token is at index 0, so the mode is at 2, the three name fields are at 4 to 6 and the
    // "-" is at 7. Everything from 8 on is the source, rejoined with CRLF.
    r.mode = p.value(2).trimmed().toUpper();
    r.name = field(p, 4);
    r.second = field(p, 5);
    r.third = field(p, 6);
    r.source = p.mid(8).join(kCrLf);
    return r;
}

namespace abapreply {

QString lineTag(int line)
{
    // The number is right-justified to width eight, so 42 gives "Line = ", six blanks and "42".
    // Longer numbers are not cut.
    return QStringLiteral("Line = ") + QString::number(line).rightJustified(8, u' ');
}

// An empty list gives the two markers only, with nothing between them.
QString result(const QStringList &lines)
{
    QString text = QStringLiteral("[RESULT]") + kCrLf;
    for (const QString &line : lines)
        text += line + kCrLf;
    return text + QStringLiteral("[END-RESULT]") + kCrLf;
}

// A line of 0 or below (the default) adds no tag. An engine answer without a "line" field reads as
// 0 through toInt, so it too stays one line.
QString error(const QString &message, int line)
{
    QString text = QStringLiteral("Error : ") + message;
    if (line > 0)
        text += kCrLf + lineTag(line);
    return text + kCrLf;
}

QString fromRun(const EngineReply &reply, const AbapEngineOptions &options)
{
    if (reply.failure != EngineReply::Failure::None)
        return error(failureText(reply, options));
    if (!reply.body.value(QStringLiteral("ok")).toBool())
        return error(engineError(reply.body), reply.body.value(QStringLiteral("line")).toInt());
    QStringList lines = linesOf(reply.body.value(QStringLiteral("output")));
    // A program that writes nothing answers an empty result, not one empty line.
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return result(lines);
}

QString fromCheck(const EngineReply &reply, const AbapEngineOptions &options, int sourceLines)
{
    if (reply.failure != EngineReply::Failure::None)
        return error(failureText(reply, options));
    if (!reply.body.value(QStringLiteral("ok")).toBool())
        return error(engineError(reply.body), reply.body.value(QStringLiteral("line")).toInt());
    // The first finding gives both the Error line and the closing line tag. Only line breaks in a
    // message become blanks, so each finding stays one record. Semicolons inside a message are
    // kept.
    const QJsonArray findings = reply.body.value(QStringLiteral("diagnostics")).toArray();
    if (findings.isEmpty())
        return QStringLiteral("Syntax check successful : no findings in %1 line(s)").arg(sourceLines) + kCrLf;
    const QJsonObject first = findings.first().toObject();
    QString text = QStringLiteral("Error : ") + first.value(QStringLiteral("message")).toString() + kCrLf +
                   QStringLiteral("[DIAGNOSTICS]") + kCrLf;
    for (const QJsonValue &v : findings) {
        const QJsonObject f = v.toObject();
        QString message = f.value(QStringLiteral("message")).toString();
        message.replace(u'\r', u' ').replace(u'\n', u' ');
        text += QStringLiteral("%1;%2;%3;%4")
                    .arg(f.value(QStringLiteral("line")).toInt())
                    .arg(f.value(QStringLiteral("column")).toInt())
                    .arg(f.value(QStringLiteral("severity")).toString(), message) +
                kCrLf;
    }
    text += QStringLiteral("[END-DIAGNOSTICS]") + kCrLf;
    return text + lineTag(first.value(QStringLiteral("line")).toInt()) + kCrLf;
}

QString fromPretty(const EngineReply &reply, const AbapEngineOptions &options)
{
    if (reply.failure != EngineReply::Failure::None)
        return error(failureText(reply, options));
    if (!reply.body.value(QStringLiteral("ok")).toBool())
        return error(engineError(reply.body), reply.body.value(QStringLiteral("line")).toInt());
    QString text = reply.body.value(QStringLiteral("text")).toString();
    // CRLF is normalised to LF before splitting, and one trailing empty piece is dropped so a text
    // ending in a newline adds no empty line: "A\nB\n" gives two lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return result(lines);
}

} // namespace abapreply

QString runOnEngine(AbapEngine &engine, const QString &database, const QString &programStore,
                    const QString &mode, const QString &source)
{
    // Whitespace-only source is refused before any worker is taken. PRETTY needs no dictionary, so
    // only the other modes require the database file.
    if (source.trimmed().isEmpty())
        return abapreply::error(QStringLiteral("the source is empty"));
    if (mode != u"PRETTY" && !QFileInfo::exists(database))
        return abapreply::error(QStringLiteral("the SAP system has no dictionary database"));
    // Paths go as canonical paths with symlinks resolved. canonicalFilePath is empty for a missing
    // file, which is what PRETTY sends when the database is absent.
    QJsonObject call{{QStringLiteral("id"), QStringLiteral("exe")},
                     {QStringLiteral("op"), mode.toLower()},
                     {QStringLiteral("source"), source},
                     {QStringLiteral("db"), QFileInfo(database).canonicalFilePath()},
                     {QStringLiteral("version"), QStringLiteral("v702")}};
    // The programs path is sent only when the store file exists. Without it, the call carries no
    // program store.
    if (QFileInfo::exists(programStore))
        call.insert(QStringLiteral("programs"), QFileInfo(programStore).canonicalFilePath());
    // Blocks until a worker answers, the time-out passes or the pool reports a failure.
    const EngineReply reply = engine.call(call);
    if (mode == u"RUN")
        return abapreply::fromRun(reply, engine.options());
    if (mode == u"CHECK")
        return abapreply::fromCheck(reply, engine.options(), int(source.count(u'\n')) + 1);
    // Any mode other than RUN and CHECK is formatted as a pretty print.
    return abapreply::fromPretty(reply, engine.options());
}

} // namespace kivo::server
