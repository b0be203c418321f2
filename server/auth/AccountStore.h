#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace kivo::server {

enum class AccountRole {
    User,        // works in its client's private location, reads the public one
    Publisher,   // client "QOR": also writes the public location
    PublicReader // the account the defaults file publishes: reads the public location, nothing else
};

QString roleName(AccountRole role);

// E-mail addresses name the same account whatever their letter case.
bool sameEmail(const QString &a, const QString &b);
std::optional<AccountRole> roleFromName(const QString &name);

struct Account
{
    AccountRole role = AccountRole::User;
    QString client; // upper case
    QString email;  // as registered; looked up without regard to letter case
    QByteArray passwordHash;
};

// The gateway's accounts, kept in one owner-only text file (one "role~CLIENT~email~hash~"
// line each) that is replaced atomically on every change and read again when another
// process (kivo-gateway user add) changed it.
class AccountStore final
{
public:
    explicit AccountStore(QString filePath);

    // The account whose e-mail and password match, or nothing. A successful Argon2id check is
    // remembered as a keyed digest so that the next request with the same password is cheap.
    std::optional<Account> authenticate(const QString &email, const QString &password);
    std::optional<Account> find(const QString &email);
    QList<Account> accounts();

    // Adds the account or replaces the one with the same e-mail address. Passwords have at
    // least kMinimumPasswordLength characters.
    bool addOrReplace(AccountRole role, const QString &client, const QString &email, const QString &password,
                      QString *error);
    bool changePassword(const QString &email, const QString &newPassword, QString *error);

    static bool isValidEmail(const QString &email);
    static constexpr int kMinimumPasswordLength = 8;

private:
    void reloadIfChangedLocked();
    bool saveLocked(QString *error);
    QByteArray digestLocked(const Account &account, const QString &password) const;

    QString m_filePath;
    std::mutex m_mutex;
    QHash<QString, Account> m_accounts; // key: e-mail in lower case
    QDateTime m_loadedModified;
    qint64 m_loadedSize = -1;
    QHash<QString, QByteArray> m_verified; // e-mail in lower case -> digest of a checked password
    QByteArray m_digestKey;
};

} // namespace kivo::server
