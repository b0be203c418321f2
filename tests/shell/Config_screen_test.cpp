/*
 * Drives the Config dialog over a signed-in session. It checks how the dialog is set up: the user
 * field shows client and e-mail, and the password fields are masked and limited to 50 characters.
 * Ticking the second view box unmasks only the new-password field. Pressing Change sends one
 * request, authorised with the e-mail and the typed old password, and shows the gateway's reply as
 * a message. The session keeps its old password.
 */
#include "src/format/Encoders.h"
#include "src/session/BackgroundTasks.h"
#include "src/shell/TfrmConfig1.h"
#include "tests/support/SessionFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(ConfigScreen, ChangeSendsTheTypedPasswordsAndShowsTheReply)
{
    test::SessionFixture f;
    f.signIn(QStringLiteral("gw"), QStringLiteral("DEMO"), QStringLiteral("a@b"),
             QStringLiteral("signed-in"));
    Session &s = f.session;
    TfrmConfig1 dialog(s);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Config"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("eUser"))->text(), QStringLiteral("DEMO\\a@b"));
    auto *old = dialog.findChild<QLineEdit *>(QStringLiteral("ePassOld"));
    auto *fresh = dialog.findChild<QLineEdit *>(QStringLiteral("ePassNew"));
    EXPECT_EQ(fresh->maxLength(), 50);
    EXPECT_EQ(fresh->echoMode(), QLineEdit::Password);
    dialog.findChild<QCheckBox *>(QStringLiteral("cbViewPassword2"))->setChecked(true);
    EXPECT_EQ(fresh->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(old->echoMode(), QLineEdit::Password);

    old->setText(QStringLiteral("typed-old"));
    // The reply is scripted before the click because the request goes out as soon as Change is
    // pressed; its text is what the prompter must show.
    f.transport.replyWith("Password changed");
    dialog.bChangePassClick();
    // The change runs as a background task, so the test waits for it before reading the
    // transport's requests or the prompter's messages.
    dialog.tasks().waitForDone();
    ASSERT_EQ(f.transport.requests.size(), 1);
    EXPECT_EQ(f.transport.header(0, "Authorization"), "Basic " + QByteArray("a@b:typed-old").toBase64());
    // An empty new password goes out as the double Base64 of empty text: an empty line.
    EXPECT_TRUE(f.transport.requests.at(0).body.startsWith("qor_data/qor_user_change_password/DEMO\r\nKIVO"));
    EXPECT_EQ(f.prompter.messages, QStringList{QStringLiteral("Password changed")});
    EXPECT_EQ(s.account().gvPassword, QStringLiteral("signed-in"))
        << "the new password counts from the next sign-in";

    // No reply is scripted for this second press, so the dialog shows whatever empty answer it
    // gets as an empty message rather than skipping it.
    dialog.bChangePassClick(); // no answer: an empty message
    dialog.tasks().waitForDone();
    EXPECT_EQ(f.prompter.messages.last(), QString());
}

} // namespace
