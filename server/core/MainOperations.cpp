/*
 * Dispatches the main port's operations for an account that is already authenticated. mayCall
 * gates each request first: a public reader may only read the public location, and the argument
 * must name the account's client, or the publisher client on a public read. handle then picks a
 * private method by the operation name and finds repository operations by splitting the name at
 * its last dash. Every reply is UTF-8 bytes, and failures come back as errorText replies.
 */
#include "server/core/MainOperations.h"

#include "server/auth/Outbox.h"
#include "server/auth/Secrets.h"
#include "server/store/Repository.h"
#include "server/store/StoreRules.h"
#include "src/format/Encoders.h"

#include <QFile>

#include <cstdio>

namespace kivo::server {

namespace {

// Owner name carried by library sources; mayCall accepts it as the argument only on a public read.
const QString kPublisherClient = QStringLiteral("QOR");
// Taken from AccountStore so this check and the store use the same minimum.
constexpr int kMinimumPasswordLength = AccountStore::kMinimumPasswordLength;

// The three verbs that only read; mayCall lets public readers through on these alone.
bool isRepositoryRead(const QString &verb)
{
    return verb == QLatin1String("qor_file_list") || verb == QLatin1String("qor_file_check") ||
           verb == QLatin1String("qor_file_download");
}

// The five verbs that splitRepositoryOperation accepts: the reads plus upload and delete.
bool isRepositoryVerb(const QString &verb)
{
    return isRepositoryRead(verb) || verb == QLatin1String("qor_file_upload") ||
           verb == QLatin1String("qor_file_delete");
}

QString line(const FramedRequest &request, int index)
{
    return request.payloadLine(index);
}

} // namespace

// Splits at the last dash, so "qor_file_list-public" gives verb "qor_file_list" and location
// "public". A name with no dash, an unknown verb or a location that locationFromName rejects gives
// an empty result, which handle takes to mean "not a repository operation".
RepositoryVerb splitRepositoryOperation(const QString &operation)
{
    const qsizetype dash = operation.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return {};
    RepositoryVerb result{operation.left(dash), operation.mid(dash + 1)};
    if (!isRepositoryVerb(result.verb) || !locationFromName(result.location))
        return {};
    return result;
}

MainOperations::MainOperations(AccountStore &accounts, Repository &repository, Counters &counters,
                               const Outbox &outbox, QString libraryFolder)
    : m_accounts(accounts)
    , m_repository(repository)
    , m_counters(counters)
    , m_outbox(outbox)
    , m_libraryFolder(std::move(libraryFolder))
{
}

bool MainOperations::mayCall(const FramedRequest &request, const Account &account, QString *refusal)
{
    const RepositoryVerb repo = splitRepositoryOperation(request.operation);
    const bool publicRead = isRepositoryRead(repo.verb) && repo.location == QLatin1String("public");

    // For a non-repository operation repo is empty, so publicRead is false and a public reader is
    // refused every such operation, qor_logon included.
    if (account.role == AccountRole::PublicReader && !publicRead) {
        *refusal = errorText(QStringLiteral("this account may only read the public location"));
        return false;
    }
    // Only the argument is upper-cased before the comparison: with account client "ACME", the
    // arguments "acme" and "ACME" both pass, and "qor" passes only on a public read.
    const QString argument = request.argument.toUpper();
    // Public objects belong to nobody's client; library sources name their owner "QOR".
    const bool argumentOk = argument == account.client || (publicRead && argument == kPublisherClient);
    if (!argumentOk) {
        *refusal = errorText(QStringLiteral("the account does not belong to client %1").arg(argument));
        return false;
    }
    return true;
}

QByteArray MainOperations::handle(const FramedRequest &request, const Account &account,
                                  const QString &authEmail)
{
    const QString &op = request.operation;
    // Named operations are tested first. Anything else falls to the repository split, and a name
    // that matches neither gets an unknown-operation error.
    if (op == QLatin1String("qor_logon"))
        return logon(account, authEmail).toUtf8();
    if (op == QLatin1String("qor_get_info_hits_total"))
        return m_counters.hitsReply(account.client).toUtf8();
    if (op == QLatin1String("qor_user_change_password"))
        return changePassword(request, account).toUtf8();
    if (op == QLatin1String("qor_lib_download"))
        return libraryFile(request).toUtf8();
    if (!splitRepositoryOperation(op).verb.isEmpty())
        return repositoryOperation(request, account);
    return errorText(QStringLiteral("unknown operation %1").arg(op)).toUtf8();
}

QString MainOperations::logon(const Account &account, const QString &authEmail)
{
    // The code is logged only once the outbox reports where it wrote the message; a failed send
    // logs the outbox error and returns an error reply instead.
    const QString code = randomDigits(6);
    QString error;
    const QString path = m_outbox.sendVerificationCode(account.email, code, &error);
    if (path.isEmpty()) {
        std::fprintf(stderr, "kivo-gateway: cannot write the code message: %s\n", qPrintable(error));
        return errorText(QStringLiteral("the verification code could not be sent"));
    }
    std::printf("kivo-gateway: verification code %s e-mailed to %s (%s)\n", qPrintable(code),
                qPrintable(account.email), qPrintable(path));
    std::fflush(stdout);
    // The workbench compares the typed e-mail with field 2 exactly, so echo it as typed.
    return format::encodeSixBit(
        code + QLatin1Char('~') + authEmail + QLatin1Char('~') + account.client + QLatin1Char('~'), 1);
}

QString MainOperations::changePassword(const FramedRequest &request, const Account &account)
{
    const QByteArray sent = line(request, 1).trimmed().toLatin1();
    if (sent.isEmpty())
        return errorText(QStringLiteral("the new password is empty"));
    // The password arrives Base64-encoded twice. Both layers must decode without error, and the
    // inner bytes are read as UTF-8 before the length check counts characters.
    const auto once = QByteArray::fromBase64Encoding(sent, QByteArray::AbortOnBase64DecodingErrors);
    const auto twice = once ? QByteArray::fromBase64Encoding(*once, QByteArray::AbortOnBase64DecodingErrors)
                            : QByteArray::FromBase64Result{};
    if (!once || !twice)
        return errorText(QStringLiteral("the new password is not encoded as expected"));
    const QString newPassword = QString::fromUtf8(*twice);
    if (newPassword.size() < kMinimumPasswordLength)
        return errorText(
            QStringLiteral("the new password needs at least %1 characters").arg(kMinimumPasswordLength));
    QString error;
    if (!m_accounts.changePassword(account.email, newPassword, &error))
        return errorText(QStringLiteral("the password could not be changed"));
    return QStringLiteral("Password changed. Use the new password at your next sign-in.");
}

QString MainOperations::libraryFile(const FramedRequest &request) const
{
    const QString name = line(request, 0).trimmed();
    // The name must pass isSafePlainFileName before it is joined to the library folder.
    if (!isSafePlainFileName(name))
        return errorText(QStringLiteral("bad library file name"));
    QFile file(m_libraryFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // no such library file: nothing to give
    return QString::fromUtf8(file.readAll());
}

QByteArray MainOperations::repositoryOperation(const FramedRequest &request, const Account &account)
{
    const RepositoryVerb repo = splitRepositoryOperation(request.operation);
    // The dereference holds because handle calls this only after splitRepositoryOperation
    // succeeded, and that already required locationFromName to accept the location.
    const Location location = *locationFromName(repo.location);
    const QString folder = line(request, 0);
    const QString fileName = line(request, 1);
    if (folder.isEmpty())
        return errorText(QStringLiteral("the folder is missing")).toUtf8();
    if (repo.verb == QLatin1String("qor_file_list"))
        return m_repository.list(location, account.client, folder).toUtf8();
    if (fileName.isEmpty())
        return errorText(QStringLiteral("the file name is missing")).toUtf8();

    // The actor carries the e-mail and whether the account is a publisher, for delete and upload.
    const Actor actor{account.email, account.role == AccountRole::Publisher};
    if (repo.verb == QLatin1String("qor_file_check"))
        return m_repository.check(location, account.client, folder, fileName).toUtf8();
    if (repo.verb == QLatin1String("qor_file_download"))
        return m_repository.downloadBytes(location, account.client, folder, fileName);
    if (repo.verb == QLatin1String("qor_file_delete"))
        return m_repository.remove(location, account.client, folder, fileName, actor).toUtf8();

    // Upload: the document is everything after the second line, less the one CR LF the
    // request adds after it. It goes to the store from the request's own bytes.
    QByteArrayView document = QByteArrayView(request.body).sliced(request.lineOffset(2));
    // Only one CR LF is removed: a document that ends in two keeps the first as its own last line
    // end.
    if (document.endsWith("\r\n"))
        document.chop(2);
    return m_repository.upload(location, account.client, folder, fileName, document, actor).toUtf8();
}

} // namespace kivo::server
