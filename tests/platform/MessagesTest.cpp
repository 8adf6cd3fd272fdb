// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Messages.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace nalvor::ui {
namespace {

// Collects failure descriptions instead of failing the test, for cases that provoke them on purpose;
// puts the previous handler back afterwards.
class FailureCapture
{
public:
    // Installs a handler that appends each description to m_descriptions, and keeps the handler it
    // replaced. m_descriptions is declared before m_previous, so it already exists when the new
    // handler could first be called.
    FailureCapture()
        : m_previous(ScriptedDialogs::setFailureHandler(
              [this](const QString& description) { m_descriptions << description; }))
    {
    }
    // Puts the earlier handler back, so after this object is gone nothing refers to it any more.
    ~FailureCapture() { ScriptedDialogs::setFailureHandler(std::move(m_previous)); }
    // The installed handler holds this object's address, so a copy or an assignment would leave it
    // writing into the wrong object.
    FailureCapture(const FailureCapture&) = delete;
    FailureCapture& operator=(const FailureCapture&) = delete;

    // Descriptions in the order they were reported; empty if nothing failed.
    const QStringList& descriptions() const { return m_descriptions; }

private:
    QStringList m_descriptions;
    // The handler in place before construction; the destructor hands it back.
    std::function<void(const QString&)> m_previous;
};

// Sets or clears an environment variable for one test and restores it.
class EnvironmentOverride
{
public:
    // Saves the current value only if the variable is set, so m_saved stays empty for an unset
    // variable. Example: the variable is unset and value is "1"; the constructor sets it to "1"
    // and the destructor unsets it again.
    EnvironmentOverride(const char* name, std::optional<QByteArray> value) : m_name(name)
    {
        // qgetenv alone returns an empty array both for an unset variable and for one set to the
        // empty string; the check keeps the two apart.
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        apply(value);
    }
    // Restores the saved state: the old value if there was one, otherwise removes the variable.
    ~EnvironmentOverride() { apply(m_saved); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // An empty optional removes the variable; any value, even an empty array, sets it.
    void apply(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    // Only the pointer is kept, so the name must outlive this object; every use here passes a
    // string literal.
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

// Reduces the record of shown dialogs to their types, in the order they were shown, so a whole
// sequence can be compared with a single vector.
std::vector<ShownDialog::Type> shownTypes(const ScriptedDialogs& dialogs)
{
    std::vector<ShownDialog::Type> types;
    for (const ShownDialog& dialog : dialogs.shown())
        types.push_back(dialog.type);
    return types;
}

// Returns the first top-level QProgressDialog, or nullptr if there is none. Tests use it to tell
// whether a ProgressWindow actually put a real window on screen.
QProgressDialog* openProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
            return dialog;
    }
    return nullptr;
}

using Type = ShownDialog::Type;

// Follows whether a window is blocked by a modal one.
class BlockWatch : public QObject
{
public:
    // The last state reported by the blocking events; false until a modal window opens.
    bool blocked = false;

protected:
    // Qt sends WindowBlocked to a window when a modal window starts blocking it, and
    // WindowUnblocked when the block ends. Returning false lets each event still reach the watched
    // widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};

// Five expectations are used up in the order they were scripted. expectMessage matches when the
// shown text contains the fragment, so "Delete 3 flights" matches "Delete 3 flights from the
// logbook?". The scripted Yes and No become true and false from askYesNo.
TEST(ScriptedDialogsTest, AnswersFollowTheScriptInOrderAndEveryDialogIsRecorded)
{
    ScriptedDialogs dialogs;
    // Each expect call returns the script, so calls can be chained. The kind argument is optional;
    // the second and third expectations leave it out and match on text alone.
    dialogs.expectMessage(MsgKind::Confirmation, QStringLiteral("Delete 3 flights"), MsgResult::Yes)
        .expectMessage(QStringLiteral("Delete 3 flights"), MsgResult::No)
        .expectMessage(QStringLiteral("Save the changes"), MsgResult::Cancel)
        .expectFileDialog(QStringLiteral("/tmp/backup.nalz"))
        .expectMessage(MsgKind::Information, QStringLiteral("Backup written"));

    EXPECT_TRUE(askYesNo(QStringLiteral("Delete 3 flights from the logbook?")));
    EXPECT_FALSE(askYesNo(QStringLiteral("Delete 3 flights from the logbook?")));
    EXPECT_EQ(messageDlg(QStringLiteral("Save the changes to flight 12?"), MsgKind::Confirmation,
                         MsgButtons::YesNoCancel),
              MsgResult::Cancel);
    EXPECT_EQ(chooseSaveFile(QStringLiteral("Back up the logbook"), QStringLiteral("/tmp/logbook.nalz"),
                             QStringLiteral("Backups (*.nalz)")),
              QStringLiteral("/tmp/backup.nalz"));
    showInformation(QStringLiteral("Backup written to /tmp/backup.nalz."));

    // Zero pending shows that every expectation was used.
    EXPECT_EQ(dialogs.pendingCount(), 0);
    EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Message, Type::Message, Type::Message,
                                                      Type::SaveFile, Type::Message}));
    // A message box is recorded by its text, but a file dialog is recorded by its caption: the
    // fourth entry is the caption, not the scripted path.
    EXPECT_EQ(dialogs.shownTexts(), (QStringList{QStringLiteral("Delete 3 flights from the logbook?"),
                                                 QStringLiteral("Delete 3 flights from the logbook?"),
                                                 QStringLiteral("Save the changes to flight 12?"),
                                                 QStringLiteral("Back up the logbook"),
                                                 QStringLiteral("Backup written to /tmp/backup.nalz.")}));
    // The kind is recorded with each shown dialog.
    EXPECT_EQ(dialogs.shown().back().kind, MsgKind::Information);
}

