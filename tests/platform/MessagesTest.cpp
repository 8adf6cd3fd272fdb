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

using namespace Qt::StringLiterals;

namespace nalvor::ui {
namespace {

// Collects failure descriptions instead of failing the test, for cases that provoke them on purpose;
// puts the previous handler back afterwards.
class FailureCapture
{
public:
    FailureCapture()
        : m_previous(ScriptedDialogs::setFailureHandler(
              [this](const QString& description) { m_descriptions << description; }))
    {
    }
    ~FailureCapture() { ScriptedDialogs::setFailureHandler(std::move(m_previous)); }
    FailureCapture(const FailureCapture&) = delete;
    FailureCapture& operator=(const FailureCapture&) = delete;

    const QStringList& descriptions() const { return m_descriptions; }

private:
    QStringList m_descriptions;
    std::function<void(const QString&)> m_previous;
};

// Sets or clears an environment variable for one test and restores it.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        apply(value);
    }
    ~EnvironmentOverride() { apply(m_saved); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void apply(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char* m_name;
    std::optional<QByteArray> m_saved;
};

std::vector<ShownDialog::Type> shownTypes(const ScriptedDialogs& dialogs)
{
    std::vector<ShownDialog::Type> types;
    for (const ShownDialog& dialog : dialogs.shown())
        types.push_back(dialog.type);
    return types;
}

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
    bool blocked = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};

TEST(ScriptedDialogsTest, AnswersFollowTheScriptInOrderAndEveryDialogIsRecorded)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Confirmation, u"Delete 3 flights"_s, MsgResult::Yes)
        .expectMessage(u"Delete 3 flights"_s, MsgResult::No)
        .expectMessage(u"Save the changes"_s, MsgResult::Cancel)
        .expectFileDialog(u"/tmp/backup.nalz"_s)
        .expectMessage(MsgKind::Information, u"Backup written"_s);

    EXPECT_TRUE(askYesNo(u"Delete 3 flights from the logbook?"_s));
    EXPECT_FALSE(askYesNo(u"Delete 3 flights from the logbook?"_s));
    EXPECT_EQ(messageDlg(u"Save the changes to flight 12?"_s, MsgKind::Confirmation, MsgButtons::YesNoCancel),
              MsgResult::Cancel);
    EXPECT_EQ(chooseSaveFile(u"Back up the logbook"_s, u"/tmp/logbook.nalz"_s, u"Backups (*.nalz)"_s),
              u"/tmp/backup.nalz"_s);
    showInformation(u"Backup written to /tmp/backup.nalz."_s);

    EXPECT_EQ(dialogs.pendingCount(), 0);
    EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Message, Type::Message, Type::Message,
                                                      Type::SaveFile, Type::Message}));
    EXPECT_EQ(dialogs.shownTexts(),
              (QStringList{u"Delete 3 flights from the logbook?"_s, u"Delete 3 flights from the logbook?"_s,
                           u"Save the changes to flight 12?"_s, u"Back up the logbook"_s,
                           u"Backup written to /tmp/backup.nalz."_s}));
    EXPECT_EQ(dialogs.shown().back().kind, MsgKind::Information);
}

