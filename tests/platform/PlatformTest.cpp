/*
 * Tests the platform widgets and dialogs against a live QApplication. Message boxes and file
 * dialogs take their answers from the Testing queues of MessageBox and FileDialog, and each answer
 * is consumed by the next Show or Get call in the order it was queued. The same Testing side
 * records every shown box or dialog for later checks. TypingWindow and FocusLosses give a focused
 * line edit, so a test can check that a dialog takes the keyboard and hands it back. The other
 * tests drive DataGrid, TabStrip, FlexGrid and PageKit directly, and check the cells, signals,
 * paint regions and pixels those calls produce.
 */
#include "platform/DataGrid.h"
#include "platform/FileDialog.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(MessageBox, AnswersComeFromTheQueueAndEveryBoxIsRecorded)
{
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::No);
    const auto answer = MessageBox::Show("[Untitled.zlk] has changed.\nDo you want to save the changes?",
                                         MessageBox::Buttons::YesNoCancel, "Save Changes");
    EXPECT_EQ(answer, MessageBox::Answer::No);
    // Inform shows a single-button box, so the queued answer is Ok.
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    MessageBox::Inform("Done");
    const auto& shown = MessageBox::Testing::ShownBoxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "Save Changes");
    // Inform was given no title, so the recorded box carries the default title.
    EXPECT_EQ(shown[1].title, "ZELK");
    EXPECT_EQ(shown[1].text, "Done");
}

// Buttons that say what they do: their captions replace the standard texts, and Enter takes
// the answer that changes least.
// Counts the times a widget loses the keyboard.
class FocusLosses : public QObject {
public:
    // The filter has no parent. TypingWindow declares it after the box, so it is destroyed before
    // the window that owns the box.
    explicit FocusLosses(QWidget* widget) { widget->installEventFilter(this); }
    // The number of FocusOut events seen since construction.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            ++count;
        // Returning false passes every event on to the widget, so the filter only counts.
        return false;
    }
};

// A window whose text box has the keyboard, as a page's cell editor has it when a box comes up.
struct TypingWindow {
    TypingWindow()
    {
        // Activation is asynchronous under a window manager. Ready waits for it before the test
        // relies on the box having focus.
        window.resize(200, 80);
        window.show();
        window.activateWindow();
        box->setFocus();
    }
    bool Ready() { return QTest::qWaitForWindowActive(&window) && box->hasFocus(); }
    QWidget window;
    // Members initialise in declaration order. The window exists before the box is parented to it,
    // and the box exists before losses installs its filter on it.
    QLineEdit* box = new QLineEdit(&window);
    FocusLosses losses{box};
};

// A test's answer is pressed in the box itself once it is up with the keyboard: the text box
// that had it loses it, as on a desktop, and has it again once the box is answered.
TEST(MessageBox, AnswersArePressedInTheShownBoxOnceItHasTheKeyboard)
{
    TypingWindow typing;
    ASSERT_TRUE(typing.Ready());
    QString seen;
    // The callback runs once the box is up. It records the text only if the active modal widget is
    // a visible, active QMessageBox and the line edit has lost focus.
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Yes, [&seen, &typing] {
        const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = box && box->isVisible() && QApplication::activeWindow() == box && !typing.box->hasFocus()
                   ? box->text()
                   : QStringLiteral("no box with the keyboard");
    });
    EXPECT_EQ(MessageBox::Show("Replace it?", MessageBox::Buttons::YesNo), MessageBox::Answer::Yes);
    EXPECT_EQ(seen, "Replace it?");
    // Exactly one FocusOut: the box took the keyboard once, and giving it back causes no further
    // loss.
    EXPECT_EQ(typing.losses.count, 1);
    EXPECT_TRUE(typing.box->hasFocus()) << "the keyboard comes back to where it was";
}

// An answer that names no button of its box, a box nobody answers and answers left queued are
// told, each in its words; the box takes the answer that changes least.
TEST(MessageBox, AnswersThatDoNotFitTheirBoxesAreTold)
{
    QStringList told;
    // The first handler is called for a box shown with nothing queued. The second receives each
    // fault text.
    MessageBox::Testing::Enable([&told](const MessageBox::Testing::Shown& shown) { told << "unexpected " + shown.title; },
                                [&told](const QString& fault) { told << fault; });
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Yes);
    // Yes is queued, but the box has only Ok. A fault is reported and the box still returns Ok.
    EXPECT_EQ(MessageBox::Show("Done.", MessageBox::Buttons::Ok, "Finished"), MessageBox::Answer::Ok);
    // Nothing is queued, so the unexpected handler fires. An OkCancel box then falls back to
    // Cancel.
    EXPECT_EQ(MessageBox::Show("Go on?", MessageBox::Buttons::OkCancel, "Asked"), MessageBox::Answer::Cancel);
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::No);
    // Clear reports the No that was queued but never consumed.
    MessageBox::Testing::Clear();
    EXPECT_EQ(told, QStringList({"The answer Yes names no button of the message box \"Finished\": Done.",
                                 "unexpected Asked", "Queued message box answers were never given: No"}));
}

