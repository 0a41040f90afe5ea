/*
 * Shows fixed technical-support text in a read-only, word-wrapped box with a Done button, and
 * registers the form by name through ZELK_REGISTER_FORM. The constructor creates the two controls
 * at fixed positions and sizes. FormLoad sizes and centres the window, fills the text and lays it
 * out. FormResize then keeps the button centred below a text box that takes the remaining space.
 */
#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/Forms.h"
#include "platform/Twips.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Where the documentation lies and whom to ask.
class TechSup : public ChildForm {
public:
    // Form name "TechSup"; the registration macro at the end of the file uses this class.
    TechSup() : ChildForm(QStringLiteral("TechSup"))
    {
        SetCaption(QStringLiteral("Technical Support"));
        Text1_ = new QPlainTextEdit(this);
        Text1_->setObjectName(QStringLiteral("Text1"));
        Text1_->setAccessibleName(QStringLiteral("Technical Support"));
        Text1_->setReadOnly(true);
        Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab stops are four spaces wide, so the tab-indented contact lines are indented only
        // slightly.
        Text1_->setTabStopDistance(4 * QFontMetricsF(Text1_->font()).horizontalAdvance(QLatin1Char(' ')));
        // The text box stays pinned at the top-left corner; FormResize only changes its size.
        Text1_->move(0, 0);
        // Alt+O opens the main window's Options menu.
        Command1_ = new QPushButton(QStringLiteral("&Done"), this);
        Command1_->setObjectName(QStringLiteral("Command1"));
        // The button keeps a fixed size of 1290 x 375 twips. FormResize only moves it, and its
        // centring arithmetic assumes this 1290 width.
        Command1_->resize(Twips::ToPixels(1290), Twips::ToPixels(375));
        connect(Command1_, &QPushButton::clicked, this, [this] { Unload(); });
        // Escape presses Done as well.
        SetEscapeButton(Command1_);
    }

    // Lines are joined with CRLF, and each empty string becomes a blank line. FormLoad converts
    // the breaks to plain newlines before display.
    static QString SupportText()
    {
        const QStringList lines = {
            QStringLiteral("For detailed information regarding function limitations, ")
                + QStringLiteral("installation issues, and known problems, please refer to the")
                + QStringLiteral(" ") + QStringLiteral("ReadMe.pdf file in the software program folder. "),
            QString(),
            QStringLiteral("If you encounter a problem with this software, ")
                + QStringLiteral("the README.PDF file provides guidelines for reporting software bugs. "),
            QString(),
            QStringLiteral("Anyone with a technical question about this software should contact:"),
            QString(),
            QStringLiteral("\tZELK Software Support Desk"),
            QStringLiteral("\tThe Zelkwerk Project"),
            QStringLiteral("\tProject Office, Building 1"),
            QStringLiteral("\t100 Example Street"),
            QStringLiteral("\tSpringfield, ST 00000"),
            QString(),
            QStringLiteral("\tPhone:  ") + QStringLiteral("+1 555 0100"),
            QStringLiteral("\tFax  :  ") + QStringLiteral("+1 555 0199"),
            QStringLiteral("\temail:  ") + QStringLiteral("support@zelk.example"),
        };
        return lines.join(QStringLiteral("\r\n"));
    }

    void FormLoad() override
    {
        // The window is sized before centring, so CenterForm works on the final size. FormResize
        // is then called directly, so the controls are placed even if no resize event follows.
        ResizeTwips(4905 + 120, 4140 + 420);
        zelk::Display::CenterForm(this);
        Text1_->setPlainText(SupportText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        FormResize();
    }

    void FormResize() override
    {
        // A minimised window (state code 1) keeps its current layout.
        if (WindowStateCode() == 1)
            return;
        const int width = WidthTwips();
        const int height = HeightTwips();
        const int buttonTop = height - 1000;
        // The button is centred on the width less 60 twips. e.g. width 5025 gives 4965 / 2 - 645 =
        // 1837 twips from the left, and the top is 1000 twips above the bottom edge.
        Command1_->move(Twips::ToPixels((width - 60) / 2 - 1290 / 2), Twips::ToPixels(buttonTop));
        // The text box takes the width less 180 twips and stops 150 twips above the button. Both
        // sizes are clamped at zero for tiny windows.
        Text1_->resize(Twips::ToPixels(std::max(width - 180, 0)), Twips::ToPixels(std::max(buttonTop - 150, 0)));
    }

private:
    QPlainTextEdit* Text1_;
    QPushButton* Command1_;
};

} // namespace

ZELK_REGISTER_FORM(TechSup)
