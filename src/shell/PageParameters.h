#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace kivo {

struct SignedInAccount;

// Random integer in [0, bound); injectable so that generated pages are reproducible in tests.
using RandomInt = std::function<int(int bound)>;
RandomInt systemRandom();

// Fills "[qor_gateway]", "[qor_client]", "[qor_username]", "[qor_password]" and "[dac_auth]".
QString loadQORParameter(const QString &page, const SignedInAccount &account, const RandomInt &random);
// Fills "[cls_name]", "[cls_url]" and "[cls_cmd]".
QString loadCLSParameter(const QString &page, const SignedInAccount &account, const QString &collections,
                         const QString &folder, const QString &fileName, const QDate &today);
// 1 to 9, from the day of the month.
int getDeep(const QDate &today);

} // namespace kivo
