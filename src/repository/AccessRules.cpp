/*
 * Turns the signed-in user and client and the object's creator, protect flag and location into
 * lock flags; creator matching ignores letter case.
 */
#include "src/repository/AccessRules.h"

namespace kivo::repository {

bool sameEmail(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

AccessDecision decideAccess(const AccessInput &input)
{
    AccessDecision decision;
    const bool isCreator = sameEmail(input.user, input.creator);
    // Another user's protected object hides its content, but not for the administrative client,
    // which can still meet the public lock below.
    if (!isCreator && input.protect && input.client != administrativeClient) {
        decision.locked = true;
        decision.lockedByProtect = true;
    } else if (!isCreator && input.location == u"public") {
        decision.locked = true;
    }
    decision.foreignCreator = !input.creator.isEmpty() && !isCreator;
    decision.mayDeletePermanently = isCreator;
    return decision;
}

} // namespace kivo::repository
