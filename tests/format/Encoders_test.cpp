#include "src/format/Codepage1252.h"
#include "src/format/Encoders.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kivo::format;

namespace {

QString symbols(std::initializer_list<int> indices)
{
    QString s;
    for (int k : indices)
        s += sixBitAlphabet().at(k);
    return s;
}

// The packing rule written out literally, one symbol at a time, as an oracle for the
// table-driven encoder.
QString literalSixBitPass(const QString &input)
{
    const QString alphabet = sixBitAlphabet();
    QString out;
    quint32 acc = 0;
    int bits = 0;
    for (const QChar c : input) {
        acc = acc * 256 + c.unicode();
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet.at(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        out += alphabet.at(acc << (6 - bits));
    return out;
}

TEST(SixBit, AlphabetIsSixtyFourDistinctLettersDigitsPlusSlashNotBase64Order)
{
    const QString a = sixBitAlphabet();
    ASSERT_EQ(a.size(), 64);
    QString sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, QStringLiteral("+/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_NE(a, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"));
}

TEST(SixBit, SingleLetterPacksIntoThreeSymbols)
{
    EXPECT_EQ(encodeSixBit(QStringLiteral("A"), 0), symbols({13, 3, 4}));
    EXPECT_EQ(decodeSixBit(symbols({13, 3, 4}), 0), QStringLiteral("A"));
}

TEST(SixBit, EmptyStaysEmptyAtEveryLevel)
{
    for (int level = 0; level <= 4; ++level) {
        EXPECT_EQ(encodeSixBit(QString(), level), QString()) << level;
        EXPECT_EQ(decodeSixBit(QString(), level), QString()) << level;
    }
}

// The inputs cover every tail length of both packers.
TEST(SixBit, LaterPassesRepackThePreviousSymbols)
{
    // Level 1 is level 0's symbols, taken as eight-bit codes, packed again.
    for (const char *t : {"A", "AB", "ABC", "ABCD", "hello world", "x~y~z"}) {
        const QString l0 = encodeSixBit(QString::fromLatin1(t), 0);
        const QString l1 = encodeSixBit(QString::fromLatin1(t), 1);
        EXPECT_EQ(l1.size(), (l0.size() * 8 + 5) / 6) << t;
        EXPECT_EQ(decodeSixBit(l1, 1), QString::fromLatin1(t)) << t;
    }
}

TEST(SixBit, MatchesTheLiteralPackingRule)
{
    QRandomGenerator rng(7);
    for (int round = 0; round < 100; ++round) {
        QString text;
        for (int i = rng.bounded(0, 20); i > 0; --i)
            text += QChar(char16_t(rng.bounded(0x20, 0x7F)));
        QString expected = literalSixBitPass(textToHex(text));
        for (int level = 0; level <= 3; ++level) {
            ASSERT_EQ(encodeSixBit(text, level), expected) << qPrintable(text) << " level " << level;
            expected = literalSixBitPass(expected);
        }
    }
}

TEST(SixBit, RoundTripOfRandomCodepageTextsForLevelsZeroToFour)
{
    QRandomGenerator rng(20261212);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(rng.bounded(0, 40), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(0, 256));
        const QString text = kivo::format::fromCodepage1252(bytes);
        for (int level = 0; level <= 4; ++level)
            ASSERT_EQ(decodeSixBit(encodeSixBit(text, level), level), text)
                << "level " << level << " bytes " << bytes.toHex().constData();
    }
}

TEST(SixBit, LineBreaksAndForeignCharactersInTheInputAreSkipped)
{
    const QString text = QStringLiteral("REPORT zdemo.\r\nWRITE 'Grüße'.\r\n");
    for (int level = 0; level <= 2; ++level) {
        QString encoded = encodeSixBit(text, level);
        QString split;
        for (qsizetype i = 0; i < encoded.size(); i += 7)
            split += encoded.mid(i, 7) + QStringLiteral("\r\n =é€");
        EXPECT_EQ(decodeSixBit(split, level), text) << level;
    }
}

TEST(SixBit, DecodedDigitsThatAreNotHexStopTheTextAndLeaveZeros)
{
    struct Case
    {
        const char *digits;
        QString text;
    };
    const Case cases[] = {
        {"41zz4243", QString::fromLatin1("A\0\0\0", 4)},
        {"414243zz", QString::fromLatin1("ABC\0", 4)},
        {"4142434445z64748", QString::fromLatin1("ABCDE\0\0\0", 8)},
        {"41424", QStringLiteral("AB")},
    };
    for (const Case &c : cases) {
        const QString symbolsOfDigits = literalSixBitPass(QString::fromLatin1(c.digits));
        EXPECT_EQ(decodeSixBit(symbolsOfDigits, 0), c.text) << c.digits;
        EXPECT_EQ(decodeSixBit(literalSixBitPass(symbolsOfDigits), 1), c.text) << c.digits;
    }
}

TEST(SixBit, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(decodeSixBit(encodeSixBit(QStringLiteral("a€b→c😀d"), 0), 0), QStringLiteral("a€b?c?d"));
}

TEST(SixBit, GrowthIsEightThirdsThenFourThirds)
{
    const QString text(300, QLatin1Char('x'));
    EXPECT_EQ(encodeSixBit(text, 0).size(), 800);
    EXPECT_EQ(encodeSixBit(text, 1).size(), 1067); // ceil(800 * 4 / 3)
}

// Fixed texts and their encodings at levels 0 to 2, worked out apart from this code from the
// written packing rule and the keyboard-order table that stored documents and the gateway
// share. Any change of the table or of the packing fails here.
TEST(SixBit, GoldenVectors)
{
    struct Case
    {
        QString text;
        const char *level0, *level1, *level2;
    };
    const Case cases[] = {
        {QString(), "", "", ""},
        {QStringLiteral("A"), "FRT", "KsPX", "L3FJVQ"},
        {QStringLiteral("AB"), "FRT0Du", "KsPXDTK1", "L3FJVTKXLmT"},
        {QStringLiteral("ABC"), "FRT0DpJm", "KsPXDTKvLd0", "L3FJVTKXL3MDMRQ"},
        {QStringLiteral("REPORT zdemo."), "FZO0FZXvFTN1DpX0DpQ3JZN0FpX2KRMUDaX",
         "KshHDTMqVIMUCT4bKIWNDTKvXZFAVa4vKfWNDazLZCCTNCu",
         "L3FgLTKXZBYVLX1CJ1J0NazPC05TCTz2VYhUJCMiFIMSMsrGKUY6ZYhRJ1KGJ3X"},
        {QStringLiteral("line 1\r\nline 2\r\n"), "FaD2GZMYFpXnDRDbDTJvJZMRFpa2KZN1DpQmDpWTDTT",
         "KdYTDarqZCsUeYixKYPTNaKXLfMAVa1LKfWiDazqZpYTeYYzKIWBCTKXCQ",
         "L2KMCTKiefYqJ3FCMCshtTzMXYKGNXzNZUMFJCMiDXbSMsrhKUY6eChvVCKsVCs6L0sBJaFXL1iRXJ"},
        {QStringLiteral("Grüße, 10 €"), "FRe3DaDmJaFRDmsUFpXnJmOvDmTmDROvKZO4DaYR",
         "KsPsD0KiKU1ANXMLKU1mCXMvVU5AwX92KU1XwXKLZ3MSVa80KUYMXu",
         "L3FJe0JvL2sSCZYWZsiFZTzCDV1RVT12CsX1JBrNGZPSCZYNr1iSZYgmZCFVNZuvL1CMZCi1"},
        // "→" and the emoji are not in the code page: each becomes one "?".
        {QStringLiteral("x→y😀z"), "FmumKpe5D0N3JJ", "Kd11wXzvMZCTDT4mLag", "L2JbDBrNtfMFVaFXKYJ0wXbiMv"},
        {QStringLiteral("~;[END-X]"), "F0XmJpCEFRX0KZJ0DaJ1GRCT", "KpWNwXhvJ0CUXsuvL1hADTKiLpYIXaFX",
         "L3WBZfrNqIMADTFCVIF1ravbqTYTCTzhZIWMLCiiKsu"},
    };
    for (const Case &c : cases) {
        const QString reduced = reduceToCodepage1252(c.text);
        const char *const levels[] = {c.level0, c.level1, c.level2};
        for (int level = 0; level <= 2; ++level) {
            const QString golden = QString::fromLatin1(levels[level]);
            EXPECT_EQ(encodeSixBit(c.text, level), golden) << qPrintable(c.text) << " level " << level;
            EXPECT_EQ(decodeSixBit(golden, level), reduced) << qPrintable(c.text) << " level " << level;
        }
    }
}

// Every block cut of the streams gives what the whole-text functions give: cuts inside a
// character, inside a group of three bytes, inside a symbol's bits; malformed UTF-8 too.
TEST(SixBitStream, AnyBlockCutGivesTheWholeTextResult)
{
    const QByteArray inputs[] = {
        "",
        "A",
        "REPORT zdemo.\r\nWRITE 'x'.\r\n",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC 10 \xE2\x86\x92 \xF0\x9F\x98\x80!", // code page, outside it, 4 bytes
        "a\xC3"
        "b\xE2\x82"
        "c\x80\x80\xBF"
        "d\xC0\x80"
        "e\xED\xA0\x80"
        "f\xF5\xFF"
        "g\xEF\xBF\xBE"
        "h\xC3",
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\x80\x80\x80\x80\x80\xE2\x82\xAC\xC2\x81\xC2\x80",
    };
    for (const QByteArray &input : inputs) {
        const QString text = QString::fromUtf8(input);
        for (int level = 0; level <= 3; ++level) {
            const QByteArray encoded = encodeSixBit(text, level).toLatin1();
            const QByteArray decoded = decodeSixBitBytes(encoded, level);
            for (qsizetype block = 1; block <= 9; ++block) {
                SixBitStreamEncoder encoder(level);
                SixBitStreamDecoder decoder(level);
                QByteArray streamedEncoding, streamedDecoding;
                for (qsizetype i = 0; i < input.size(); i += block)
                    streamedEncoding += encoder.push(input.mid(i, block));
                streamedEncoding += encoder.finish();
                // The encoded text with a line break every few symbols, as a file may hold it.
                for (qsizetype i = 0; i < encoded.size(); i += block)
                    streamedDecoding += decoder.push(encoded.mid(i, block) + "\r\n");
                streamedDecoding += decoder.finish();
                EXPECT_EQ(streamedEncoding, encoded)
                    << input.toHex().constData() << " level " << level << " block " << block;
                EXPECT_EQ(streamedDecoding, decoded)
                    << input.toHex().constData() << " level " << level << " block " << block;
            }
        }
    }
}

TEST(SixBitStream, DamagedDigitsLeaveZerosAcrossBlocks)
{
    // "41zz4243": the second pair is not hexadecimal, so it and every pair after it are zero.
    const QByteArray symbols = literalSixBitPass(QStringLiteral("41zz4243")).toLatin1();
    for (qsizetype block = 1; block <= symbols.size(); ++block) {
        SixBitStreamDecoder decoder(0);
        QByteArray out;
        for (qsizetype i = 0; i < symbols.size(); i += block)
            out += decoder.push(symbols.mid(i, block));
        out += decoder.finish();
        EXPECT_EQ(out, QByteArray("A\0\0\0", 4)) << block;
    }
}

// The gateway refuses a document or an upload that fails this check, so each kind of
// malformed sequence must fail, also behind a run of ASCII that is skipped a word at a time.
TEST(Utf8, WellFormedIsExactlyTheStrictDefinition)
{
    struct Case
    {
        QByteArray bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII text", true},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBE",
         true},
        {"\x80", false},                 // stray continuation byte
        {"\xC0\x80", false},             // over-long two-byte form
        {"\xC1\xBF", false},             // over-long two-byte form
        {"\xE0\x9F\xBF", false},         // over-long three-byte form
        {"\xF0\x8F\xBF\xBF", false},     // over-long four-byte form
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF5\x80\x80\x80", false},     // no such lead byte
        {"\xC3", false},                 // cut off at the end
        {"\xE2\x82", false},             // cut off at the end
        {"\xE2\x28\xA1", false},         // second byte is no continuation
        {"\xF0\x9F\x98(", false},        // last byte is no continuation
        {"sixteen ASCII by\xFF", false}, // after two whole words of ASCII
        {"seven b\xC3\xA9 then more ASCII", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed) << c.bytes.toHex().constData();
}

TEST(Hex, TextToHexIsUpperCaseUtf8)
{
    EXPECT_EQ(textToHex(QStringLiteral("A~é\n")), QStringLiteral("417EC3A90A"));
    EXPECT_EQ(textToHex(QString()), QString());
}

TEST(Hex, HexToTextCases)
{
    struct Case
    {
        QString hex;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("414243"), QStringLiteral("ABC")},
        {QStringLiteral("6a6B"), QStringLiteral("jk")},  // either case
        {QStringLiteral("41424"), QStringLiteral("AB")}, // odd trailing digit ignored
        {QStringLiteral("4"), QString()},                // fewer than two digits
        {QString(), QString()},
        {QStringLiteral("41zz4243"), QString::fromLatin1("A\0\0\0", 4)}, // stops at the bad pair, zeros stay
        {QStringLiteral("C3A9"), QStringLiteral("é")},
        {QStringLiteral("FF41"), QStringLiteral("\uFFFDA")}, // undecodable UTF-8
    };
    for (const Case &c : cases)
        EXPECT_EQ(hexToText(c.hex), c.text) << qPrintable(c.hex);
}