TEST(ScriptedDialogsTest, AnUnscriptedOrMismatchedDialogFailsAndStopsTheFlow)
{
    struct Case
    {
        const char* name;
        std::function<void(ScriptedDialogs&)> script;
        std::function<void()> show;
        QStringList quoted; // what the description must mention: the dialog and what was expected
    };
    const Case cases[] = {
        {"text does not contain the fragment",
         [](ScriptedDialogs& d) { d.expectMessage(u"Delete 3 flights"_s, MsgResult::Yes); },
         [] { askYesNo(u"Delete 4 flights?"_s); },
         {u"Delete 4 flights?"_s, u"Delete 3 flights"_s}},
        {"wrong kind",
         [](ScriptedDialogs& d) { d.expectMessage(MsgKind::Error, u"disk is full"_s); },
         [] { showWarning(u"The disk is full."_s); },
         {u"warning"_s, u"The disk is full."_s, u"error"_s}},
        {"nothing left to expect",
         [](ScriptedDialogs&) {},
         [] { showError(u"Cannot open the logbook."_s); },
         {u"Cannot open the logbook."_s}},
        {"folder dialog where a message was scripted",
         [](ScriptedDialogs& d) { d.expectMessage(u"Export finished"_s); },
         [] { chooseFolder(u"Export to"_s, u"/tmp"_s); },
         {u"Export to"_s, u"Export finished"_s}},
        {"message where a file dialog was scripted",
         [](ScriptedDialogs& d) { d.expectFileDialog(u"/tmp/flights.csv"_s); },
         [] { showInformation(u"Export finished."_s); },
         {u"Export finished."_s, u"/tmp/flights.csv"_s}},
        {"scripted answer is not a button of the box",
         [](ScriptedDialogs& d) { d.expectMessage(u"disk is full"_s, MsgResult::Yes); },
         [] { showWarning(u"The disk is full."_s); },
         {u"The disk is full."_s, u"Yes"_s}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailureCapture failures;
        QString thrown;
        {
            ScriptedDialogs dialogs;
            c.script(dialogs);
            try {
                c.show();
                ADD_FAILURE() << "the dialog did not throw UnexpectedDialog";
            } catch (const UnexpectedDialog& error) {
                thrown = error.description();
            }
        }
        // Reported once: the mismatched expectation is used up, so the end of the script is quiet.
        EXPECT_EQ(failures.descriptions(), QStringList{thrown});
        for (const QString& quote : c.quoted)
            EXPECT_TRUE(thrown.contains(quote)) << thrown.toStdString() << "\nlacks: " << quote.toStdString();
    }
}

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
        {"open file", [] { return chooseOpenFile(u"Import flights"_s, u"/tmp"_s, u"CSV (*.csv)"_s); },
         Type::OpenFile, u"Import flights"_s, u"/tmp/flights.csv"_s},
        {"save file cancelled",
         [] { return chooseSaveFile(u"Export flights"_s, u"/tmp/out.csv"_s, u"CSV (*.csv)"_s); },
         Type::SaveFile, u"Export flights"_s, QString()},
        {"folder", [] { return chooseFolder(u"Backup folder"_s, u"/tmp"_s); }, Type::Folder,
         u"Backup folder"_s, u"/tmp/backups"_s},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        dialogs.expectFileDialog(c.path);
        EXPECT_EQ(c.choose(), c.path);
        EXPECT_EQ(shownTypes(dialogs), std::vector<Type>{c.type});
        EXPECT_EQ(dialogs.shownTexts(), QStringList{c.caption});
    }
}

TEST(ScriptedDialogsTest, InputBoxTakesTheScriptedTextOrIsCancelled)
{
    ScriptedDialogs dialogs;
    dialogs.expectInput(u"range characters"_s, u"EG"_s).expectInput(u"range characters"_s, std::nullopt);
    QString value = u"LF"_s;
    EXPECT_TRUE(inputText(u"Print"_s, u"Please enter the range characters:"_s, value));
    EXPECT_EQ(value, u"EG"_s);
    EXPECT_FALSE(inputText(u"Print"_s, u"Please enter the range characters:"_s, value));
    EXPECT_EQ(value, u"EG"_s); // a cancelled box changes nothing
    EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Input, Type::Input}));

    FailureCapture failures;
    dialogs.expectMessage(u"Saved"_s);
    EXPECT_THROW(inputText(u"Print"_s, u"Range:"_s, value), UnexpectedDialog);
    EXPECT_EQ(failures.descriptions().size(), 1);
}

TEST(MessagesTest, InputBoxesShowTheTextAndReturnWhatWasTyped)
{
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
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (accept ? ", accepted" : ", cancelled"));
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), u"Print Airport Records"_s);
                QStringList labels;
                for (const QLabel* label : box->findChildren<QLabel*>())
                    labels << label->text();
                EXPECT_TRUE(labels.contains(u"Range:"_s)) << labels.join(u", "_s).toStdString();
                auto* edit = box->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->text(), u"EG"_s);
                EXPECT_EQ(box->findChild<QPushButton*>(u"BrowseButton"_s) != nullptr, c.browse);
                edit->setText(u"LF"_s);
                accept ? box->accept() : box->reject();
            });
            QString value = u"EG"_s;
            EXPECT_EQ(c.ask(u"Print Airport Records"_s, u"Range:"_s, value), accept);
            EXPECT_EQ(value, accept ? u"LF"_s : u"EG"_s);
        }
    }
}

