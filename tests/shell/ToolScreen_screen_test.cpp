/*
 * Checks the contract between the command table and ToolScreen using a minimal subclass. An entry
 * found by name creates a screen parented to the owner and runs its extra step once via afterOpen.
 * The close and lite buttons each emit one signal, and the lite signal carries a 1280x720 size.
 */
#include "src/session/Session.h"
#include "src/tools/ToolRegistry.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/ScriptedPrompter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class TfrmDummy1 final : public kivo::ToolScreen
{
public:
    TfrmDummy1(kivo::Session &session, QWidget *parent = nullptr)
        : ToolScreen(session, parent)
    {
        setCaption(QStringLiteral("Dummy"));
    }
    // Counts how many times the entry's extra step ran.
    int refreshes = 0;
};

TEST(ToolScreenContract, EntryCreatesScreenAndRunsItsExtraStep)
{
    kivo::test::FakeTransport transport;
    kivo::test::ScriptedPrompter prompter;
    kivo::SystemClock clock;
    kivo::Session session(transport, prompter, clock);

    kivo::CommandTable table;
    // The extra step passed to toolEntry is what afterOpen runs on the created screen.
    table.add(QStringLiteral("DUMMY"), kivo::toolEntry<TfrmDummy1>([](TfrmDummy1 &s) { ++s.refreshes; }));
    EXPECT_EQ(table.find(QStringLiteral("OTHER")), nullptr);
    const kivo::ToolEntry *entry = table.find(QStringLiteral("DUMMY"));
    ASSERT_NE(entry, nullptr);

    QWidget owner;
    kivo::ToolScreen *screen = entry->create(session, &owner);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parent(), &owner);
    // The base class builds pMain even though the subclass adds no widgets.
    ASSERT_NE(screen->findChild<QWidget *>(QStringLiteral("pMain")), nullptr);
    entry->afterOpen(*screen);
    EXPECT_EQ(static_cast<TfrmDummy1 *>(screen)->refreshes, 1);

    QSignalSpy closed(screen, &kivo::ToolScreen::closeRequested);
    QSignalSpy lite(screen, &kivo::ToolScreen::liteDisplayRequested);
    screen->bCloseClick();
    screen->bLiteClick();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(lite.count(), 1);
    EXPECT_EQ(lite.first().first().toSize(), QSize(1280, 720));
}

} // namespace