TEST(Base64Passes, LevelMeansPassesPlusOne)
{
    EXPECT_EQ(encodeBase64Passes(QStringLiteral("ab"), 0), QStringLiteral("YWI="));
    EXPECT_EQ(encodeBase64Passes(QStringLiteral("ab"), 1), QStringLiteral("WVdJPQ=="));
    EXPECT_EQ(decodeBase64Passes(QStringLiteral("WVdJPQ=="), 1), QStringLiteral("ab"));
    EXPECT_EQ(encodeBase64Passes(QStringLiteral("ab"), -1), QStringLiteral("ab"));
    EXPECT_EQ(decodeBase64Passes(QStringLiteral("YWI="), -3), QStringLiteral("YWI="));
    const QString text = QStringLiteral("Grüße ~ 😀");
    for (int level = 0; level <= 20; ++level)
        EXPECT_EQ(decodeBase64Passes(encodeBase64Passes(text, level), level), text) << level;
}

TEST(Base64Passes, LongInputHasNoLineBreaks)
{
    const QString encoded = encodeBase64Passes(QString(500, QLatin1Char('z')), 2);
    EXPECT_FALSE(encoded.contains(QLatin1Char('\n')));
    EXPECT_FALSE(encoded.contains(QLatin1Char('\r')));
}

TEST(PlainTextFilter, KeepsPrintableAsciiAndLineBreaks)
{
    EXPECT_EQ(filterPlainText(QStringLiteral("a\tb é\r\nc\x7f\x01~")), QStringLiteral("ab \r\nc~"));
    EXPECT_EQ(filterPlainText(QString()), QString());
}

} // namespace
