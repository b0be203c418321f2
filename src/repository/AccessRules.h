#pragma once

#include <QString>

namespace kivo::repository {

// Who may see and change a loaded object.
struct AccessInput
{
    QString user;     // the signed-in e-mail address
    QString creator;  // the document's created-by line; empty when unknown
    QString client;   // the signed-in client
    QString location; // "private" or "public"
    bool protect = false;
};

struct AccessDecision
{
    bool locked = false;          // no save, reload or reset
    bool lockedByProtect = false; // content hidden until the object password is given ("View")
    bool foreignCreator = false;  // a known creator who is not the user: name, save, reload,
                                  // reset and the object-password fields are disabled too
    bool mayDeletePermanently = false;
};

// The administrative client that sees protected objects of others.
inline const QString administrativeClient = QStringLiteral("QOR");

AccessDecision decideAccess(const AccessInput &input);

// Whether two e-mail addresses name the same account: letter case does not count, as the
// gateway compares them for its creator rules; an empty address names nobody.
bool sameEmail(const QString &a, const QString &b);

} // namespace kivo::repository
