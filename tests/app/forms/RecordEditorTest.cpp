// SPDX-License-Identifier: GPL-3.0-or-later
// The record-editor base as a new editor meets it: a form with nothing but its record table and the
// navigator gets the record mode, the cancel notices, the guarded commands with the pending typing
// taken first, the close question and its form variable.
#include "forms/RecordEditor.h"
#include "RunFixture.h"
#include "forms/FormErrors.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"

#include "ui/Messages.h"

#include <QBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using nalvor::db::Dataset;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

// The base class keeps this mode up to date as the form's record table changes state; the tests
// expect 1 after an insert begins, 2 after an edit begins and 0 again after a cancel.
quint8 ProbeRecordMode = 0;

class ProbeEditor;
// Set to the form by setInstance in the constructor; the last test expects it back at nullptr once
// the form is destroyed.
ProbeEditor* FormProbe = nullptr;

// The smallest editor: the airports table, a navigator, typing that waits in a control.
class ProbeEditor : public nalvor::RecordEditor
{
public:
    // The airports are inserted by the fixture before construction, so opening the table here
    // reads both of them. The table is opened last, after it is made the record table and the
    // navigator and form variable are in place.
    ProbeEditor()
        : RecordEditor(nullptr, QStringLiteral("FormProbe"), nalvor::help::AirportRecords, ProbeRecordMode)
    {
        nxTable1 = addTable("nxTable1", QStringLiteral("LOGBOOK8"), QStringLiteral("Name"));
        setRecordTable(nxTable1);
        addNavigator(this, new QHBoxLayout(this));
        setInstance(FormProbe);
        nxTable1->open();
    }

    // Expects the navigator to have made a button with this object name; a missing one would be a
    // null dereference.
    void press(const char* button) { findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

    nalvor::db::Table* nxTable1 = nullptr;
    // Stands in for text the pilot has typed into a control; only commitPendingEntry moves it into
    // the record.
    QString typedName; // typed into the name control, not yet in the record
    bool refusePost = false;
    // The cancel test expects exactly two entries per cancelled insert or edit, each holding the
    // mode that was begun.
    QStringList modesSeen; // the record mode at each change of the table's state

protected:
    // Throwing refuses the post; the close test expects this text to reach the pilot as a message
    // and the form to stay open in insert.
    void nxTable1BeforePost(Dataset&) override
    {
        if (refusePost)
            throw EMessage(QStringLiteral("Please enter the airport name."));
    }
    void DataSource1StateChange() override { modesSeen << QString::number(ProbeRecordMode); }
    // Empty typing leaves the NAME field as it is. The typing is cleared either way, so a second
    // commit cannot write it again.
    void commitPendingEntry() override
    {
        if (!typedName.isEmpty())
            nxTable1->setValue(QStringLiteral("NAME"), typedName);
        typedName.clear();
    }
    // Cancel comes here instead of to the commit, which is why the typed text is gone afterwards
    // and no third airport appears.
    void discardPendingEntry() override { typedName.clear(); }
};

class RecordEditorTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK8 (NAME, ICAO) VALUES ('HEATHROW', 'EGLL'), ('ATHENS', 'LGAV')"));
        form = std::make_unique<ProbeEditor>();
    }

    // The form is destroyed before the fixture's own teardown, because its destruction writes its
    // position into IniFile and clears FormProbe.
    void TearDown() override
    {
        form.reset();
        RunFixture::TearDown();
    }

    int airportCount()
    {
        return FormDM->nxDatabase1.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK8")).toInt();
    }

    std::unique_ptr<ProbeEditor> form;
};

TEST_F(RecordEditorTest, RecordModeFollowsTheTableAndACancelSaysWhatWasDropped)
{
    struct Case
    {
        const char* name;
        std::function<void(ProbeEditor&)> begin;
        quint8 mode;
        const char* notice;
    };
    const Case cases[] = {
        {"insert", [](ProbeEditor& f) { f.press("NavInsert"); }, 1, "New record deleted."},
        {"edit",
         [](ProbeEditor& f) {
             // The edit and the change run inside the guarded command, so the record mode becomes
             // 2 the way a real command would set it.
             f.runRecordCommand([&f] {
                 f.nxTable1->edit();
                 f.nxTable1->setValue(QStringLiteral("ICAO"), QStringLiteral("EGKK"));
             });
         },
         2, "Amendments cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QString::fromLatin1(c.notice));
        form->modesSeen.clear();
        c.begin(*form);
        EXPECT_EQ(ProbeRecordMode, c.mode);
        // Typing left waiting at the cancel checks that Cancel discards it rather than saving it.
        form->typedName = QStringLiteral("TYPED");
        form->press("NavCancel");
        EXPECT_EQ(ProbeRecordMode, 0);
        EXPECT_EQ(form->modesSeen, QStringList({QString::number(c.mode), QString::number(c.mode)}));
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_TRUE(form->typedName.isEmpty()); // Cancel drops the typing instead of taking it
        EXPECT_EQ(airportCount(), 2);
    }
}

TEST_F(RecordEditorTest, TypingWaitingInAControlIsSavedByTheNavigator)
{
    form->press("NavInsert");
    form->typedName = QStringLiteral("GATWICK");
    // NavPost takes the waiting typing into NAME before posting, so the new airport is saved with
    // it and the count goes from 2 to 3.
    form->press("NavPost");
    EXPECT_EQ(form->nxTable1->state(), Dataset::State::Browse);
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("GATWICK"));
    EXPECT_EQ(airportCount(), 3);
}

TEST_F(RecordEditorTest, CloseAsksToSaveAndARefusedPostKeepsTheFormOpen)
{
    form->show();
    form->press("NavInsert");
    form->typedName = QStringLiteral("GATWICK");
    form->refusePost = true;
    {
        ScriptedDialogs dialogs;
        // The close asks first; answering Yes takes the typing and tries the post, which the
        // refusal turns into its message.
        dialogs.expectMessage(QStringLiteral("Save this new Record?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("Please enter the airport name."));
        // A refused post makes close return false, so the form stays visible and the inserted
        // record keeps the typed name.
        EXPECT_FALSE(form->close());
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->nxTable1->state(), Dataset::State::Insert);
    EXPECT_EQ(form->nxTable1->value(QStringLiteral("NAME")).toString(), QStringLiteral("GATWICK"));

    form->refusePost = false;
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Save this new Record?"), MsgResult::Yes);
    // With the refusal lifted, the same Yes posts the record and the close goes ahead.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(airportCount(), 3);
}

TEST_F(RecordEditorTest, ADeclinedQuestionEndsACommandQuietly)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Delete the current record?"), MsgResult::No)
        .expectMessage(QStringLiteral("Delete Cancelled."));
    // A No to the delete question yields the "Delete Cancelled." notice and a false result, not an
    // exception, and both airports remain.
    EXPECT_FALSE(form->runRecordCommand([this] { form->nxTable1->deleteRecord(); }));
    EXPECT_EQ(dialogs.pendingCount(), 0);
    EXPECT_EQ(airportCount(), 2);
}

TEST_F(RecordEditorTest, TheFormIsItsFormVariableUntilDestroyedAndKeepsItsPosition)
{
    EXPECT_EQ(FormProbe, form.get());
    form->move(40, 30);
    form.reset();
    EXPECT_EQ(FormProbe, nullptr);
    // Moving the form and destroying it leaves a non-empty entry under Positions keyed by the
    // form's name.
    EXPECT_FALSE(IniFile->readString(QStringLiteral("Positions"), QStringLiteral("FormProbe")).isEmpty());
}

} // namespace
