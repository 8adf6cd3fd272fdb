// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one path for every message box, question, progress window and file or folder dialog.
//
// Forms never construct QMessageBox, QProgressDialog or QFileDialog themselves: they call these
// functions. Tests switch the layer into scripted mode (ScriptedDialogs below): every dialog then
// takes the next scripted answer instead of opening, and a dialog nobody scripted fails the test at
// once instead of hanging it. Outside scripted mode, a process without a QApplication, or one on the
// offscreen platform with NALVOR_NO_DIALOGS set, fails the same way rather than wait for a click
// nobody can give.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QPrinter;
class QWidget;

namespace nalvor::ui {

enum class MsgKind
{
    Warning,
    Error,
    Information,
    Confirmation
};

enum class MsgButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};

enum class MsgResult
{
    Ok,
    Cancel,
    Yes,
    No
};

// A question the pilot declined ends the action quietly: the application's exception handler
// recognises this type and shows nothing.
class SilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "action abandoned"; }
};

// Thrown in scripted mode when a dialog appears that the test did not script.
class UnexpectedDialog : public std::exception
{
public:
    explicit UnexpectedDialog(QString description);
    const char* what() const noexcept override;
    const QString& description() const { return m_description; }

private:
    QString m_description;
    std::string m_what;
};

// Shows a message box of the given kind with the given buttons and returns the button pressed.
// Closing the box without a button counts as Cancel (or No when there is no Cancel button, Ok for Ok).
// The box is titled with title, or with the application's name when title is empty.
MsgResult messageDlg(const QString& text, MsgKind kind, MsgButtons buttons, QWidget* parent = nullptr,
                     const QString& title = {});

// Shorthands for the common cases.
void showWarning(const QString& text, QWidget* parent = nullptr);
void showError(const QString& text, QWidget* parent = nullptr);
void showInformation(const QString& text, QWidget* parent = nullptr);
bool askYesNo(const QString& text, QWidget* parent = nullptr); // a confirmation with Yes and No

// File and folder choices; an empty result means the pilot cancelled. The file types of a filter
// ("Nalvor Snapshot Files (*.ndr)") match names without regard to case, as "OLD.NDR".
QString chooseOpenFile(const QString& caption, const QString& folder, const QString& filter,
                       QWidget* parent = nullptr);
QString chooseSaveFile(const QString& caption, const QString& suggestedPath, const QString& filter,
                       QWidget* parent = nullptr);
QString chooseFolder(const QString& caption, const QString& folder, QWidget* parent = nullptr);

// The platform's printer dialog on printer (printer, copies, collate, duplex, page range); false when
// the pilot cancelled.
bool choosePrinter(QPrinter& printer, const QString& caption, QWidget* parent = nullptr);

// An input box: caption, prompt and an edit that starts with value. True with value set to what the
// pilot typed when the pilot pressed OK; false (value untouched) when the pilot cancelled.
bool inputText(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);
// The same for a folder, which need not exist yet: a Browse button beside the edit picks an existing
// one. Scripted like inputText, or as the form "FolderInput" when a script expects that form next.
bool inputFolder(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);

// Shows a form modally and returns its result (QDialog::Accepted or Rejected). In scripted mode the
// form is not shown: the next expectation must name it (its objectName), may act on it as the pilot
// would, and gives the result.
int execModal(QDialog& form);

// A progress window that does not block: the long operation behind it calls setText/setValue and
// the window lets queued window messages run on each update. A plain window has no buttons. A
// window with Cancel is modal to the application while it runs, so no other window takes a click
// (and no second operation starts) meanwhile; Cancel only asks: the operation polls cancelled()
// after its updates and stops at the next point it chooses.
class ProgressWindow
{
public:
    enum class Buttons
    {
        None,
        Cancel
    };

