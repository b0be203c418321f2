#pragma once

#include "server/auth/AccountStore.h"
#include "server/core/Counters.h"
#include "server/core/Framing.h"

#include <QString>

namespace kivo::server {

class Outbox;
class Repository;

// The operations of the main gateway port (9900): sign-in, counters, password change,
// library files and the repository. The caller has authenticated the account and checked
// that it may send this operation for this argument (see mayCall).
class MainOperations final
{
public:
    MainOperations(AccountStore &accounts, Repository &repository, Counters &counters, const Outbox &outbox,
                   QString libraryFolder);

    // authEmail is the e-mail address exactly as the sender typed it. The reply's bytes (UTF-8).
    QByteArray handle(const FramedRequest &request, const Account &account, const QString &authEmail);

    // Whether this account may send the operation with that argument. Fills *refusal when not.
    static bool mayCall(const FramedRequest &request, const Account &account, QString *refusal);

private:
    QString logon(const Account &account, const QString &authEmail);
    QString changePassword(const FramedRequest &request, const Account &account);
    QString libraryFile(const FramedRequest &request) const;
    QByteArray repositoryOperation(const FramedRequest &request, const Account &account);

    AccountStore &m_accounts;
    Repository &m_repository;
    Counters &m_counters;
    const Outbox &m_outbox;
    QString m_libraryFolder;
};

// "qor_file_list-private" -> {"qor_file_list", "private"}; other words give an empty verb.
struct RepositoryVerb
{
    QString verb;
    QString location;
};
RepositoryVerb splitRepositoryOperation(const QString &operation);

} // namespace kivo::server
