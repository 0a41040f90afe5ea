#include "shell/frmOpen.h"

#include "core/AnalysisState.h"
#include "core/ConstituentCopy.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/DisplayWindows.h"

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

    QStringList names = {Db::Quoted(QStringLiteral("CAS"))};
    QStringList marks = {QStringLiteral("?")};
    for (const QString& column : ConstituentCopyColumns()) {
        names << Db::Quoted(column);
        marks << QStringLiteral("?");
    }
    names << Db::Quoted(QStringLiteral("Leachateconc"));
    marks << QStringLiteral("?");
    const int typeColumn = static_cast<int>(ConstituentCopyColumns().indexOf(QStringLiteral("ChemicalType")));

    ConstituentCopier copier;
    Db::Transaction transaction;
    QSqlQuery insert(Db::Connection());
    insert.prepare(QStringLiteral("INSERT INTO [LocChems] (%1) VALUES (%2)").arg(names.join(','), marks.join(',')));

    for (const QSqlRecord& tier1 : selected) {
        if (tier1.isNull(0))
            continue;
        const int cas = tier1.value(0).toInt();
        const std::optional<QVariantList> data = copier.Copy(cas);
        // A selection whose constituent left the database is passed over.
        if (!data)
            continue;
        if (Db::Scalar(QStringLiteral("SELECT 1 FROM [LocChems] WHERE [CAS] = ? LIMIT 1"), {cas}).isValid())
            continue;

        int position = 0;
        insert.bindValue(position++, cas);
        for (const QVariant& value : *data)
            insert.bindValue(position++, value);
        insert.bindValue(position, tier1.value(1));
        insert.exec();

        if (data->at(typeColumn).toString() == QLatin1String("M"))
            AnalysisState::Get().metalSelected = true;
    }
    transaction.Commit();
}
