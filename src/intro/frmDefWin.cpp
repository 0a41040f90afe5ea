/*
 * Shows definitions of the model's inputs. Titles and texts for 30 shared positions are kept in
 * two parallel lists held by zelk::Display, with an editable-looking but read-only combo of
 * titles, a read-only text box and an OK button. FormLoad refills the shared lists, lists the
 * non-heading titles alphabetically, and widens the window for the longest one. Choosing an entry
 * maps its title back to a position and hands it to Display::ShowDefinition. ShowPosition shows a
 * position's text and brings the list entry, field text and caption in line with it. Resizing
 * enforces a minimum outer size and re-lays out the controls in proportion.
 */
#include "intro/frmDefWin.h"

#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/ShippedFonts.h"
#include "platform/Twips.h"
#include "shell/frmMain.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>

#include <algorithm>

ZELK_REGISTER_FORM(frmDefWin)

namespace {

// Size of both lists. Titles and texts share position numbers, and positions never assigned stay
// empty strings.
constexpr int kPositions = 30;
// Minimum outer window size in twips, enforced by resizeEvent.
constexpr int kMinWidth = 3960;
constexpr int kMinHeight = 4950;

// Shared text of the two heading positions, 0 and 3.
const QString kHeadingText = QStringLiteral("No definition, this is only a heading.");

// Prefixes each line with a tab and joins them with CRLF, e.g. {"a", "b"} gives "\ta\r\n\tb".
// Combined with the text box's short tab stops, this gives a small indent.
QString Tabbed(const QStringList& lines)
{
    QStringList tabbed;
    for (const QString& line : lines)
        tabbed << QStringLiteral("\t") + line;
    return tabbed.join(QStringLiteral("\r\n"));
}

} // namespace

// Positions 7, 11, 20 and 21 stay empty, and positions 0 and 3 are headings that both carry
// "Title". FormLoad leaves all of these out of the list.
QStringList frmDefWin::Titles()
{
    // Starts as 30 empty strings, so any position can be read without a range problem up to 29.
    QStringList titles(kPositions);
    titles[0] = QStringLiteral("Title");
    titles[1] = QStringLiteral("WMU");
    titles[2] = QStringLiteral("Leachate");
    titles[3] = QStringLiteral("Title");
    titles[4] = QStringLiteral("Decay Rate");
    titles[5] = QStringLiteral("Organic Carbon Distribution Coefficient (Koc)");
    titles[6] = QStringLiteral("Subsurface Environment");
    titles[8] = QStringLiteral("WMU Infiltration Rate");
    titles[9] = QStringLiteral("Depth to Water Table");
    titles[10] = QStringLiteral("Distance to Monitoring Well");
    titles[12] = QStringLiteral("Ponding Depth");
    titles[13] = QStringLiteral("Ground-water pH");
    titles[14] = QStringLiteral("Aquifer Thickness");
    titles[15] = QStringLiteral("Area");
    titles[16] = QStringLiteral("Depth");
    titles[17] = QStringLiteral("Soil Type");
    titles[18] = QStringLiteral("Location");
    titles[19] = QStringLiteral("Regional Infiltration Rate");
    titles[22] = QStringLiteral("Depth of WMU Base");
    titles[23] = QStringLiteral("Surface Water Body");
    titles[24] = QStringLiteral("Operational Life");
    titles[25] = QStringLiteral("Sludge Thickness");
    titles[26] = QStringLiteral("Waste Type");
    titles[27] = QStringLiteral("Regional Hydraulic Gradient");
    titles[28] = QStringLiteral("Hydraulic Conductivity");
    titles[29] = QStringLiteral("Soil-Water Partition Coefficient");
    return titles;
}

