// The web framework designer with a design of 500 menu items: reading the document, loading it
// into the screen (the tree widget built and painted), one tree command as the user clicks it
// (the tree logic and the widget's mirror), the same command on the tree logic alone, and
// writing the document back.
#include "src/format/WebDesignDocument.h"
#include "src/repository/Document.h"
#include "src/session/Session.h"
#include "src/webdesigner/MenuTree.h"
#include "src/webdesigner/TfrmSWFDesigner1.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

using namespace kivo;

constexpr int kItems = 500;

// Groups of ten: a top-level item, three children, and two grandchildren under each child.
QString designText()
{
    format::WebDesign design;
    design.title = QStringLiteral("Bench portal");
    design.frameworkUrl = QStringLiteral("http://localhost/qor/swf/01/");
    design.attributeLines = repository::writeAttributeLines(
        {}, {QStringLiteral("me@example.com"), QDateTime(QDate(2026, 1, 1), QTime(8, 0)), {}, {}});
    const int depths[] = {0, 1, 2, 2, 1, 2, 2, 1, 2, 2};
    for (int i = 0; i < kItems; ++i)
        design.menu.append({QStringLiteral("Menu item %1").arg(i), depths[i % 10],
                            i % 10 == 0 ? webdesigner::newGroupData() : webdesigner::newItemData()});
    design.homeHtml = QStringLiteral("<h1>Home</h1>");
    return format::writeWebDesign(design);
}

struct Designer
{
    Designer()
        : session(transport, prompter, clock)
    {
        SignedInAccount account;
        account.gvLoggedIn = true;
        account.gvClient = QStringLiteral("DEMO");
        account.gvEmail = QStringLiteral("me@example.com");
        session.setAccount(account);
        screen = std::make_unique<TfrmSWFDesigner1>(session);
        screen->resize(1280, 800);
        screen->show();
        screen->pcConfiguration->setCurrentIndex(1);
    }
    void load(const QString &text)
    {
        screen->loadData(QStringLiteral("BENCH"), text, true, true);
        const QPixmap shot = screen->trMenu->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    // An item in the middle of the menu, a grandchild.
    void selectMiddle()
    {
        const QList<webdesigner::MenuNodeId> order = screen->menuTree().displayOrder();
        screen->selectItem(order.at(order.size() / 2 + 2));
    }

    test::FakeTransport transport;
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    Session session;
    std::unique_ptr<TfrmSWFDesigner1> screen;
};

void BM_ReadDesign(benchmark::State &state)
{
    const QString text = designText();
    for (auto _ : state)
        benchmark::DoNotOptimize(format::readWebDesign(text).design.menu.size());
}
BENCHMARK(BM_ReadDesign)->Unit(benchmark::kMillisecond);

void BM_LoadIntoScreen(benchmark::State &state)
{
    const QString text = designText();
    Designer designer;
    for (auto _ : state)
        designer.load(text);
}
BENCHMARK(BM_LoadIntoScreen)->Unit(benchmark::kMillisecond);

// Move down and back up: two clicks per iteration, the design as it was after each pair.
void BM_ScreenMoveDownAndUp(benchmark::State &state)
{
    Designer designer;
    designer.load(designText());
    designer.selectMiddle();
    for (auto _ : state) {
        designer.screen->bMoveDownClick();
        designer.screen->bMoveUpClick();
    }
    state.counters["clicks"] = benchmark::Counter(double(state.iterations()) * 2);
}
BENCHMARK(BM_ScreenMoveDownAndUp)->Unit(benchmark::kMillisecond);

void BM_ScreenIndentAndOutdent(benchmark::State &state)
{
    Designer designer;
    designer.load(designText());
    designer.selectMiddle();
    for (auto _ : state) {
        designer.screen->bInDentClick();
        designer.screen->bOutDentClick();
    }
}
BENCHMARK(BM_ScreenIndentAndOutdent)->Unit(benchmark::kMillisecond);

void BM_TreeLogicMoveDownAndUp(benchmark::State &state)
{
    webdesigner::MenuTree tree =
        webdesigner::MenuTree::fromEntries(format::readWebDesign(designText()).design.menu);
    const webdesigner::MenuNodeId item = tree.displayOrder().at(kItems / 2 + 2);
    for (auto _ : state) {
        tree.moveDown(item);
        tree.moveUp(item);
    }
}
BENCHMARK(BM_TreeLogicMoveDownAndUp)->Unit(benchmark::kMicrosecond);

void BM_WriteDesign(benchmark::State &state)
{
    Designer designer;
    designer.load(designText());
    for (auto _ : state)
        benchmark::DoNotOptimize(designer.screen->prepareFile().size());
}
BENCHMARK(BM_WriteDesign)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
