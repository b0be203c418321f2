/*
 * Tests the designer document. writeWebDesign lays a WebDesign out as tagged CR LF blocks, and
 * readWebDesign parses them back over a base design, reporting damage through an error string.
 * Further helpers read and write one menu line or menu data line and turn menu depths into parent
 * indexes. Tests compare written text with a hand-built layout, round-trip it, and damage or
 * shorten it.
 */
#include "src/format/Encoders.h"
#include "src/format/WebDesignDocument.h"

#include <gtest/gtest.h>

namespace {

using namespace kivo::format;

// Adds CR LF after the last line too, since the writer ends every line that way.
QString crLfJoined(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// This is the form in which the expected home and login page lines appear.
QString base64(const QString &text)
{
    return encodeBase64Passes(text, 0);
}

// The values are chosen to stress the format: an empty third logo, a non-ASCII email and password,
// one menu entry with no data and one with only empty data fields, and a home page with a CR LF
// inside.
WebDesign sampleDesign()
{
    WebDesign design;
    design.layout = QStringLiteral("classic");
    design.title = QStringLiteral("Sales portal");
    design.logo1 = QStringLiteral("logo-a.png");
    design.logo2 = QStringLiteral("logo-b.png");
    design.logo3 = QString();
    design.attributeLines = {QStringLiteral("Others"), QStringLiteral("A design")};
    design.frameworkUrl = QStringLiteral("http://localhost/qor/swf/01/");
    design.connectionName = QStringLiteral("DEMO");
    design.token = QStringLiteral("T0K3N");
    design.gateway = QStringLiteral("http://127.0.0.1/");
    design.client = QStringLiteral("100");
    design.email = QStringLiteral("jürgen.größ@example.com");
    design.password = QStringLiteral("pässwörd €");
    design.automaticLogin = true;
    design.menu = {
        {QStringLiteral("A"), 0, {QStringLiteral("0"), QString(), QStringLiteral("[abap_source_name]")}},
        {QStringLiteral("B"),
         1,
         {QStringLiteral("1"), base64(QStringLiteral("hint")), QStringLiteral("ZREPORT")}},
        {QStringLiteral("C"), 2, {}},
        {QStringLiteral("D"),
         0,
         {QStringLiteral("3"), QString(), QString(), QString(), QString(), QString()}},
    };
    design.homeHtml = QStringLiteral("<h1>Home</h1>\r\n<p>ä</p>");
    design.homeActive = true;
    design.loginHtml = QStringLiteral("<form></form>");
    design.loginActive = false;
    return design;
}

TEST(WebDesignDocument, WritesTheSectionsInOrderAndReadsThemBack)
{
    const WebDesign design = sampleDesign();
    // The two logos are followed by five empty lines, the first being the empty third logo. The
    // password line is its UTF-8 bytes Base64-encoded twice, and true flags are written as -1 and
    // false as 0. Each menu line is caption~depth~, and an entry with no data gives an empty data
    // line.
    const QString expected = crLfJoined({
        QStringLiteral("[SWF-DESIGNER]"),
        QStringLiteral("classic"),
        QStringLiteral("Sales portal"),
        QStringLiteral("logo-a.png"),
        QStringLiteral("logo-b.png"),
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("[ATTRIBUTES]"),
        QStringLiteral("Others"),
        QStringLiteral("A design"),
        QStringLiteral("[END-ATTRIBUTES]"),
        QStringLiteral("[SWF]"),
        QStringLiteral("http://localhost/qor/swf/01/"),
        QStringLiteral("[END-SWF]"),
        QStringLiteral("[CONNECTION]"),
        QStringLiteral("DEMO"),
        QStringLiteral("T0K3N"),
        QStringLiteral("[END-CONNECTION]"),
        QStringLiteral("[QOR-LOGON]"),
        QStringLiteral("http://127.0.0.1/"),
        QStringLiteral("100"),
        QStringLiteral("jürgen.größ@example.com"),
        QString::fromLatin1(QStringLiteral("pässwörd €").toUtf8().toBase64().toBase64()),
        QStringLiteral("-1"),
        QStringLiteral("[END-QOR-LOGON]"),
        QStringLiteral("[MENU]"),
        QStringLiteral("A~0~"),
        QStringLiteral("B~1~"),
        QStringLiteral("C~2~"),
        QStringLiteral("D~0~"),
        QStringLiteral("[END-MENU]"),
        QStringLiteral("[MENU-DATA]"),
        QStringLiteral("0~~[abap_source_name]~"),
        QStringLiteral("1~aGludA==~ZREPORT~"),
        QString(),
        QStringLiteral("3~~~~~~"),
        QStringLiteral("[END-MENU-DATA]"),
        QStringLiteral("[HTML-HOME]"),
        base64(design.homeHtml),
        QStringLiteral("-1"),
        QStringLiteral("[END-HTML-HOME]"),
        QStringLiteral("[HTML-LOGIN]"),
        base64(design.loginHtml),
        QStringLiteral("0"),
        QStringLiteral("[END-HTML-LOGIN]"),
        QStringLiteral("[END-SWF-DESIGNER]"),
    });
    const QString written = writeWebDesign(design);
    EXPECT_EQ(written, expected);

    const WebDesignReading read = readWebDesign(written);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error);
    // The design read back equals the one written, and writing it again reproduces the same text.
    EXPECT_EQ(read.design, design);
    EXPECT_EQ(writeWebDesign(read.design), written);
    // Depths 0,1,2,0 give parents -1,0,1,-1: B hangs under A, C under B, and D is top level.
    EXPECT_EQ(menuParents(read.design.menu), (QList<qsizetype>{-1, 0, 1, -1}));
}

TEST(WebDesignDocument, ReadsFlagsAsNumbersOrTruthWordsInAnyCase)
{
    const struct
    {
        const char *flag;
        bool value;
    } cases[] = {{"-1", true},   {"1", true},    {"7", true},      {"0", false},
                 {"TRUE", true}, {"true", true}, {"False", false}, {" -1 ", true}};
    for (const auto &c : cases) {
        WebDesign design = sampleDesign();
        // Only the home page flag line is replaced. It reads as a number, where nonzero values
        // such as 7 are true, or as true or false in any letter case, after blanks are trimmed.
        const QString text = writeWebDesign(design).replace(
            QStringLiteral("\r\n-1\r\n[END-HTML-HOME]"),
            QStringLiteral("\r\n%1\r\n[END-HTML-HOME]").arg(QLatin1String(c.flag)));
        const WebDesignReading read = readWebDesign(text);
        ASSERT_TRUE(read.ok()) << c.flag << ": " << qPrintable(read.error);
        EXPECT_EQ(read.design.homeActive, c.value) << c.flag;
    }
}

TEST(WebDesignDocument, DamagedDocumentsAreErrors)
{
    const QString good = writeWebDesign(sampleDesign());
    // Each of these makes the read fail: a flag word other than true or false, an empty flag, and
    // a depth that is missing, not a number or negative. So do a removed data line that leaves
    // fewer data lines than menu lines, and non-Base64 text in the password or home page.
    const struct
    {
        const char *what;
        QString from;
        QString to;
    } cases[] = {
        {"flag is a word", QStringLiteral("-1\r\n[END-QOR-LOGON]"), QStringLiteral("yes\r\n[END-QOR-LOGON]")},
        {"flag is empty", QStringLiteral("0\r\n[END-HTML-LOGIN]"), QStringLiteral("\r\n[END-HTML-LOGIN]")},
        {"depth is not a number", QStringLiteral("B~1~"), QStringLiteral("B~one~")},
        {"depth is missing", QStringLiteral("B~1~"), QStringLiteral("B")},
        {"depth is negative", QStringLiteral("B~1~"), QStringLiteral("B~-1~")},
        {"menu data is short", QStringLiteral("3~~~~~~\r\n"), QString()},
        {"password not Base64", QStringLiteral("\r\n-1\r\n[END-QOR-LOGON]"),
         QStringLiteral("!!\r\n-1\r\n[END-QOR-LOGON]")},
        {"home page not Base64", QStringLiteral("[HTML-HOME]\r\n"), QStringLiteral("[HTML-HOME]\r\n*")},
    };
    for (const auto &c : cases) {
        QString text = good;
        // Guards against a replacement that matches nothing, which would leave the test checking
        // the undamaged document.
        ASSERT_TRUE(text.contains(c.from)) << c.what;
        text.replace(c.from, c.to);
        EXPECT_FALSE(readWebDesign(text).ok()) << c.what;
    }
}

TEST(WebDesignDocument, MissingSectionsKeepTheBaseValuesAndExtraDataLinesAreIgnored)
{
    WebDesign base;
    base.frameworkUrl = QStringLiteral("http://localhost/qor/swf/01");
    base.gateway = QStringLiteral("http://localhost/");
    const QString text =
        crLfJoined({QStringLiteral("[SWF-DESIGNER]"), QStringLiteral("L"), QStringLiteral("T"),
                    QStringLiteral("[ATTRIBUTES]"), QStringLiteral("[END-ATTRIBUTES]"),
                    QStringLiteral("[MENU]"), QStringLiteral("A~0~"), QStringLiteral("[END-MENU]"),
                    QStringLiteral("[MENU-DATA]"), QStringLiteral("0~"), QStringLiteral("1~"),
                    QStringLiteral("[END-MENU-DATA]"), QStringLiteral("[END-SWF-DESIGNER]")});
    // The text lacks SWF, CONNECTION and QOR-LOGON, so framework URL and gateway keep the base
    // values. The logos after the title read as empty, and the data line beyond the single menu
    // line is dropped.
    const WebDesignReading read = readWebDesign(text, base);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error);
    EXPECT_EQ(read.design.frameworkUrl, base.frameworkUrl);
    EXPECT_EQ(read.design.gateway, base.gateway);
    EXPECT_EQ(read.design.layout, QStringLiteral("L"));
    EXPECT_EQ(read.design.title, QStringLiteral("T"));
    EXPECT_EQ(read.design.logo1, QString());
    ASSERT_EQ(read.design.menu.size(), 1);
    // The trailing '~' ends the last field rather than adding an empty one.
    EXPECT_EQ(read.design.menu.first().data, QStringList{QStringLiteral("0")});
}