// Fills exactly the positions that Titles fills, so every listed title has a text. Breaks are
// CRLF, and ShowPosition converts them for display.
QStringList frmDefWin::Texts()
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList texts(kPositions);
    texts[0] = kHeadingText;
    texts[3] = kHeadingText;
    texts[1] = QStringLiteral("This program applies to 4 types of Industrial Subtitle-D (non-hazardous) Waste "
                              "Management Units:")
               + crlf + crlf
               + Tabbed({QStringLiteral("Landfills"), QStringLiteral("Waste Piles"),
                         QStringLiteral("Surface Impoundments"), QStringLiteral("Land Application Units")});
    texts[2] = QStringLiteral(
        "Leachate is the liquid portion of an industrial waste that may contain hazardous constituents and possibly "
        "migrate from the base of a waste management unit to a ground-water well.  The leachate concentration is the "
        "mass of a waste constituent per unit volume of liquid, expressed in milligrams per liter (mg/L); it is "
        "determined with the Toxicity Characteristic Leaching Procedure (TCLP) or with other leaching procedures.  For "
        "a liquid waste that contains less than 0.5% dry solid material, the waste itself, after filtering, is the "
        "TCLP extract.  For a waste that contains 0.5% or more solids, the liquid is separated from the solid phase "
        "and kept, the solid phase is extracted, and the extract is filtered; when the two liquids are compatible "
        "they are combined and analyzed together, otherwise they are analyzed separately and the results are "
        "combined mathematically.  For more information, see Chapter 2, Characterizing Waste, of the Zelkwerk Waste "
        "Management Guide.");
    texts[4] = QStringLiteral(
        "The decay rate is the rate which the concentration of a constituent decreases as a function of chemical or "
        "biological processes.  The decay rates used in Tier 1, and the default decay rates offered in Tier 2, "
        "represent degradation by chemical hydrolysis only.  Biodegradation rates are often strongly influenced by "
        "site-specific factors, so increase the default decay rate in Tier 2 only when there is clear evidence of "
        "biodegradation at the site and enough data to quantify its rate, or an overall decay rate.");
    texts[5] = QStringLiteral(
        "The organic carbon partition coefficient (Koc) is a constituent-specific partition coefficient for a "
        "hypothetical soil consisting of 100% organic matter.  The soil-water partition (distribution) coefficient, "
        "Kd, relates the concentration of a constituent in the aqueous phase to its concentration in the sorbed "
        "phase.  Kd is related to Koc with the following equation used in KRUVASK:  Kd = foc * Koc, where foc is the "
        "fraction of organic carbon in the soil.");
    texts[6] = QStringLiteral("ZELK includes a built-in data base of subsurface parameters, organized by 12 different "
                              "subsurface environments plus one category for an unidentified subsurface environment, "
                              "as follows:")
               + crlf + crlf
               + Tabbed({QStringLiteral("1)  Metamorphic and Igneous"), QStringLiteral("2)  Bedded Sedimentary Rock"),
                         QStringLiteral("3)  Till over Sedimentary Rock"), QStringLiteral("4)  Sand & Gravel"),
                         QStringLiteral("5)  Alluvial Basins, Valleys & Fans"),
                         QStringLiteral("6)  River Valleys and Floodplains with Overbank Deposits"),
                         QStringLiteral("7)  River Valleys and Floodplains without Overbank Deposits"),
                         QStringLiteral("8)  Outwash"), QStringLiteral("9)  Till and Till over Outwash"),
                         QStringLiteral("10) Unconsolidated and Consolidated Shallow Aquifers"),
                         QStringLiteral("11) Coastal Beaches"), QStringLiteral("12) Solution Limestone"),
                         QStringLiteral("13) Unknown")});
    texts[8] = QStringLiteral(
        "This parameter represents the actual annual average volume of leachate per unit area of the WMU, which flows "
        "from the bottom of the WMU into the unsaturated zone underneath the WMU.  The performance of a liner, if "
        "present, can be among the most important factors controlling the infiltration rate, and so the release of "
        "leachate from the unit.  ZELK allows you to enter a site-specific infiltration rate, so that liner designs "
        "other than the three built into the model (no liner, single clay liner and composite liner) can be "
        "evaluated, as can extreme climatic conditions.");
    texts[9] = QStringLiteral("The unsaturated zone thickness is an input for the location-adjusted evaluation and is "
                              "the same as the average depth to the water table beneath the waste management unit.");
    texts[10] = QStringLiteral("The distance, in meters, from the edge of the waste management unit to a downgrading "
                               "ground-water well. ");
    texts[12] = QStringLiteral(
        "If you select 'Surface Impoundment' as the WMU type, you must also enter the ponding depth of the "
        "impoundment.  The ponding depth is the average depth of free liquid in the impoundment; a consolidated "
        "sludge layer at the bottom of the impoundment, if present, is not counted in it.  The ponding depth is a "
        "required input for surface impoundments and does not apply to the other WMU types.");
    texts[13] = QStringLiteral("The pH of the ground water in the uppermost aquifer beneath the waste management unit.");
    texts[14] = QStringLiteral("The saturated zone thickness is the average thickness of the aquifer beneath the WMU.");
    texts[15] = QStringLiteral("The WMU is assumed to be a square, with equal length and width. This is a required "
                               "parameter, therefore there are no default values provided.");
    texts[16] = QStringLiteral("If you select 'Landfill' as the WMU type, you must also enter the depth of the "
                               "landfill.  This parameter represents the average waste thickness in the landfill at "
                               "closure.  For landfills this is a required user input value.");
    texts[17] = QStringLiteral("In order to assign an appropriate recharge rate, ZELK needs to know the dominant "
                               "regional soil type in the vicinity of your site.  ZELK provides a selection of three "
                               "major soil types, which are representative of most soils in the US:")
                + crlf + crlf
                + Tabbed({QStringLiteral("Sandy Loam Soil"), QStringLiteral("Silty Loam Soil"),
                          QStringLiteral("Silty Clay Soil")})
                + crlf + crlf
                + QStringLiteral("ZELK does allow you to select the soil type as 'unknown'.  ZELK then treats the "
                                 "soil type as a Monte Carlo variable, choosing at random among the three soil types "
                                 "according to their relative frequency across the US.  Choosing the soil type also "
                                 "assigns the soil transport parameters that the model uses for fate and transport "
                                 "in the unsaturated zone.");
    texts[18] = QStringLiteral(
        "ZELK includes a database of infiltration rates and regional recharge rates for 102 climate centers, located "
        "throughout the United States.  You must select the climate center most appropriate for your site, so that "
        "ZELK uses the most appropriate infiltration rate (when it supplies the default) and regional recharge rate.  "
        "Usually this is the nearest climate center, but not always, especially in coastal and mountain regions; use "
        "your judgement and consider the adjacent climate centers as well.  The climate center is chosen from a list "
        "that can be sorted by city or by state.");
    texts[19] = QStringLiteral("The regional infiltration rate (or recharge rate) is the net rate of vertical downward "
                               "percolation through the unsaturated zone to the water table.  The rate is governed by "
                               "the proximity to one of 102 climatic centers and the prevalent regional soil type.");
    texts[22] = QStringLiteral(
        "This is an optional user input value.  It is the depth of the base of the unit below the ground surface, "
        "which shortens the distance through the unsaturated zone that leachate constituents travel before they "
        "reach the ground water.  The default value is 0.0 meters, that is, the unit rests on top of the ground "
        "surface.");
    texts[23] = QStringLiteral(
        "For surface impoundment WMU's, ZELK needs to know whether or not there is a permanent surface water body "
        "within 2,000 meters of the WMU, i.e., a river, pond or lake.  The answer is used in the calculation of "
        "ground-water mounding beneath the impoundment.  The water body may lie in any direction from the unit, and "
        "only whether it lies within 2,000 meters (3.1 miles) is asked, not its exact distance.  When there is such "
        "a water body, ZELK uses a default distance of 360 meters, the median from a national survey of surface "
        "impoundment facilities; when there is none, it uses a default distance of 5,000 meters.");
    texts[24] = QStringLiteral("For waste piles, surface impoundments or land application units, the operational life "
                               "is an optional Tier 2 user input parameter.  This parameter does not apply to "
                               "landfills.  The operational life represents the number of years the WMU is in "
                               "operation, or, more precisely for the purpose of ZELK, the number of years the unit "
                               "releases leachate.  Default values for this parameter are as follows:")
                + crlf + crlf
                + Tabbed({QStringLiteral("Land Application Unit   = 20 years"),
                          QStringLiteral("Waste Pile          = 40 years"),
                          QStringLiteral("Surface Impoundment = 50 years")});
    texts[25] = QStringLiteral(
        "This is an optional user input value.  It applies to surface impoundments only and is the average "
        "thickness, in meters, of the sediment (sludge) accumulated on the bottom of the impoundment.  The default "
        "value is 0.2 m.  The consolidated sludge is taken to be one half of the total sediment thickness.");
    texts[26] = QStringLiteral("The waste type refers to the permeability of the three prevalent wastes found in waste "
                               "piles.  These wastes are copper slag (high permeability), coal bottom ash (moderate "
                               "permeability), and coal fly ash (low permeability).");
    texts[27] = QStringLiteral(
        "This parameter represents the average horizontal ground water gradient in the vicinity of the WMU location.  "
        "It is the natural gradient, unaffected by the WMU; a WMU, particularly a surface impoundment, may cause "
        "local mounding of the water table and higher local gradients.");
    texts[28] = QStringLiteral("This parameter represents the permeability of the saturated aquifer in the horizontal "
                               "direction.  The hydraulic conductivity, together with the hydraulic gradient, "
                               "controls the ground-water flow rate.");
    texts[29] = QStringLiteral("The soil-water partitioning coefficient is the ratio of the amount of a constituent "
                               "sorbed onto solid (soil matrix) over the amount of the same constituent in aqueous "
                               "phase at equilibrium.");
    return texts;
}

