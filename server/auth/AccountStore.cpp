/*
 * Keeps the gateway's accounts in memory, keyed by lower-cased e-mail, as a mirror of one text
 * file. Every public method takes the mutex and first calls reloadIfChangedLocked, so edits made
 * by another process show up. Changes go through saveLocked, which rewrites the whole file
 * atomically. authenticate checks Argon2id hashes through Secrets and remembers each success as a
 * keyed digest in m_verified. A reload, a replacement or a password change drops those digests,
 * and because the digest key is random per process, a remembered check never outlives the process.
 */
#include "server/auth/AccountStore.h"

#include "server/auth/Secrets.h"
#include "server/core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sodium.h>

namespace kivo::server {

QString roleName(AccountRole role)
{
    switch (role) {
    case AccountRole::User:
        return QStringLiteral("user");
    case AccountRole::Publisher:
        return QStringLiteral("publisher");
    case AccountRole::PublicReader:
        return QStringLiteral("public-reader");
    }
    // Reached only for a value outside the three enumerators; the empty name then matches no role
    // in roleFromName.
    return {};
}

bool sameEmail(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<AccountRole> roleFromName(const QString &name)
{
    // The match is case-sensitive: "user" is a role, "User" is not.
    for (AccountRole role : {AccountRole::User, AccountRole::Publisher, AccountRole::PublicReader}) {
        if (roleName(role) == name)
            return role;
    }
    return std::nullopt;
}

AccountStore::AccountStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    // If libsodium cannot start, the key stays empty and authenticate refuses every sign-in.
    if (sodium_init() < 0)
        return;
    m_digestKey.resize(crypto_generichash_KEYBYTES);
    randombytes_buf(m_digestKey.data(), static_cast<size_t>(m_digestKey.size()));
}

bool AccountStore::isValidEmail(const QString &email)
{
    // Anchored, so the whole text must match: 1 to 64 local characters, "@", then 1 to 190 domain
    // characters. "a@b" passes; "a@b@c" and "a b@c" do not. Neither set holds "~", so an address
    // cannot break the file's field separator.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._%+-]{1,64}@[A-Za-z0-9.-]{1,190}")));
    return pattern.match(email).hasMatch();
}

void AccountStore::reloadIfChangedLocked()
{
    const QFileInfo info(m_filePath);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    // Modification time and size together stand for the content. A missing file is recorded as an
    // invalid time and size -1, so it is not reread until it appears.
    if (modified == m_loadedModified && size == m_loadedSize)
        return;
    m_loadedModified = modified;
    m_loadedSize = size;
    // Everything cached, remembered checks included, is dropped before the reread; if the file
    // cannot be opened, the store is left empty.
    m_accounts.clear();
    m_verified.clear();

    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('~'));
        if (f.size() < 4)
            continue;
        const auto role = roleFromName(f[0]);
        if (!role || f[2].isEmpty() || f[3].isEmpty())
            continue;
        // A later line with the same address, in any letter case, replaces an earlier one.
        m_accounts.insert(f[2].toLower(), Account{*role, f[1].toUpper(), f[2], f[3].toUtf8()});
    }
}

bool AccountStore::saveLocked(QString *error)
{
    QByteArray text = "# kivo-gateway accounts: role~CLIENT~e-mail~Argon2id hash~\n";
    for (const Account &a : std::as_const(m_accounts)) {
        text +=
            (roleName(a.role) + QLatin1Char('~') + a.client + QLatin1Char('~') + a.email + QLatin1Char('~'))
                .toUtf8() +
            a.passwordHash + "~\n";
    }
    if (!writeFileAtomically(m_filePath, text, 0600, error))
        return false;
    // Recording the new time and size here stops the next call from rereading the file just
    // written and from dropping m_verified.
    const QFileInfo info(m_filePath);
    m_loadedModified = info.lastModified();
    m_loadedSize = info.size();
    return true;
}

QByteArray AccountStore::digestLocked(const Account &account, const QString &password) const
{
    // The stored hash is part of the input, so a changed password never matches an old digest.
    const QByteArray input = account.passwordHash + '\0' + password.toUtf8();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), static_cast<size_t>(out.size()),
                       reinterpret_cast<const unsigned char *>(input.constData()),
                       static_cast<unsigned long long>(input.size()),
                       reinterpret_cast<const unsigned char *>(m_digestKey.constData()),
                       static_cast<size_t>(m_digestKey.size()));
    return out;
}

