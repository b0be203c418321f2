// kivo-cli outbound run: runs a stored outbound definition on the gateway, as the signed-in
// account, with the same code the workbench has for it.
#include "cli/CliCommand.h"

#include "src/gateway/CurlTransport.h"
#include "src/outbound/OutboundRun.h"
#include "src/repository/OutboundDocument.h"

#include <QFile>
#include <QProcessEnvironment>

namespace kivo::cli {

namespace {

// Exit codes besides 0: kStepsFailed when the run finished but some step reported errors, kTrouble
// when the run could not start (no password, no gateway reply, missing or unreadable definition).
constexpr int kStepsFailed = 1;
constexpr int kTrouble = 2;

struct RunOptions
{
    QString name;
    QString host;
    QString client;
    QString email;
    QString passwordFile;
    QString location = QStringLiteral("private");
    // Starts at RunTarget's own default, so leaving out --rows-per-request keeps whatever
    // RunTarget uses.
    int rowsPerRequest = outbound::RunTarget{}.rowsPerRequest;
};

// Options may come in any order around the name; each --option takes the next argument as its
// value even if that argument starts with "--", so "--email --client" sets the email to
// "--client".
RunOptions parseOptions(const QStringList &args)
{
    RunOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(u"--")) {
            if (!o.name.isEmpty())
                throw UsageError{QStringLiteral("outbound run takes one definition name")};
            // Upper-cased before it names the stored file, so "orders" and "ORDERS" find the same
            // definition.
            o.name = arg.toUpper();
            continue;
        }
        // An option as the last argument has no value to take.
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(arg)};
        const QString value = args.at(++i);
        if (arg == u"--gateway")
            o.host = value;
        else if (arg == u"--client")
            o.client = value;
        else if (arg == u"--email")
            o.email = value;
        else if (arg == u"--password-file")
            o.passwordFile = value;
        else if (arg == u"--location")
            o.location = value;
        else if (arg == u"--rows-per-request") {
            bool ok = false;
            o.rowsPerRequest = value.toInt(&ok);
            // Rejects non-numbers and anything outside 1 to 100000, e.g. "0" or "12x".
            if (!ok || o.rowsPerRequest < 1 || o.rowsPerRequest > 100000)
                throw UsageError{QStringLiteral("--rows-per-request must be a number from 1 to 100000")};
        } else
            throw UsageError{QStringLiteral("unknown option %1").arg(arg)};
    }
    if (o.name.isEmpty())
        throw UsageError{QStringLiteral("outbound run needs the name of a stored definition")};
    // Checked after the loop, so these options are required in any order; the password is checked
    // later by readPassword.
    if (o.host.isEmpty() || o.client.isEmpty() || o.email.isEmpty())
        throw UsageError{QStringLiteral("outbound run needs --gateway, --client and --email")};
    if (o.location != u"private" && o.location != u"public")
        throw UsageError{QStringLiteral("--location is \"private\" or \"public\"")};
    return o;
}

void writeError(CliIo &io, const QString &text)
{
    io.writeError((QStringLiteral("kivo-cli: ") + text + u'\n').toUtf8());
}

// The password never appears on the command line, where other users of the machine could
// read it: it comes from a file (first line) or from KIVO_PASSWORD.
QString readPassword(const RunOptions &o, QString &error)
{
    if (o.passwordFile.isEmpty()) {
        const QString password =
            QProcessEnvironment::systemEnvironment().value(QStringLiteral("KIVO_PASSWORD"));
        if (password.isEmpty())
            error = QStringLiteral("no password: give --password-file FILE or set KIVO_PASSWORD");
        return password;
    }
    QFile file(o.passwordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(o.passwordFile);
        return {};
    }
    const QString password = QString::fromUtf8(file.readLine()).trimmed();
    if (password.isEmpty())
        error = QStringLiteral("%1 holds no password").arg(o.passwordFile);
    return password;
}

gateway::Endpoint endpoint(const RunOptions &o, const QString &password, int port)
{
    return {QStringLiteral("http://%1:%2").arg(o.host).arg(port), o.client, o.email, password};
}

int run(const QStringList &args, CliIo &io)
{
    const RunOptions o = parseOptions(args);
    QString error;
    const QString password = readPassword(o, error);
    if (!error.isEmpty()) {
        writeError(io, error);
        return kTrouble;
    }
    outbound::RunTarget target;
    // Repository on 9900, SAP on 9010, SQL on 9020; these ports are fixed, with no option to
    // change them.
    target.repository = endpoint(o, password, 9900);
    target.sap = endpoint(o, password, 9010);
    target.sql = endpoint(o, password, 9020);
    target.location = o.location;
    target.rowsPerRequest = o.rowsPerRequest;

    gateway::CurlTransport transport;
    const repository::DocumentKind &kind = repository::OutboundDocument::documentKind();
    // The definition is fetched from the repository endpoint, from the folder of the outbound
    // document kind in the chosen location, under the upper-cased name with that kind's extension.
    const gateway::GatewayResult stored =
        gateway::fileDownload(transport, target.repository, o.location, kind.folder,
                              repository::repositoryFileName(o.name, kind.extension));
    if (stored.status == gateway::ReplyStatus::TransportError) {
        writeError(io, QStringLiteral("no answer from the gateway: ") + stored.error);
        return kTrouble;
    }
    // Any reply that is not a transport error but carries no text is reported as a missing
    // definition.
    if (stored.text.isEmpty()) {
        writeError(io, QStringLiteral("no outbound definition %1 in %2").arg(o.name, o.location));
        return kTrouble;
    }
    const auto loaded = repository::OutboundDocument::loadData(stored.text);
    // A definition counts as unreadable when loading reports damage or yields no content; content
    // is dereferenced below only after this check.
    if (loaded.damaged() || !loaded.content) {
        writeError(io,
                   QStringLiteral("outbound definition %1 cannot be read: %2").arg(o.name, loaded.damage));
        return kTrouble;
    }
    // Each step's line shows as the step ends, also when the output goes into a pipe or a log.
    const outbound::RunSummary summary =
        outbound::runOutbound(transport, target, *loaded.content, [&io](const QString &line) {
            writeText(io, line + u'\n');
            // flushOutput may be unset in CliIo, so it is called only when set.
            if (io.flushOutput)
                io.flushOutput();
        });
    // The summary line follows all step lines.
    writeText(io, outbound::summaryLine(summary) + u'\n');
    return summary.errors == 0 ? 0 : kStepsFailed;
}

const CommandRegistration outboundRunCommand(
    {{QStringLiteral("outbound"), QStringLiteral("run")},
     {QStringLiteral("outbound run NAME --gateway HOST --client CLIENT --email EMAIL [--password-file FILE]"),
      QStringLiteral("    [--location private|public] [--rows-per-request N]   (password from the file or "
                     "KIVO_PASSWORD; a line per step, then the summary; exit 1 when a step failed)")},
     run});

} // namespace

} // namespace kivo::cli