// In every case the dialog must throw UnexpectedDialog, and the failure handler must receive
// exactly the description carried by the exception, once.
TEST(ScriptedDialogsTest, AnUnscriptedOrMismatchedDialogFailsAndStopsTheFlow)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptedDialogs&)> script;
        std::function<void()> show;
        QStringList quoted; // what the description must mention: the dialog and what was expected
    };
    // The fourth and fifth cases swap the dialog family: a folder dialog meets a scripted message,
    // and a message meets a scripted file dialog.
    const Case cases[] = {
        {"text does not contain the fragment",
         [](ScriptedDialogs& d) { d.expectMessage(QStringLiteral("Delete 3 flights"), MsgResult::Yes); },
         [] { askYesNo(QStringLiteral("Delete 4 flights?")); },
         {QStringLiteral("Delete 4 flights?"), QStringLiteral("Delete 3 flights")}},
        {"wrong kind",
         [](ScriptedDialogs& d) { d.expectMessage(MsgKind::Error, QStringLiteral("disk is full")); },
         [] { showWarning(QStringLiteral("The disk is full.")); },
         {QStringLiteral("warning"), QStringLiteral("The disk is full."), QStringLiteral("error")}},
        {"nothing left to expect",
         [](ScriptedDialogs&) {},
         [] { showError(QStringLiteral("Cannot open the logbook.")); },
         {QStringLiteral("Cannot open the logbook.")}},
        {"folder dialog where a message was scripted",
         [](ScriptedDialogs& d) { d.expectMessage(QStringLiteral("Export finished")); },
         [] { chooseFolder(QStringLiteral("Export to"), QStringLiteral("/tmp")); },
         {QStringLiteral("Export to"), QStringLiteral("Export finished")}},
        {"message where a file dialog was scripted",
         [](ScriptedDialogs& d) { d.expectFileDialog(QStringLiteral("/tmp/flights.csv")); },
         [] { showInformation(QStringLiteral("Export finished.")); },
         {QStringLiteral("Export finished."), QStringLiteral("/tmp/flights.csv")}},
        {"scripted answer is not a button of the box",
         [](ScriptedDialogs& d) { d.expectMessage(QStringLiteral("disk is full"), MsgResult::Yes); },
         [] { showWarning(QStringLiteral("The disk is full.")); },
         {QStringLiteral("The disk is full."), QStringLiteral("Yes")}},
    };

    // failures is created before dialogs and outlives it, so anything dialogs reports when it is
    // destroyed is also captured before the comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailureCapture failures;
        QString thrown;
        {
            // The inner block ends the script before the check, so any report its destructor makes
            // is already included.
            ScriptedDialogs dialogs;
            c.script(dialogs);
            try {
                c.show();
                // Reached only if show() returned normally instead of throwing.
                ADD_FAILURE() << "the dialog did not throw UnexpectedDialog";
            } catch (const UnexpectedDialog& error) {
                thrown = error.description();
            }
        }
        // Reported once: the mismatched expectation is used up, so the end of the script is quiet.
        EXPECT_EQ(failures.descriptions(), QStringList{thrown});
        // The description must name both sides of the mismatch. In the wrong-kind case that means
        // "warning" for the shown kind, "error" for the scripted kind, and the dialog text.
        for (const QString& quote : c.quoted)
            EXPECT_TRUE(thrown.contains(quote)) << thrown.toStdString() << "\nlacks: " << quote.toStdString();
    }
}

