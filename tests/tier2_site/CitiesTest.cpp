/*
 * Exercises the climate-centre list dialog: how entries are formatted, sorting by city or state,
 * keeping the chosen centre across a re-sort, and the ways a choice is made or abandoned (OK,
 * Enter, double-click, Esc, Cancel). Each test opens the dialog through Forms::Load and keeps its
 * list widget. Pick selects by name prefix, and Settle lets a closing dialog finish. A chosen
 * centre is written to AnalysisState and, when the calling form named in CallingFormBox is the
 * infiltration page, also to that page's lblCity control.
 */
#include "SitePart1Fixture.h"

#include "platform/MessageBox.h"
#include "tier2_site/frmCities2.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

namespace {

using MessageBox::Answer;
using MessageBox::Testing::QueueAnswer;
using MessageBox::Testing::ShownBoxes;

// Stands in for an infiltration page where none is built into the program yet.
class CallingPage : public ChildForm {
public:
    // The lblCity label starts as "(none)", so a test can see whether the dialog wrote a city back
    // to this page.
    explicit CallingPage(const QString& name) : ChildForm(name)
    {
        auto* label = new QLabel(QStringLiteral("(none)"), this);
        label->setObjectName(QStringLiteral("lblCity"));
    }
};

class CitiesTest : public site_part1::SitePagesFixture {
protected:
    // list_ is refreshed on every open because the previous dialog's list goes when that dialog
    // closes. An empty caller leaves CallingFormBox as the dialog set it.
    ChildForm* OpenList(const QString& caller = QString())
    {
        ChildForm* dialog = Forms::Load("frmCities2");
        EXPECT_NE(dialog, nullptr);
        list_ = Control<QListWidget>(dialog, "ClimateList");
        if (!caller.isEmpty())
            Control<QLineEdit>(dialog, "CallingFormBox")->setText(caller);
        return dialog;
    }

    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < list_->count(); ++i)
            entries << list_->item(i)->text();
        return entries;
    }

    // Every row whose text starts with the name becomes current in turn, so the last match wins.
    // No match leaves the selection as it was.
    void Pick(const QString& city)
    {
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->text().startsWith(city))
                list_->setCurrentRow(i);
    }

    QListWidget* list_ = nullptr;
};

// The city is trimmed and padded to 25 columns before the state. "Atlanta" gets 18 spaces, an
// exactly 25-letter city gets none, and a 31-character city is followed by one space. The
// selection text turns an entry back into "city, state".
TEST_F(CitiesTest, EntriesLineTheStatesUp)
{
    const struct {
        const char* city;
        const char* state;
        const char* entry;
        const char* selection;
    } cases[] = {
        {"Atlanta", "GA", "Atlanta                  GA", "You selected Atlanta, GA"},
        {"  Mobile ", " AL", "Mobile                   AL", "You selected Mobile, AL"},
        {"Abcdefghijklmnopqrstuvwxy", "NM", "AbcdefghijklmnopqrstuvwxyNM", "You selected Abcdefghijklmnopqrstuvwxy, NM"},
        {"Truth or Consequences Municipal", "NM", "Truth or Consequences Municipal NM",
         "You selected Truth or Consequences Municipal, NM"},
    };
    for (const auto& c : cases) {
        const QString entry = frmCities2::EntryText(c.city, c.state);
        EXPECT_EQ(entry.toStdString(), c.entry);
        EXPECT_EQ(frmCities2::SelectionText(entry).toStdString(), c.selection);
    }
}

TEST_F(CitiesTest, SortingKeepsTheChosenCityAndEnterChoosesIt)
{
    ChildForm* dialog = OpenList();
    EXPECT_EQ(Entries(), QStringList({frmCities2::EntryText("Anchorage", "AK"), frmCities2::EntryText("Atlanta", "GA"),
                                      frmCities2::EntryText("Birmingham", "AL"),
                                      frmCities2::EntryText("Fairbanks", "AK"), frmCities2::EntryText("Mobile", "AL"),
                                      frmCities2::EntryText("Truth or Consequences Municipal", "NM")}));
    EXPECT_TRUE(list_->selectedItems().isEmpty());
    EXPECT_TRUE(Control<QRadioButton>(dialog, "CitySortOption")->isChecked());

    // OK without a choice is refused.
    QueueAnswer(Answer::Ok);
    Click(dialog, "OKButton");
    EXPECT_EQ(ShownBoxes().last().title, "No Climate Center Selected");
    EXPECT_EQ(ShownBoxes().last().text,
              "If you want to exit this form without making a selection, please click the <Cancel> button.");
    EXPECT_NE(Forms::Find("frmCities2"), nullptr);

    Pick("Mobile");
    auto* selection = Control<QLineEdit>(dialog, "lblSelect");
    EXPECT_EQ(selection->text(), "You selected Mobile, AL");
    // Sorted by state the order is AK Anchorage, AK Fairbanks, AL Birmingham, AL Mobile, GA
    // Atlanta. So Mobile, still selected, moves to row 3.
    Control<QRadioButton>(dialog, "StateSortOption")->click();
    EXPECT_EQ(list_->item(0)->text(), frmCities2::EntryText("Anchorage", "AK"));
    EXPECT_EQ(list_->item(2)->text(), frmCities2::EntryText("Birmingham", "AL"));
    EXPECT_EQ(list_->item(4)->text(), frmCities2::EntryText("Atlanta", "GA"));
    ASSERT_EQ(list_->selectedItems().size(), 1);
    EXPECT_EQ(list_->selectedItems().first()->text(), frmCities2::EntryText("Mobile", "AL"));
    EXPECT_EQ(list_->currentRow(), 3);
    EXPECT_EQ(selection->text(), "You selected Mobile, AL");

    // Enter on the sort option chooses the city shown as selected.
    auto* byState = Control<QRadioButton>(dialog, "StateSortOption");
    byState->setFocus();
    // Enter on the sort option closes the dialog and takes the selected entry, storing both its
    // text and its centre ID.
    QTest::keyClick(byState, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Forms::Find("frmCities2"), nullptr);
    EXPECT_EQ(AnalysisState::Get().climateCenterName, frmCities2::EntryText("Mobile", "AL"));
    EXPECT_EQ(AnalysisState::Get().climateCenterId, 2);
}