std::optional<Account> AccountStore::authenticate(const QString &email, const QString &password)
{
    Account account;
    QByteArray digest;
    {
        std::lock_guard lock(m_mutex);
        reloadIfChangedLocked();
        const auto it = m_accounts.constFind(email.toLower());
        // An empty key means libsodium failed in the constructor, and then no account can sign in.
        if (it == m_accounts.constEnd() || m_digestKey.isEmpty())
            return std::nullopt;
        account = *it;
        digest = digestLocked(account, password);
        const QByteArray known = m_verified.value(email.toLower());
        // The digest is compared in constant time, and a hit skips Argon2id entirely.
        if (known.size() == digest.size() &&
            sodium_memcmp(known.constData(), digest.constData(), static_cast<size_t>(digest.size())) == 0)
            return account;
    }
    // The Argon2id check is slow on purpose; run it outside the lock.
    if (!verifyPassword(account.passwordHash, password))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // The file may have been reread while the lock was free. The digest is remembered only if the
    // hash it was made from is still the stored one, so a password changed meanwhile is never
    // cached under the old check.
    const auto it = m_accounts.constFind(email.toLower());
    if (it != m_accounts.constEnd() && it->passwordHash == account.passwordHash)
        m_verified.insert(email.toLower(), digest);
    return account;
}

std::optional<Account> AccountStore::find(const QString &email)
{
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    const auto it = m_accounts.constFind(email.toLower());
    if (it == m_accounts.constEnd())
        return std::nullopt;
    return *it;
}

QList<Account> AccountStore::accounts()
{
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    return m_accounts.values();
}

bool AccountStore::addOrReplace(AccountRole role, const QString &client, const QString &email,
                                const QString &password, QString *error)
{
    static const QRegularExpression clientPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,32}")));
    if (!clientPattern.match(client).hasMatch()) {
        *error = QStringLiteral("the client name may hold letters, digits, \"_\" and \"-\" (1 to 32)");
        return false;
    }
    if (!isValidEmail(email)) {
        *error = QStringLiteral("not an e-mail address: ") + email;
        return false;
    }
    // The client is compared in upper case, so "qor" is accepted and stored as "QOR".
    if ((role == AccountRole::Publisher || role == AccountRole::PublicReader) &&
        client.toUpper() != QLatin1String("QOR")) {
        *error = QStringLiteral("publisher and public-reader accounts belong to client QOR");
        return false;
    }
    if (password.size() < kMinimumPasswordLength) {
        *error = QStringLiteral("the password needs at least %1 characters").arg(kMinimumPasswordLength);
        return false;
    }
    // Hashed before the lock is taken, since Argon2id is slow and would hold up every other
    // caller.
    const QByteArray hash = hashPassword(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("the password could not be hashed");
        return false;
    }
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    // The address keeps the letter case given here, while the key and the client are normalised.
    m_accounts.insert(email.toLower(), Account{role, client.toUpper(), email, hash});
    // A remembered check for the old account must not vouch for the new hash.
    m_verified.remove(email.toLower());
    return saveLocked(error);
}

bool AccountStore::changePassword(const QString &email, const QString &newPassword, QString *error)
{
    if (newPassword.size() < kMinimumPasswordLength) {
        *error = QStringLiteral("the password needs at least %1 characters").arg(kMinimumPasswordLength);
        return false;
    }
    const QByteArray hash = hashPassword(newPassword);
    if (hash.isEmpty()) {
        *error = QStringLiteral("the password could not be hashed");
        return false;
    }
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    auto it = m_accounts.find(email.toLower());
    if (it == m_accounts.end()) {
        *error = QStringLiteral("unknown account");
        return false;
    }
    const QByteArray previous = it->passwordHash;
    it->passwordHash = hash;
    m_verified.remove(email.toLower());
    // On a failed write the old hash is put back, so memory matches the file.
    if (!saveLocked(error)) {
        it->passwordHash = previous;
        return false;
    }
    return true;
}

} // namespace kivo::server