TEST(MessageBox, ButtonsOfTheCallersCaptionsDefaultToTheAnswerThatChangesLeast)
{
    // With the queue disabled, real boxes are shown, and the timer below answers them.
    MessageBox::Testing::Disable();
    // The texts replace Yes, No and Cancel in that order, as the answers at 138 and 142 show.
    const MessageBox::ButtonTexts texts{"&Save Over", "Save &As...", "Cancel"};
    struct Seen {
        QStringList captions;
        QString defaultCaption;
    } seen;
    const auto answerWith = [&seen](const QString& pressed) {
        // A zero-delay timer fires only once Show has entered the modal event loop, so the box
        // exists by then.
        QTimer::singleShot(0, [&seen, pressed] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = {};
            for (QAbstractButton* button : box->buttons())
                seen.captions.append(button->text());
            seen.defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
            // An empty caption presses Return, which takes the default button.
            if (pressed.isEmpty())
                QTest::keyClick(box, Qt::Key_Return);
            else
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == pressed)
                        button->click();
        });
    };
    answerWith(QString());
    EXPECT_EQ(MessageBox::Show("Changed.", MessageBox::Buttons::YesNoCancel, "File Changed", MessageBox::Icon::Warning,
                               texts),
              MessageBox::Answer::Cancel);
    // Button order depends on the platform's layout, so the captions are sorted. By code unit, '&'
    // sorts before 'C', and 'C' sorts before 'S'.
    seen.captions.sort();
    EXPECT_EQ(seen.captions, QStringList({"&Save Over", "Cancel", "Save &As..."}));
    EXPECT_EQ(seen.defaultCaption, "Cancel");
    answerWith("&Save Over");
    EXPECT_EQ(MessageBox::Show("Changed.", MessageBox::Buttons::YesNoCancel, "File Changed", MessageBox::Icon::Warning,
                               texts),
              MessageBox::Answer::Yes);
    answerWith("Save &As...");
    EXPECT_EQ(MessageBox::Show("Changed.", MessageBox::Buttons::YesNoCancel, "File Changed", MessageBox::Icon::Warning,
                               texts),
              MessageBox::Answer::No);
}

TEST(FileDialog, ConvertsFiltersAndTakesQueuedNames)
{
    // A text that shows its patterns already keeps them once.
    EXPECT_EQ(FileDialog::ToQtFilter("ZLK Files (*.zlk)|*.zlk|All files(*.*)|*.*"),
              "ZLK Files (*.zlk);;All files(*.*)");
    EXPECT_EQ(FileDialog::ToQtFilter("PDF Files (*.pdf)|*.pdf"), "PDF Files (*.pdf)");
    // Patterns separated by ";" are joined by spaces and appended in parentheses: "*.txt;*.log"
    // becomes "(*.txt *.log)".
    EXPECT_EQ(FileDialog::ToQtFilter("Texts|*.txt;*.log|All|*.*"), "Texts (*.txt *.log);;All (*.*)");
    // Each dialog is shown and takes the keyboard before it is answered.
    TypingWindow typing;
    ASSERT_TRUE(typing.Ready());
    FileDialog::Testing::QueueFileName("/tmp/a.zlk");
    // This empty queued name makes the second call return an empty string.
    FileDialog::Testing::QueueFileName(QString());
    EXPECT_EQ(FileDialog::GetSaveFileName("Save As", "ZLK Files (*.zlk)|*.zlk", "zlk", true), "/tmp/a.zlk");
    EXPECT_TRUE(FileDialog::GetOpenFileName("Open", "ZLK Files (*.zlk)|*.zlk").isEmpty());
    ASSERT_EQ(FileDialog::Testing::ShownDialogs().size(), 2);
    EXPECT_TRUE(FileDialog::Testing::ShownDialogs()[0].save);
    // One focus loss per dialog shown.
    EXPECT_EQ(typing.losses.count, 2);
    EXPECT_TRUE(typing.box->hasFocus());
}

