// SPDX-License-Identifier: GPL-3.0-or-later
// The two table components the main window lends, and the loan that gives them back.
#include "MainWindow.h"

namespace nalvor {

TableLoan::TableLoan(db::Table& table, QString defaultTable, QString defaultIndex)
    : m_table(table), m_defaultTable(std::move(defaultTable)), m_defaultIndex(std::move(defaultIndex))
{
}

TableLoan::~TableLoan()
{
    try {
        m_table.close();
        m_table.setFiltered(false);
        m_table.setFilter(QString());
        m_table.cancelRange();
        m_table.clearMasterSource();
        m_table.setTableName(m_defaultTable);
        m_table.setIndexName(m_defaultIndex);
    } catch (...) {
        // Closing and resetting a closed table touches no file; nothing is left to undo.
    }
}

} // namespace nalvor

using nalvor::TableLoan;

nalvor::TableLoan TFormMain::borrowTable1()
{
    return TableLoan(*nxTable1, QStringLiteral("Logbook"), QString());
}

nalvor::TableLoan TFormMain::borrowTable2()
{
    return TableLoan(*nxTable2, QStringLiteral("LOGBOOK1"), QStringLiteral("Date"));
}
