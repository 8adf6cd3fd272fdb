// SPDX-License-Identifier: GPL-3.0-or-later
// The record editors whose lookup lists are filled, or read when the pilot first uses them, while a
// record is shown: a list never changes what its control shows, so opening, using the lists, moving
// and closing without a change asks nothing and writes nothing.
#include "RunFixture.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "simulator/SimulatorEditor.h"

#include "db/Dataset.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using nalvor::db::Dataset;
using nalvor::ui::ScriptedDialogs;

// The first record of each table holds values that are not the first items of their lists.
class LookupListsTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        TimeInHHMM = true;
        ConfirmSaved = true;
        FRLookup = 0;
        LookupDate = QDate(2000, 1, 1);
        auto& db = FormDM->nxDatabase1;
        db.execute(
            QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', 'C152', 'FSP'), "
                           "('G-WXYZ', 'PA28', 'FSP'), ('SIM1', 'A320', 'SIM'), ('SIM2', 'B737', "
                           "'SIM'), ('SIM3', 'FNPT', 'SIM')"));
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, \"FROM\", \"TO\", DEP, ARR, CAPT, DP1, DDUR) "
            "VALUES ('2024-01-01', 'G-WXYZ', 'PA28', 'FSP', 'EGTK', 'EGKB', '09:00', '10:00', 'SELF', 60, "
            "60), ('2024-02-01', 'G-ABCD', 'C152', 'FSP', 'EGKB', 'EGTK', '09:00', '10:00', 'JONES', 60, "
            "60)"));
        db.execute(QStringLiteral("INSERT INTO LOGBOOK4 (DATE, TYPE, CODE, DUR, CAT) VALUES "
                                  "('2024-01-01', 'FNPT', 'UK-1', 60, 'SIM'), "
                                  "('2024-02-01', 'B737', 'UK-2', 60, 'SIM')"));
    }

    int writes() { return FormDM->nxDatabase1.scalar(QStringLiteral("SELECT total_changes()")).toInt(); }
};

} // namespace

TEST_F(LookupListsTest, OpeningUsingTheListsMovingAndClosingAsksNothingAndWritesNothing)
{
    using Lists = std::vector<std::pair<const char*, const char*>>; // combo, field
    struct Case
    {
        const char* window;
        std::function<QDialog*()> open; // as the main window opens it
        Lists lists;
    };
    const Case cases[] = {
        {"flight records",
         [] { return new TFormFlRec; },
         {{"wwDBLookupCombo1", "REGIST"},
          {"wwDBLookupCombo2", "FROM"},
          {"wwDBLookupCombo3", "TO"},
          {"wwDBLookupCombo4", "CAPT"}}},
        {"simulator sessions", [] { return new TFormSim; }, {{"wwDBLookupCombo1", "TYPE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ScriptedDialogs dialogs; // any question fails the test
        const int writesBefore = writes();
        std::unique_ptr<QDialog> form(c.open());
        form->show();
        QApplication::setActiveWindow(form.get());
        const auto* record = form->findChild<Dataset*>(QStringLiteral("nxTable1"));
        ASSERT_NE(record, nullptr);
        const auto expectShown = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const auto& [name, field] : c.lists) {
                const auto* combo = form->findChild<QComboBox*>(QString::fromLatin1(name));
                ASSERT_NE(combo, nullptr) << name;
                EXPECT_GT(combo->count(), 1) << name;
                EXPECT_EQ(combo->currentText(), record->value(QString::fromLatin1(field)).toString()) << name;
            }
        };
        for (const char* button : {"NavFirst", "NavLast", "NavPrior", "NavNext", "NavFirst"}) {
            // The pilot goes through the lists, which reads those read when first used.
            for (const auto& [name, field] : c.lists)
                form->findChild<QComboBox*>(QString::fromLatin1(name))->setFocus(Qt::TabFocusReason);
            expectShown(button);
            QTest::mouseClick(form->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        }
        expectShown("at the end");
        form->close();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(writes(), writesBefore);
    }
}