TEST(DataGrid, RowsFromTabbedTextStylesAndRefusedEdits)
{
    DataGrid grid;
    grid.SetColumns({"CAS", "Name", "Conc"});
    // A locked column's items lack Qt::ItemIsEditable, while other columns keep it.
    grid.SetColumnLocked(0, true);
    grid.AddItem("71-43-2\tBenzene\t0.5");
    // A row with fewer tab-separated fields than columns leaves the remaining cells empty.
    grid.AddItem("7440-38-2\tArsenic");
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.CellText(0, 1), "Benzene");
    EXPECT_EQ(grid.CellText(1, 2), "");
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.item(0, 2)->flags() & Qt::ItemIsEditable);

    // This test adds no style set, yet the grid paints "Missing" with a red background.
    grid.SetCellStyle(1, 2, "Missing");
    EXPECT_EQ(grid.CellStyle(1, 2), "Missing");
    EXPECT_EQ(grid.item(1, 2)->background().color(), QColor(Qt::red));
    grid.SetCellStyle(1, 2, QString());
    EXPECT_EQ(grid.CellStyle(1, 2), QString());

    QObject::connect(&grid, &DataGrid::BeforeUpdate,
                     [](int, int, const QString&, const QString& text, bool* cancel) { *cancel = text == "bad"; });
    int after = 0;
    QObject::connect(&grid, &DataGrid::AfterUpdate, [&after](int, int) { ++after; });
    EXPECT_FALSE(grid.EditCell(0, 2, "bad"));
    EXPECT_EQ(grid.CellText(0, 2), "0.5");
    EXPECT_TRUE(grid.EditCell(0, 2, "2"));
    EXPECT_EQ(grid.CellText(0, 2), "2");
    EXPECT_EQ(after, 1);
}

// Restyled cells are repainted alone, together on the next turn of the event loop; many
// at once repaint the whole view.
TEST(DataGrid, RestyledCellsRepaintAlone)
{
    DataGrid grid;
    grid.SetColumns({"CAS", "Name", "Conc"});
    grid.AddStyleSet("Missing", Qt::black, Qt::red);
    for (int i = 0; i < 30; ++i)
        grid.AddItem(QStringLiteral("%1\tName %1\t0.%1").arg(i));
    grid.resize(400, 300);
    grid.show();
    QApplication::processEvents();

    // Accumulates every paint region the viewport receives, and lets each event through.
    struct PaintedRegion : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } spy;
    grid.viewport()->installEventFilter(&spy);
    const auto repainted = [&](const std::function<void()>& restyle) {
        spy.painted = {};
        restyle();
        // The repaint is requested on the first turn and made on the next.
        QApplication::processEvents();
        QApplication::processEvents();
        return spy.painted;
    };
    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    const QRect other = grid.visualRect(grid.model()->index(4, 2));
    EXPECT_EQ(repainted([&] {
                  grid.SetCellStyle(2, 1, "Missing");
                  grid.SetCellStyle(4, 2, "Missing");
              }),
              QRegion(cell) + QRegion(other));
    EXPECT_EQ(grid.item(2, 1)->background().color(), QColor(Qt::red));
    EXPECT_EQ(repainted([&] {
                  for (int row = 0; row < 30; ++row)
                      for (int col = 0; col < 3; ++col)
                          grid.SetCellStyle(row, col, "Missing");
              }),
              QRegion(grid.viewport()->rect()));
}

// A grid that counts how often it lays out its rows.
class CountingGrid : public DataGrid {
public:
    // Counts each layout pass before running the normal one.
    void doItemsLayout() override
    {
        ++layouts;
        DataGrid::doItemsLayout();
    }
    int layouts = 0;
};

