/*
 * Tests GridFit, which widens each column to its widest text and spreads leftover width, equally
 * or by weights. A grid too narrow for its texts scrolls instead of clipping, and captions wrap at
 * blanks in a header tall enough for their lines. The fixture builds a seven-column DataGrid with
 * one hidden column. Helpers work out a cell's needed width and a caption's wrapped lines the way
 * the delegate and header draw them. Fitting waits for the event loop, so most checks run after
 * processEvents. Later tests cover measuring one changed cell alone, GridCopy's tab-separated
 * clipboard text and FacilityGrid's two columns.
 */
#include "platform/DataGrid.h"
#include "platform/FacilityGrid.h"
#include "platform/FlexGrid.h"
#include "platform/GridCopy.h"
#include "platform/GridFit.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// What a cell's text needs: its advance and the margins the item delegate keeps.
int CellNeed(const QTableView& grid, const QString& text)
{
    // Each side keeps the focus-frame margin plus one pixel, so a 2-pixel margin and a 50-pixel
    // text need 50 + 2 * 3 = 56.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return grid.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

// The lines of a caption as the header wraps it in a column of that width.
QStringList HeaderLines(const QTableView& grid, int col, bool bold)
{
    QFont font = grid.horizontalHeader()->font();
    // Bold text is wider and may wrap into more lines, so callers measure both weights.
    font.setBold(bold);
    const QString caption = grid.model()->headerData(col, Qt::Horizontal).toString();
    QTextLayout layout(caption, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // The header margin is taken off both sides of the column width to give the line width.
    const int margin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid.horizontalHeader());
    QStringList lines;
    layout.beginLayout();
    // createLine returns an invalid line once the text runs out, and each line gets its width
    // before the next is made.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(grid.columnWidth(col) - 2 * margin);
        // trimmed drops the blank the line broke at, so joining the lines with single blanks gives
        // the caption back only if no word was split.
        lines << caption.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

class GridFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid_.SetColumns({"CAS", "Constituent Name", "Leachate Concentration (mg/L)", "Hidden", "Ka (/mol/yr)",
                          "Kn (/yr)", "Kb (/mol/yr)"});
        // Column 3 stays hidden so that every test can check that fitting leaves it at width 0.
        grid_.SetColumnVisible(3, false);
        grid_.AddItem("127-18-4\tTetrachloroethylene\t8.50E+03\tx\t1.00E+30");
        grid_.AddItem("117-81-7\tBis(2-ethylhexyl) phthalate\t85\tx\t");
        // At 700 pixels the grid is wider than its texts need, leaving spare width to share.
        grid_.resize(700, 200);
        grid_.show();
    }

    // Hidden columns are skipped, so the sum can be compared with the viewport width.
    int Total() const
    {
        int total = 0;
        for (int col = 0; col < grid_.Cols(); ++col)
            total += grid_.ColumnVisible(col) ? grid_.columnWidth(col) : 0;
        return total;
    }

    // The streamed text names the cell whose column came out too narrow.
    void ExpectEveryCellWhole() const
    {
        for (int row = 0; row < grid_.Rows(); ++row) {
            for (int col = 0; col < grid_.Cols(); ++col) {
                if (grid_.ColumnVisible(col)) {
                    EXPECT_GE(grid_.columnWidth(col), CellNeed(grid_, grid_.CellText(row, col)))
                        << grid_.CellText(row, col).toStdString();
                }
            }
        }
    }

    DataGrid grid_;
};

TEST_F(GridFitTest, ColumnsTakeWhatTheirTextsNeedAndShareTheRestAlike)
{
    GridFit::Attach(&grid_);
    ExpectEveryCellWhole();
    EXPECT_EQ(Total(), grid_.viewport()->width()) << "the columns end at the grid's edge";
    // A maximum of 0 means there is nothing to scroll sideways.
    EXPECT_EQ(grid_.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid_.columnWidth(3), 0) << "a hidden column stays hidden";
}

TEST_F(GridFitTest, WeightsShareTheSpareAndANarrowGridScrollsInsteadOfCutting)
{
    GridFit::Attach(&grid_);
    const int alike = grid_.columnWidth(1);
    // There is one weight per column, the hidden one included; the name column's 6 against 1 for
    // each of the others should make it wider than with equal shares.
    GridFit::Attach(&grid_, {1, 6, 1, 1, 1, 1, 1});
    EXPECT_GT(grid_.columnWidth(1), alike) << "the name takes the heavy share";
    EXPECT_EQ(Total(), grid_.viewport()->width());
    ExpectEveryCellWhole();

    // At 200 pixels the texts need more than the viewport, so the columns keep their needs and the
    // scroll bar takes the excess.
    grid_.resize(200, 200);
    QApplication::processEvents();
    ExpectEveryCellWhole();
    EXPECT_GT(Total(), grid_.viewport()->width());
    EXPECT_GT(grid_.horizontalScrollBar()->maximum(), 0);
}

