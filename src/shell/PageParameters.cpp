/*
 * Fills the placeholders of a generated web page with the signed-in account's values. Both fillers
 * join the gateway address, client, e-mail and password with "~", append extra fields, and encode
 * the result with format::encodeBase64Passes at some level. withoutPlus then keeps trying other
 * levels until the encoded text holds no "+". The randomness and the date are passed in, so a test
 * can fix both.
 */
#include "src/shell/PageParameters.h"

#include "src/format/Encoders.h"
#include "src/session/SessionValues.h"

#include <QRandomGenerator>

namespace kivo {

namespace {

const QChar kSep = QLatin1Char('~');

// The page's reader cannot take a "+" in the value: try levels 0..20 until one has none,
// keeping the last when all do.
template <typename Build> QString withoutPlus(QString value, const Build &build)
{
    // Only the first build uses the caller's level. After that the levels are tried from 0, so
    // there are 21 tries at most, and a value without "+" ends the loop at once.
    for (int level = 0; value.contains(QLatin1Char('+')) && level <= 20; ++level)
        value = build(level);
    return value;
}

QString credentials(const SignedInAccount &s)
{
    return s.gvGatewayURL + kSep + s.gvClient + kSep + s.gvEmail + kSep + s.gvPassword;
}

} // namespace

RandomInt systemRandom()
{
    return [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

QString loadQORParameter(const QString &page, const SignedInAccount &s, const RandomInt &random)
{
    // A number from 0 to 999 is added after "~KIVO~", so two pages built for the same account
    // usually differ.
    const QString value = credentials(s) + QStringLiteral("~KIVO~") + QString::number(random(1000));
    auto build = [&](int level) {
        return QStringLiteral("dac_auth=") + format::encodeBase64Passes(value, level) +
               QStringLiteral("&deep=") + QString::number(level);
    };
    // The first level is random(10), so 0 to 9, and it is written into the text as "&deep=". For
    // example, level 3 gives "dac_auth=<encoded>&deep=3".
    const QString auth = withoutPlus(build(random(10)), build);

    QString out = page;
    out.replace(QStringLiteral("[qor_gateway]"), s.gvGatewayURL);
    out.replace(QStringLiteral("[qor_client]"), s.gvClient);
    out.replace(QStringLiteral("[qor_username]"), s.gvEmail);
    out.replace(QStringLiteral("[qor_password]"), s.gvPassword);
    out.replace(QStringLiteral("[dac_auth]"), auth);
    return out;
}

int getDeep(const QDate &today)
{
    // Maps the day to 1..9. Day 14 gives r = 15, then 5. Days 9, 19 and 29 reach 10, 20 or 30,
    // become 0, and are turned into 1. Day 31 gives 32, then 2.
    int r = today.day() + 1;
    if (r >= 10 && r < 20)
        r -= 10;
    else if (r >= 20 && r < 30)
        r -= 20;
    else if (r >= 30 && r < 40)
        r -= 30;
    return r == 0 ? 1 : r;
}

QString loadCLSParameter(const QString &page, const SignedInAccount &s, const QString &collections,
                         const QString &folder, const QString &fileName, const QDate &today)
{
    // A literal "0" field and a trailing "~" close the value, after the folder and file name.
    const QString value = credentials(s) + kSep + folder + kSep + fileName + kSep + QLatin1Char('0') + kSep;
    auto build = [&](int level) { return format::encodeBase64Passes(value, level); };
    const QString command = withoutPlus(build(getDeep(today)), build);

    QString out = page;
    out.replace(QStringLiteral("[cls_name]"), collections);
    out.replace(QStringLiteral("[cls_url]"), s.gvCollectionsURL);
    out.replace(QStringLiteral("[cls_cmd]"), command);
    return out;
}

} // namespace kivo
