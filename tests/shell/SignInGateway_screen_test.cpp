// Sign-in, menu, counters and password change against a real kivo-gateway on 127.0.0.4.
#include "src/gateway/CurlTransport.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/shell/TfrmConfig1.h"
#include "src/shell/TfrmMain1.h"
#include "src/tools/ToolRegistry.h"
#include "tests/support/GatewayProcess.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(SignInGatewayScreen, SignInWithTheMailedCodeThenChangePassword)
{
    test::GatewayProcess gateway(QStringLiteral("127.0.0.4"), true, 18084);
    ASSERT_TRUE(gateway.start()) << gateway.errorText().toStdString();
    const test::GatewayAccount demo = gateway.demoUser();

    // The real HTTP transport is used, so every request goes to the gateway process.
    gateway::CurlTransport transport;
    test::ScriptedPrompter prompter;
    SystemClock clock;
    Session session(transport, prompter, clock);
    QTemporaryDir appDir;
    StartOptions options;
    options.settings.webUrl = gateway.siteUrl();
    options.applicationDir = appDir.path();
    // The command table is filled so that menu entries can open real tool screens.
    registerTools(options.commands);
    QStringList opened;
    // Program launches are recorded instead of run, so the test can check that start-up asked to
    // open nothing.
    options.runProgram = [&](const QString &t) { opened << t; };
    TfrmMain1 window(session, options);
    // Start-up fetches the defaults file in the background; waiting here lets the prompter and
    // defaults checks see its result.
    window.siteTasks().waitForDone();
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(session.defaults().gvHomeURL.isEmpty());

    auto edit = [&](const char *name) { return window.findChild<QLineEdit *>(QString::fromLatin1(name)); };
    edit("eGateway")->setText(gateway.host());
    edit("eClient")->setText(demo.client);
    edit("eEmail")->setText(demo.email);
    edit("ePassword")->setText(demo.password);

    // A wrong password gets no code.
    edit("ePassword")->setText(QStringLiteral("wrong-password"));
    window.bGetCodeClick();
    window.signInTasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Failed !!"));

    edit("ePassword")->setText(demo.password);
    window.bGetCodeClick();
    window.signInTasks().waitForDone();
    ASSERT_EQ(prompter.messages.last(), QStringLiteral("Check your email !"));
    const QString code = gateway.latestCodeFor(demo.email);
    // The code is read from the gateway's record of the mail it sent, and it has six characters.
    ASSERT_EQ(code.size(), 6);

    // Any code other than the real one is guaranteed by picking 111111 when the real one is
    // 000000.
    edit("eCode")->setText(code == QStringLiteral("000000") ? QStringLiteral("111111")
                                                            : QStringLiteral("000000"));
    window.bLogonClick();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Invalide Code !!"));

    edit("eCode")->setText(code);
    window.bLogonClick();
    // Signing in starts site work, which must finish before the account and menu are checked.
    window.siteTasks().waitForDone();
    ASSERT_TRUE(session.account().gvLoggedIn);
    EXPECT_EQ(session.account().gvGatewayURL, gateway.gatewayUrl());
    EXPECT_GT(window.findChild<QTreeWidget *>(QStringLiteral("trMenu"))->topLevelItemCount(), 3);
    window.hits().waitForDone();
    // The hit counts come from background work, so posted events are delivered before the label is
    // read.
    QCoreApplication::sendPostedEvents();
    bool number = false;
    window.findChild<QLabel *>(QStringLiteral("lbHitsSAP"))->text().toInt(&number);
    EXPECT_TRUE(number);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(QLatin1Char('\n')).toStdString();

    // Every entry of the demo menu opens its tool or page, or says it is not there yet. A tool
    // that asks for a connection as it opens (the launcher list, modal) gets none.
    QTimer closeModal;
    // Every 20 ms any modal window is closed, so a tool that opens a modal dialog cannot stall the
    // loop below.
    QObject::connect(&closeModal, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closeModal.start(20);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("trMenu"));
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("pcMain"));
    // The iterator visits every item, nested ones included, in tree order.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int tabsBefore = tabs->count();
        const qsizetype messagesBefore = prompter.messages.size();
        tree->setCurrentItem(*it);
        window.trMenuDblClick();
        const bool opened = tabs->count() == tabsBefore + 1;
        // An entry that leads home shows tab 0 and adds no tab.
        const bool home = tabs->currentIndex() == 0 && tabs->count() == tabsBefore;
        // Only a message added by this double-click counts, hence the size comparison against
        // messagesBefore.
        const bool notYet = prompter.messages.size() > messagesBefore &&
                            prompter.messages.last() == QStringLiteral("Under Developement");
        EXPECT_TRUE(opened || home || notYet) << (*it)->text(0).toStdString();
    }
    closeModal.stop();
    // More than four tabs after the loop means several entries really opened tools or pages.
    EXPECT_GT(tabs->count(), 4);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(QLatin1Char('\n')).toStdString();

    // The password change reaches the gateway; the session keeps the old one until next sign-in.
    {
        TfrmConfig1 config(session);
        config.findChild<QLineEdit *>(QStringLiteral("ePassOld"))->setText(demo.password);
        config.findChild<QLineEdit *>(QStringLiteral("ePassNew"))->setText(QStringLiteral("New-Pass-2026!"));
        config.bChangePassClick();
        config.tasks().waitForDone();
        EXPECT_FALSE(prompter.messages.last().isEmpty());
        // The session still holds the old password after the change.
        EXPECT_EQ(session.account().gvPassword, demo.password);
    }
    // This returns to the sign-in panel, where the new password is tried.
    window.bLoginClick();
    edit("ePassword")->setText(QStringLiteral("New-Pass-2026!"));
    window.bGetCodeClick();
    window.signInTasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Check your email !")) << "the new password signs in";
    window.close();
}

} // namespace