// Many rows go in as one insertion, each row styled as it is announced, and the grid lays
// itself out once afterwards, not once per row.
TEST(DataGrid, RowsAddedAtOnceAreLaidOutOnce)
{
    CountingGrid grid;
    grid.SetColumns({"CAS", "Name", "Conc"});
    grid.SetColumnLocked(0, true);
    grid.SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grid.AddStyleSet("High", Qt::red, Qt::white);
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();

    QList<int> announced;
    QObject::connect(&grid, &DataGrid::RowLoaded, [&](int row) {
        // Every row is in before the first is announced.
        announced << (grid.Rows() == 40 ? row : -1);
        grid.SetCellStyle(row, 2, "High");
    });
    int insertions = 0;
    int cellChanges = 0;
    QObject::connect(grid.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, [&] { ++cellChanges; });
    QStringList rows;
    for (int i = 0; i < 39; ++i)
        rows << QStringLiteral("%1\tName %1\t0.%1").arg(i);
    // A row of one field leaves Name and Conc empty, and it is still styled and announced.
    rows << "7440-38-2";
    // Showing the grid already laid it out, so the count starts again here.
    grid.layouts = 0;
    grid.AddItems(rows);

    EXPECT_EQ(grid.layouts, 0);
    EXPECT_EQ(insertions, 1);
    // Neither the styling done from RowLoaded nor the column settings emit dataChanged during the
    // batch insert.
    EXPECT_EQ(cellChanges, 0);
    ASSERT_EQ(announced.size(), 40);
    EXPECT_EQ(announced.first(), 0);
    EXPECT_EQ(announced.last(), 39);
    EXPECT_FALSE(announced.contains(-1));
    EXPECT_EQ(grid.CellText(5, 1), "Name 5");
    EXPECT_EQ(grid.CellText(39, 0), "7440-38-2");
    EXPECT_EQ(grid.CellText(39, 2), "");
    EXPECT_EQ(grid.CellStyle(39, 2), "High");
    EXPECT_EQ(grid.item(39, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
    QApplication::processEvents();
    // The single deferred layout runs on the next pass of the event loop.
    EXPECT_EQ(grid.layouts, 1);
    EXPECT_GT(grid.rowHeight(39), 0);
}

TEST(TabStrip, ChangingTheTabFromCodeRunsTheClickHandling)
{
    TabStrip tabs;
    tabs.AddTab("WMU Type (6)");
    tabs.AddTab("Constituent List (7)");
    tabs.AddTab("Leachate Concentration (8)");
    QList<int> left;
    // TabClicked carries the tab being left. Calls 313 and 315 each leave tab 0, and the silent
    // call at 314 emits nothing, giving {0, 0}.
    QObject::connect(&tabs, &TabStrip::TabClicked, [&](int previous) { left.append(previous); });
    tabs.SetCurrentTab(1);
    tabs.SetCurrentTabSilently(0);
    tabs.SetCurrentTab(2);
    EXPECT_EQ(left, QList<int>({0, 0}));
    EXPECT_EQ(tabs.CurrentTab(), 2);
    EXPECT_EQ(tabs.objectName(), "SSTab1");
}

TEST(FlexGrid, ReadOnlyTextMatrix)
{
    FlexGrid grid;
    grid.SetShape(3, 2, 1, 1);
    grid.SetTextMatrix(0, 1, "Value");
    grid.SetTextMatrix(2, 1, "12.5");
    // A write outside the grid's shape must not fail; only cells inside the shape are read back.
    grid.SetTextMatrix(5, 5, "ignored");
    EXPECT_EQ(grid.TextMatrix(0, 1), "Value");
    EXPECT_EQ(grid.TextMatrix(2, 1), "12.5");
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

} // namespace

// A lead that wraps keeps the blanks it closes with ("is:  ") between its last word and the
// value, as a lead on one line shows them.
TEST(PageKit, AWrappedLeadKeepsItsClosingBlanksBeforeTheValue)
{
    QWidget page;
    auto* lead = new QLabel("Based on consideration of the toxicity standards of all listed constituents, the minimum "
                            "liner recommended is:  ",
                            &page);
    lead->setWordWrap(true);
    lead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* value = new QLabel("Composite Liner", &page);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The pixel width of the two closing blanks, the least gap allowed between the inks.
    const int blanks = lead->fontMetrics().horizontalAdvance("  ");
    // The columns of the page that any text inks.
    const auto inked = [](const QImage& image, int from, int to) {
        QList<int> columns;
        // The top-left pixel is taken as the background colour, so no text may reach that corner.
        const QRgb background = image.pixel(0, 0);
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != background) {
                    columns << x;
                    break;
                }
        return columns;
    };
    // The same check runs at two page widths.
    for (const int width : {1400, 700}) {
        SCOPED_TRACE(width);
        page.resize(width, 60);
        PageKit::PlaceLeadAndValue(lead, value, QRect(0, 0, width, 60), 1);
        const QImage image = page.grab().toImage();
        // The lead's ink is searched left of the value label, and the value's ink from the label's
        // left edge on.
        const QList<int> leadInk = inked(image, 0, value->x());
        const QList<int> valueInk = inked(image, value->x(), width);
        ASSERT_FALSE(leadInk.isEmpty() || valueInk.isEmpty());
        // The last inked lead column and the first inked value column must be at least the blanks'
        // width apart.
        EXPECT_GE(valueInk.first() - leadInk.last(), blanks);
    }
}