// A Tool-kind form owned by the main window.
frmDefWin::frmDefWin() : ChildForm(QStringLiteral("frmDefWin"), Kind::Tool, frmMain::Instance())
{
    // A window of its own above the main window rather than a tool window: while it has the
    // keyboard, the main window's menu keys (Alt+O) must not reach past it.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Escape closes the window.
    zelk::Display::CloseOnEscape(this);
    SetCaption(QStringLiteral("Definition"));
    SetHelpContextId(126);

    cmbDefList_ = new QComboBox(this);
    cmbDefList_->setObjectName(QStringLiteral("cmbDefList"));
    cmbDefList_->setAccessibleName(QStringLiteral("Definition"));
    // Editable only so the field can show text that is not an entry, namely the prompt and the
    // chosen title. NoInsert and no completer keep anything typed from becoming an entry or being
    // completed.
    cmbDefList_->setEditable(true);
    cmbDefList_->setInsertPolicy(QComboBox::NoInsert);
    cmbDefList_->setCompleter(nullptr);
    // The text field shows the title; a definition is chosen from the list, never typed.
    cmbDefList_->lineEdit()->setReadOnly(true);
    // Lets eventFilter swallow Enter in the field before the combo acts on it.
    cmbDefList_->lineEdit()->installEventFilter(this);

    txtDefinitions_ = new QPlainTextEdit(this);
    txtDefinitions_->setObjectName(QStringLiteral("txtDefinitions"));
    txtDefinitions_->setAccessibleName(QStringLiteral("Definition"));
    txtDefinitions_->setReadOnly(true);
    txtDefinitions_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(ShippedFonts::Sans());
    font.setPointSizeF(9.75);
    txtDefinitions_->setFont(font);
    // Indented lines start a short way in, as in the narrow window they were written for.
    txtDefinitions_->setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));

    btnDone_ = new QPushButton(QStringLiteral("&OK"), this);
    btnDone_->setObjectName(QStringLiteral("btnDone"));

    // activated fires only on a user's choice, not on setCurrentIndex, so selecting from code in
    // ShowPosition does not call back into this slot.
    connect(cmbDefList_, &QComboBox::activated, this, &frmDefWin::cmbDefList_Click);
    connect(btnDone_, &QPushButton::clicked, this, [this] { Unload(); });

    // Initial client size in twips. FormLoad may widen it, and resizeEvent enforces the outer
    // minimum.
    resize(Twips::ToPixels(3840), Twips::ToPixels(4545));
}