// One scripted path serves open, save and folder dialogs alike. An empty QString scripts a cancel
// and comes back as the empty result.
TEST(ScriptedDialogsTest, FileAndFolderDialogsReturnTheScriptedPathOrEmptyForCancel)
{
    struct Case
    {
        const char* name;
        std::function<QString()> choose;
        Type type;
        QString caption;
        QString path;
    };
    const Case cases[] = {
        {"open file",
         [] {
             return chooseOpenFile(QStringLiteral("Import flights"), QStringLiteral("/tmp"),
                                   QStringLiteral("CSV (*.csv)"));
         },
         Type::OpenFile, QStringLiteral("Import flights"), QStringLiteral("/tmp/flights.csv")},
        {"save file cancelled",
         [] {
             return chooseSaveFile(QStringLiteral("Export flights"), QStringLiteral("/tmp/out.csv"),
                                   QStringLiteral("CSV (*.csv)"));
         },
         Type::SaveFile, QStringLiteral("Export flights"), QString()},
        {"folder", [] { return chooseFolder(QStringLiteral("Backup folder"), QStringLiteral("/tmp")); },
         Type::Folder, QStringLiteral("Backup folder"), QStringLiteral("/tmp/backups")},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        // The expectation does not state which family of dialog it is for; the recorded type comes
        // from the function that was called.
        dialogs.expectFileDialog(c.path);
        EXPECT_EQ(c.choose(), c.path);
        // Only the caption is recorded as text, not the starting directory or the filter.
        EXPECT_EQ(shownTypes(dialogs), std::vector<Type>{c.type});
        EXPECT_EQ(dialogs.shownTexts(), QStringList{c.caption});
    }
}

// A scripted string is written into value and the call returns true. A scripted nullopt cancels
// the box and returns false.
TEST(ScriptedDialogsTest, InputBoxTakesTheScriptedTextOrIsCancelled)
{
    ScriptedDialogs dialogs;
    // The fragment is matched against the prompt "Please enter the range characters:", not against
    // the caption.
    dialogs.expectInput(QStringLiteral("range characters"), QStringLiteral("EG"))
        .expectInput(QStringLiteral("range characters"), std::nullopt);
    // The starting value differs from the scripted one, so the first call visibly overwrites it.
    QString value = QStringLiteral("LF");
    EXPECT_TRUE(
        inputText(QStringLiteral("Print"), QStringLiteral("Please enter the range characters:"), value));
    EXPECT_EQ(value, QStringLiteral("EG"));
    EXPECT_FALSE(
        inputText(QStringLiteral("Print"), QStringLiteral("Please enter the range characters:"), value));
    EXPECT_EQ(value, QStringLiteral("EG")); // a cancelled box changes nothing
    EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Input, Type::Input}));

    // failures is created after dialogs, so it is destroyed first. The mismatched expectation is
    // used up when it throws, so dialogs has nothing left to report when it is destroyed
    // afterwards.
    FailureCapture failures;
    dialogs.expectMessage(QStringLiteral("Saved"));
    EXPECT_THROW(inputText(QStringLiteral("Print"), QStringLiteral("Range:"), value), UnexpectedDialog);
    EXPECT_EQ(failures.descriptions().size(), 1);
}

