/*
 * Tests the shell's file and parameter helpers against fixed inputs, a fake transport and
 * temporary folders. The helpers covered are the sectioned defaults file and its fetch, web-site
 * error messages, the logon file, the owner-only HTML page files, the page placeholders and their
 * auth value, the tab pool, the update check, the ini settings with environment override, and the
 * MAC address choice. Network tests share useSite, which sets the web URL that the fetch addresses
 * are built from. Each fetch test checks the exact request URL and the prompter's errors or infos.
 */
#include "src/format/Encoders.h"
#include "src/shell/DefaultsFile.h"
#include "src/shell/LocalFiles.h"
#include "src/shell/MachineFacts.h"
#include "src/shell/PageParameters.h"
#include "src/shell/Settings.h"
#include "src/shell/TabPool.h"
#include "src/shell/UpdateCheck.h"
#include "tests/support/SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Sections are framed by [NAME] and [END-NAME]. Lines end in CRLF, LF or lone CR in different
// places, so the reader must accept all three. The default SWF section has eight lines, and the
// publisher password is stored through encodeSixBit.
QString
defaultsText(const QString &swf = QStringLiteral("swf\r\nrep\r\ntok\r\nlay\r\ntitle\r\nl1\r\nl2\r\nlogo\r\n"))
{
    return QStringLiteral("[SWF]\r\n") + swf +
           QStringLiteral("[END-SWF]\n[HTML-HOME]\n<h1>home</h1>\n[END-HTML-HOME]\r"
                          "[MENU]\r\nTools~0\r\n[END-MENU]\r\n"
                          "[MENU-DATA]\r\n0~~~~~~0~HOME\r\n[END-MENU-DATA]\r\n"
                          "[QOR-ADMIN]\r\npublisher@x\r\n") +
           format::encodeSixBit(QStringLiteral("pub-pass"), 2) +
           QStringLiteral("\r\n[END-QOR-ADMIN]\r\n[INFO]\r\nhttp://home/\r\n[END-INFO]\r\n"
                          "[QOR-LOGON]\r\ngw.example\r\nDEMO\r\n[END-QOR-LOGON]\r\n");
}

TEST(DefaultsFile, ReadsEverySection)
{
    // This first read starts from empty values with the sign-in flag false.
    DefaultsReading r = readDefaults({}, defaultsText(), false);
    EXPECT_TRUE(r.error.isEmpty());
    const DefaultsValues &v = r.values;
    EXPECT_EQ(v.gvSWFURL, QStringLiteral("swf"));
    EXPECT_EQ(v.gvReportURL, QStringLiteral("rep"));
    EXPECT_EQ(v.gvSWFLogo, QStringLiteral("logo"));
    // The HTML section comes back with CRLF after each line, even though the source used LF.
    EXPECT_EQ(v.gvHTMLHome, QStringLiteral("<h1>home</h1>\r\n"));
    EXPECT_EQ(v.gvMenu, QStringList{QStringLiteral("Tools~0")});
    EXPECT_EQ(v.gvMenuData, QStringList{QStringLiteral("0~~~~~~0~HOME")});
    EXPECT_EQ(v.gvPublisherUser, QStringLiteral("publisher@x"));
    EXPECT_EQ(v.gvPublisherPassword, QStringLiteral("pub-pass"));
    EXPECT_EQ(v.gvHomeURL, QStringLiteral("http://home/"));
    // The sign-in defaults are taken only while the sign-in panel shows.
    EXPECT_TRUE(v.gvDefaultGateway.isEmpty());
    // The second read starts from the first result with the flag true, so only the QOR-LOGON
    // values are added.
    r = readDefaults(r.values, defaultsText(), true);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.values.gvDefaultGateway, QStringLiteral("gw.example"));
    EXPECT_EQ(r.values.gvDefaultClient, QStringLiteral("DEMO"));
}

TEST(DefaultsFile, ShortSectionStopsAndLaterValuesStay)
{
    DefaultsValues before;
    before.gvHomeURL = QStringLiteral("old");
    // An SWF section of two lines is too short for the reader.
    const DefaultsReading r = readDefaults(before, defaultsText(QStringLiteral("a\r\nb\r\n")), false);
    EXPECT_TRUE(r.error.contains(QStringLiteral("SWF"))) << r.error.toStdString();
    // Lines read before the stop are kept: b was the second SWF line, so it is the report URL.
    EXPECT_EQ(r.values.gvReportURL, QStringLiteral("b"));
    // Sections after the failing one are never reached, so values passed in stay as they were.
    EXPECT_EQ(r.values.gvHomeURL, QStringLiteral("old"));
}

