// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputSetupDialog.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "airports/AirportsEditor.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "pilot/PilotDataEditor.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"

#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using nalvor::ui::ScriptedDialogs;

namespace {

// The main window of a run, for the dialogs and editors it opens.
class KeyboardAccessTest : public nalvor::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Dialogs opened in these tests expect the shared main window pointer to name the run's
        // main window.
        FormMain = window.get();
    }
};

// The window on screen and active, the focus on its first control.
void showActive(QWidget& form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    // If activating the window left the focus outside it, one Tab moves the focus onto the
    // window's first control.
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != &form)
        QTest::keyClick(&form, Qt::Key_Tab);
}

// Presses Tab, and only Tab, from the control that has the focus until the focus comes back round;
// every control the focus reached, in order.
QList<QWidget*> tabWalk(QWidget& form)
{
    showActive(form);
    QList<QWidget*> reached;
    // At most 400 presses, so a focus chain that never returns to its start still ends.
    for (int press = 0; press < 400; ++press) {
        QWidget* focus = QApplication::focusWidget();
        // The walk stops when nothing has focus, the focus leaves the window, or it comes back to
        // the first control reached.
        if (!focus || focus->window() != &form || (!reached.isEmpty() && focus == reached.front()))
            break;
        // A control reached again before the cycle closes is listed once, at its first place.
        if (!reached.contains(focus))
            reached << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return reached;
}

// Every button the pilot can click in the window is reached with Tab.
void expectEveryButtonReached(QWidget& form)
{
    const QList<QWidget*> reached = tabWalk(form);
    ASSERT_FALSE(reached.isEmpty());
    int buttons = 0;
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        // Only push buttons and tool buttons count; check boxes and radio buttons are not required
        // to be reached.
        if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button))
            continue;
        // Hidden and disabled buttons cannot be clicked, so they are not expected in the tab
        // order.
        if (!button->isVisibleTo(&form) || !button->isEnabled())
            continue;
        // A date's calendar button is part of the date, whose Alt+Down opens the calendar.
        if (qobject_cast<nalvor::ui::DateEdit*>(button->parentWidget()))
            continue;
        ++buttons;
        EXPECT_TRUE(reached.contains(button)) << button->objectName().toStdString() << " \""
                                              << button->text().toStdString() << "\" is not reached";
    }
    // At least one button must have been checked, so a window with no matching buttons does not
    // pass unnoticed.
    EXPECT_GT(buttons, 0);
}

QString accessibleName(QWidget* control)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    // An empty name when the control has no accessible interface.
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

TEST_F(KeyboardAccessTest, EveryButtonOfTheSelectionDialogsIsReachedWithTab)
{
    TFormSel sel;
    FormSel = &sel;
    for (const TSelCaller mode : {scFindFlightRecords, scPrintFlightRecords, scTotalHours}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TFormSel::Caller(mode);
        ScriptedDialogs dialogs;
        // The check runs while the dialog is shown modally; hiding it at the end lets ShowModal
        // return to the loop.
        dialogs.expectForm(QStringLiteral("FormSel"), [](QDialog& dialog) {
            expectEveryButtonReached(dialog);
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
            // The OK button's text must carry the mnemonic Alt+O, as "&OK" does.
            EXPECT_EQ(QKeySequence::mnemonic(ok->text()), QKeySequence(Qt::ALT | Qt::Key_O));
            dialog.hide();
        });
        sel.ShowModal();
    }
    FormSel = nullptr;

    TFormDatSel dates;
    expectEveryButtonReached(dates);
}

TEST_F(KeyboardAccessTest, EveryToolbarButtonOfTheEditorsIsReachedWithTab)
{
    {
        SCOPED_TRACE("pilot data");
        TFormPilot pilot;
        expectEveryButtonReached(pilot);
    }
    {
        SCOPED_TRACE("flight records");
        TFormFlRec flights;
        flights.openTables();
        // The editor is checked with its tables open and the last record current.
        flights.nxTable1->last();
        expectEveryButtonReached(flights);
    }
}

// The flight details run down the left column, then the right one, then the remarks.
TEST_F(KeyboardAccessTest, TabFollowsTheFlightDetailsColumnByColumn)
{
    TFormFlRec flights;
    flights.openTables();
    flights.nxTable1->last();
    showActive(flights);
    auto* date = flights.findChild<QWidget*>(QStringLiteral("wwDBDateTimePicker1"));
    // The walk starts on the Date field, the first of the left column.
    date->setFocus();
    const QStringList expected =
        QString::fromLatin1(
            "Date|From|To|Registration|Pilot in Command|Operation|Dep. Time|Arr. Time|Type|Cost|Remarks")
            .split(u'|');
    QStringList order;
    QWidget* details = date->parentWidget();
    // Presses stop after 40 or once as many field names as expected have been gathered.
    for (int press = 0; press < 40 && order.size() < expected.size(); ++press) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The field a focused part (a combo's line edit) belongs to.
        QWidget* field = focus;
        // Climbs from the focused part to the field that sits directly on the details panel, so a
        // combo's inner line edit counts as its combo.
        while (field && field->parentWidget() != details)
            field = field->parentWidget();
        ASSERT_NE(field, nullptr) << focus->objectName().toStdString() << " is outside the flight details";
        const QString name = accessibleName(field);
        // Consecutive focus stops inside one field give one name, so a field made of several parts
        // appears once.
        if (order.isEmpty() || order.back() != name)
            order << name;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(order, expected);
}

TEST_F(KeyboardAccessTest, ControlsAreAnnouncedByTheirOwnLabels)
{
    TFormFlRec flights;
    // Each control's object name with the label text it must be announced by.
    const std::pair<const char*, const char*> fields[] = {
        {"wwDBDateTimePicker1", "Date"},
        {"wwDBLookupCombo2", "From"},
        {"wwDBLookupCombo3", "To"},
        {"DBEdit5", "Dep. Time"},
        {"DBEdit6", "Arr. Time"},
        {"wwDBLookupCombo1", "Registration"},
        {"DBEdit7", "Type"},
        {"wwDBComboBox2", "Operation"},
        {"wwDBLookupCombo4", "Pilot in Command"},
        {"DBEdit10", "Cost"},
        {"DBEdit8", "Remarks"},
        {"DP1", "P1 Day"},
        {"NDUR", "Total Night"},
        {"DTO", "Day T/Os"},
    };
    for (const auto& [name, label] : fields) {
        SCOPED_TRACE(name);
        auto* control = flights.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(accessibleName(control), QString::fromLatin1(label));
    }

    TFormAirports airports;
    const std::pair<const char*, const char*> finds[] = {
        {"wwIncrementalSearch2", "Name"}, {"wwIncrementalSearch3", "ICAO"}, {"wwIncrementalSearch1", "IATA"}};
    for (const auto& [name, label] : finds) {
        SCOPED_TRACE(name);
        EXPECT_EQ(accessibleName(airports.findChild<QLineEdit*>(QString::fromLatin1(name))),
                  QString::fromLatin1(label));
    }

    const auto savedPrinters = nalvor::reports::ReportSystem::printerNames;
    // The printer list is replaced by an empty one while the report system and setup dialog are
    // built, so no installed printer is looked up; the saved function is restored right after.
    nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    nalvor::reports::ReportSystem system;
    TFormPrintSetup setup(system);
    nalvor::reports::ReportSystem::printerNames = savedPrinters;
    EXPECT_EQ(accessibleName(setup.bbtnOK), QStringLiteral("OK"));
}