TEST_F(CitiesTest, OpensOnTheChosenCentreAndOkKeepsIt)
{
    AnalysisState& state = AnalysisState::Get();
    state.climateCenterId = 4;
    state.climateCenterName = frmCities2::EntryText("Fairbanks", "AK");
    ChildForm* dialog = OpenList();
    ASSERT_EQ(list_->selectedItems().size(), 1);
    EXPECT_EQ(list_->selectedItems().first()->text(), state.climateCenterName);
    EXPECT_EQ(Control<QLineEdit>(dialog, "lblSelect")->text(), "You selected Fairbanks, AK");
    Click(dialog, "OKButton");
    Settle();
    EXPECT_EQ(Forms::Find("frmCities2"), nullptr);
    EXPECT_EQ(state.climateCenterId, 4);
    // Choosing the centre already held must not mark the analysis as changed.
    EXPECT_FALSE(Modified()) << "the same centre again is no change";
}

TEST_F(CitiesTest, OkHandsTheCentreToTheCallingPageAndCancelChangesNothing)
{
    // The list writes into whichever infiltration page called it, found by its form name.
    const QString caller = QStringLiteral("frmLAEInfiltUD");
    // Registration outlives a single test, so the page is registered only once.
    if (!Forms::IsRegistered(caller))
        Forms::Register(caller, [caller] { return new CallingPage(caller); });
    ChildForm* page = Forms::Show(caller);
    ASSERT_NE(page, nullptr);
    QWidget* city = Control<QWidget>(page, "lblCity");
    const QString before = city->property("text").toString();

    ChildForm* dialog = OpenList(caller);
    Pick("Mobile");
    // Esc closes without touching the analysis, the page's label or the modified flag.
    QTest::keyClick(dialog, Qt::Key_Escape);   // Esc cancels
    Settle();
    EXPECT_EQ(Forms::Find("frmCities2"), nullptr);
    EXPECT_TRUE(AnalysisState::Get().climateCenterName.isEmpty());
    EXPECT_EQ(city->property("text").toString(), before);
    EXPECT_FALSE(Modified());

    dialog = OpenList(caller);
    Pick("Atlanta");
    // The signal is emitted directly, with the current item as the row that was double-clicked.
    emit list_->itemDoubleClicked(list_->currentItem());   // a double-click acts as OK
    Settle();
    EXPECT_EQ(Forms::Find("frmCities2"), nullptr);
    EXPECT_EQ(AnalysisState::Get().climateCenterId, 5);
    EXPECT_EQ(AnalysisState::Get().climateCenterName, "Atlanta                  GA");
    EXPECT_EQ(city->property("text").toString(), "Atlanta                  GA");
    EXPECT_TRUE(Modified());

    // Another caller's name reaches the analysis only.
    dialog = OpenList(QStringLiteral("frmLAEWMUType"));
    Pick("Birmingham");
    QTest::keyClick(list_, Qt::Key_Return);   // Enter on an entry chooses it
    EXPECT_EQ(AnalysisState::Get().climateCenterId, 1);
    EXPECT_EQ(city->property("text").toString(), "Atlanta                  GA");
}

TEST_F(CitiesTest, AnEmptyClimateTableLeavesAnEmptyList)
{
    Db::Exec("Delete from [Climate]");
    // Centre 3 is preset but has no row left, so the dialog opens with nothing selected.
    AnalysisState::Get().climateCenterId = 3;
    ChildForm* dialog = OpenList();
    EXPECT_EQ(list_->count(), 0);
    QueueAnswer(Answer::Ok);
    Click(dialog, "OKButton");
    EXPECT_EQ(ShownBoxes().last().title, "No Climate Center Selected");
    // Re-sorting an empty list leaves it empty, and Cancel closes the dialog without a choice.
    Control<QRadioButton>(dialog, "StateSortOption")->click();
    EXPECT_EQ(list_->count(), 0);
    Click(dialog, "CancelButton");
}

} // namespace