// The product web site of the fixture's session.
void useSite(test::SessionFixture &f)
{
    LocalValues local;
    local.gvWebURL = QStringLiteral("http://site/");
    f.session.setLocal(local);
}

TEST(DefaultsFile, FetchFailureIsShown)
{
    test::SessionFixture f;
    useSite(f);
    // Only the next request fails, so getDefault must report false and show exactly one error.
    f.transport.failNext(QStringLiteral("Could not connect"));
    EXPECT_FALSE(getDefault(f.session, false));
    ASSERT_EQ(f.prompter.errors.size(), 1);
    EXPECT_EQ(f.transport.requests.at(0).url, QStringLiteral("http://site/qor/config/kivo_default.txt"));
}

// An error page is reduced to one line with the status and the full address, and its HTML body is
// left out.
TEST(WebSite, AnErrorPageIsAShortMessageWithStatusAndAddress)
{
    struct Case
    {
        long status;
        bool defaults; // the defaults file at start-up, else the version file
        const char *message;
    };
    const Case cases[] = {
        {404, true, "The web site answered HTTP 404 for http://site/qor/config/kivo_default.txt"},
        {501, false, "The web site answered HTTP 501 for http://site/qor/config/kivo_last_version.qor"},
    };
    for (const Case &c : cases) {
        test::SessionFixture f;
        useSite(f);
        f.transport.replyWithStatus(c.status, "<html><body><h1>Not here</h1></body></html>");
        // The defaults case fetches kivo_default.txt. The other case runs the update check with an
        // opener that ignores its argument.
        if (c.defaults)
            EXPECT_FALSE(getDefault(f.session, false));
        else
            EXPECT_FALSE(checkUpdate(f.session, [](const QString &) {}));
        EXPECT_EQ(f.prompter.errors, QStringList{QString::fromLatin1(c.message)});
    }
}