// Real dialogs are shown here, for both the text box and the folder box, each once accepted and
// once cancelled.
TEST(MessagesTest, InputBoxesShowTheTextAndReturnWhatWasTyped)
{
    // Removes the variable for the length of this test; the headless test below shows that setting
    // it makes every dialog throw instead of opening.
    const EnvironmentOverride dialogsAllowed("NALVOR_NO_DIALOGS", std::nullopt);
    struct Case
    {
        const char* name;
        std::function<bool(const QString&, const QString&, QString&)> ask;
        bool browse; // a Browse button beside the edit
    };
    const Case cases[] = {
        {"text", [](const QString& c, const QString& p, QString& v) { return inputText(c, p, v); }, false},
        {"folder", [](const QString& c, const QString& p, QString& v) { return inputFolder(c, p, v); }, true},
    };
    for (const Case& c : cases) {
        // Each kind of box runs twice, once with the edit accepted and once cancelled.
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (accept ? ", accepted" : ", cancelled"));
            // A zero-delay timer fires from the event loop that the open box runs, so the lambda
            // sees the box while ask() is still waiting for it.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Print Airport Records"));
                QStringList labels;
                for (const QLabel* label : box->findChildren<QLabel*>())
                    labels << label->text();
                EXPECT_TRUE(labels.contains(QStringLiteral("Range:")))
                    << labels.join(QStringLiteral(", ")).toStdString();
                auto* edit = box->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->text(), QStringLiteral("EG"));
                // The folder box alone carries a push button with this object name.
                EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("BrowseButton")) != nullptr, c.browse);
                // The edit is changed in both passes, so the cancelled pass proves that a rejected
                // box leaves value at "EG" even though text was typed.
                edit->setText(QStringLiteral("LF"));
                accept ? box->accept() : box->reject();
            });
            QString value = QStringLiteral("EG");
            EXPECT_EQ(c.ask(QStringLiteral("Print Airport Records"), QStringLiteral("Range:"), value),
                      accept);
            EXPECT_EQ(value, accept ? QStringLiteral("LF") : QStringLiteral("EG"));
        }
    }
}

// An explicit title passed to messageDlg is recorded as given. Without one, the title is the
// application's name. For an input box the value field holds its starting text.
TEST(ScriptedDialogsTest, TitlesAndTheInputBoxesStartingTextAreRecorded)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Backup Cancelled."))
        .expectMessage(QStringLiteral("Backup Cancelled."))
        .expectInput(QStringLiteral("range characters"), std::nullopt)
        .expectInput(QStringLiteral("backup folder"), std::nullopt);
    messageDlg(QStringLiteral("Backup Cancelled."), MsgKind::Information, MsgButtons::Ok, nullptr,
               QStringLiteral("Nalvor Backup"));
    showInformation(QStringLiteral("Backup Cancelled."));
    QString range = QStringLiteral("EG");
    EXPECT_FALSE(inputText(QStringLiteral("Print Airport Records"),
                           QStringLiteral("Please enter the range characters:"), range));
    QString folder = QStringLiteral("/media/usb/NALVOR/2024-05-01");
    EXPECT_FALSE(inputFolder(QStringLiteral("Nalvor Backup"),
                             QStringLiteral("Please enter your backup folder:"), folder));

    // 4u is unsigned to match the type that size() returns.
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Nalvor Backup"));
    EXPECT_EQ(dialogs.shown()[1].title, QCoreApplication::applicationName());
    EXPECT_EQ(dialogs.shown()[2].title, QStringLiteral("Print Airport Records"));
    EXPECT_EQ(dialogs.shown()[2].value, QStringLiteral("EG"));
    EXPECT_EQ(dialogs.shown()[3].type, Type::Input);
    EXPECT_EQ(dialogs.shown()[3].title, QStringLiteral("Nalvor Backup"));
    EXPECT_EQ(dialogs.shown()[3].value, QStringLiteral("/media/usb/NALVOR/2024-05-01"));
}