void frmDefWin::FormLoad()
{
    // The shared lists are replaced on every load, so whatever they held before is discarded.
    zelk::Display::DefinitionTitles() = Titles();
    zelk::Display::DefinitionTexts() = Texts();

    // The list keeps its entries in alphabetical order regardless of case.
    QStringList listed;
    const QStringList& titles = zelk::Display::DefinitionTitles();
    // Starting at 1 skips heading 0, heading 3 is skipped by test, and empty positions are
    // dropped, which leaves 24 entries.
    for (int position = 1; position < kPositions; ++position) {
        if (position != 3 && !titles.at(position).isEmpty())
            listed << titles.at(position);
    }
    // Case-insensitive ordering puts "Waste Type" before "WMU Infiltration Rate"; a plain
    // comparison would put the capital M of WMU first.
    std::sort(listed.begin(), listed.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cmbDefList_->addItems(listed);
    // No entry is selected at first; the prompt shows in the field instead.
    cmbDefList_->setCurrentIndex(-1);
    cmbDefList_->setEditText(QStringLiteral("Choose a definition"));
    // Wide enough for the longest title in the list's text field.
    const QFontMetrics metrics(cmbDefList_->font());
    int widest = 0;
    for (const QString& title : std::as_const(listed))
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // The style turns the text width into the whole combo width, including its frame and arrow.
    QStyleOptionComboBox option;
    option.initFrom(cmbDefList_);
    option.editable = true;
    // The text field keeps a few pixels clear at its edges.
    const int list = cmbDefList_->style()
                         ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest + 8, metrics.height()),
                                            cmbDefList_)
                         .width();
    // The window only grows. The added 300 twips match the width - 300 that LayoutControls gives
    // the combo, so the combo is at least as wide as measured.
    resize(std::max(width(), list + Twips::ToPixels(300)), height());
    // Called directly because resize may leave the size unchanged and then deliver no resize
    // event.
    LayoutControls();
}

