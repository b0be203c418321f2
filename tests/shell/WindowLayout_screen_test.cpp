// What the windows look like: the collapsed menu, the captions, dialogs and message boxes
// wide enough for their titles, the settings window's room for a whole password.
#include "src/repository/TfrmFileSaveDialog1.h"
#include "src/shell/TfrmConfig1.h"
#include "src/ui/QtPrompter.h"
#include "src/ui/TitleWidthGuard.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace kivo;
using kivo::test::MainFixture;

namespace {

// Returns the widget's top-left corner in its window's coordinates, so positions can be compared
// across layout changes.
QPoint inWindow(const QWidget *w)
{
    return w->mapTo(w->window(), QPoint(0, 0));
}

TEST(WindowLayout, MenuCollapsesToItsButtonAndExpandsBack)
{
    MainFixture f;
    f.start();
    f.signIn();
    f.window->show();
    f.window->resize(1200, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    auto *left = f.w<QWidget>("pcLeft");
    auto *menuButton = f.w<QWidget>("bMenu");
    auto *tabs = f.w<QWidget>("pcMain");
    const QPoint buttonAt = inWindow(menuButton);
    // The splitter handle is the only gap allowed between the collapsed panel and the tabs.
    const int splitterHandle = f.window->findChild<QSplitter *>()->handleWidth();

    f.window->bMenuClick();
    QCoreApplication::sendPostedEvents(); // layout requests
    // Collapsed, the left panel is 34 pixels wide.
    EXPECT_EQ(left->width(), 34);
    EXPECT_LE(inWindow(tabs).x(), inWindow(left).x() + 34 + splitterHandle)
        << "no empty strip beside the button";
    EXPECT_EQ(inWindow(menuButton), buttonAt) << "the button stays where it was";

    f.window->bMenuClick();
    QCoreApplication::sendPostedEvents();
    // Expanded again, the left panel is 200 pixels wide and the menu area is visible.
    EXPECT_EQ(left->width(), 200);
    EXPECT_EQ(inWindow(menuButton), buttonAt);
    EXPECT_FALSE(f.w<QWidget>("pMenuArea")->isHidden());
    f.window->close();
}

// The message box or dialog that opens while `open` runs, as it is shown.
struct Shown
{
    QString title;
    int width = 0;
    // The width TitleWidthGuard reports for the window's title bar.
    int titleBarWidth = 0;
};
// The zero-delay timer fires inside the modal loop that open starts. It records the active modal
// window and then rejects it, so open returns and shown is filled by the time it is read.
template <typename Open> Shown whileShown(Open open)
{
    Shown shown;
    QTimer::singleShot(0, [&shown] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shown = {box->windowTitle(), box->width(), TitleWidthGuard::titleBarWidth(*box)};
        static_cast<QDialog *>(box)->reject();
    });
    open();
    return shown;
}

TEST(WindowLayout, CaptionsAreExactAndTitlesFitTheirWindows)
{
    TitleWidthGuard guard;
    // The guard filters events for every widget while the three dialogs below are shown, and it is
    // removed before the main window is built.
    qApp->installEventFilter(&guard);
    test::SessionFixture f;
    f.signIn(QStringLiteral("gw"), QStringLiteral("DEMO"), QStringLiteral("a@b"), QStringLiteral("pw>?~"));
    QtPrompter prompter;

    const Shown message = whileShown([&] { prompter.info(QStringLiteral("Failed !!")); });
    EXPECT_EQ(message.title, QStringLiteral("KIVO"));
    // The box's width is at least the title bar width the guard reports.
    EXPECT_GE(message.width, message.titleBarWidth) << "a short message keeps its whole title";

    TfrmConfig1 config(f.session);
    const Shown settings = whileShown([&] { config.exec(); });
    EXPECT_EQ(settings.title, QStringLiteral("Config"));
    EXPECT_GE(settings.width, settings.titleBarWidth);

    repository::TfrmFileSaveDialog1 location(f.session);
    const Shown saved = whileShown([&] { location.exec(); });
    EXPECT_EQ(saved.title, QStringLiteral("Save Object Location"));
    EXPECT_GE(saved.width, saved.titleBarWidth) << "two radio buttons and a long title";
    qApp->removeEventFilter(&guard);

    MainFixture main;
    main.start();
    EXPECT_EQ(main.window->windowTitle(), QStringLiteral("KIVO rOvud 8"));
    // What the window manager shows, with nothing appended, is checked by the screenshot tour.
}

TEST(WindowLayout, SettingsWindowFitsALongPasswordAndCloses)
{
    test::SessionFixture f;
    f.signIn(QStringLiteral("gw"), QStringLiteral("DEMO"), QStringLiteral("a@b"), QStringLiteral("pw>?~"));
    TfrmConfig1 dialog(f.session);
    auto *old = dialog.findChild<QLineEdit *>(QStringLiteral("ePassOld"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Focus starts in the old password field.
    EXPECT_EQ(dialog.focusWidget(), old) << "the window starts in Old Pass";
    const QFontMetrics metrics(old->font());
    for (const char *name : {"ePassOld", "ePassNew"}) {
        auto *field = dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
        // Each password field must fit 50 '>' characters and 50 average characters, whichever
        // measure is wider.
        EXPECT_GE(field->width(), metrics.horizontalAdvance(QString(50, QLatin1Char('>')))) << name;
        EXPECT_GE(field->width(), metrics.averageCharWidth() * 50) << name;
    }
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("bClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(dialog.isVisible());
    // Close hides the dialog with a Rejected result.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(WindowLayout, HomeTabGlyphHasAFont)
{
    MainFixture f;
    f.start();
    auto *tabs = f.w<QTabWidget>("pcMain");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("🏠 Home"));
    bool covered = false;
    for (const QString &family : QFontDatabase::families())
        covered = covered || QRawFont::fromFont(QFont(family)).supportsCharacter(char32_t(0x1F3E0));
    EXPECT_TRUE(covered)
        << "no installed font draws the house (scripts/setup installs fonts-noto-color-emoji)";
}

} // namespace