TEST(WebDesignDocument, MenuLinesAndDataLines)
{
    // A caption may hold "~": the depth is the field before the closing one.
    const auto line = readMenuLine(writeMenuLine(QStringLiteral("Sales ~ Orders"), 3));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->caption, QStringLiteral("Sales ~ Orders"));
    EXPECT_EQ(line->depth, 3);

    // The data list of a group keeps its 13 entries through any number of saves.
    const QStringList group{QStringLiteral("0"),
                            QString(),
                            QStringLiteral("[abap_source_name]"),
                            QStringLiteral("html"),
                            QStringLiteral("x"),
                            QStringLiteral("y"),
                            QStringLiteral("0"),
                            QString(),
                            QString(),
                            QString(),
                            QString(),
                            QString(),
                            QString()};
    // The last six entries are empty, and each must still be written so the list read back is just
    // as long.
    EXPECT_EQ(readMenuDataLine(writeMenuDataLine(group)), group);
    // An older six-field line has neither hidden flag nor page ID.
    EXPECT_EQ(readMenuDataLine(QStringLiteral("1~~Z~text~~~")).size(), 6);
    // An empty line gives an empty list, the form entry C in sampleDesign uses.
    EXPECT_TRUE(readMenuDataLine(QString()).isEmpty());
}