// Under a script, a ProgressWindow opens no window and uses no expectation, but its title is still
// recorded as a Progress entry. setText, setMaximum and setValue add nothing to the record here.
TEST(ScriptedDialogsTest, ProgressWindowIsRecordedWithoutShowingOrTakingAnExpectation)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Import finished"));
    {
        ProgressWindow progress(QStringLiteral("Importing flights"), QStringLiteral("Reading the file"), 10);
        progress.setText(QStringLiteral("Checking flight 4"));
        progress.setMaximum(20);
        progress.setValue(20);
        // No real QProgressDialog exists while the script is active.
        EXPECT_EQ(openProgressDialog(), nullptr);
        // The message expectation is still waiting; the progress window did not take it.
        EXPECT_EQ(dialogs.pendingCount(), 1);
    }
    showInformation(QStringLiteral("Import finished: 20 flights."));

    EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Progress, Type::Message}));
    EXPECT_EQ(dialogs.shownTexts(), (QStringList{QStringLiteral("Importing flights"),
                                                 QStringLiteral("Import finished: 20 flights.")}));
}

// Expectations that were never used are reported once, in a single description when the script is
// destroyed, and the used one is left out of it.
TEST(ScriptedDialogsTest, ExpectationsNeverConsumedAreReportedAtTheEnd)
{
    // Created before dialogs, so it is still installed when dialogs is destroyed and makes its
    // report.
    FailureCapture failures;
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Backup written"))
            .expectMessage(MsgKind::Warning, QStringLiteral("Licence expires"))
            .expectFileDialog(QStringLiteral("/tmp/flights.csv"));
        showInformation(QStringLiteral("Backup written."));
        EXPECT_EQ(dialogs.pendingCount(), 2);
        // Nothing is reported while the script is still alive; the leftovers surface only at its
        // end.
        EXPECT_TRUE(failures.descriptions().isEmpty());
    }
    ASSERT_EQ(failures.descriptions().size(), 1);
    const QString& report = failures.descriptions().front();
    EXPECT_TRUE(report.contains(QStringLiteral("Licence expires"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("/tmp/flights.csv"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Backup written"))) << report.toStdString();
}

// Only one script may be active at a time. The refused second one does not disturb the first,
// which still takes the next dialog.
TEST(ScriptedDialogsTest, ASecondScriptIsRefusedWhileOneIsActive)
{
    ScriptedDialogs first;
    // The declaration alone is the statement under test: constructing the second script throws
    // std::logic_error.
    EXPECT_THROW(ScriptedDialogs second, std::logic_error);
    first.expectMessage(QStringLiteral("still scripted"));
    showInformation(QStringLiteral("This is still scripted."));
    EXPECT_EQ(first.pendingCount(), 0);
}

// On the offscreen platform no one can click. With the variable set to "1", every dialog function
// throws UnexpectedDialog and reports once, instead of waiting in a modal loop.
TEST(MessagesTest, HeadlessRunFailsInsteadOfWaitingForAClick)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"))
        << "the test main selects the offscreen platform";
    const EnvironmentOverride noDialogs("NALVOR_NO_DIALOGS", QByteArray("1"));
    const std::function<void()> dialogs[] = {
        [] { showError(QStringLiteral("Cannot open the logbook.")); },
        [] { askYesNo(QStringLiteral("Delete the flight?")); },
        [] { chooseOpenFile(QStringLiteral("Import flights"), QStringLiteral("/tmp"), QString()); },
        [] { chooseSaveFile(QStringLiteral("Export flights"), QStringLiteral("/tmp/out.csv"), QString()); },
        [] { chooseFolder(QStringLiteral("Backup folder"), QStringLiteral("/tmp")); },
        [] {
            QString folder = QStringLiteral("/tmp");
            inputFolder(QStringLiteral("Nalvor Backup"), QStringLiteral("Please enter your backup folder:"),
                        folder);
        },
    };

    FailureCapture failures;
    for (const auto& show : dialogs)
        EXPECT_THROW(show(), UnexpectedDialog);
    // One report per dialog function. qsizetype matches the type of QStringList::size().
    EXPECT_EQ(failures.descriptions().size(), qsizetype(std::size(dialogs)));
    EXPECT_TRUE(failures.descriptions().front().contains(QStringLiteral("Cannot open the logbook.")));
}

// Checks the mapping onto QMessageBox: Error shows the Critical icon and Confirmation shows
// Question. Closing the box without pressing a button gives Ok for an Ok box, No for YesNo and
// Cancel for YesNoCancel.
TEST(MessagesTest, MessageBoxShowsTheKindAndButtonsAndReturnsThePressedButton)
{
    const EnvironmentOverride dialogsAllowed("NALVOR_NO_DIALOGS", std::nullopt);
    struct Case
    {
        MsgKind kind;
        MsgButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons offered;
        QMessageBox::StandardButton press; // NoButton: the pilot closes the box
        MsgResult result;
        QString title = {}; // none: the application's name
    };
    const Case cases[] = {
        {MsgKind::Warning, MsgButtons::Ok, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
         MsgResult::Ok},
        {MsgKind::Information, MsgButtons::Ok, QMessageBox::Information, QMessageBox::Ok,
         QMessageBox::NoButton, MsgResult::Ok},
        {MsgKind::Error, MsgButtons::OkCancel, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel, MsgResult::Cancel},
        {MsgKind::Confirmation, MsgButtons::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, MsgResult::Yes},
        {MsgKind::Confirmation, MsgButtons::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::NoButton, MsgResult::No},
        {MsgKind::Confirmation, MsgButtons::YesNoCancel, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, MsgResult::No},
        {MsgKind::Confirmation, MsgButtons::YesNoCancel, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton, MsgResult::Cancel},
        {MsgKind::Information, MsgButtons::Ok, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         MsgResult::Ok, QStringLiteral("Nalvor Backup")},
    };
    // The angle brackets would be read as a tag in rich text; the box must show them literally, in
    // plain-text format.
    const QString text = QStringLiteral("Flight <12> has no arrival time.");

    for (const Case& c : cases) {
        // The enum class values are cast to int so the trace message can print them.
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(c.kind) << ", buttons " << int(c.buttons) << ", press " << c.press);
        // Stays false if messageDlg returned without ever running a modal loop, which the check
        // after the call would catch.
        bool answered = false;
        // Runs inside the box's own event loop, where a pilot's click would arrive.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), c.title.isEmpty() ? QCoreApplication::applicationName() : c.title);
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), c.offered);
            answered = true;
            // close() stands for the pilot closing the window rather than clicking a button.
            if (c.press == QMessageBox::NoButton)
                box->close();
            else
                box->button(c.press)->click();
        });
        // An empty title selects the application's name, as the check on the window title above
        // expects.
        EXPECT_EQ(messageDlg(text, c.kind, c.buttons, nullptr, c.title), c.result);
        EXPECT_TRUE(answered);
    }
}