TEST(ScriptedDialogsTest, TitlesAndTheInputBoxesStartingTextAreRecorded)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(u"Backup Cancelled."_s)
        .expectMessage(u"Backup Cancelled."_s)
        .expectInput(u"range characters"_s, std::nullopt)
        .expectInput(u"backup folder"_s, std::nullopt);
    messageDlg(u"Backup Cancelled."_s, MsgKind::Information, MsgButtons::Ok, nullptr, u"Nalvor Backup"_s);
    showInformation(u"Backup Cancelled."_s);
    QString range = u"EG"_s;
    EXPECT_FALSE(inputText(u"Print Airport Records"_s, u"Please enter the range characters:"_s, range));
    QString folder = u"/media/usb/NALVOR/2024-05-01"_s;
    EXPECT_FALSE(inputFolder(u"Nalvor Backup"_s, u"Please enter your backup folder:"_s, folder));

    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[0].title, u"Nalvor Backup"_s);
    EXPECT_EQ(dialogs.shown()[1].title, QCoreApplication::applicationName());
    EXPECT_EQ(dialogs.shown()[2].title, u"Print Airport Records"_s);
    EXPECT_EQ(dialogs.shown()[2].value, u"EG"_s);
    EXPECT_EQ(dialogs.shown()[3].type, Type::Input);
    EXPECT_EQ(dialogs.shown()[3].title, u"Nalvor Backup"_s);
    EXPECT_EQ(dialogs.shown()[3].value, u"/media/usb/NALVOR/2024-05-01"_s);
}

TEST(ScriptedDialogsTest, ProgressWindowIsRecordedWithoutShowingOrTakingAnExpectation)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(u"Import finished"_s);
    {
        ProgressWindow progress(u"Importing flights"_s, u"Reading the file"_s, 10);
        progress.setText(u"Checking flight 4"_s);
        progress.setMaximum(20);
        progress.setValue(20);
        EXPECT_EQ(openProgressDialog(), nullptr);
        EXPECT_EQ(dialogs.pendingCount(), 1);
    }
    showInformation(u"Import finished: 20 flights."_s);

    EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Progress, Type::Message}));
    EXPECT_EQ(dialogs.shownTexts(), (QStringList{u"Importing flights"_s, u"Import finished: 20 flights."_s}));
}

TEST(ScriptedDialogsTest, ExpectationsNeverConsumedAreReportedAtTheEnd)
{
    FailureCapture failures;
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(u"Backup written"_s)
            .expectMessage(MsgKind::Warning, u"Licence expires"_s)
            .expectFileDialog(u"/tmp/flights.csv"_s);
        showInformation(u"Backup written."_s);
        EXPECT_EQ(dialogs.pendingCount(), 2);
        EXPECT_TRUE(failures.descriptions().isEmpty());
    }
    ASSERT_EQ(failures.descriptions().size(), 1);
    const QString& report = failures.descriptions().front();
    EXPECT_TRUE(report.contains(u"Licence expires"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"/tmp/flights.csv"_s)) << report.toStdString();
    EXPECT_FALSE(report.contains(u"Backup written"_s)) << report.toStdString();
}

TEST(ScriptedDialogsTest, ASecondScriptIsRefusedWhileOneIsActive)
{
    ScriptedDialogs first;
    EXPECT_THROW(ScriptedDialogs second, std::logic_error);
    first.expectMessage(u"still scripted"_s);
    showInformation(u"This is still scripted."_s);
    EXPECT_EQ(first.pendingCount(), 0);
}

TEST(MessagesTest, HeadlessRunFailsInsteadOfWaitingForAClick)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"offscreen"_s)
        << "the test main selects the offscreen platform";
    const EnvironmentOverride noDialogs("NALVOR_NO_DIALOGS", QByteArray("1"));
    const std::function<void()> dialogs[] = {
        [] { showError(u"Cannot open the logbook."_s); },
        [] { askYesNo(u"Delete the flight?"_s); },
        [] { chooseOpenFile(u"Import flights"_s, u"/tmp"_s, QString()); },
        [] { chooseSaveFile(u"Export flights"_s, u"/tmp/out.csv"_s, QString()); },
        [] { chooseFolder(u"Backup folder"_s, u"/tmp"_s); },
        [] {
            QString folder = u"/tmp"_s;
            inputFolder(u"Nalvor Backup"_s, u"Please enter your backup folder:"_s, folder);
        },
    };

    FailureCapture failures;
    for (const auto& show : dialogs)
        EXPECT_THROW(show(), UnexpectedDialog);
    EXPECT_EQ(failures.descriptions().size(), qsizetype(std::size(dialogs)));
    EXPECT_TRUE(failures.descriptions().front().contains(u"Cannot open the logbook."_s));
}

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
         MsgResult::Ok, u"Nalvor Backup"_s},
    };
    const QString text = u"Flight <12> has no arrival time."_s;

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(c.kind) << ", buttons " << int(c.buttons) << ", press " << c.press);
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
            if (c.press == QMessageBox::NoButton)
                box->close();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(messageDlg(text, c.kind, c.buttons, nullptr, c.title), c.result);
        EXPECT_TRUE(answered);
    }
}

