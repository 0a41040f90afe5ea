#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class DataGrid;
class QStandardItemModel;

// A drop-down list of rows with several columns that serves one column of one or more
// data grids: opening a cell of that column shows the list; choosing a row puts the
// text of the list's data column into the cell, as a user's edit, then reports CloseUp.
// Typing in the list chooses nothing.
class GridDropDown : public QObject {
    Q_OBJECT

public:
    explicit GridDropDown(QObject* parent = nullptr);

    void SetColumns(const QStringList& captions);
    // The column whose text a chosen row puts into the cell.
    void SetDataColumn(int col) { dataColumn_ = col; }
    int DataColumn() const { return dataColumn_; }

    // Appends one row; the text's tab-separated fields fill the columns in order.
    void AddItem(const QString& tabDelimitedRow);
    void RemoveAll();
    int Rows() const;
    QString CellText(int row, int col) const;

    // Makes this list the editor of column col of the grid.
    void AttachTo(DataGrid* grid, int col);

    // Chooses the list's row for a cell as a user would: the cell becomes the grid's current
    // cell and takes the row's text through the grid's update events; then CloseUp. False
    // when the position or the cell does not exist or the update was cancelled.
    bool Choose(DataGrid* grid, int row, int position);

    QStandardItemModel* Model() const { return model_; }

signals:
    // A row was chosen: the grid whose cell received it and the row's position in the list.
    void CloseUp(DataGrid* grid, int position);

private:
    QStandardItemModel* model_;
    int dataColumn_ = 0;
};
