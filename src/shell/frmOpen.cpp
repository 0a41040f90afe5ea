/*
 * Asks, in a modal dialog, whether the analysis is worked on in Tier 1 or Tier 2, and records the
 * choice as currentTier in the shared AnalysisState. FormQueryUnload returns chosen_, which only
 * btnOpen_Click sets, so the dialog stays until its button is pressed. Choosing Tier 2 also runs
 * CopySelectedToTier2. That function adds each SelChems constituent missing from LocChems, with
 * its copied property columns and its leachate concentration, inside one database transaction. A
 * failed copy is shown, but the tier is still set.
 */
#include "shell/frmOpen.h"

#include "core/AnalysisState.h"
#include "core/ConstituentCopy.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmOpen)

frmOpen::frmOpen() : ChildForm(QStringLiteral("frmOpen"), Kind::Modal)
{
    // A fixed border and no control box: the dialog is left by its button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetCaption(QStringLiteral("Open File For..."));

    optTier1_ = new QRadioButton(QStringLiteral("Tier 1 Analysis"), this);
    optTier1_->setObjectName(QStringLiteral("optOpen_0"));
    optTier2_ = new QRadioButton(QStringLiteral("Tier 2 Analysis"), this);
    optTier2_->setObjectName(QStringLiteral("optOpen_1"));
    auto* group = new QButtonGroup(this);
    group->addButton(optTier1_, 0);
    group->addButton(optTier2_, 1);
    btnOpen_ = new QPushButton(QStringLiteral("&Open"), this);
    btnOpen_->setObjectName(QStringLiteral("btnOpen"));
    btnOpen_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(optTier1_);
    layout->addWidget(optTier2_);
    layout->addSpacing(8);
    layout->addWidget(btnOpen_, 0, Qt::AlignHCenter);
    // The title reads whole beside the title bar's icon and buttons, in a bold title font.
    QFont titleFont = font();
    titleFont.setBold(true);
    // The strut widens the fixed-size layout to the bold caption's width plus 120 pixels for the
    // title bar's icon and buttons, so the small content does not cut off the title.
    layout->addStrut(QFontMetrics(titleFont).horizontalAdvance(Caption()) + 120);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOpen_, &QPushButton::clicked, this, &frmOpen::btnOpen_Click);
}

void frmOpen::FormLoad()
{
    optTier1_->setChecked(true);
    adjustSize();
    zelk::Display::CenterForm(this);
}

bool frmOpen::FormQueryUnload()
{
    // False until btnOpen_Click has set chosen_, so the title bar offers no way out before a tier
    // is chosen.
    return chosen_;
}

void frmOpen::btnOpen_Click()
{
    AnalysisState& state = AnalysisState::Get();
    if (optTier2_->isChecked()) {
        // The tier is set before the copy and stays Tier 2 when the copy fails; the message then
        // says the Tier 2 list is unchanged.
        state.currentTier = QStringLiteral("Tier 2");
        QString error;
        if (!CopySelectedToTier2(&error))
            MessageBox::Show(QStringLiteral("The Tier 1 constituents could not be carried into Tier 2; the Tier 2 "
                                            "list is unchanged.\n") + error,
                             MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical, this);
    } else {
        state.currentTier = QStringLiteral("Tier 1");
    }
    // chosen_ is set before Unload because FormQueryUnload answers with it.
    chosen_ = true;
    Unload();
}

bool CopySelectedToTier2(QString* error)
{
    QString reason;
    // fail writes the reason only when the caller passed a string, and always yields false, so
    // each early return reports why.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const Db::RowSet selected =
        Db::Rows(QStringLiteral("SELECT [CASNumber], [Leachateconc] FROM [SelChems] ORDER BY rowid"));
    if (selected.Failed())
        return fail(selected.Error());
    // An empty selection counts as success, and no transaction is opened for it.
    if (selected.isEmpty())
        return true;

    // The insert names CAS, then every ConstituentCopyColumns name, then Leachateconc, each with
    // one placeholder. The values bound below must follow the same order.
    QStringList names = {Db::Quoted(QStringLiteral("CAS"))};
    QStringList marks = {QStringLiteral("?")};
    for (const QString& column : ConstituentCopyColumns()) {
        names << Db::Quoted(column);
        marks << QStringLiteral("?");
    }
    names << Db::Quoted(QStringLiteral("Leachateconc"));
    marks << QStringLiteral("?");
    // typeColumn indexes data.values, which hold only the copied columns, not the insert's leading
    // CAS.
    const int typeColumn = static_cast<int>(ConstituentCopyColumns().indexOf(QStringLiteral("ChemicalType")));

    ConstituentCopier copier;
    Db::Transaction transaction;
    QSqlQuery insert;
    if (!transaction.IsActive())
        return fail(transaction.Error());
    if (!Db::Prepare(insert, Db::Connection(),
                     QStringLiteral("INSERT INTO [LocChems] (%1) VALUES (%2)").arg(names.join(','), marks.join(',')),
                     &reason))
        return fail(reason);

    bool metal = false;
    for (const QSqlRecord& tier1 : selected) {
        // A selection with no CAS number cannot be looked up and is skipped.
        if (tier1.isNull(0))
            continue;
        const int cas = tier1.value(0).toInt();
        const ConstituentData data = copier.Copy(cas);
        if (data.failed)
            return fail(data.error);
        // A selection whose constituent left the database is passed over.
        if (!data.values)
            continue;
        // A CAS that is already in LocChems is not inserted again, so a second run adds nothing
        // for it.
        const Db::Value listed = Db::Scalar(QStringLiteral("SELECT 1 FROM [LocChems] WHERE [CAS] = ? LIMIT 1"), {cas});
        if (listed.Failed())
            return fail(listed.Error());
        if (listed.isValid())
            continue;
        if (!Db::ExecPrepared(insert, QVariantList{cas} + *data.values + QVariantList{tier1.value(1)}, &reason))
            return fail(reason);
        // Chemical type M counts as a metal.
        if (data.values->at(typeColumn).toString() == QLatin1String("M"))
            metal = true;
    }
    if (!transaction.Commit())
        return fail(transaction.Error());
    // metalSelected is set only after the commit succeeded, so a copy that was not committed never
    // marks a metal.
    if (metal)
        AnalysisState::Get().metalSelected = true;
    return true;
}