TEST(WebDesignDocument, MenuTreeFromDepths)
{
    const qsizetype dropped = droppedMenuEntry;
    // An entry becomes a child when its depth exceeds the level where the previous entry landed,
    // even by more than one. Otherwise it walks up to the ancestor at its level, and entries
    // before the first depth 0 are dropped. In 0,3,3,1 the first 3 lands at level 1 under entry 0.
    // The second 3 is deeper than that level and becomes its child. The 1 matches entry 1's level
    // and becomes its sibling under entry 0.
    const struct
    {
        const char *what;
        QList<int> depths;
        QList<qsizetype> parents;
    } cases[] = {
        {"nested then top level", {0, 1, 2, 0}, {-1, 0, 1, -1}},
        {"a jump of two is a child", {0, 2}, {-1, 0}},
        {"first line deeper than 0 is dropped", {1, 0, 1}, {dropped, -1, 1}},
        {"every line before the first top-level one is dropped", {1, 2, 0}, {dropped, dropped, -1}},
        {"same depth is a sibling", {0, 1, 1}, {-1, 0, 0}},
        {"smaller depth walks up", {0, 1, 2, 3, 1, 2}, {-1, 0, 1, 2, 0, 4}},
        {"depths compare with where items landed", {0, 3, 3, 1}, {-1, 0, 1, 0}},
    };
    for (const auto &c : cases) {
        QList<WebMenuEntry> menu;
        for (const int depth : c.depths)
            menu.append(WebMenuEntry{QStringLiteral("x"), depth, {}});
        EXPECT_EQ(menuParents(menu), c.parents) << c.what;
    }
}

} // namespace
