/*
 * Tests parseFraming, which splits a first line of the form "qor_data/<operation>/<argument>" from
 * the payload after the first CRLF, and parseBasicAuthorization. Every refused body yields no
 * request and an error text beginning "Error : ".
 */
#include "server/core/Framing.h"

#include <gtest/gtest.h>

using namespace kivo::server;

TEST(Framing, CutsOperationArgumentAndPayload)
{
    const FramingResult r =
        parseFraming("qor_data/qor_file_check-private/DEMO\r\nsap\\connection\r\nTEST1.sapc\r\n");
    ASSERT_TRUE(r.request.has_value()) << r.error.toStdString();
    EXPECT_EQ(r.request->operation, QStringLiteral("qor_file_check-private"));
    EXPECT_EQ(r.request->argument, QStringLiteral("DEMO"));
    // payloadText keeps the payload exactly; payloadLines splits it on CRLF, so the trailing CRLF
    // adds an empty last item.
    EXPECT_EQ(r.request->payloadText(), QStringLiteral("sap\\connection\r\nTEST1.sapc\r\n"));
    EXPECT_EQ(r.request->payloadLines(),
              QStringList({QStringLiteral("sap\\connection"), QStringLiteral("TEST1.sapc"), QString()}));

    // A body with no line break is still a request, with an empty payload.
    const FramingResult bare = parseFraming("qor_data/qor_logon/DEMO");
    ASSERT_TRUE(bare.request.has_value());
    EXPECT_TRUE(bare.request->payloadText().isEmpty());
}

TEST(Framing, RefusesWhatIsNotThePlainFraming)
{
    const char *bad[] = {
        "",
        "garbage",
        "qor_data_enc/qor_logon/DEMO\r\nKIVO", // the encoded variant
        "qor_data/qor_logon\r\nKIVO",          // no argument
        "qor_data/qor_logon/\r\nKIVO",
        "qor_data//DEMO\r\nKIVO",
        "qor_data/qor_logon/DE MO\r\nKIVO",
        "qor_data/qor_logon/../x\r\nKIVO",
        "QOR_DATA/qor_logon/DEMO\r\nKIVO",
        "\xff\xfe\r\n",
    };
    for (const char *body : bad) {
        const FramingResult r = parseFraming(QByteArray(body));
        EXPECT_FALSE(r.request.has_value()) << body;
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Error : "))) << body;
    }
    // The encoded variant gets its own message naming it.
    EXPECT_TRUE(parseFraming("qor_data_enc/x/DEMO\r\n").error.contains(QStringLiteral("encoded")));
}

TEST(Framing, ReadsBasicAuthorization)
{
    const auto ok = parseBasicAuthorization("Basic " + QByteArray("a@x.example:pa:ss").toBase64());
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->user, QStringLiteral("a@x.example"));
    EXPECT_EQ(ok->password, QStringLiteral("pa:ss")); // only the first colon separates

    // Refused inputs: an empty header, another scheme, Base64 that does not decode, and
    // credentials without a colon.
    for (const QByteArray &bad : {QByteArray(), QByteArray("Bearer abc"), QByteArray("Basic !!!"),
                                  "Basic " + QByteArray("nocolon").toBase64()})
        EXPECT_FALSE(parseBasicAuthorization(bad).has_value()) << bad.constData();
}
