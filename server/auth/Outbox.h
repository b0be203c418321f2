#pragma once

#include <QString>

namespace kivo::server {

// Where sign-in codes are "e-mailed": one small message file per code in DATA/outbox/, named
// "<milliseconds>-<sequence>-<address>.txt" so the newest message to an address sorts last.
class Outbox final
{
public:
    explicit Outbox(QString folder);

    // Writes the message; returns its path, empty on failure (error filled).
    QString sendVerificationCode(const QString &email, const QString &code, QString *error) const;

    // The code of the newest message to that address, empty when there is none.
    static QString latestCodeFor(const QString &folder, const QString &email);

private:
    static QString fileSuffixFor(const QString &email);
    QString m_folder;
};

} // namespace kivo::server