TEST(LogonFile, CreatedEmptyThenHoldsThreeLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.cfg"));
    // A missing file is created empty, and no logon data is returned for it.
    EXPECT_FALSE(loadLogonData(path).has_value());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);

    ASSERT_TRUE(
        saveLogonData(path, {QStringLiteral("gw.local"), QStringLiteral("DEMO"), QStringLiteral("ä@x")}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each of the three lines ends in CRLF, and ä is written as the single byte E4, the Latin-1
    // form.
    EXPECT_EQ(file.readAll(), QByteArray("gw.local\r\nDEMO\r\n\xE4@x\r\n"));
    const auto back = loadLogonData(path);
    ASSERT_TRUE(back.has_value());
    // Reading back gives the same text, so save and load use the same encoding.
    EXPECT_EQ(back->email, QStringLiteral("ä@x"));
}

TEST(WebPageFiles, OwnerOnlyAndRemoved)
{
    QTemporaryDir dir;
    // An empty result means the folder could not be made.
    const QString tmp = ensureTmpFolder(dir.path());
    ASSERT_FALSE(tmp.isEmpty());
    {
        WebPageFiles files;
        // The file name is the command plus .html inside the tmp folder.
        const QString path = files.write(tmp, QStringLiteral("SWF_HOME"), QStringLiteral("<p>pw</p>"));
        ASSERT_EQ(path, QDir(tmp).filePath(QStringLiteral("SWF_HOME.html")));
        // The mask clears every user and owner read or write bit. Any bit left would give access
        // to group or others, and the test expects none.
        EXPECT_EQ(QFile::permissions(path) &
                      ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                  QFileDevice::Permissions());
        // A command that would leave the folder is refused.
        for (const char *bad : {"../evil", "a/b", "", ".."})
            EXPECT_TRUE(files.write(tmp, QString::fromLatin1(bad), QStringLiteral("x")).isEmpty()) << bad;
        // removeAll deletes every file written so far, so the page written above is gone.
        files.removeAll();
        EXPECT_FALSE(QFile::exists(path));
        // This file is written after removeAll on purpose, so only the destructor at the closing
        // brace can remove it.
        files.write(tmp, QStringLiteral("LEFT"), QStringLiteral("x"));
    }
    // Whatever is still listed goes when the owner goes (exit).
    EXPECT_FALSE(QFile::exists(QDir(tmp).filePath(QStringLiteral("LEFT.html"))));
}

TEST(PageParameters, GetDeepByDay)
{
    // Expected level for each day. Year and month are fixed, so the cases vary only the day of the
    // month.
    const std::pair<int, int> cases[] = {{1, 2},  {8, 9},  {9, 1},  {10, 1}, {15, 6},
                                         {19, 1}, {20, 1}, {29, 1}, {30, 1}, {31, 2}};
    for (auto [day, deep] : cases)
        EXPECT_EQ(getDeep(QDate(2026, 1, day)), deep) << day;
}

TEST(PageParameters, QorParametersFilledAndAuthWithoutPlus)
{
    test::SessionFixture f;
    f.signIn(QStringLiteral("gw"), QStringLiteral("DEMO"), QStringLiteral("a@b"), QStringLiteral("pw>?~"));
    const SignedInAccount &s = f.session.account();
    for (int seed = 0; seed < 50; ++seed) {
        int n = seed;
        const QString page = loadQORParameter(
            QStringLiteral("[qor_gateway]|[qor_client]|[qor_username]|[qor_password]|[dac_auth]"), s,
            [&n](int bound) { return (n++ * 7) % bound; });
        const QStringList parts = page.split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 5);
        // The first four placeholders are replaced verbatim, and the password's >, ? and ~ pass
        // through unchanged.
        EXPECT_EQ(parts.mid(0, 4), (QStringList{QStringLiteral("http://gw:9900"), QStringLiteral("DEMO"),
                                                QStringLiteral("a@b"), QStringLiteral("pw>?~")}));
        const QString auth = parts.at(4);
        ASSERT_TRUE(auth.startsWith(QStringLiteral("dac_auth="))) << auth.toStdString();
        // The level is the integer after &deep=.
        const int level = auth.section(QStringLiteral("&deep="), 1).toInt();
        // mid(9) skips the nine characters of dac_auth=; the encoded text ends where &deep=
        // begins.
        const QString encoded = auth.mid(9).section(QStringLiteral("&deep="), 0, 0);
        const QString value = format::decodeBase64Passes(encoded, level);
        // The decoded value joins gateway URL, client, email and password with ~, then KIVO.
        // Anything after that is not checked.
        EXPECT_TRUE(value.startsWith(QStringLiteral("http://gw:9900~DEMO~a@b~pw>?~~KIVO~")))
            << value.toStdString();
        // Across all fifty seeds the auth value never carries a plus sign.
        EXPECT_FALSE(auth.contains(QLatin1Char('+')));
    }
}

TEST(PageParameters, CollectionParameters)
{
    test::SessionFixture f;
    f.signIn(QStringLiteral("gw"), QStringLiteral("DEMO"), QString(), QString());
    const SignedInAccount &s = f.session.account();
    // The name is items, the two list arguments are empty, and the date is day 9.
    const QString page = loadCLSParameter(QStringLiteral("[cls_name] [cls_url] [cls_cmd]"), s,
                                          QStringLiteral("items"), {}, {}, QDate(2026, 1, 9));
    const QStringList parts = page.split(QLatin1Char(' '));
    EXPECT_EQ(parts.at(0), QStringLiteral("items"));
    EXPECT_EQ(parts.at(1), QStringLiteral("http://gw:9090/collections"));
    // Day 9: level 1 (two passes) unless that one carries a "+".
    const QString expected = format::encodeBase64Passes(QStringLiteral("http://gw:9900~DEMO~~~~~0~"), 1);
    // The exact value is only compared when the level-1 encoding has no plus; otherwise the test
    // does not pin down what is produced.
    if (!expected.contains(QLatin1Char('+'))) {
        EXPECT_EQ(parts.at(2), expected);
    }
}

