/*
 * Writes each verification code as a small message file into one folder, and finds the newest code
 * for an address by listing that folder. File names put fixed-width time and sequence digits in
 * front of a sanitised address, so sorting the names sorts the messages by age.
 */
#include "server/auth/Outbox.h"

#include "server/core/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>

namespace kivo::server {

namespace {
const QString kCodeLinePrefix = QStringLiteral("Your KIVO verification code is ");
}

Outbox::Outbox(QString folder)
    : m_folder(std::move(folder))
{
}

QString Outbox::fileSuffixFor(const QString &email)
{
    QString safe = email.toLower();
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9@._+-]"));
    safe.replace(unsafe, QStringLiteral("_"));
    return QLatin1Char('-') + safe + QStringLiteral(".txt");
}

QString Outbox::sendVerificationCode(const QString &email, const QString &code, QString *error) const
{
    // Shared by every Outbox; it tells apart two codes written in the same millisecond.
    static std::atomic<quint32> sequence{0};
    // Both numbers are zero-padded: 42 ms and sequence 7 give "000000000000042-000007".
    const QString name = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(++sequence % 1000000, 6, 10, QLatin1Char('0')) +
                         fileSuffixFor(email);
    const QString path = m_folder + QLatin1Char('/') + name;
    const QString message = QStringLiteral("To: %1\r\nSubject: KIVO verification code\r\n\r\n%2%3.\r\n"
                                           "It is valid for 60 seconds.\r\n")
                                .arg(email, kCodeLinePrefix, code);
    if (!writeFileAtomically(path, message.toUtf8(), 0600, error))
        return {};
    return path;
}

QString Outbox::latestCodeFor(const QString &folder, const QString &email)
{
    const QString suffix = fileSuffixFor(email);
    // Time and sequence are fixed-width digits, so the address part cannot be confused with
    // another address that merely ends the same way.
    const QString pattern =
        QString(15, QLatin1Char('?')) + QLatin1Char('-') + QString(6, QLatin1Char('?')) + suffix;
    // Each "?" matches exactly one character, and with the names sorted, the last entry is the
    // newest.
    QStringList names = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return {};
    QFile file(folder + QLatin1Char('/') + names.last());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype at = text.indexOf(kCodeLinePrefix);
    if (at < 0)
        return {};
    // Takes the six characters after the prefix; a shorter tail yields fewer.
    return text.mid(at + kCodeLinePrefix.size(), 6);
}

} // namespace kivo::server
