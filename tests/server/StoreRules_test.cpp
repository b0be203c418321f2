/*
 * Tests the store's name and document rules: which folder texts map to a store folder, which
 * object file names a folder accepts, how a document's summary is read, and that each name check
 * refuses trailing or leading line breaks. Folder kinds from folderFromText feed the file name
 * checks, so those tests look up a folder first.
 */
#include "server/auth/AccountStore.h"
#include "server/core/Framing.h"
#include "server/store/StoreRules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kivo::server;

TEST(StoreRules, AcceptsOnlyTheSevenObjectFoldersWithEitherSeparator)
{
    const struct
    {
        const char *text;
        const char *folder; // nullptr: refused
    } cases[] = {
        {"sap\\connection", "sap/connection"},
        {"sap/connection", "sap/connection"},
        {"sql\\connection", "sql/connection"},
        {"ftp\\connection", "ftp/connection"},
        {"sap\\source", "sap/source"},
        {"sql\\source", "sql/source"},
        {"etl", "etl"},
        {"swf\\designer", "swf/designer"},
        {"sap", nullptr},
        {"", nullptr},
        {"../etl", nullptr},
        {"etl/..", nullptr},
        {"sap\\connection\\..\\..", nullptr},
        {"/etc", nullptr},
        {"SAP\\CONNECTION", nullptr},
        {"sap\\connection ", nullptr},
    };
    // Backslash and slash both map to the slash form, while case changes, trailing spaces, parent
    // steps and absolute paths are refused.
    for (const auto &c : cases) {
        const auto kind = folderFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(kind ? kind->folder : QString(), QString::fromUtf8(c.folder)) << c.text;
    }
}

TEST(StoreRules, FileNamesMustBeSafeAndCarryTheFolderExtension)
{
    // Dereferenced without a check, because the folder table test above requires this text to be
    // accepted.
    const FolderKind sapc = *folderFromText(QStringLiteral("sap\\connection"));
    const struct
    {
        const char *name;
        bool ok;
    } cases[] = {
        {"TEST1.sapc", true},
        {"A-B_C.1.sapc", true},
        {"X.sapc", true},
        {".sapc", false},      // no object name
        {"TEST1.SAPC", false}, // extensions travel in lower case
        {"TEST1.src", false},  // another folder's kind
        {"..sapc", false},
        {"../TEST1.sapc", false},
        {"a/b.sapc", false},
        {"a\\b.sapc", false},
        {"a b.sapc", false},
        {"a~b.sapc", false},
        {".tmp-123.sapc", false}, // hidden names stay the store's own
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidObjectFileName(QString::fromUtf8(c.name), sapc), c.ok) << c.name;

    // 59 letters plus the five-character ".sapc" make 64 characters, which is accepted. One more
    // letter makes 65, which is refused, so 64 is the longest name allowed.
    const QString longest = QString(59, QLatin1Char('A')) + QStringLiteral(".sapc");
    EXPECT_TRUE(isValidObjectFileName(longest, sapc));
    EXPECT_FALSE(isValidObjectFileName(QLatin1Char('A') + longest, sapc));
}

TEST(StoreRules, SummaryReadsTheFirstEightAttributeLines)
{
    const QString doc =
        QStringLiteral("[SAP-SOURCE]\r\nREPORT\r\n[ATTRIBUTES]\r\nOthers\r\nDesc\r\ncHc=\r\n-1\r\n"
                       "a@x.example\r\n2026-01-02 03:04:05\r\nb@x.example\r\n2026-02-03 04:05:06\r\n"
                       "ip~host~\r\n\r\n\r\n[END-ATTRIBUTES]\r\n[END-SAP-SOURCE]\r\n");
    // The summary takes the tag in the first bracketed line and only the first eight lines after
    // the attributes header. The blank lines that follow are dropped.
    const DocumentSummary s = summarizeDocument(doc);
    EXPECT_EQ(s.kindTag, QStringLiteral("SAP-SOURCE"));
    EXPECT_EQ(s.attributes,
              QStringList({QStringLiteral("Others"), QStringLiteral("Desc"), QStringLiteral("cHc="),
                           QStringLiteral("-1"), QStringLiteral("a@x.example"),
                           QStringLiteral("2026-01-02 03:04:05"), QStringLiteral("b@x.example"),
                           QStringLiteral("2026-02-03 04:05:06")}));
    // createdBy is the fifth attribute line.
    EXPECT_EQ(s.createdBy(), QStringLiteral("a@x.example"));

    // With only one attribute line present, the list is still padded to eight entries. The missing
    // fifth entry makes createdBy empty instead of failing.
    const DocumentSummary damaged =
        summarizeDocument(QStringLiteral("[ATTRIBUTES]\r\nOthers\r\n[END-ATTRIBUTES]"));
    EXPECT_EQ(damaged.attributes.size(), 8);
    EXPECT_TRUE(damaged.createdBy().isEmpty());
}

TEST(StoreRules, NameChecksEndAtTheTrueEndOfTheText)
{
    const FolderKind etl = *folderFromText(QStringLiteral("etl"));
    const struct
    {
        const char *what;
        // std::function lets free functions, a static member and a lambda bound to a folder sit in
        // one table.
        std::function<bool(const QString &)> accepts;
        QString good;
    } checks[] = {
        {"client", isValidClientName, QStringLiteral("DEMO")},
        {"plain file", isSafePlainFileName, QStringLiteral("sap_lib_common.src")},
        {"object file", [&](const QString &n) { return isValidObjectFileName(n, etl); },
         QStringLiteral("A.etl")},
        {"e-mail", AccountStore::isValidEmail, QStringLiteral("ann@x.example")},
    };
    for (const auto &check : checks) {
        EXPECT_TRUE(check.accepts(check.good)) << check.what;
        // Each kind of trailing line break must be refused, not just a bare newline, so a check
        // that stops early at a line break cannot pass.
        for (const char *suffix : {"\n", "\r\n", "\r", "\n\n"})
            EXPECT_FALSE(check.accepts(check.good + QString::fromLatin1(suffix)))
                << check.what << " with a line break at the end";
        // A leading break is refused too, so the name's start is anchored as well as its end.
        EXPECT_FALSE(check.accepts(QStringLiteral("\n") + check.good)) << check.what;
    }
}