TEST_F(GridFitTest, CaptionsWrapAtBlanksAndTheHeaderTakesTheirLines)
{
    GridFit::Attach(&grid_);
    // Narrower grids give narrower columns and so more caption lines.
    for (const int width : {700, 420, 300}) {
        grid_.resize(width, 200);
        QApplication::processEvents();
        // These columns have captions of several words, which can wrap.
        for (const int col : {2, 4, 5, 6}) {
            const QString caption = grid_.ColumnCaption(col);
            for (const bool bold : {false, true}) {
                const QStringList lines = HeaderLines(grid_, col, bold);
                // Lines joined by blanks give the caption back: no word was broken.
                EXPECT_EQ(lines.join(' '), caption) << width << ": " << lines.join('|').toStdString();
                QFont font = grid_.horizontalHeader()->font();
                font.setBold(bold);
                // The header must be tall enough for every line at the font's line height.
                EXPECT_GE(grid_.horizontalHeader()->height(), lines.size() * QFontMetrics(font).height())
                    << width << " " << caption.toStdString();
            }
        }
    }
}

// Filling a grid measures it once, when the rows are all in, not at every cell.
TEST_F(GridFitTest, NewCellsAreMeasuredOnceTheyAreAllIn)
{
    GridFit::Attach(&grid_);
    const QString longer = "1,1,2,2-Tetrachloroethane and a much longer name";
    grid_.AddItem("79-34-5\t" + longer + "\t1\tx\t");
    // AddItem alone does not refit; the new width appears only after the event loop runs.
    EXPECT_LT(grid_.columnWidth(1), CellNeed(grid_, longer)) << "not measured at once";
    QApplication::processEvents();
    EXPECT_GE(grid_.columnWidth(1), CellNeed(grid_, longer));

    // Swapping which column is hidden must refit both and still end at the viewport's edge.
    grid_.SetColumnVisible(3, true);
    grid_.SetColumnVisible(4, false);
    QApplication::processEvents();
    EXPECT_GE(grid_.columnWidth(3), CellNeed(grid_, "x"));
    EXPECT_EQ(Total(), grid_.viewport()->width());
}

// A changed cell is measured again alone, and the columns come out as wide as measuring
// the whole grid makes them: wider for a longer text, narrower when the widest one shrinks.
TEST_F(GridFitTest, AChangedCellGivesTheWidthsOfTheWholeGridMeasured)
{
    GridFit::Attach(&grid_);
    // Fifty more rows make measuring the one changed cell different from measuring them all.
    for (int i = 0; i < 50; ++i)
        grid_.AddItem(QStringLiteral("%1-00-0\tName %1\t0.%1\tx\t").arg(i));
    QApplication::processEvents();
    const auto widths = [this] {
        QList<int> now;
        for (int col = 0; col < grid_.Cols(); ++col)
            now << grid_.columnWidth(col);
        return now;
    };
    struct Case {
        int row;
        int col;
        const char* text;
    };
    const Case cases[] = {
        {40, 1, "A constituent with a much longer name than any other"},  // widens
        {40, 1, "Short"},                                                 // the widest shrinks
        {3, 2, "1.23456789E+05"},                                         // another column
        {0, 1, "Tetrachloroethylene"},                                    // as it was
    };
    for (const Case& c : cases) {
        grid_.SetCellText(c.row, c.col, QString::fromLatin1(c.text));
        QApplication::processEvents();
        // The widths after the single-cell update are taken first, then a full Fit recomputes
        // them; equal lists show the shortcut agrees with a full measure.
        const QList<int> fitted = widths();
        GridFit::Fit(&grid_);
        EXPECT_EQ(fitted, widths()) << c.text;
        ExpectEveryCellWhole();
    }
}

// A model that counts how often its texts are read.
class CountingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // Only DisplayRole reads are counted, since those are the texts measured.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++reads;
        return QStandardItemModel::data(index, role);
    }
    // This is mutable because data is const.
    mutable int reads = 0;
};

