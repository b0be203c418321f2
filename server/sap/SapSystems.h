#pragma once

#include <QList>
#include <QString>

namespace kivo::server {

// One simulated SAP system: where it is, its one client and its one dialog user.
struct SapSystem
{
    QString applicationServer;
    QString systemNumber; // two digits
    QString systemId;     // three characters, upper case
    QString client;       // three digits
    QString user;         // upper case
    QString passwordHash; // Argon2id, crypto_pwhash_str form
};

// Argon2id (libsodium crypto_pwhash_str); empty text when hashing failed (out of memory).
QString hashSapPassword(const QString &password);
bool verifySapPassword(const QString &hash, const QString &password);

// The folder of system files (DATA/sap/systems): one small "key=value" text file per
// system, named after the system ID. Files are read on every logon, so a system added by
// hand is usable without a restart.
class SapSystemFolder final
{
public:
    explicit SapSystemFolder(QString folder);

    // Every readable system; damaged files are skipped and named in problems.
    QList<SapSystem> load(QStringList *problems = nullptr) const;
    // Writes <SID>.txt, owner-only. Empty text on success, otherwise the reason.
    QString write(const SapSystem &system) const;

    static QString format(const SapSystem &system);
    static bool parse(const QString &text, SapSystem &system);

private:
    QString m_folder;
};

} // namespace kivo::server
