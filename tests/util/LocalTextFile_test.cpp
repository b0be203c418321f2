/*
 * Checks how local text files are encoded and decoded. encodeLocalText writes UTF-8 behind a
 * byte-order mark. decodeLocalText picks UTF-8 or UTF-16 in either byte order from a leading mark,
 * and otherwise reads the bytes as Windows-1252.
 */
#include "src/util/LocalTextFile.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(LocalTextFile, WrittenAsUtf8WithAMarkAndReadBack)
{
    const QString text = QStringLiteral("REPORT z.\r\n\" Größe €\r\n");
    const QByteArray bytes = encodeLocalText(text);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(decodeLocalText(bytes), text);
}

TEST(LocalTextFile, ReadByMarkOrAsTheHostCodePage)
{
    const QString text = QStringLiteral("Größe €");
    // WriteBom puts the UTF-16 mark first, so the decoder must pick the byte order from it.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    EXPECT_EQ(decodeLocalText(le(text)), text);
    EXPECT_EQ(decodeLocalText(be(text)), text);
    // Without a mark the bytes are Windows-1252, even when they would be valid UTF-8.
    EXPECT_EQ(decodeLocalText(QByteArray("Gr\xF6\xDF"
                                         "e \x80")),
              text);
    // Two bytes that form one valid UTF-8 character come back as two separate characters.
    EXPECT_EQ(decodeLocalText(QByteArray("\xC3\xB6")), QStringLiteral("Ã¶"));
    EXPECT_EQ(decodeLocalText(QByteArray()), QString());
}

} // namespace
