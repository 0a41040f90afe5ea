/*
 * Registers a page under the name frmLAEChemList and keeps, as plain lists, what the
 * new-constituent pages ask of it. AppendChemGridRow adds a "CAS, tab, name, tab" line unless a
 * line's first tab-separated field already equals the CAS text. RebuildMasterList replaces
 * lstMaster with the Chemical Data rows in CAS order.
 */
#pragma once

#include "core/Database.h"
#include "core/Display.h"
#include "shell/WizardPage.h"

#include <QStringList>

// Stands in for the Tier 2 constituent list: the two members the new-constituent pages
// call, recording what they were asked to do.
class ChemListStandIn : public WizardPage {
    Q_OBJECT

public:
    ChemListStandIn() : WizardPage(QStringLiteral("frmLAEChemList"), Placement::FirstPage) {}
    void FormLoad() override { ApplyLayout(); }

    Q_INVOKABLE bool AppendChemGridRow(const QString& casText, const QString& name)
    {
        for (const QString& row : chemGrid)
            if (row.section(QLatin1Char('\t'), 0, 0) == casText)
                return false;
        // Adding a CAS text that is already present returns false and changes nothing.
        chemGrid.append(casText + QLatin1Char('\t') + name + QLatin1Char('\t'));
        return true;
    }

    Q_INVOKABLE void RebuildMasterList()
    {
        lstMaster.clear();
        for (const QSqlRecord& row : Db::Rows(QStringLiteral("Select * from [Chemical Data] order by CAS")))
            lstMaster.append(zelk::Display::FormatCAS(Db::Integer(row, QStringLiteral("CAS"))) + QLatin1Char(' ') +
                             Db::Text(row, QStringLiteral("ChemicalName")));
    }

    QStringList chemGrid;
    // The starting entry shows whether RebuildMasterList ran, because any rebuild clears it.
    QStringList lstMaster{QStringLiteral("as the page left it")};
};
