#include "keyboard/KeyboardFixture.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using FocusPlaces = KeyboardFixture;

// Whether the text box draws its caret: the same box drawn with a caret of no width differs.
bool DrawsCaret(QPlainTextEdit* box)
{
    const QImage with = box->viewport()->grab().toImage();
    const int width = box->cursorWidth();
    box->setCursorWidth(0);
    const QImage without = box->viewport()->grab().toImage();
    box->setCursorWidth(width);
    return with != without;
}

// The final screens open with the keyboard in their text, and show it there by the caret.
TEST_F(FocusPlaces, TheFinalScreensShowTheKeyboardInTheirText)
{
    for (const char* tier : {"Tier 1", "Tier 2"}) {
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = QString::fromLatin1(tier);
        state.wmuTypeIndex = 1;
        state.tier1MclRecommendation = QStringLiteral("No Liner");
        state.tier1HbnRecommendation = QStringLiteral("No Liner");
        state.tier2Recommendation = QStringLiteral("Not Completed");
        ChildForm* screen = Forms::Show(QStringLiteral("frmFinal"));
        ASSERT_NE(screen, nullptr);
        Settle();
        auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("txtNText"));
        ASSERT_EQ(Focus(), text) << tier << ": the keyboard is on " << NameOf(Focus()).toStdString();
        EXPECT_TRUE(DrawsCaret(text)) << tier << ": no caret shows where the keyboard is";
        screen->Unload();
        Settle();
    }
}

// The WMU parameters page opens on what comes first in reading order: the grid, or the
// surface impoundment's distance to surface water above it.
TEST_F(FocusPlaces, TheWmuParametersPageOpensWhereReadingStarts)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    for (const auto& [key, first] : {std::pair{Qt::Key_L, "LPGrid"}, std::pair{Qt::Key_S, "cboDISW"}}) {
        ASSERT_NE(Forms::Show(QStringLiteral("frmLAEWMUType")), nullptr);
        Settle();
        Alt(key);
        Alt(Qt::Key_N);
        ChildForm* page = Forms::Find(QStringLiteral("frmLAEWMUParams"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(NameOf(Focus()).toStdString(), first) << AnalysisState::Get().wmuTypeCode.toStdString();
        page->Unload();
        Settle();
    }
}

} // namespace