TEST(TabPool, FourHundredNinetyNineToolsPerSignIn)
{
    TabPool pool;
    // Sheets are handed out in index order from 0 up to kUsable minus 1.
    for (int i = 0; i < TabPool::kUsable; ++i)
        ASSERT_EQ(pool.take(), i);
    EXPECT_EQ(pool.take(), -1);
    pool.park(3);
    // A parked sheet is not free again until reset.
    EXPECT_EQ(pool.take(), -1) << "a closed tool's sheet is not reused";
    // The last sheet is never handed out by take, so it stays Free.
    EXPECT_EQ(pool.state(TabPool::kSheets - 1), TabPool::State::Free);
    pool.reset();
    EXPECT_EQ(pool.openCount(), 0);
    EXPECT_EQ(pool.take(), 0);
}

TEST(UpdateCheck, OnlyANewerVersionOpensAndEnds)
{
    struct Case
    {
        const char *file;
        bool ends;
        int errors;
    };
    // The file holds version;title;address. Versions 7 and 6 open nothing, 8 opens its address,
    // and a version that is not a number gives one error.
    const Case cases[] = {{"7;KIVO 7;http://x/", false, 0},
                          {"6;old;http://x/", false, 0},
                          {"8;KIVO 8;http://x/get", true, 0},
                          {"eight;x;y", false, 1}};
    for (const Case &c : cases) {
        test::SessionFixture f;
        useSite(f);
        f.transport.replyWith(c.file);
        QStringList opened;
        EXPECT_EQ(checkUpdate(f.session, [&](const QString &t) { opened << t; }), c.ends) << c.file;
        EXPECT_EQ(opened.size(), c.ends ? 1 : 0) << c.file;
        EXPECT_EQ(f.prompter.errors.size(), c.errors) << c.file;
        if (c.ends) {
            EXPECT_EQ(opened.first(), QStringLiteral("http://x/get"));
            // The info message quotes the title field of the version file.
            EXPECT_EQ(f.prompter.infos,
                      QStringList{QStringLiteral("New version \"KIVO 8\" is available !!")});
        }
        EXPECT_EQ(f.transport.requests.at(0).url,
                  QStringLiteral("http://site/qor/config/kivo_last_version.qor"));
    }
}

} // namespace

namespace {

TEST(Settings, IniThenEnvironment)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kivo.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The client is written in lower case and the password is quoted and contains a comma and a
    // semicolon.
    file.write("[web]\nurl=http://"
               "site:8080\n[developer]\ngateway=127.0.0.1\nclient=demo\nemail=\"a@b\"\npassword=\"p,w;x\"\n");
    file.close();
    Settings s = Settings::load(ini);
    // A trailing slash is added to the URL from the file.
    EXPECT_EQ(s.webUrl, QStringLiteral("http://site:8080/"));
    // The client is stored upper-cased.
    EXPECT_EQ(s.devClient, QStringLiteral("DEMO"));
    EXPECT_EQ(s.devPassword, QStringLiteral("p,w;x"));
    EXPECT_TRUE(s.hasDeveloperAccount());

    qputenv("KIVO_WEB_URL", "http://other/");
    s = Settings::load(ini);
    // The variable is removed right after the load so it cannot affect later tests.
    qunsetenv("KIVO_WEB_URL");
    EXPECT_EQ(s.webUrl, QStringLiteral("http://other/"));
    // Nothing is built in: without a file the pre-fill account is empty.
    const Settings none = Settings::load(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_FALSE(none.hasDeveloperAccount());
    // Without a file, the web URL falls back to this address.
    EXPECT_EQ(none.webUrl, QStringLiteral("http://127.0.0.1:8080/"));
}

} // namespace

namespace {

TEST(MachineFacts, FirstAdapterDecidesUnlessAllZero)
{
    const QString zero = QStringLiteral("00:00:00:00:00:00");
    // The first adapter wins when it is not all zeros. The result is upper case with dashes
    // between the pairs.
    EXPECT_EQ(pickMacAddress({QStringLiteral("0a:1b:2c:3d:4e:5f"), QStringLiteral("11:11:11:11:11:11")}),
              QStringLiteral("0A-1B-2C-3D-4E-5F"));
    EXPECT_EQ(pickMacAddress({zero, QStringLiteral("11:22:33:44:55:66")}),
              QStringLiteral("11-22-33-44-55-66"));
    // An all-zero address is still returned when nothing else is listed.
    EXPECT_EQ(pickMacAddress({zero}), QStringLiteral("00-00-00-00-00-00"));
    // An empty list gives an empty string.
    EXPECT_EQ(pickMacAddress({}), QString());
}

} // namespace
