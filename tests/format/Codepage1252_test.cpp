/*
 * Checks conversion between QString and code page 1252 bytes: all 256 byte values come back
 * unchanged through fromCodepage1252 and toCodepage1252, each character without a byte becomes one
 * "?", and charactersOutsideCodepage1252 names exactly what reduceToCodepage1252 changes.
 */
#include "src/format/Codepage1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage1252, EveryByteSurvivesARoundTrip)
{
    // Byte b sits at index b, so the round trip covers every value, the undefined ones included.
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
    // Byte 0x80 already decodes to €, so U+0080 has no byte of its own and becomes "?".
    EXPECT_EQ(kivo::format::toCodepage1252(QString(QChar(0x0080))), QByteArray("?"));
    EXPECT_EQ(kivo::format::reduceToCodepage1252(QStringLiteral("Grüße 中")), QStringLiteral("Grüße ?"));
}

TEST(Codepage1252, NamesEachCharacterItLacksOnce)
{
    const QList<std::pair<QString, QStringList>> cases{
        {QStringLiteral("DSN=Zürich;€ – “quoted” Œ"), {}},
        {QStringLiteral("Łódź ŁÓDŹ"), {QStringLiteral("Ł"), QStringLiteral("ź"), QStringLiteral("Ź")}},
        {QStringLiteral("a😀b😀→"), {QStringLiteral("😀"), QStringLiteral("→")}},
        // The C1 characters the undefined bytes stand for survive; a lone surrogate does not.
        {QString(QChar(0x0081)) + QChar(0xDC00), {QString(QChar(0xDC00))}},
    };
    for (const auto &[text, outside] : cases) {
        // Each lacking character is listed once, in order of first appearance: "Ł" occurs twice
        // but is named once, and a surrogate pair counts as one character.
        EXPECT_EQ(kivo::format::charactersOutsideCodepage1252(text), outside) << text.toStdString();
        // Exactly these come back changed.
        EXPECT_EQ(kivo::format::reduceToCodepage1252(text) == text, outside.isEmpty()) << text.toStdString();
    }
}

} // namespace
