/*
 * Measures whether grid texts fit their columns, using the grid font's width of each text plus 3
 * pixels of margin on each side. The first test opens the subsurface page at a set stored size and
 * checks the labels and default texts after choosing an environment. It then checks the labels of
 * the WMU parameters page. The second test shrinks the main window and sizes the stored form from
 * it, then checks each WMU type's labels in turn.
 */
#include "SitePart1Fixture.h"

#include "platform/Twips.h"

#include <QComboBox>
#include <QFontMetrics>

namespace {

// Whether a cell's text fits its column beside the cell's margins of three pixels a side.
bool Fits(const DataGrid* grid, int row, int col)
{
    const int text = QFontMetrics(grid->font()).horizontalAdvance(grid->CellText(row, col));
    // For example, a text 94 pixels wide fits a column of 100 but not of 99.
    return text + 6 <= grid->columnWidth(col);
}

using SiteGridWidthTest = site_part1::SitePagesFixture;

TEST_F(SiteGridWidthTest, ParameterLabelsAndDefaultTextsReadWhole)
{
    AnalysisState::Get().wmuTypeCode = QStringLiteral("LF");
    // These stored sizes are read when the page is shown, so they must be set before Forms::Show.
    WindowLayout::Get().formWidth[1] = 14000;
    WindowLayout::Get().formHeight[1] = 9000;
    ChildForm* subsurface = Forms::Show("frmLAESubParams");
    auto* grid = Control<DataGrid>(subsurface, "SubsurfaceGrid");
    auto* list = Control<QComboBox>(subsurface, "AqDescList");
    // Position 3 puts "Distribution" in the default column of every row without a value; the
    // assert below makes sure that text is being measured.
    list->setCurrentIndex(3);
    emit list->activated(3);
    ASSERT_EQ(grid->CellText(0, 1), "Distribution");
    for (int r = 0; r < grid->Rows(); ++r) {
        EXPECT_TRUE(Fits(grid, r, 0)) << grid->CellText(r, 0).toStdString();
        EXPECT_TRUE(Fits(grid, r, 1)) << "Default of row " << r;
    }
    subsurface->Unload();
    Settle();

    ChildForm* parameters = Forms::Show("frmLAEWMUParams");
    auto* lpGrid = Control<DataGrid>(parameters, "LPGrid");
    ASSERT_GT(lpGrid->Rows(), 0);
    for (int r = 0; r < lpGrid->Rows(); ++r)
        EXPECT_TRUE(Fits(lpGrid, r, 0)) << lpGrid->CellText(r, 0).toStdString();
}

// In the small workspace, each WMU type's parameter labels read on one line while the data
// sources, not yet given, leave the room.
TEST_F(SiteGridWidthTest, EachWmuTypesLabelsReadOnOneLineInTheSmallWorkspace)
{
    main_->resize(1024, 572);
    Settle();
    const QStringList codes = {"LF", "SI", "WP", "LAU"};
    for (int wmu = 0; wmu < codes.size(); ++wmu) {
        SCOPED_TRACE(codes.at(wmu).toStdString());
        AnalysisState::Get().wmuTypeIndex = wmu;
        AnalysisState::Get().wmuTypeCode = codes.at(wmu);
        WindowLayout& layout = WindowLayout::Get();
        // The stored form is set to the main window's size in twips divided by 1.4, and placed at
        // the origin.
        layout.formWidth[1] = static_cast<int>(Twips::FromPixels(main_->width()) / 1.4);
        layout.formHeight[1] = static_cast<int>(Twips::FromPixels(main_->height()) / 1.4);
        layout.formLeft[1] = 0;
        layout.formTop[1] = 0;
        ChildForm* page = Forms::Show("frmLAEWMUParams");
        Settle();
        auto* grid = Control<DataGrid>(page, "LPGrid");
        // More than two rows ensures the loop measures several labels for every type.
        ASSERT_GT(grid->Rows(), 2);
        for (int r = 0; r < grid->Rows(); ++r)
            EXPECT_TRUE(Fits(grid, r, 0)) << grid->CellText(r, 0).toStdString() << " in " << grid->columnWidth(0);
        page->Unload();
        Settle();
    }
}

} // namespace
