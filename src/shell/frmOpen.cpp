#include "shell/frmOpen.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/DisplayWindows.h"

#include <QButtonGroup>
#include <QHash>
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
    return chosen_;
}

void frmOpen::btnOpen_Click()
{
    AnalysisState& state = AnalysisState::Get();
    if (optTier2_->isChecked()) {
        state.currentTier = QStringLiteral("Tier 2");
        CopySelectedToTier2();
    } else {
        state.currentTier = QStringLiteral("Tier 1");
    }
    chosen_ = true;
    Unload();
}

void CopySelectedToTier2()
{
    const QList<QSqlRecord> selected =
        Db::Rows(QStringLiteral("SELECT [CASNumber], [Leachateconc] FROM [SelChems] ORDER BY rowid"));
    if (selected.isEmpty())
        return;

    const QStringList columns = {
        QStringLiteral("CAS"),         QStringLiteral("ChemicalName"),     QStringLiteral("MWt_Value"),
        QStringLiteral("Solubility_Value"), QStringLiteral("Solubility_Source"), QStringLiteral("Log Koc"),
        QStringLiteral("Log Koc_Source"),   QStringLiteral("Ka"),         QStringLiteral("Ka_Source"),
        QStringLiteral("Kn"),          QStringLiteral("Kn_Source"),       QStringLiteral("Kb"),
        QStringLiteral("Kb_Source"),   QStringLiteral("ChemicalType"),    QStringLiteral("Carcinogen"),
        QStringLiteral("DA"),          QStringLiteral("DA_Source"),       QStringLiteral("DW"),
        QStringLiteral("DW_Source"),   QStringLiteral("HLC"),             QStringLiteral("HLC_Source"),
        QStringLiteral("Leachateconc")};
    QStringList names, marks;
    for (const QString& column : columns) {
        names << Db::Quoted(column);
        marks << QStringLiteral("?");
    }

    Db::Transaction transaction;
    QSqlQuery insert(Db::Connection());
    insert.prepare(QStringLiteral("INSERT INTO [LocChems] (%1) VALUES (%2)").arg(names.join(','), marks.join(',')));

    for (const QSqlRecord& tier1 : selected) {
        if (tier1.isNull(0))
            continue;
        const QList<QSqlRecord> chemical =
            Db::Rows(QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"),
                     {tier1.value(0)});
        // A selection whose constituent left the database is passed over.
        if (chemical.isEmpty())
            continue;
        const QSqlRecord& data = chemical.first();
        const QVariant cas = data.value(QStringLiteral("CAS"));
        if (Db::Scalar(QStringLiteral("SELECT 1 FROM [LocChems] WHERE [CAS] = ? LIMIT 1"), {cas}).isValid())
            continue;

        // The first source recorded for each property, as a search would find it.
        QHash<QString, QVariant> sources;
        const QList<QSqlRecord> sourceRows = Db::Rows(
            QStringLiteral("SELECT [SourceBridge].[SourceRef], [Source_Ref].[Source] FROM [SourceBridge] "
                           "INNER JOIN [Source_Ref] ON [SourceBridge].[RefNumber] = [Source_Ref].[Reference Number] "
                           "WHERE [SourceBridge].[CAS] = ? ORDER BY [SourceBridge].rowid"),
            {cas});
        for (const QSqlRecord& source : sourceRows) {
            const QString ref = source.value(0).toString().toLower();
            if (!sources.contains(ref))
                sources.insert(ref, source.value(1));
        }
        auto sourceOf = [&](const QString& property) {
            return sources.value((property + QStringLiteral("_Source")).toLower());
        };

        for (int i = 0; i < columns.size(); ++i) {
            const QString& column = columns.at(i);
            QVariant value;
            if (column == QLatin1String("Leachateconc"))
                value = tier1.value(1);
            else if (column.endsWith(QLatin1String("_Source")))
                value = sourceOf(column.chopped(7));
            else
                value = data.value(column);
            insert.bindValue(i, value);
        }
        insert.exec();

        if (data.value(QStringLiteral("ChemicalType")).toString() == QLatin1String("M"))
            AnalysisState::Get().metalSelected = true;
    }
    transaction.Commit();
}
