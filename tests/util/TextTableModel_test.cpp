/*
 * Tests TextTableModel, a Qt item model over a TextTable. By default table row 0 is the horizontal
 * header, so model row n is table row n + 1. reset() fills the table through a callable. Changes
 * made straight to table() show in the model only after refresh(), which announces inserted or
 * removed rows and emits columnWidthsChanged. Check boxes appear as CheckStateRole and search
 * marks as SearchHitRole.
 */
#include "src/util/TextTableModel.h"
#include "src/util/Utilities.h"

#include <gtest/gtest.h>

namespace {

using kivo::TextTable;
using kivo::TextTableModel;

// Row 0 is the header line; column 0 is left empty for check boxes.
void fill(TextTable &t)
{
    t.setColumnCount(3);
    t.setRowCount(4);
    t.setRow(0, QStringList{QString(), QStringLiteral("Name"), QStringLiteral("Type")});
    t.setRow(1, QStringList{QString(), QStringLiteral("MANDT"), QStringLiteral("CLNT")});
    t.setRow(2, QStringList{QString(), QStringLiteral("MATNR"), QStringLiteral("CHAR")});
    t.setRow(3, QStringList{QString(), QStringLiteral("MAKTX"), QStringLiteral("CHAR")});
}

TEST(TextTableModel, RowZeroIsTheHeaderAndCellsMapToTableRows)
{
    TextTableModel model;
    model.reset(fill);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("MANDT"));
    // Model row 2 maps back to table row 3 because of the header offset.
    EXPECT_EQ(model.tableRow(model.index(2, 0)), 3);
    // cellIndex goes the other way, from table coordinates to a model index.
    EXPECT_EQ(model.cellIndex(3, 1).data().toString(), QStringLiteral("MAKTX"));

    // Without the header row, table row 0 becomes model row 0.
    model.setHeaderRow(false);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Name"));
}

TEST(TextTableModel, CheckBoxesAndSearchHitsAsRoles)
{
    TextTableModel model;
    model.reset([](TextTable &t) {
        fill(t);
        for (int r = 1; r < 4; ++r)
            kivo::addGridCheckBox(0, r, t);
        // MANDT's box (table row 1, model row 0) is disabled, so the model must refuse to tick it.
        t.setCheckEnabled(1, 0, false);
    });
    // The search runs on the table directly, so the model sees the marks only after refresh.
    kivo::searchGrid(model.table(), QStringLiteral("char"));
    model.refresh();

    const QModelIndex mandt = model.index(0, 0);
    const QModelIndex matnr = model.index(1, 0);
    EXPECT_EQ(matnr.data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_FALSE(model.flags(mandt) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.setData(mandt, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.flags(matnr) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.setData(matnr, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.table().isChecked(2, 0));
    // Column 1 has no box, so it gives no check state at all.
    EXPECT_FALSE(model.index(0, 1).data(Qt::CheckStateRole).isValid());

    // "char" matches "CHAR" regardless of case; model (1, 2) is table (2, 2), MATNR's type, while
    // MANDT's CLNT is not a hit.
    EXPECT_TRUE(model.index(1, 2).data(TextTableModel::SearchHitRole).toBool());
    EXPECT_FALSE(model.index(0, 2).data(TextTableModel::SearchHitRole).toBool());

    // Editing is off by default; once on, an edit drops the marks.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x")));
    model.setEditable(true);
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("x")));
    EXPECT_EQ(model.table().text(1, 1), QStringLiteral("x"));
    // The edit cleared all marks in the table, not only the one in the edited cell.
    EXPECT_FALSE(model.index(1, 2).data(TextTableModel::SearchHitRole).toBool());
}

TEST(TextTableModel, RefreshAnnouncesTheNewShape)
{
    TextTableModel model;
    model.reset(fill);
    int inserted = 0, removed = 0, widthSignals = 0;
    QObject::connect(&model, &TextTableModel::rowsInserted,
                     [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&model, &TextTableModel::rowsRemoved,
                     [&](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    QObject::connect(&model, &TextTableModel::columnWidthsChanged, [&] { ++widthSignals; });

    // Row 1 is removed twice, dropping MANDT and then MATNR and leaving the header and MAKTX.
    kivo::deleteGridRow(model.table(), 1);
    kivo::deleteGridRow(model.table(), 1);
    // Not yet refreshed: the old shape stays and missing cells read empty.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 1).data().toString(), QString());
    model.refresh();
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("MAKTX"));

    // Six table rows give five model rows, four more than before.
    model.table().setRowCount(6);
    model.refresh();
    EXPECT_EQ(inserted, 4);
    EXPECT_EQ(model.rowCount(), 5);
    // Each of the two refreshes emitted the width signal once.
    EXPECT_EQ(widthSignals, 2);
}

} // namespace
