#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

#include <memory>

namespace kivo::format {

// Text encoders shared by the gateway protocol, the object documents and the backup files.
// A "level" n means n + 1 passes. All are pure and re-entrant.

QString textToHex(const QString &text);
QString hexToText(const QString &hex);
QString encodeBase64Passes(const QString &text, int level);
QString decodeBase64Passes(const QString &text, int level);
QString encodeSixBit(const QString &text, int level);
QString decodeSixBit(const QString &text, int level);
QString filterPlainText(const QString &text);

// decodeSixBit on eight-bit symbols (an encoded file as read), giving the decoded UTF-8
// bytes as they are: no detour through UTF-16 and no repair of invalid UTF-8.
QByteArray decodeSixBitBytes(QByteArrayView symbols, int level);

// encodeSixBit and decodeSixBitBytes over a stream, block by block, for input too large to
// hold at once. The encoder takes UTF-8 text and gives the symbols, the decoder takes symbols
// and gives the decoded bytes; each push returns what is complete so far, finish the rest.
// All blocks together give exactly what the whole-text function gives, wherever they are cut.
class SixBitStreamEncoder
{
public:
    explicit SixBitStreamEncoder(int level);
    ~SixBitStreamEncoder();
    QByteArray push(QByteArrayView utf8);
    QByteArray finish();

private:
    struct Stages;
    std::unique_ptr<Stages> m_stages;
};

class SixBitStreamDecoder
{
public:
    explicit SixBitStreamDecoder(int level);
    ~SixBitStreamDecoder();
    QByteArray push(QByteArrayView symbols);
    QByteArray finish();

private:
    struct Stages;
    std::unique_ptr<Stages> m_stages;
};

// True for well-formed UTF-8 (no stray continuation bytes, no over-long forms, no surrogates,
// nothing above U+10FFFF, no sequence cut off at the end), which reading as text and writing
// back leaves unchanged.
bool isWellFormedUtf8(QByteArrayView bytes);

// Where UTF-8 bytes may be cut so that reading the two parts one after the other gives the
// same text as reading them whole: the end, or the start of a character left unfinished
// in the last four bytes.
qsizetype utf8RestartPoint(QByteArrayView bytes);

// The 64 symbols of the six-bit encoder; the symbol at position k stands for the value k.
// The gateway decodes with the same table.
QLatin1String sixBitAlphabet();

} // namespace kivo::format