    ProgressWindow(const QString& caption, const QString& text, int maximum, QWidget* parent = nullptr,
                   Buttons buttons = Buttons::None);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void setText(const QString& text);
    void setValue(int value);
    void setMaximum(int maximum);
    void close();
    // Whether the pilot pressed Cancel (closing the window or Esc count the same).
    bool cancelled() const;
    // The operation is over and the pilot should see how it ended: the window shows text with an
    // OK button and waits, modally, until the pilot presses it; then it closes. In scripted mode it
    // takes the next expectation, which expectProgressOk must have scripted.
    void finish(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// What scripted mode recorded of one dialog.
struct ShownDialog
{
    enum class Type
    {
        Message,
        OpenFile,
        SaveFile,
        Folder,
        Progress,
        Form,
        Printer,
        Input
    };
    Type type = Type::Message;
    MsgKind kind = MsgKind::Information;
    QString text;        // message text, the prompt of an input box, or the caption of another dialog
    QString title = {};  // the window title of a message or input box
    QString value = {};  // the text an input box starts with
    QString filter = {}; // the file types a file dialog offers
};

// Scripted mode for tests. While an instance lives, no real dialog opens: each message box takes the
// next expected answer, each file or folder dialog the next scripted path. Expectations are consumed
// in order, a mismatched one too; a message box whose text does not contain the expected fragment,
// whose kind differs, whose buttons do not include the scripted answer, or a dialog when none is
// expected, calls the failure handler and then throws UnexpectedDialog. Expectations still unconsumed
// when the instance is destroyed are reported to the failure handler. Progress windows open nowhere
// and are only recorded; the Cancel of one and the OK that ends a finished one are scripted. Only one
// instance may exist at a time; a second one throws std::logic_error.
class ScriptedDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next message box must contain textFragment (and be of that kind); it answers with answer.
    ScriptedDialogs& expectMessage(const QString& textFragment, MsgResult answer = MsgResult::Ok);
    ScriptedDialogs& expectMessage(MsgKind kind, const QString& textFragment,
                                   MsgResult answer = MsgResult::Ok);
    // The next file or folder dialog returns path (empty = cancelled).
    ScriptedDialogs& expectFileDialog(const QString& path);
    // The next printer dialog is accepted (unchanged) or cancelled.
    ScriptedDialogs& expectPrinterDialog(bool accept);
    // The next printer dialog is accepted after choose made the pilot's choices on its printer.
    ScriptedDialogs& expectPrinterChoices(std::function<void(QPrinter&)> choose);
    // The next dialog must be an input box whose prompt contains promptFragment; the pilot types
    // answer and presses OK, or cancels the box when answer is empty (std::nullopt).
    ScriptedDialogs& expectInput(const QString& promptFragment, std::optional<QString> answer);
    // The next modal form must be the one with this objectName; interact (when given) acts on it as
    // the pilot would, then the form "closes" with result.
    ScriptedDialogs& expectForm(const QString& objectName, std::function<void(QDialog&)> interact = {},
                                int result = 1);
    // The pilot presses Cancel in a progress window with Cancel as soon as it shows a text that
    // contains textFragment. It waits its turn like any expectation: only while it is the next one.
    ScriptedDialogs& expectProgressCancel(const QString& textFragment);
    // The next dialog must be a finished progress window whose text contains outcomeFragment; the
    // pilot presses OK.
    ScriptedDialogs& expectProgressOk(const QString& outcomeFragment);

    int pendingCount() const;                      // expectations not yet consumed
    const std::vector<ShownDialog>& shown() const; // everything shown so far, in order
    QStringList shownTexts() const;
    // The texts progress windows showed, in order: each window's first text and every change of it.
    const QStringList& progressTexts() const;

    // Called with a description of an unexpected or mismatched dialog. The handler may record a test
    // failure; the layer throws UnexpectedDialog after it returns so the flow stops at once. The
    // handler must not throw: it also runs from the destructor. The default handler writes the
    // description to the Qt log; an empty handler restores it. Returns the handler it replaces, so a
    // test can install its own for a while and put the previous one back.
    static std::function<void(const QString&)> setFailureHandler(std::function<void(const QString&)> handler);

private:
    ScriptedDialogs& expectMessage(std::optional<MsgKind> kind, const QString& textFragment,
                                   MsgResult answer);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nalvor::ui
