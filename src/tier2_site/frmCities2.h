#pragma once

#include "platform/Forms.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Climate Center List (19a)": the modal list of climate centres. The calling
// infiltration page writes its form name into CallingFormBox before showing it; OK
// records the choice and shows it in that page's lblCity.
class frmCities2 : public ChildForm {
    Q_OBJECT

public:
    frmCities2();

    void FormLoad() override;

    // The list entry of a centre: the city padded to 25 characters, then the state.
    static QString EntryText(const QString& city, const QString& state);
    // "You selected <city>, <state>" for a list entry.
    static QString SelectionText(const QString& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList(bool byState);
    // Selects the entry of that climate centre and scrolls it into view.
    void SelectCenter(int id);
    void ClimateList_Click();
    void OKButton_Click();
    void LayoutControls();

    QLabel* Label1_;
    QListWidget* ClimateList_;
    QLineEdit* lblSelect_;
    QRadioButton* CitySortOption_;
    QRadioButton* StateSortOption_;
    QPushButton* OKButton_;
    QPushButton* CancelButton_;
    QLineEdit* CallingFormBox_;

    // The ID# of the centre at each list position.
    QList<int> positionMap_;
};
