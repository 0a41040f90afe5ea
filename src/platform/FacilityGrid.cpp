#include "platform/FacilityGrid.h"

#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/PageKit.h"
#include "platform/Twips.h"

#include <QLabel>

namespace FacilityGrid {

namespace {

constexpr int kCaptionHeightTwips = 285;
constexpr int kRowKeyRole = Qt::UserRole;

} // namespace

Parts Make(QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QStringLiteral("FacInfoGrid"));
    grid->SetColumns({QStringLiteral("Facility_Info"), QStringLiteral("Value")});
    grid->SetColumnLocked(0, true);
    // The labels are long, the values mostly short: two fifths of what the texts leave go
    // to the labels; the columns end at the view's edge, scroll bar or not.
    GridFit::Attach(grid, {2, 3});
    // The page grows, where the workspace has room, until every field shows.
    GridFit::SetRowsInView(grid, GridFit::kAllRows);
    QLabel* caption = PageKit::MakeGridCaption(parent, grid, QStringLiteral("Facility Identification Information"));
    caption->setObjectName(QStringLiteral("FacInfoGridCaption"));
    return {caption, grid};
}

void Place(const Parts& parts, int left, int top, int width, int height)
{
    const int captionHeight = Twips::ToPixels(kCaptionHeightTwips);
    parts.caption->setGeometry(left, top, width, captionHeight);
    parts.grid->setGeometry(left, top + captionHeight, width, std::max(height - captionHeight, 1));
}

void Load(DataGrid* grid)
{
    grid->RemoveAll();
    const auto rows = Db::Rows(QStringLiteral("Select rowid as RowKey, Facility_Info, Value from [Facility] order by rowid"));
    for (const QSqlRecord& row : rows) {
        grid->AddItem(QString());
        const int r = grid->Rows() - 1;
        grid->SetCellText(r, 0, Db::Text(row, QStringLiteral("Facility_Info")));
        grid->SetCellText(r, 1, Db::Text(row, QStringLiteral("Value")));
        grid->item(r, 0)->setData(kRowKeyRole, row.value(QStringLiteral("RowKey")));
        grid->SetCellStyle(r, 0, QStringLiteral("Parameter"));
    }
}

bool StoreEdit(DataGrid* grid, int row, int col)
{
    if (col != 1 || row < 0 || row >= grid->Rows())
        return false;
    const QString text = grid->CellText(row, 1);
    const QVariant key = grid->item(row, 0)->data(kRowKeyRole);
    if (Db::Scalar(QStringLiteral("Select Value from [Facility] where rowid = ?"), {key}).toString() == text)
        return false;
    // An emptied entry is no entry at all.
    return Db::Exec(QStringLiteral("Update [Facility] set [Value] = ? where rowid = ?"),
                    {text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text), key});
}

} // namespace FacilityGrid
