#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;

// The "Search By", "Sort By" and "Type of Constituent" frames above a master list of
// constituent entries, shared by the constituent list pages. The filter ("All",
// "Organics", "Metals") and the sort order ("Name", "CAS") are the analysis record's.
class ConstituentOptions : public QObject {
public:
    // The frames are made on tab; the page owns this object.
    ConstituentOptions(QWidget* page, QWidget* tab, const QString& allCaption);

    QString SelectedFilter() const;
    QString SelectedSortOrder() const;
    // Checks the option of the recorded filter.
    void RestoreFilter();

    // Once armed() holds, a newly checked filter or sort option calls show with the filter
    // and order and records its own choice.
    void ShowOnChange(std::function<bool()> armed,
                      std::function<void(const QString& filter, const QString& sortOrder)> show);

    // Typing in either search box selects the first entry of master that find returns
    // for the text (by name for the name box) and scrolls to it.
    using FindEntry = int (*)(const QStringList& entries, const QString& typed, bool byName);
    void SearchIn(QListWidget* master, FindEntry find);

    // The three frames side by side, the search frame giving way to the other two.
    void Place(int left, int top, int width, int height);

    QGroupBox* searchFrame;
    QGroupBox* sortFrame;
    QGroupBox* typeFrame;
    QLineEdit* txtChemical;
    QLineEdit* txtCAS;
    QRadioButton* optSortChem;
    QRadioButton* optSortCas;
    QRadioButton* optAll;
    QRadioButton* optOrganic;
    QRadioButton* optMetal;

private:
    void Search(QLineEdit* box, bool byName);

    QListWidget* master_ = nullptr;
    FindEntry find_ = nullptr;
};