// Changing one cell reads that cell again, not every cell of the grid.
TEST(GridFitCells, AChangedCellIsMeasuredAlone)
{
    CountingModel model(500, 3);
    for (int row = 0; row < model.rowCount(); ++row)
        for (int col = 0; col < model.columnCount(); ++col)
            model.setItem(row, col, new QStandardItem(QStringLiteral("cell %1 %2").arg(row).arg(col)));
    QTableView grid;
    grid.setModel(&model);
    grid.resize(400, 300);
    GridFit::Attach(&grid);
    QApplication::processEvents();
    // Reads from the first full fit are reset so that only those caused by the change count.
    model.reads = 0;
    model.item(250, 1)->setText(QStringLiteral("a longer text than the others"));
    QApplication::processEvents();
    // At most 2 reads out of 500 * 3 = 1500 cells shows that only the changed cell was read again.
    EXPECT_LE(model.reads, 2);
    EXPECT_GE(grid.columnWidth(1), CellNeed(grid, QStringLiteral("a longer text than the others")));
}

TEST(GridCopy, ARangeCopiesAsTabbedLinesUnderTheColumnTitles)
{
    DataGrid grid;
    grid.SetColumns({"CAS", "Hidden", "Constituent Name", "DAF"});
    grid.SetColumnVisible(1, false);
    grid.AddItem("71-43-2\tx\tBenzene\t1.00E+30");
    grid.AddItem("127-18-4\tx\tTetrachloroethylene\t8.50E+03");
    grid.AddItem("79-01-6\tx\tTrichloroethylene\t12");
    GridCopy::Enable(&grid);
    grid.resize(500, 200);
    grid.show();
    grid.setFocus();

    // A drag from the second row's CAS to the third row's name, then Ctrl+click on a DAF.
    const auto centre = [&grid](int row, int col) { return grid.visualRect(grid.model()->index(row, col)).center(); };
    // Rows 1 to 2 by columns 0 to 2 are chosen, hidden column 1 included, then Ctrl adds row 0's
    // DAF cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(2, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0, 3));
    QApplication::clipboard()->clear();
    QTest::keySequence(&grid, QKeySequence::Copy);
    // The title line lists the visible columns only. Rows come out in grid order whatever the
    // click order, with an empty field for each unselected cell and a newline after every line.
    EXPECT_EQ(QApplication::clipboard()->text(), "CAS\tConstituent Name\tDAF\n"
                                                 "\t\t1.00E+30\n"
                                                 "127-18-4\tTetrachloroethylene\t\n"
                                                 "79-01-6\tTrichloroethylene\t\n");
}

TEST(GridCopy, AGridWithoutHeaderTakesItsTitlesFromItsFixedRows)
{
    FlexGrid grid;
    grid.SetShape(3, 3, 1, 0);
    grid.SetTextMatrix(0, 0, "Parameter");
    grid.SetTextMatrix(0, 1, "Value");
    grid.SetTextMatrix(0, 2, "Data Source");
    grid.SetTextMatrix(1, 0, "Molecular weight (g/mol)");
    grid.SetTextMatrix(1, 1, "165.8");
    grid.SetTextMatrix(2, 0, "Log KOC");
    grid.SetTextMatrix(2, 1, "2.4");
    grid.setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    // The titles come from fixed row 0 for the selected columns only, so Data Source is left out.
    EXPECT_EQ(GridCopy::SelectionText(&grid, 1), "Parameter\tValue\n"
                                                  "Molecular weight (g/mol)\t165.8\n"
                                                  "Log KOC\t2.4\n");
}

} // namespace

namespace {

// The facility grid's columns end at its view's edge whether its rows need a vertical
// scroll bar or not, so it never scrolls sideways by the scroll bar's width.
TEST(FacilityGridFit, ColumnsEndAtTheViewsEdgeWithOrWithoutAScrollBar)
{
    QWidget page;
    page.resize(700, 500);
    const FacilityGrid::Parts parts = FacilityGrid::Make(&page);
    for (const char* label : {"Facility Name", "Facility Address", "City", "State", "Zip Code", "WMU Name",
                              "Contact Name", "Contact Phone Number", "Analysis Performed By", "Date of Analysis"})
        parts.grid->AddItem(QString::fromLatin1(label) + "\tNorthern Regional Industrial Landfill, Cell 4B");
    page.show();
    // At 150 pixels the ten rows overflow and a vertical scroll bar narrows the viewport; at 480
    // they fit without one.
    for (const int height : {480, 150}) {
        FacilityGrid::Place(parts, 10, 10, 600, height);
        QApplication::processEvents();
        EXPECT_EQ(parts.grid->verticalScrollBar()->isVisible(), height < 300);
        // The two columns must track the viewport width, which loses the scroll bar's width when
        // it shows.
        EXPECT_EQ(parts.grid->columnWidth(0) + parts.grid->columnWidth(1), parts.grid->viewport()->width())
            << "at height " << height;
        EXPECT_EQ(parts.grid->horizontalScrollBar()->maximum(), 0) << "at height " << height;
        EXPECT_GT(parts.grid->columnWidth(1), parts.grid->columnWidth(0));
    }
}

} // namespace
