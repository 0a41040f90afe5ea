#pragma once

#include <QTableWidget>

// A read-only table of texts with fixed (shaded) leading rows and columns; a range of
// cells can be selected and copied under the fixed rows' titles.
class FlexGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit FlexGrid(QWidget* parent = nullptr);

    void SetShape(int rows, int cols, int fixedRows = 1, int fixedCols = 0);
    int Rows() const { return rowCount(); }
    int Cols() const { return columnCount(); }
    void SetTextMatrix(int row, int col, const QString& text);
    QString TextMatrix(int row, int col) const;
    void SetColumnWidthTwips(int col, int twips);
    // Keeps a grid's one fixed row of titles in view as its rows scroll: the header shows
    // the titles, and the row, which keeps them for TextMatrix and copying, is hidden.
    void KeepTitlesInView();

protected:
    // Ctrl+Tab and the other step keys are the tab strip's or the window's (Keyboard::IsStepKey).
    void keyPressEvent(QKeyEvent* event) override;

private:
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    bool titlesInHeader_ = false;
};
