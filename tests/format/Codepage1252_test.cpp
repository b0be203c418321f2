#include "src/format/Codepage1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    EXPECT_EQ(kivo::format::toCodepage1252(kivo::format::fromCodepage1252(all)), all);
}

TEST(Codepage1252, MapsTheWindowsSpecialsAndReplacesTheRest)
{
    EXPECT_EQ(kivo::format::fromCodepage1252("\x80\x9f\xe9\x41"), QStringLiteral("€Ÿé"
                                                                                 "A"));
    // Missing characters, a lone surrogate and a surrogate pair each give one "?".
    EXPECT_EQ(kivo::format::toCodepage1252(QStringLiteral("€→Ÿ😀x")), QByteArray("\x80?\x9f?x"));
    EXPECT_EQ(kivo::format::toCodepage1252(QString(QChar(0xD800)) + QLatin1Char('y')), QByteArray("?y"));
    EXPECT_EQ(kivo::format::toCodepage1252(QString(QChar(0x0080))), QByteArray("?"));
    EXPECT_EQ(kivo::format::reduceToCodepage1252(QStringLiteral("Grüße 中")), QStringLiteral("Grüße ?"));
}

} // namespace
