#pragma once

class DataGrid;
class QLabel;
class QWidget;

// The facility identification grid that both tiers' WMU type pages show: the
// `Facility` rows under a caption bar, a locked label column and an editable value column.
namespace FacilityGrid {

struct Parts {
    QLabel* caption;
    DataGrid* grid;
};

// Builds FacInfoGrid and its caption bar FacInfoGridCaption on parent.
Parts Make(QWidget* parent);

// Puts the caption bar at top and the grid below it; height is for the two together.
void Place(const Parts& parts, int left, int top, int width, int height);

// Fills the grid from the table, in the table's order.
void Load(DataGrid* grid);

// Writes the value cell of row back to its table; true when the stored value changed.
bool StoreEdit(DataGrid* grid, int row, int col);

} // namespace FacilityGrid