void frmDefWin::ShowPosition(int position)
{
    const QStringList& titles = zelk::Display::DefinitionTitles();
    const QStringList& texts = zelk::Display::DefinitionTexts();
    // Out-of-range positions, negative ones included, leave the window unchanged.
    if (position < 0 || position >= titles.size())
        return;
    txtDefinitions_->setPlainText(QString(texts.at(position)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The list's entry follows the text it shows: a text left unlike its entry would be
    // looked up again when the list loses the focus, as the window closes, and reopen it.
    {
        const QSignalBlocker quiet(cmbDefList_);
        // findText needs an exact match. A title missing from the list, such as the heading
        // "Title", gives -1, which clears the selection.
        cmbDefList_->setCurrentIndex(cmbDefList_->findText(titles.at(position)));
    }
    // Set after the index, because changing the index rewrites the field. This also restores the
    // title when the index went to -1.
    cmbDefList_->setEditText(titles.at(position));
    // The caption follows the field, e.g. "Definition - Area".
    SetCaption(QStringLiteral("Definition - ") + cmbDefList_->currentText());
}

void frmDefWin::cmbDefList_Click()
{
    const QString chosen = cmbDefList_->currentText();
    const QStringList& titles = zelk::Display::DefinitionTitles();
    // Listed titles are unique and never empty, so at most one position matches and the loop calls
    // ShowDefinition once at most.
    for (int position = 1; position < titles.size(); ++position) {
        if (titles.at(position) == chosen)
            zelk::Display::ShowDefinition(position);
    }
}

bool frmDefWin::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing typed into the list's text field is looked up, Enter included.
    if (watched == cmbDefList_->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Return and Enter are swallowed; every other key goes on to the read-only field as
        // usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return ChildForm::eventFilter(watched, event);
}

void frmDefWin::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first; a minimised window is neither checked nor laid out.
    ChildForm::resizeEvent(event);
    if (isMinimized())
        return;
    // The outer size keeps a minimum of 3960 x 4950 twips.
    const QSize frame = frameGeometry().size();
    // The frame size minus the client size gives the decoration, which converts the outer minimum
    // into a client size. e.g. a frame of 250 x 300 pixels against a 264 x 330 minimum resizes the
    // client to 264 and 330 minus the decoration.
    const QSize decoration = frame - size();
    const int minWidth = Twips::ToPixels(kMinWidth);
    const int minHeight = Twips::ToPixels(kMinHeight);
    if (frame.width() < minWidth || frame.height() < minHeight) {
        resize(std::max(frame.width(), minWidth) - decoration.width(),
               std::max(frame.height(), minHeight) - decoration.height());
        // The resize triggers another resizeEvent, which lays out at the corrected size, so this
        // pass stops here.
        return;
    }
    LayoutControls();
}

void frmDefWin::LayoutControls()
{
    const int width = WidthTwips();
    const int height = HeightTwips();
    // Controls start 105 twips in and take the width less 300 twips, clamped at zero.
    const int controlWidth = std::max(width - 300, 0);
    // The text box takes 70% of the height, e.g. 4950 gives 3465 twips. The button then sits at
    // 495 + 3465 + 240 = 4200 twips and ends at 4515.
    const int textHeight = static_cast<int>(height * 0.7);
    cmbDefList_->setGeometry(Twips::ToPixels(105), Twips::ToPixels(120), Twips::ToPixels(controlWidth),
                             Twips::ToPixels(315));
    txtDefinitions_->setGeometry(Twips::ToPixels(105), Twips::ToPixels(495), Twips::ToPixels(controlWidth),
                                 Twips::ToPixels(textHeight));
    btnDone_->setGeometry(Twips::ToPixels(105), Twips::ToPixels(495 + textHeight + 240),
                          Twips::ToPixels(controlWidth), Twips::ToPixels(315));
}