TEST(MessagesTest, ProgressWindowAppearsAtOnceWithoutBlockingAndLetsQueuedEventsRun)
{
    QPointer<QProgressDialog> window;
    {
        ProgressWindow progress(u"Rebuilding totals"_s, u"Reading flights"_s, 100);
        window = openProgressDialog();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowModality(), Qt::NonModal);
        EXPECT_EQ(window->windowTitle(), u"Rebuilding totals"_s);
        EXPECT_TRUE(window->findChildren<QPushButton*>().isEmpty());

        const std::function<void()> updates[] = {
            [&] { progress.setValue(100); },
            [&] { progress.setText(u"Writing totals"_s); },
        };
        for (const auto& update : updates) {
            bool ran = false;
            QMetaObject::invokeMethod(
                qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
            update();
            EXPECT_TRUE(ran);
        }
        // Reaching the maximum does not close the window: the operation closes it when it is done.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->value(), 100);
        EXPECT_EQ(window->labelText(), u"Writing totals"_s);
    }
    EXPECT_FALSE(window);
}

TEST(MessagesTest, CancelAsksTheOperationToStopAndTheOutcomeWaitsForOk)
{
    // Another window of the program: while the operation runs, it must take no click that could
    // start anything (a second job, or a dialog whose modal loop is still running).
    QWidget other;
    BlockWatch watch;
    other.installEventFilter(&watch);
    other.show();

    QPointer<QProgressDialog> window;
    {
        ProgressWindow progress(u"Nalvor Print Status"_s, u"Generating Page 1"_s, 0, nullptr,
                                ProgressWindow::Buttons::Cancel);
        window = openProgressDialog();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(watch.blocked);

        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), u"Cancel"_s);
        EXPECT_FALSE(progress.cancelled());
        // Cancel, or Esc, asks; the window stays to show how the operation ended.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(progress.cancelled());
        EXPECT_TRUE(window->isVisible());
        buttons[0]->click();
        EXPECT_TRUE(progress.cancelled());
        EXPECT_TRUE(window->isVisible());

        bool answered = false;
        // Runs inside the wait for OK, where the pilot's click would arrive.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), window.data());
            EXPECT_EQ(window->labelText(), u"Printing Cancelled!"_s);
            EXPECT_EQ(buttons[0]->text(), u"OK"_s);
            answered = true;
            buttons[0]->click();
        });
        progress.finish(u"Printing Cancelled!"_s);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(window);
    }
    EXPECT_FALSE(watch.blocked);
}

TEST(ScriptedDialogsTest, TheCancelAndTheOkOfAProgressWindowAreScripted)
{
    {
        ScriptedDialogs dialogs;
        dialogs.expectProgressCancel(u"Page 2"_s).expectProgressOk(u"Cancelled"_s);
        ProgressWindow progress(u"Nalvor Print Status"_s, QString(), 0, nullptr,
                                ProgressWindow::Buttons::Cancel);
        progress.setText(u"Generating Page 1"_s);
        EXPECT_FALSE(progress.cancelled());
        progress.setText(u"Generating Page 2"_s);
        EXPECT_TRUE(progress.cancelled());
        progress.finish(u"Printing Cancelled!"_s);
        EXPECT_EQ(openProgressDialog(), nullptr);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(shownTypes(dialogs), (std::vector<Type>{Type::Progress, Type::Progress, Type::Progress}));
        EXPECT_EQ(dialogs.shownTexts(),
                  (QStringList{u"Nalvor Print Status"_s, u"Generating Page 2"_s, u"Printing Cancelled!"_s}));
    }
    // An outcome nobody scripted the OK for fails like any unexpected dialog.
    FailureCapture failures;
    ScriptedDialogs dialogs;
    ProgressWindow progress(u"Nalvor Print Status"_s, QString(), 0, nullptr, ProgressWindow::Buttons::Cancel);
    EXPECT_THROW(progress.finish(u"Printing Completed!"_s), UnexpectedDialog);
    EXPECT_EQ(failures.descriptions().size(), 1);
}

} // namespace
} // namespace nalvor::ui
