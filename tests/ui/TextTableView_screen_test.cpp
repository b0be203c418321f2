/*
 * Drives TextTableView, its model and delegate, and runProgram on screen. Loading a result or
 * field list fills view.table() and updates the progress bar, and the sizes line sets the column
 * widths. Search marks are painted until any text edit. QAbstractItemModelTester watches the model
 * across loads, row deletion, column changes and refresh. The tests call view.refresh() after
 * changing view.table() directly, because the model keeps its old shape until then. runProgram is
 * checked by routing QDesktopServices schemes to a recorder slot, so nothing opens on the desktop.
 */
#include "src/ui/TextTableView.h"
#include "src/ui/UiUtilities.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace kivo;

// Result layout: field names, two more header lines, data types, sizes, then three records. The
// bar's maximum of 8 is this line count.
const QStringList resultLines{QStringLiteral("ID;NAME;"), QStringLiteral("X;;"),
                              QStringLiteral(";X;"),      QStringLiteral("INT4;CHAR;"),
                              QStringLiteral("3;100;"),   QStringLiteral("1;Anna;"),
                              QStringLiteral("2;Bob;"),   QStringLiteral("3;Carla;")};

TEST(TextTableView, ShowsAResultWithItsHeaderWidthsAndProgress)
{
    TextTableView view;
    QProgressBar bar;
    // An empty return string means no error; the bar ends at its maximum.
    EXPECT_TRUE(loadResultGrid(view, 1.0, resultLines, QStringLiteral(";"), &bar).isEmpty());
    EXPECT_EQ(bar.maximum(), 8);
    EXPECT_EQ(bar.value(), 8);

    QHeaderView *header = view.horizontalHeader();
    // The three columns come from the three fields of the size line "3;100;", the trailing empty
    // one included. Column 0 holds the row labels, so NAME is column 2.
    ASSERT_EQ(view.model()->columnCount(), 3);
    EXPECT_EQ(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    // Eight table rows minus header row 0 give seven model rows.
    EXPECT_EQ(view.model()->rowCount(), 7);
    // Widths are in multiples of the font's 'A' width. Column 0 is fixed at 85 at scale 1.0, size
    // 3 becomes 3 + 1 = 4 characters, and size 100 is capped at 61 characters.
    const int widthA = getCharWidth(u'A', view.font());
    EXPECT_GT(widthA, 0);
    EXPECT_EQ(header->sectionSize(0), 85);
    EXPECT_EQ(header->sectionSize(1), 4 * widthA);
    EXPECT_EQ(header->sectionSize(2), 61 * widthA);

    header->resizeSection(1, 50); // a dragged width goes back to the table
    EXPECT_EQ(view.table().columnWidth(1), 50);

    // The argument is a table row, not a model row: table row 6 is Bob's record, and both its
    // first cells read "2".
    view.setCurrentTableRow(6);
    EXPECT_EQ(view.currentTableRow(), 6);
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("2"));
}

TEST(TextTableView, PaintsSearchHitsSkyBlueUntilTheTextChanges)
{
    // A size is set so the viewport has cells to grab pixels from.
    TextTableView view;
    view.resize(400, 300);
    loadResultGrid(view, 1.0, resultLines, QStringLiteral(";"));
    // "bob" matches "Bob" at table row 6, column 2; refresh lets the model and view pick up the
    // mark.
    searchGrid(view.table(), QStringLiteral("bob"));
    view.refresh();

    const QModelIndex hit = view.tableModel()->cellIndex(6, 2);
    const QModelIndex plain = view.tableModel()->cellIndex(5, 2);
    auto colourAt = [&](const QModelIndex &index) {
        const QRect cell = view.visualRect(index);
        const QImage image = view.viewport()->grab().toImage();
        return image.pixelColor(cell.left() + 3, cell.bottom() - 2); // below the text
    };
    EXPECT_EQ(colourAt(hit), TextTableDelegate::SkyBlue);
    EXPECT_NE(colourAt(plain), TextTableDelegate::SkyBlue);

    // Any text edit clears every search mark in the table, so the Bob cell loses its colour after
    // refresh even though a different cell changed.
    view.table().setText(1, 1, QStringLiteral("changed"));
    view.refresh();
    EXPECT_NE(colourAt(hit), TextTableDelegate::SkyBlue);
}

TEST(TextTableView, FieldListShowsOneTickBoxPerRow)
{
    TextTableView view;
    // The field list is loaded into a table already set to four columns: column 0 for the box,
    // then three fields.
    view.table().setColumnCount(4);
    QProgressBar bar;
    loadFieldGridProgress(
        view, 1, 2,
        {QStringLiteral("FIELD;KEY;"), QStringLiteral("MANDT;X;CLNT;"), QStringLiteral("MATNR;X;CHAR;")},
        &bar);
    // The load must leave view updates switched back on.
    EXPECT_TRUE(view.updatesEnabled());
    EXPECT_EQ(bar.value(), 2);
    ASSERT_EQ(view.model()->rowCount(), 2);
    // Model row 1 is table row 2, the MATNR line.
    EXPECT_EQ(view.model()->index(1, 1).data().toString(), QStringLiteral("MATNR"));
    EXPECT_EQ(view.model()->index(1, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    // Ticking through the model writes the state back into the table.
    EXPECT_TRUE(view.model()->setData(view.model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(view.table().isChecked(2, 0));
}

TEST(TextTableView, ModelSignalsStayConsistentThroughLoadsAndRefreshes)
{
    TextTableView view;
    // Aborts the program on the first inconsistency between counts, indexes and signals.
    QAbstractItemModelTester tester(view.tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    loadResultGrid(view, 1.0, resultLines, QStringLiteral(";"));
    // Table row 5 is gone, leaving 7 table rows and so 6 model rows.
    deleteGridRow(view.table(), 5);
    view.table().setColumnCount(2);
    view.refresh();
    EXPECT_EQ(view.model()->rowCount(), 6);
    EXPECT_EQ(view.model()->columnCount(), 2);
    // clearGrid leaves the header and one empty row; with the header row off both rows show.
    clearGrid(view.table());
    view.table().setColumnCount(5);
    view.refresh();
    view.tableModel()->setHeaderRow(false);
    EXPECT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(view.horizontalHeader()->count(), 5);
}

// Stands in for the desktop as a QDesktopServices URL handler. setUrlHandler names the slot "open"
// by string, which needs Q_OBJECT and the moc include at the end of the file.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

// Handlers are also set for the rejected schemes, so any URL passed on wrongly would show up in
// the recorder.
TEST(RunProgram, OpensAddressesAndDocumentsButNoPrograms)
{
    UrlRecorder recorder;
    for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("page.html"));
    const QString program = dir.filePath(QStringLiteral("setup.sh"));
    for (const QString &path : {document, program}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Owner read and execute make setup.sh an executable, which runProgram must refuse, while
    // page.html stays a document.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(runProgram(QStringLiteral("https://example.org/kivo/setup.zip")));
    EXPECT_TRUE(runProgram(QStringLiteral("http://127.0.0.1:8080/swf/index.php?x=1")));
    EXPECT_TRUE(runProgram(document));
    EXPECT_FALSE(runProgram(program));
    EXPECT_FALSE(runProgram(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(runProgram(QStringLiteral("ftp://example.org/x")));
    EXPECT_FALSE(runProgram(dir.filePath(QStringLiteral("missing.html"))));
    // Exactly the two web addresses and the document reached QDesktopServices, the document last
    // as a local-file URL.
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[2].toLocalFile(), document);

    // Handlers are removed so later tests see the normal desktop behaviour.
    for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace

#include "TextTableView_screen_test.moc"
