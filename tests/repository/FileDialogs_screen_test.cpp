/*
 * Screen tests drive the repository browser and the save-location dialog through their named child
 * widgets, on a fixture that signs a session in and records each gateway request and log line.
 * Each browser test queues canned gateway replies with transport.replyWith, calls setView, then
 * waits on the dialog's background tasks before reading the grid, so assertions see the loaded
 * list. Answers are read back through choice(), chosenLocation() and result(). The last test
 * drives the same dialogs modally through RepositoryDialogsQt, acting on each one from a
 * zero-delay timer while its event loop runs.
 */
#include "src/repository/RepositoryDialogsQt.h"
#include "src/repository/TfrmFileBrowser1.h"
#include "src/repository/TfrmFileSaveDialog1.h"
#include "src/session/BackgroundTasks.h"
#include "src/util/TextTableModel.h"
#include "tests/support/SessionFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using kivo::repository::BrowseRequest;
using kivo::repository::TfrmFileBrowser1;
using kivo::repository::TfrmFileSaveDialog1;

namespace {

// A header line, then two tilde-separated rows: the first has lock field 0 and is created by the
// signed-in address, the second has lock field -1 and another creator, so the own-objects view
// keeps only the first row and the grid marks only the second as locked.
const QByteArray twoObjects =
    "2 objects\r\n"
    "1~ABC1.sapc~[SAP-CONNECTION]~Others~first~~0~me@x.org~2026-01-01 10:00:00~~~[END-SAP-CONNECTION]~\r\n"
    "2~XYZ.sapc~[SAP-CONNECTION]~Others~has abc inside~~-1~you@x.org~2026-01-02 "
    "10:00:00~~~[END-SAP-CONNECTION]~";

class FileDialogs : public ::testing::Test, public kivo::test::SessionFixture
{
protected:
    // The publisher fragment set here is what the save dialog test matches against the signed-in
    // address to decide who may choose the public location.
    FileDialogs()
    {
        signIn(QStringLiteral("gw.test"), QStringLiteral("DEMO"), QStringLiteral("me@x.org"));
        kivo::LocalValues local;
        local.gvPublisherEmailFragment = QStringLiteral("@publisher.kivo");
        session.setLocal(local);
    }

    // Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros only work in functions
    // returning void, and this helper must return the widget.
    template <typename W> W *child(QWidget &parent, const char *name)
    {
        W *w = parent.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Row 0 of the table is the header and column 2 holds the object name without its extension,
    // so twoObjects in the all-files view gives ABC1 and XYZ.
    QStringList names(const TfrmFileBrowser1 &browser) const
    {
        QStringList result;
        const kivo::TextTable &t = browser.grid().table();
        for (int r = 1; r < t.rowCount(); ++r)
            result << t.text(r, 2);
        return result;
    }
    // Requests are indexed in the order they were sent, so index 0 is the first list load.
    QString body(int index) const { return QString::fromUtf8(transport.requests.at(index).body); }

    const QStringList &log = logLines;
};

// BrowseRequest fields are location, folder, lockLocation and ownObjectsOnly. Two replies are
// queued because ticking cbAllFile sends a second list request.
TEST_F(FileDialogs, BrowserFiltersOwnObjectsAndAllFileReloadsAtOnce)
{
    TfrmFileBrowser1 browser(session);
    const BrowseRequest ownFirst{QStringLiteral("private"), QStringLiteral("sap\\connection"), false, true};
    transport.replyWith(twoObjects);
    transport.replyWith(twoObjects);
    browser.setView(ownFirst);
    browser.tasks().waitForDone();

    EXPECT_EQ(child<QPushButton>(browser, "bSave")->text(), QStringLiteral("Open"));
    EXPECT_FALSE(child<QCheckBox>(browser, "cbAllFile")->isChecked());
    // Only one request has gone out so far; the second queued reply stays unused until the
    // checkbox is clicked.
    ASSERT_EQ(transport.requests.size(), 1);
    // The list command names the location and the signed-in tenant, then the folder, each line
    // ended by CR LF.
    EXPECT_EQ(body(0), QStringLiteral("qor_data/qor_file_list-private/DEMO\r\nsap\\connection\r\n"));
    EXPECT_EQ(names(browser), QStringList{QStringLiteral("ABC1")});

    child<QCheckBox>(browser, "cbAllFile")->click();
    browser.tasks().waitForDone();
    ASSERT_EQ(transport.requests.size(), 2);
    EXPECT_EQ(names(browser), (QStringList{QStringLiteral("ABC1"), QStringLiteral("XYZ")}));
    const kivo::TextTable &t = browser.grid().table();
    // The header sits in row 0. Row 2 is XYZ: column 4 shows X for its lock value -1, and column 0
    // holds the row number.
    EXPECT_EQ(t.text(0, 5), QStringLiteral("Created By"));
    EXPECT_EQ(t.text(2, 4), QStringLiteral("X"));
    EXPECT_EQ(t.text(2, 0), QStringLiteral("2"));
}

// No reply is queued, so the list loads get the transport's empty answer; the test only checks the
// requests that go out.
TEST_F(FileDialogs, LocationSwitchReloadsAndLockKeepsTheOtherLocationOut)
{
    TfrmFileBrowser1 browser(session);
    browser.setView({QStringLiteral("private"), QStringLiteral("sql\\connection")});
    browser.tasks().waitForDone();
    // rb2 is the public location, so clicking it sends a second list request for public.
    child<QRadioButton>(browser, "rb2")->click();
    browser.tasks().waitForDone();
    ASSERT_EQ(transport.requests.size(), 2);
    EXPECT_TRUE(body(1).startsWith(QStringLiteral("qor_data/qor_file_list-public/DEMO")));

    TfrmFileBrowser1 locked(session);
    // With lockLocation set, the requested location stays checked and the other radio button is
    // disabled.
    locked.setView({QStringLiteral("public"), QStringLiteral("sql\\connection"), true});
    locked.tasks().waitForDone();
    EXPECT_TRUE(child<QRadioButton>(locked, "rb2")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(locked, "rb1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(locked, "rb2")->isEnabled());
}

// A reply with only one line is treated as no objects: it is logged as not found, and the grid
// keeps its header plus one empty row.
TEST_F(FileDialogs, OneLineReplyIsLoggedAsNotFound)
{
    TfrmFileBrowser1 browser(session);
    transport.replyWith("No file");
    browser.setView({QStringLiteral("private"), QStringLiteral("sap\\connection")});
    browser.tasks().waitForDone();
    EXPECT_EQ(log, QStringList{QStringLiteral("[FILE - Get List] : File not found !")});
    EXPECT_EQ(names(browser), QStringList{QString()}); // the header and one empty row
}

TEST_F(FileDialogs, SearchFindsCellsIgnoringCaseAndSelectsTheFirstRow)
{
    TfrmFileBrowser1 browser(session);
    transport.replyWith(twoObjects);
    browser.setView({QStringLiteral("private"), QStringLiteral("sap\\connection")});
    browser.tasks().waitForDone();
    // The browser is shown so that the visibility check after Enter can tell whether the dialog
    // closed.
    browser.show();

    child<QLineEdit>(browser, "eSearch")->setText(QStringLiteral("abc"));
    QTest::keyClick(child<QLineEdit>(browser, "eSearch"), Qt::Key_Return);
    auto *found = child<QListWidget>(browser, "lbFind");
    ASSERT_EQ(found->count(), 2);
    // Each match is listed as "row;column;cell text;". The search ignores letter case, so "abc"
    // finds the name ABC1 at row 1, column 2 and the description at row 2, column 3, and skips
    // XYZ.
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("1;2;ABC1;"));
    EXPECT_EQ(found->item(1)->text(), QStringLiteral("2;3;has abc inside;"));
    EXPECT_TRUE(browser.isVisible()); // Enter searched; it did not press "Open"
    const QModelIndexList selected = child<QTableView>(browser, "sg0")->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The first match's row, 1, is the one selected in the grid.
    EXPECT_EQ(browser.grid().tableRow(selected.first()), 1);
}

TEST_F(FileDialogs, DoubleClickReturnsTheNameAndTheCheckedLocation)
{
    TfrmFileBrowser1 browser(session);
    transport.replyWith(twoObjects);
    browser.setView({QStringLiteral("public"), QStringLiteral("sap\\connection")});
    browser.tasks().waitForDone();
    browser.show();
    auto *grid = child<QTableView>(browser, "sg0");
    // Cell (2, 3) lies in the XYZ row; the single click first selects that row, then the double
    // click accepts it.
    const QRect cell = grid->visualRect(browser.grid().cellIndex(2, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.choice().name, QStringLiteral("XYZ"));
    // The location comes from whichever radio button is checked, here public as set by setView,
    // and the log entry joins location and name with a slash.
    EXPECT_EQ(browser.choice().location, QStringLiteral("public"));
    EXPECT_EQ(log.last(), QStringLiteral("[FILE - Selected] : public/XYZ"));
}

// Nothing is queued; the text typed into eProgramName must not become the choice, whether the
// close box or Cancel ends the dialog.
TEST_F(FileDialogs, CancelOrCloseBoxReturnsNoName)
{
    TfrmFileBrowser1 browser(session);
    browser.setView({QStringLiteral("private"), QStringLiteral("sap\\connection")});
    browser.tasks().waitForDone();
    browser.show();
    child<QLineEdit>(browser, "eProgramName")->setText(QStringLiteral("TYPED"));
    browser.close();
    EXPECT_TRUE(browser.choice().name.isEmpty());
    child<QPushButton>(browser, "bCancel")->click();
    EXPECT_TRUE(browser.choice().name.isEmpty());
}

// An address without the configured publisher fragment gets rb2 disabled, so a request for public
// falls back to private when Save is pressed.
TEST_F(FileDialogs, SaveDialogOffersPublicOnlyToThePublisher)
{
    TfrmFileSaveDialog1 plain(session);
    plain.setView(QStringLiteral("public"));
    EXPECT_FALSE(child<QRadioButton>(plain, "rb2")->isEnabled());
    child<QPushButton>(plain, "bSave")->click();
    EXPECT_EQ(plain.chosenLocation(), QStringLiteral("private"));

    // This address contains the publisher fragment, so public stays checked and is returned.
    signIn(QStringLiteral("gw.test"), QStringLiteral("DEMO"), QStringLiteral("books@publisher.kivo"));
    TfrmFileSaveDialog1 publisher(session);
    publisher.setView(QStringLiteral("public"));
    EXPECT_TRUE(child<QRadioButton>(publisher, "rb2")->isChecked());
    child<QPushButton>(publisher, "bSave")->click();
    EXPECT_EQ(publisher.chosenLocation(), QStringLiteral("public"));

    TfrmFileSaveDialog1 cancelled(session);
    cancelled.setView(QStringLiteral("private"));
    child<QPushButton>(cancelled, "bCancel")->click();
    EXPECT_TRUE(cancelled.chosenLocation().isEmpty());

    // With empty local values, even the publisher signed in above gets rb2 disabled.
    session.setLocal({}); // nothing configured: nobody publishes
    TfrmFileSaveDialog1 unconfigured(session);
    EXPECT_FALSE(child<QRadioButton>(unconfigured, "rb2")->isEnabled());
}

// Acts on the modal dialog once it is up, from the event loop it runs.
void whenModal(const std::function<void(QWidget &)> &act)
{
    // A zero-delay single shot runs once the modal dialog's own event loop processes events, so
    // activeModalWidget returns that dialog. ASSERT_NE is allowed here because the lambda returns
    // void.
    QTimer::singleShot(0, [act] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// chooseSaveLocation returns an empty string on Cancel and the chosen location on Save.
TEST_F(FileDialogs, ModalServiceReturnsTheAnswersOfBothDialogs)
{
    kivo::repository::RepositoryDialogsQt dialogs(session, nullptr);
    whenModal([](QWidget &d) { d.findChild<QPushButton *>(QStringLiteral("bCancel"))->click(); });
    EXPECT_TRUE(dialogs.chooseSaveLocation(QStringLiteral("public")).isEmpty());
    whenModal([](QWidget &d) { d.findChild<QPushButton *>(QStringLiteral("bSave"))->click(); });
    EXPECT_EQ(dialogs.chooseSaveLocation(QStringLiteral("private")), QStringLiteral("private"));

    const BrowseRequest request{QStringLiteral("private"), QStringLiteral("sap\\connection"), false, true};
    // Two replies per browse: the first list load and the reload that follows the click on rb2.
    transport.replyWith(twoObjects);
    transport.replyWith(twoObjects);
    // The browser takes clicks once its list is in.
    const auto listed = [](QWidget &d) { static_cast<TfrmFileBrowser1 &>(d).tasks().waitForDone(); };
    whenModal([listed](QWidget &d) {
        listed(d);
        d.findChild<QRadioButton *>(QStringLiteral("rb2"))->click();
        listed(d);
        d.close(); // the close box: no name, the location stays
    });
    // Closing with the close box gives no name, and the location stays private even though rb2 was
    // checked.
    const kivo::repository::ObjectChoice closed = dialogs.browseObject(request);
    EXPECT_TRUE(closed.name.isEmpty());
    EXPECT_EQ(closed.location, QStringLiteral("private"));

    transport.replyWith(twoObjects);
    transport.replyWith(twoObjects);
    whenModal([listed](QWidget &d) {
        listed(d);
        d.findChild<QRadioButton *>(QStringLiteral("rb2"))->click();
        listed(d);
        d.findChild<QLineEdit *>(QStringLiteral("eProgramName"))->setText(QStringLiteral("XYZ"));
        d.findChild<QPushButton *>(QStringLiteral("bSave"))->click();
    });
    // With a name typed and Save pressed, the checked public location comes back with the name.
    const kivo::repository::ObjectChoice chosen = dialogs.browseObject(request);
    EXPECT_EQ(chosen.name, QStringLiteral("XYZ"));
    EXPECT_EQ(chosen.location, QStringLiteral("public"));
}

} // namespace