// Without a Cancel button the real window shows at once, is non-modal and has no buttons. Each
// update lets pending events run, and destroying the ProgressWindow removes the dialog.
TEST(MessagesTest, ProgressWindowAppearsAtOnceWithoutBlockingAndLetsQueuedEventsRun)
{
    // QPointer becomes null when the dialog is destroyed, which is how the final check proves the
    // ProgressWindow removed it.
    QPointer<QProgressDialog> window;
    {
        ProgressWindow progress(QStringLiteral("Rebuilding totals"), QStringLiteral("Reading flights"), 100);
        window = openProgressDialog();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowModality(), Qt::NonModal);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Rebuilding totals"));
        EXPECT_TRUE(window->findChildren<QPushButton*>().isEmpty());

        const std::function<void()> updates[] = {
            [&] { progress.setValue(100); },
            [&] { progress.setText(QStringLiteral("Writing totals")); },
        };
        for (const auto& update : updates) {
            bool ran = false;
            // A queued call runs only when the event queue is processed. ran being true right
            // after update() shows that the update processed pending events.
            QMetaObject::invokeMethod(
                qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
            update();
            EXPECT_TRUE(ran);
        }
        // Reaching the maximum does not close the window: the operation closes it when it is done.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->value(), 100);
        EXPECT_EQ(window->labelText(), QStringLiteral("Writing totals"));
    }
    EXPECT_FALSE(window);
}

