// The display functions and the main window, each against a bare baseline of the same
// work in the same run:
// - FormatValueTable: FormatValue over 1,000 values, against the same texts made with
//   one snprintf of the float's seven digits and a character buffer, rounded in place.
// - FormatAndParseCAS: FormatCAS and ParseCAS over 1,000 CAS numbers, against snprintf
//   with the two hyphens and strtol of the digits without them.
// - ShowMainWindow: frmMain made, shown and its events processed, against a plain
//   QMainWindow with the same client area, menus (the same items, separators and states)
//   and toolbar (the same icons and tips), taken from a frmMain made once.

#include "BenchSupport.h"
#include "core/Display.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

namespace {

// A thousand values from about -0.685 to 0.684 in steps of 0.00137, every seventh index scaled by
// 1e5 so that both layouts appear: i=7 gives -67541 (scientific), i=1 gives -0.68363 (four
// decimals), i=500 gives exactly 0.
std::vector<float> ValueTable()
{
    std::vector<float> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(static_cast<float>((i - 500) * 1.37e-3 * (i % 7 == 0 ? 1e5 : 1.0)));
    return values;
}

// FormatValue's texts with one snprintf and a character buffer: the float's seven
// significant digits ("%.6e"), rounded in place half away from zero.
QString BareFormatValue(float value)
{
    const float magnitude = std::fabs(value);
    // Outside [0.001, 1000] the text is scientific. Zero lands here too, its magnitude being below
    // 0.001, and is answered at the zero check. Whole numbers inside the range print as integers
    // with no point.
    const bool scientific = magnitude < 0.001f || magnitude > 1000.0f;
    if (!scientific && value == std::floor(value))
        return QString::number(static_cast<long long>(value));
    if (value == 0.0f)
        return QStringLiteral("0.00E+00");
    char text[32];
    // "%.6e" lays out one digit, the point, six digits, 'e' and the signed exponent, so the
    // exponent begins nine characters past the mantissa: for -67541 the text is "-6.754100e+04",
    // and atoi reads "+04" as 4.
    std::snprintf(text, sizeof text, "%.6e", static_cast<double>(value));
    const bool negative = text[0] == '-';
    const char* mantissa = text + (negative ? 1 : 0);
    int exponent = std::atoi(mantissa + 9);

    // The digits, behind the zeros a value below 1 shows before them in four decimals.
    char digits[24];
    int length = 0;
    // A value with exponent -2 or lower gets its leading zeros first, so that positions count
    // decimals: 0.0234 becomes "0234000".
    const int zeros = scientific ? 0 : std::max(-(exponent + 1), 0);
    for (int i = 0; i < zeros; ++i)
        digits[length++] = '0';
    digits[length++] = mantissa[0];
    for (int i = 2; i < 8; ++i)
        digits[length++] = mantissa[i];
    const int whole = scientific ? 1 : std::max(exponent + 1, 0);
    // keep is three digits for X.XXE, otherwise the whole part plus four decimals: for 0.68363,
    // whole is 0 and keep is 4, giving "6836".
    const int keep = scientific ? 3 : whole + 4;
    bool carried = false;
    // Rounds half away from zero on the first dropped digit, turning trailing nines to zeros. A
    // carry past the first digit sets carried: 0.99996 turns "9999" into "0000", and 9.996e5 turns
    // "999" into "000".
    if (keep < length) {
        const bool up = digits[keep] >= '5';
        length = keep;
        int i = keep - 1;
        for (; up && i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (up && i >= 0)
            ++digits[i];
        carried = up && i < 0;
    }
    while (length < keep)
        digits[length++] = '0';

    char out[48];
    int n = 0;
    if (scientific) {
        // A carry out of the leading digit makes the mantissa 1.00 one power up, so 9.996e5 prints
        // as "1.00E+06".
        if (carried) {
            digits[0] = '1';
            ++exponent;
        }
        n = std::snprintf(out, sizeof out, "%s%c.%c%cE%c%02d", negative ? "-" : "", digits[0], digits[1], digits[2],
                          exponent < 0 ? '-' : '+', std::abs(exponent));
        return QString::fromLatin1(out, n);
    }
    int end = keep;
    // Trailing zero decimals are dropped but never reach into the whole part, so the point may end
    // the text: 99.99996 carries to "100.".
    while (end > whole && digits[end - 1] == '0')
        --end;
    const bool zeroWhole = whole == 0 && !carried;
    // The minus sign is written only when the text shows a nonzero whole part or a kept decimal.
    if (negative && (!zeroWhole || end > whole))
        out[n++] = '-';
    // A carry prints its 1 before the whole digits, which rounding left as zeros; a value with no
    // whole part prints a 0 instead.
    if (carried)
        out[n++] = '1';
    else if (zeroWhole)
        out[n++] = '0';
    for (int i = 0; i < whole; ++i)
        out[n++] = digits[i];
    out[n++] = '.';
    for (int i = whole; i < end; ++i)
        out[n++] = digits[i];
    return QString::fromLatin1(out, n);
}

void FormatValueTable(benchmark::State& state)
{
    const std::vector<float> values = ValueTable();
    for (const float v : values) {
        // Every value's text is checked against the program's before anything is timed, so both
        // sides are known to produce the same output; a mismatch skips the benchmark.
        if (zelk::Display::FormatValue(v) != BareFormatValue(v)) {
            state.SkipWithError("the baseline's texts differ from the program's");
            return;
        }
    }
    Bench::CompareWithBaseline(
        state,
        [&] {
            return Bench::Seconds([&] {
                for (const float v : values)
                    benchmark::DoNotOptimize(zelk::Display::FormatValue(v));
            });
        },
        [&] {
            return Bench::Seconds([&] {
                for (const float v : values)
                    benchmark::DoNotOptimize(BareFormatValue(v));
            });
        },
        benchmark::kMicrosecond);
}
// With manual time the library reports the times set by the benchmark rather than its own clock.
BENCHMARK(FormatValueTable)->Unit(benchmark::kMicrosecond)->UseManualTime();

QString BareFormatCAS(int32_t cas)
{
    char buffer[24];
    // Splits the number into the part before the last three digits, two zero-padded digits and the
    // check digit: 50123 becomes "50-12-3", 50005 becomes "50-00-5".
    std::snprintf(buffer, sizeof buffer, "%d-%02d-%d", cas / 1000, cas / 10 % 100, cas % 10);
    return QString::fromLatin1(buffer);
}

int32_t BareParseCAS(const QString& text)
{
    QByteArray digits = text.toLatin1();
    // Removing both hyphens gives back the number, because the middle part was zero-padded to two
    // digits: "50-00-5" gives 50005.
    digits.replace('-', QByteArray());
    return static_cast<int32_t>(std::strtol(digits.constData(), nullptr, 10));
}

void FormatAndParseCAS(benchmark::State& state)
{
    bool same = true;
    // Both directions are checked over the same 1,000 numbers that the loops time; && stops the
    // checks after the first mismatch.
    for (int32_t cas = 50000; cas < 51000; ++cas)
        same = same && zelk::Display::FormatCAS(cas) == BareFormatCAS(cas) && BareParseCAS(BareFormatCAS(cas)) == cas;
    if (!same) {
        state.SkipWithError("the baseline's CAS texts differ from the program's");
        return;
    }
    Bench::CompareWithBaseline(
        state,
        [] {
            return Bench::Seconds([] {
                for (int32_t cas = 50000; cas < 51000; ++cas)
                    benchmark::DoNotOptimize(zelk::Display::ParseCAS(zelk::Display::FormatCAS(cas)));
            });
        },
        [] {
            return Bench::Seconds([] {
                for (int32_t cas = 50000; cas < 51000; ++cas)
                    benchmark::DoNotOptimize(BareParseCAS(BareFormatCAS(cas)));
            });
        },
        benchmark::kMicrosecond);
}
BENCHMARK(FormatAndParseCAS)->Unit(benchmark::kMicrosecond)->UseManualTime();

// What the main window shows: its menus with their items, and its toolbar's buttons.
struct MenuItem {
    QString text;
    bool separator = false;
    bool visible = true;
    bool checkable = false;
    bool checked = false;
};
struct Menu {
    QString title;
    QList<MenuItem> items;
};
struct ToolButton {
    QIcon icon;
    QString text;
    bool separator = false;
};
struct MainWindowContent {
    QList<Menu> menus;
    QList<ToolButton> buttons;
};

// Copies the menu bar's top-level menus with each item's text and states, and the first toolbar's
// buttons, so that the baseline can rebuild the same content without frmMain.
MainWindowContent ContentOf(const frmMain& window)
{
    MainWindowContent content;
    for (const QAction* top : window.menuBar()->actions()) {
        Menu menu{top->text(), {}};
        for (const QAction* item : top->menu()->actions())
            menu.items.append({item->text(), item->isSeparator(), item->isVisible(), item->isCheckable(),
                               item->isChecked()});
        content.menus.append(menu);
    }
    for (const QAction* button : window.findChild<QToolBar*>()->actions())
        content.buttons.append({button->icon(), button->text(), button->isSeparator()});
    return content;
}

void ShowBareMainWindow(const MainWindowContent& content)
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelk/zelk.png")));
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    for (const Menu& menu : content.menus) {
        QMenu* added = window.menuBar()->addMenu(menu.title);
        for (const MenuItem& item : menu.items) {
            QAction* action = item.separator ? added->addSeparator() : added->addAction(item.text);
            action->setVisible(item.visible);
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
        }
    }
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    for (const ToolButton& button : content.buttons) {
        if (button.separator)
            toolbar->addSeparator();
        else
            toolbar->addAction(QIcon(button.icon.pixmap(QSize(24, 24))), button.text);
    }
    window.resize(1024, 768);
    window.setWindowTitle(QStringLiteral("ZELK"));
    window.show();
    // Processing events inside the timed call lets the shown window lay out and paint before it is
    // destroyed on return.
    QApplication::processEvents();
}

void ShowMainWindow(benchmark::State& state)
{
    // The content is taken from one frmMain that is made and destroyed before timing starts.
    MainWindowContent content;
    {
        const frmMain window;
        content = ContentOf(window);
    }
    Bench::CompareWithBaseline(
        state,
        [] {
            // Construction, showing, event processing and destruction of frmMain all fall inside
            // the timed lambda, as they do in the baseline.
            return Bench::Seconds([] {
                frmMain window;
                window.show();
                QApplication::processEvents();
            });
        },
        [&] { return Bench::Seconds([&] { ShowBareMainWindow(content); }); });
}
BENCHMARK(ShowMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
