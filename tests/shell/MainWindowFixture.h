/*
 * Provides MainFixture, which extends the session fixture with a main window. start() scripts the
 * two start-up replies, builds the window and waits for its site tasks. getCode() and signIn()
 * fill the sign-in fields and script the gateway's answers before pressing the buttons. w<T>()
 * finds child widgets by object name. Every reply must be scripted before the action whose request
 * it answers, and start() must run before any member that touches window.
 */
#pragma once

// A main window over a fake gateway and web site: the defaults file with a small menu, a
// scripted sign-in, and a do-nothing tool "NOTE" to open.
#include "src/format/Encoders.h"
#include "src/session/BackgroundTasks.h"
#include "src/shell/TfrmMain1.h"
#include "src/tools/ToolRegistry.h"
#include "src/ui/ToolScreen.h"
#include "tests/support/SessionFixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace kivo::test {

// A tool screen that adds nothing to ToolScreen, so opening it exercises only the shell's tab and
// pool handling.
class TfrmNote1 final : public ToolScreen
{
public:
    TfrmNote1(Session &session, QWidget *parent = nullptr)
        : ToolScreen(session, parent)
    {
    }
};

// Sections each open with a bracketed tag and close with its END- tag, with lines joined by CRLF.
// Only the MENU and MENU-DATA bodies vary between calls; the SWF, QOR-ADMIN and INFO sections are
// fixed.
inline QByteArray defaultsFile(const QString &menu, const QString &menuData)
{
    return (QStringLiteral("[SWF]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n[END-SWF]\r\n[MENU]\r\n") +
            menu + QStringLiteral("\r\n[END-MENU]\r\n[MENU-DATA]\r\n") + menuData +
            QStringLiteral("\r\n[END-MENU-DATA]\r\n[QOR-ADMIN]\r\npub\r\nx\r\n[END-QOR-ADMIN]\r\n"
                           "[INFO]\r\nhttp://127.0.0.1:1/home\r\n[END-INFO]\r\n"))
        .toUtf8();
}

// The page template, passed through the Base64 encoder with 0 passes. On opening, its two
// bracketed placeholders are filled with the client and the password, as the page test shows.
inline const QString kPage =
    format::encodeBase64Passes(QStringLiteral("<p>[qor_client] [qor_password]</p>"), 0);
// Each line is caption~depth: Tools at depth 0 holds the four entries at depth 1.
inline const QString kMenu = QStringLiteral("Tools~0\r\nNote~1\r\nSoon~1\r\nPage~1\r\nEmpty~1");
// One data line per menu line, in the same order, with the command in the last ~ field. Lines
// starting with 0 open tools and lines starting with 1 open pages. Soon's NOT_THERE names no
// registered tool. Empty's page line has no template, so it opens nothing.
inline const QString kMenuData =
    QStringLiteral("0~~~~~~0~HOME\r\n0~~~~~~0~NOTE\r\n0~~~~~~0~NOT_THERE\r\n1~~~~~") + kPage +
    QStringLiteral("~0~COLLECTIONS_ITEMS\r\n1~~~~~~0~EMPTY");

struct MainFixture : SessionFixture
{
    QTemporaryDir appDir;
    QStringList opened;
    std::unique_ptr<TfrmMain1> window;

    Settings settings;
    // The window's first two requests are answered in order: the defaults file, then the version
    // line. The default version equals the running one, so nothing is opened and the window does
    // not end.
    void start(const QByteArray &version = "7;KIVO 7;http://x/")
    {
        transport.replyWith(defaultsFile(kMenu, kMenuData));
        transport.replyWith(version);
        StartOptions options;
        options.settings = settings;
        options.settings.webUrl = QStringLiteral("http://site/");
        options.applicationDir = appDir.path();
        // runProgram only records its target instead of launching anything, and random always
        // returns 0 so that any random choice is the same on every run.
        options.runProgram = [this](const QString &t) { opened << t; };
        options.random = [](int) { return 0; };
        window = std::make_unique<TfrmMain1>(session, options);
        // Waiting here lets the defaults and version requests finish, so the window is fully set
        // up when start() returns.
        window->siteTasks().waitForDone();
        // NOTE is added after construction so that the Note menu entry has a tool to open.
        window->commands().add(QStringLiteral("NOTE"), toolEntry<TfrmNote1>());
    }
    template <typename T> T *w(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        // A missing widget is reported by name, but null is still returned to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void type(const char *name, const QString &text) { w<QLineEdit>(name)->setText(text); }

    // Get Code answered by the fake gateway with code 123456 for a@b.
    void getCode(const QString &reply = QStringLiteral("123456~a@b~DEMO~"))
    {
        type("eGateway", QStringLiteral("127.0.0.1"));
        type("eClient", QStringLiteral("demo"));
        type("eEmail", QStringLiteral("a@b"));
        type("ePassword", QStringLiteral("secret"));
        // The code answer is six-bit encoded with 1, as the window expects from the gateway.
        transport.replyWith(format::encodeSixBit(reply, 1).toUtf8());
        window->bGetCodeClick();
        window->signInTasks().waitForDone();
    }
    void signIn()
    {
        getCode();
        type("eCode", QStringLiteral("123456"));
        // Logon sends two requests, answered in order: the defaults file again, then the SAP-TOTAL
        // section that the hit counters read.
        transport.replyWith(defaultsFile(kMenu, kMenuData));
        transport.replyWith("[SAP-TOTAL]\r\n4\r\n[END-SAP-TOTAL]");
        window->bLogonClick();
        window->siteTasks().waitForDone();
        window->hits().waitForDone();
        // Flushes posted events so that queued widget updates have landed before the test looks.
        QCoreApplication::sendPostedEvents();
    }
    QString logText() const { return w<QPlainTextEdit>("mLog")->toPlainText(); }
    void openMenu(const QString &caption)
    {
        auto *tree = w<QTreeWidget>("trMenu");
        const auto items = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        // Exactly one menu item must carry the caption, or the double-click would act on an
        // ambiguous entry.
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        tree->setCurrentItem(items.first());
        // Calls the double-click slot directly on the current item instead of sending mouse
        // events.
        window->trMenuDblClick();
    }
};

} // namespace kivo::test