// With Cancel the window blocks the program's other windows. Esc or Cancel only sets cancelled();
// finish() then shows the outcome and waits in a modal loop until OK is clicked, after which the
// window is gone and other is unblocked.
TEST(MessagesTest, CancelAsksTheOperationToStopAndTheOutcomeWaitsForOk)
{
    // Another window of the program: while the operation runs, it must take no click that could
    // start anything (a second job, or a dialog whose modal loop is still running).
    QWidget other;
    // Installed before show() so no blocking event is missed.
    BlockWatch watch;
    other.installEventFilter(&watch);
    other.show();

    QPointer<QProgressDialog> window;
    {
        ProgressWindow progress(QStringLiteral("Nalvor Print Status"), QStringLiteral("Generating Page 1"), 0,
                                nullptr, ProgressWindow::Buttons::Cancel);
        window = openProgressDialog();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        // The progress window blocks other even though the earlier window without a Cancel button
        // was non-modal.
        EXPECT_TRUE(watch.blocked);

        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("Cancel"));
        // Nothing has been asked yet, so the flag is still false.
        EXPECT_FALSE(progress.cancelled());
        // Cancel, or Esc, asks; the window stays to show how the operation ended.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(progress.cancelled());
        EXPECT_TRUE(window->isVisible());
        buttons[0]->click();
        EXPECT_TRUE(progress.cancelled());
        EXPECT_TRUE(window->isVisible());

        // Proves that finish() ran a loop in which the timer could fire, rather than returning at
        // once.
        bool answered = false;
        // Runs inside the wait for OK, where the pilot's click would arrive.
        QTimer::singleShot(0, [&] {
            // During finish() the progress window itself is the active modal widget, and its one
            // button now reads OK.
            EXPECT_EQ(QApplication::activeModalWidget(), window.data());
            EXPECT_EQ(window->labelText(), QStringLiteral("Printing Cancelled!"));
            EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
            answered = true;
            buttons[0]->click();
        });
        // Returns only after OK is clicked; by then the dialog has been destroyed, so window is
        // null.
        progress.finish(QStringLiteral("Printing Cancelled!"));
        EXPECT_TRUE(answered);
        EXPECT_FALSE(window);
    }
    // The block ends once the ProgressWindow is destroyed.
    EXPECT_FALSE(watch.blocked);
}

// expectProgressCancel matches the first setText whose text contains "Page 2" and turns
// cancelled() on at that point. expectProgressOk then takes the outcome passed to finish(). The
// title, the matched text and the outcome are each recorded as a Progress entry.
TEST(ScriptedDialogsTest, TheCancelAndTheOkOfAProgressWindowAreScripted)
{
    {
        ScriptedDialogs dialogs;
        dialogs.expectProgressCancel(QStringLiteral("Page 2")).expectProgressOk(QStringLiteral("Cancelled"));
        ProgressWindow progress(QStringLiteral("Nalvor Print Status"), QString(), 0, nullptr,
                                ProgressWindow::Buttons::Cancel);
        progress.setText(QStringLiteral("Generating Page 1"));
        // "Generating Page 1" does not contain "Page 2", so the cancel is not taken yet.
        EXPECT_FALSE(progress.cancelled());
        progress.setText(QStringLiteral("Generating Page 2"));
        EXPECT_TRUE(progress.cancelled());
        progress.finish(QStringLiteral("Printing Cancelled!"));
        // Even finish() opens no real window under a script.
        EXPECT_EQ(openProgressDialog(), nullptr);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Progress, Type::Progress, Type::Progress}));
        EXPECT_EQ(dialogs.shownTexts(),
                  (QStringList{QStringLiteral("Nalvor Print Status"), QStringLiteral("Generating Page 2"),
                               QStringLiteral("Printing Cancelled!")}));
    }
    // An outcome nobody scripted the OK for fails like any unexpected dialog.
    FailureCapture failures;
    // Declared after failures, so the script and the progress window are destroyed before the
    // capture is removed.
    ScriptedDialogs dialogs;
    ProgressWindow progress(QStringLiteral("Nalvor Print Status"), QString(), 0, nullptr,
                            ProgressWindow::Buttons::Cancel);
    // No expectProgressOk was scripted, so the outcome's OK wait throws like any other unexpected
    // dialog.
    EXPECT_THROW(progress.finish(QStringLiteral("Printing Completed!")), UnexpectedDialog);
    // Exactly one description has been reported at the point of the throw.
    EXPECT_EQ(failures.descriptions().size(), 1);
}

} // namespace
} // namespace nalvor::ui
