#include "src/repository/AccessRules.h"

namespace kivo::repository {

AccessDecision decideAccess(const AccessInput &input)
{
    AccessDecision decision;
    const bool isCreator = !input.user.isEmpty() && input.user == input.creator;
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
