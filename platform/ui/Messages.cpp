// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>

namespace nalvor::ui {

namespace {

// One dialog a test expects. The flags choose its kind; an expectation with none of them set is a
// message box.
struct Expectation
{
    bool fileDialog = false;
    // Empty: a message of any kind matches.
    std::optional<MsgKind> kind;
    QString fragment;
    // Must be one of the message box's buttons, or scriptedMessage fails.
    MsgResult answer = MsgResult::Ok;
    QString path;
    bool form = false; // a modal form named by fragment
    std::function<void(QDialog&)> interact;
    // What execModal returns for a scripted form.
    int result = 0;
    bool printer = false;         // the printer dialog
    bool cancelled = false;       // the printer dialog answered with Cancel
    bool input = false;           // an input box whose prompt contains fragment
    // The value the input box hands back when it is answered with OK.
    std::optional<QString> typed; // what the input box gets; nothing: cancelled
    // The choices made in the printer dialog.
    std::function<void(QPrinter&)> choosePrinter;
    bool progressCancel = false; // Cancel in a progress window once its text contains fragment
    bool progressOk = false;     // OK in a finished progress window whose text contains fragment
};

// State of a scripting session. pending is consumed front first, in the order the dialogs appear;
// shown records every dialog seen, expected or not.
struct ScriptState
{
    std::deque<Expectation> pending;
    std::vector<ShownDialog> shown;
    QStringList progressTexts;
};

// Non-null only while a ScriptedDialogs exists; each entry point below checks it to choose between
// scripted and real dialogs.
ScriptState* g_script = nullptr;

using FailureHandler = std::function<void(const QString&)>;

void logFailure(const QString& description)
{
    qCritical().noquote() << description;
}

// A function-local static, so it is ready before any ScriptedDialogs sets its own handler.
FailureHandler& failureHandler()
{
    static FailureHandler handler = logFailure;
    return handler;
}

// The handler is called first. If it throws, its exception leaves instead of UnexpectedDialog.
[[noreturn]] void failDialog(const QString& description)
{
    failureHandler()(description);
    throw UnexpectedDialog(description);
}

QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QStringLiteral("warning");
    case MsgKind::Error:
        return QStringLiteral("error");
    case MsgKind::Information:
        return QStringLiteral("information");
    case MsgKind::Confirmation:
        return QStringLiteral("confirmation");
    }
    return {};
}

QString resultName(MsgResult result)
{
    switch (result) {
    case MsgResult::Ok:
        return QStringLiteral("Ok");
    case MsgResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgResult::Yes:
        return QStringLiteral("Yes");
    case MsgResult::No:
        return QStringLiteral("No");
    }
    return {};
}

// The order matters: resultOf takes the last entry as what closing the box returns. Ok gives Ok,
// OkCancel gives Cancel, YesNo gives No, and YesNoCancel gives Cancel.
std::vector<MsgResult> buttonResults(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {MsgResult::Ok};
    case MsgButtons::OkCancel:
        return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::YesNo:
        return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::YesNoCancel:
        return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    }
    return {};
}

// Text for failure messages, naming the dialog's type and its text or caption.
QString describe(const ShownDialog& dialog)
{
    switch (dialog.type) {
    case ShownDialog::Type::Message:
        return QStringLiteral("%1 message \"%2\"").arg(kindName(dialog.kind), dialog.text);
    case ShownDialog::Type::OpenFile:
        return QStringLiteral("open-file dialog \"%1\"").arg(dialog.text);
    case ShownDialog::Type::SaveFile:
        return QStringLiteral("save-file dialog \"%1\"").arg(dialog.text);
    case ShownDialog::Type::Folder:
        return QStringLiteral("folder dialog \"%1\"").arg(dialog.text);
    case ShownDialog::Type::Progress:
        return QStringLiteral("progress window \"%1\"").arg(dialog.text);
    case ShownDialog::Type::Form:
        return QStringLiteral("form \"%1\"").arg(dialog.text);
    case ShownDialog::Type::Printer:
        return QStringLiteral("printer dialog \"%1\"").arg(dialog.text);
    case ShownDialog::Type::Input:
        return QStringLiteral("input box \"%1\"").arg(dialog.text);
    }
    return {};
}

QString describe(const Expectation& expected)
{
    // The flags are tested in a fixed order, with the message case last.
    if (expected.fileDialog)
        return QStringLiteral("a file or folder dialog answered with \"%1\"").arg(expected.path);
    if (expected.printer)
        return expected.cancelled ? QStringLiteral("the printer dialog, cancelled")
                                  : QStringLiteral("the printer dialog, accepted");
    if (expected.form)
        return QStringLiteral("the form \"%1\"").arg(expected.fragment);
    if (expected.input)
        return QStringLiteral("an input box asking \"%1\"").arg(expected.fragment);
    if (expected.progressCancel)
        return QStringLiteral("Cancel in a progress window showing \"%1\"").arg(expected.fragment);
    if (expected.progressOk)
        return QStringLiteral("OK in a progress window that ends with \"%1\"").arg(expected.fragment);
    // Without a kind this reads, for example, a message containing "Delete" answered Yes.
    const QString kind = expected.kind ? kindName(*expected.kind) + u' ' : QString();
    return QStringLiteral("a %1message containing \"%2\" answered %3")
        .arg(kind, expected.fragment, resultName(expected.answer));
}

// Records the dialog and hands back the next expectation, failing when none is left.
Expectation takeExpectation(ShownDialog dialog)
{
    // The dialog is recorded before the check, so shown() lists an unexpected dialog too.
    g_script->shown.push_back(dialog);
    if (g_script->pending.empty())
        failDialog(QStringLiteral("Unexpected %1; no dialog was expected.").arg(describe(dialog)));
    // The expectation is consumed even when the caller then finds that it does not match.
    Expectation next = std::move(g_script->pending.front());
    g_script->pending.pop_front();
    return next;
}

// A message box without a title of its own bears the application's name.
QString boxTitle(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

MsgResult scriptedMessage(const QString& text, MsgKind kind, MsgButtons buttons, const QString& title)
{
    const ShownDialog dialog{ShownDialog::Type::Message, kind, text, boxTitle(title)};
    const Expectation expected = takeExpectation(dialog);
    // The text matches by substring, so an empty fragment matches any message. A message
    // expectation must have no other flag set.
    if (expected.fileDialog || expected.printer || expected.form || expected.input ||
        expected.progressCancel || expected.progressOk || !text.contains(expected.fragment) ||
        (expected.kind && *expected.kind != kind))
        failDialog(QStringLiteral("Unexpected %1; expected %2.").arg(describe(dialog), describe(expected)));
    const std::vector<MsgResult> offered = buttonResults(buttons);
    // For example, Cancel scripted for a YesNo box fails, listing its buttons as "Yes, No".
    if (std::find(offered.begin(), offered.end(), expected.answer) == offered.end()) {
        QStringList names;
        for (MsgResult result : offered)
            names << resultName(result);
        failDialog(QStringLiteral("The %1 has no %2 button for the scripted answer; its buttons are %3.")
                       .arg(describe(dialog), resultName(expected.answer), names.join(QStringLiteral(", "))));
    }
    return expected.answer;
}

QString scriptedPath(ShownDialog::Type type, const QString& caption, const QString& filter = {})
{
    const ShownDialog dialog{type, MsgKind::Information, caption, {}, {}, filter};
    const Expectation expected = takeExpectation(dialog);
    if (!expected.fileDialog)
        failDialog(QStringLiteral("Unexpected %1; expected %2.").arg(describe(dialog), describe(expected)));
    // Like the real dialogs, an empty scripted path stands for Cancel.
    return expected.path;
}

int scriptedForm(QDialog& form)
{
    const ShownDialog dialog{ShownDialog::Type::Form, MsgKind::Information, form.objectName()};
    const Expectation expected = takeExpectation(dialog);
    // Forms match their objectName exactly, not by substring as messages do.
    if (!expected.form || expected.fragment != form.objectName())
        failDialog(QStringLiteral("Unexpected %1; expected %2.").arg(describe(dialog), describe(expected)));
    // interact acts on the real form, which is never executed, before the scripted result comes
    // back.
    if (expected.interact)
        expected.interact(form);
    return expected.result;
}

// Whether the script's next dialog is the form of this objectName: an input box built as a form may
// be scripted as one, so that a test acts on it as the pilot would.
bool nextExpectsForm(const QString& objectName)
{
    // Looks at the next expectation without consuming it.
    return !g_script->pending.empty() && g_script->pending.front().form &&
           g_script->pending.front().fragment == objectName;
}

bool scriptedInput(const QString& caption, const QString& prompt, QString& value)
{
    const ShownDialog dialog{ShownDialog::Type::Input, MsgKind::Information, prompt, caption, value};
    const Expectation expected = takeExpectation(dialog);
    if (!expected.input || !prompt.contains(expected.fragment))
        failDialog(QStringLiteral("Unexpected %1; expected %2.").arg(describe(dialog), describe(expected)));
    // A scripted cancel leaves value as the caller passed it.
    if (!expected.typed)
        return false;
    value = *expected.typed;
    return true;
}

// A modal dialog on the offscreen platform waits for a click that never comes; a headless run
// opts out with NALVOR_NO_DIALOGS so it fails instead of hanging.
void refuseWhenHeadless(const ShownDialog& dialog)
{
    // Widgets need a QApplication, so a plain QCoreApplication fails here instead of crashing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        failDialog(QStringLiteral("Cannot show the %1: there is no QApplication.").arg(describe(dialog)));
    if (QGuiApplication::platformName() == QStringLiteral("offscreen") &&
        qEnvironmentVariableIsSet("NALVOR_NO_DIALOGS"))
        failDialog(QStringLiteral("Refusing to show the %1 in a headless run (NALVOR_NO_DIALOGS).")
                       .arg(describe(dialog)));
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons standardButtonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The box's escape button (Cancel, else No, else the single Ok) is what closing it returns.
MsgResult resultOf(int button, MsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    }
    return buttonResults(buttons).back();
}

} // namespace

// The message is kept as std::string too, so the pointer what() returns lives as long as the
// exception.
UnexpectedDialog::UnexpectedDialog(QString description)
    : m_description(std::move(description)), m_what(m_description.toStdString())
{
}

const char* UnexpectedDialog::what() const noexcept
{
    return m_what.c_str();
}

MsgResult messageDlg(const QString& text, MsgKind kind, MsgButtons buttons, QWidget* parent,
                     const QString& title)
{
    // Scripted mode is checked first, so the headless refusal applies only to real boxes.
    if (g_script)
        return scriptedMessage(text, kind, buttons, title);
    refuseWhenHeadless({ShownDialog::Type::Message, kind, text});

    // The box lives on the stack and exec blocks until a button is pressed or the box is closed.
    QMessageBox box(iconOf(kind), boxTitle(title), text, standardButtonsOf(buttons), parent);
    // Messages quote names and remarks the pilot typed; a stray "<" must not turn them into markup.
    box.setTextFormat(Qt::PlainText);
    return resultOf(box.exec(), buttons);
}

void showWarning(const QString& text, QWidget* parent)
{
    messageDlg(text, MsgKind::Warning, MsgButtons::Ok, parent);
}

void showError(const QString& text, QWidget* parent)
{
    messageDlg(text, MsgKind::Error, MsgButtons::Ok, parent);
}

void showInformation(const QString& text, QWidget* parent)
{
    messageDlg(text, MsgKind::Information, MsgButtons::Ok, parent);
}

bool askYesNo(const QString& text, QWidget* parent)
{
    // Closing the box counts as No, through resultOf.
    return messageDlg(text, MsgKind::Confirmation, MsgButtons::YesNo, parent) == MsgResult::Yes;
}

// Qt's own file dialog matches a filter's file types without regard to case on every desktop; the
// desktop's dialog may not (a snapshot saved as "OLD.NDR" must still be offered for "*.ndr").
constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::DontUseNativeDialog;

QString chooseOpenFile(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_script)
        return scriptedPath(ShownDialog::Type::OpenFile, caption, filter);
    refuseWhenHeadless({ShownDialog::Type::OpenFile, MsgKind::Information, caption});
    // Qt returns an empty string when the dialog is cancelled.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, kFileDialogOptions);
}

QString chooseSaveFile(const QString& caption, const QString& suggestedPath, const QString& filter,
                       QWidget* parent)
{
    if (g_script)
        return scriptedPath(ShownDialog::Type::SaveFile, caption, filter);
    refuseWhenHeadless({ShownDialog::Type::SaveFile, MsgKind::Information, caption});
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter, nullptr, kFileDialogOptions);
}

QString chooseFolder(const QString& caption, const QString& folder, QWidget* parent)
{
    if (g_script)
        return scriptedPath(ShownDialog::Type::Folder, caption);
    refuseWhenHeadless({ShownDialog::Type::Folder, MsgKind::Information, caption});
    // The folder dialog is opened without kFileDialogOptions.
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool choosePrinter(QPrinter& printer, const QString& caption, QWidget* parent)
{
    if (g_script) {
        const ShownDialog dialog{ShownDialog::Type::Printer, MsgKind::Information, caption};
        const Expectation expected = takeExpectation(dialog);
        if (!expected.printer)
            failDialog(
                QStringLiteral("Unexpected %1; expected %2.").arg(describe(dialog), describe(expected)));
        // The test's choices are applied to the caller's own printer.
        if (expected.choosePrinter)
            expected.choosePrinter(printer);
        return !expected.cancelled;
    }
    refuseWhenHeadless({ShownDialog::Type::Printer, MsgKind::Information, caption});
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(caption);
    return dialog.exec() == QDialog::Accepted;
}

bool inputText(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    if (g_script)
        return scriptedInput(caption, prompt, value);
    // The description used for the refusal is the prompt.
    refuseWhenHeadless({ShownDialog::Type::Input, MsgKind::Information, prompt});
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // On cancel, value keeps what the caller passed.
    if (ok)
        value = typed;
    return ok;
}

bool inputFolder(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    const QString boxName = QStringLiteral("FolderInput");
    // Under a script the folder box counts as a plain input box, unless the next expectation names
    // the form "FolderInput"; then the box is built and handed to execModal, where interact can
    // fill "FolderEdit".
    if (g_script && !nextExpectsForm(boxName))
        return scriptedInput(caption, prompt, value);
    if (!g_script)
        refuseWhenHeadless({ShownDialog::Type::Input, MsgKind::Information, prompt});

    QDialog box(parent);
    box.setObjectName(boxName);
    box.setWindowTitle(caption);
    auto* edit = new QLineEdit(value, &box);
    edit->setObjectName(QStringLiteral("FolderEdit"));
    edit->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("B&rowse..."), &box);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    // Without this, Browse could become the default button when focused, and Return in the edit
    // would press it instead of OK.
    browse->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(prompt, &box));
    layout->addLayout(row);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    QObject::connect(browse, &QPushButton::clicked, &box, [&box, edit, caption] {
        // The dialog opens on the deepest level of the typed folder that exists already.
        QString start = QDir::cleanPath(edit->text().trimmed());
        // The path climbs to its parents until one is a folder, or until path() returns the same
        // string at the top. For example, "/srv/a/b" with only "/srv" existing climbs to "/srv/a"
        // and then "/srv".
        while (!start.isEmpty() && !QFileInfo(start).isDir() && QFileInfo(start).path() != start)
            start = QFileInfo(start).path();
        const QString chosen = QFileDialog::getExistingDirectory(&box, caption, start);
        // An empty result means the folder dialog was cancelled, and the typed text stays.
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    // Going through execModal lets a script act on this box as a form.
    if (execModal(box) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

int execModal(QDialog& form)
{
    if (g_script)
        return scriptedForm(form);
    refuseWhenHeadless({ShownDialog::Type::Form, MsgKind::Information, form.objectName()});
    return form.exec();
}

namespace {

// The window of a ProgressWindow. Its one button is Cancel while the operation runs (when it has
// one) and OK once it has finished. Cancel, Esc and the close button only ask the operation to
// stop: the window stays to show how it ended (QProgressDialog's own cancel would hide it).
class ProgressDialog : public QProgressDialog
{
public:
    // An empty cancel-button text leaves QProgressDialog without a button until one is named.
    ProgressDialog(const QString& text, int maximum, bool cancellable, QWidget* parent)
        : QProgressDialog(text, QString(), 0, maximum, parent), m_cancellable(cancellable)
    {
        // The base class's own reaction to canceled is disconnected, so pressing the button no
        // longer hides the window; it only records the request.
        QObject::disconnect(this, &QProgressDialog::canceled, this, nullptr);
        connect(this, &QProgressDialog::canceled, this, &ProgressDialog::buttonPressed);
        if (cancellable)
            setCancelButtonText(QStringLiteral("Cancel"));
    }

    bool cancelRequested() const { return m_cancelRequested; }

    // Shows the outcome with OK and waits for the pilot to press it.
    void waitForOk(const QString& text)
    {
        m_finished = true;
        // A range of 0 to 1 at value 1 shows a full bar whatever the earlier maximum was.
        setRange(0, 1);
        setValue(1);
        setLabelText(text);
        setCancelButtonText(QStringLiteral("OK"));
        if (windowModality() != Qt::ApplicationModal) {
            hide(); // the modality of a window takes effect when it is shown
            setWindowModality(Qt::ApplicationModal);
        }
        // Blocks until buttonPressed, now in finished mode, calls done.
        exec();
    }

    // Esc lands here too, so while the operation runs it only asks the operation to stop.
    void reject() override { buttonPressed(); }

private:
    void buttonPressed()
    {
        // With no cancel allowed and the operation still running, a press does nothing.
        if (m_finished)
            done(QDialog::Accepted);
        else if (m_cancellable)
            m_cancelRequested = true;
    }

    bool m_cancellable = false;
    bool m_cancelRequested = false;
    bool m_finished = false;
};

// Scripted mode: Cancel is pressed when the next expectation asks for it at this text.
bool scriptedCancelAt(const QString& text)
{
    // Only the front expectation is considered, and it is consumed only when it matches.
    if (g_script->pending.empty())
        return false;
    const Expectation& next = g_script->pending.front();
    if (!next.progressCancel || !text.contains(next.fragment))
        return false;
    g_script->shown.push_back({ShownDialog::Type::Progress, MsgKind::Information, text});
    g_script->pending.pop_front();
    return true;
}

} // namespace

struct ProgressWindow::Impl
{
    // Empty in scripted mode and without a QApplication; the parent may also delete the dialog first.
    QPointer<ProgressDialog> dialog;
    bool cancellable = false;
    // Once set it stays set, so cancelled() keeps reporting true.
    bool scriptedCancel = false;
};

ProgressWindow::ProgressWindow(const QString& caption, const QString& text, int maximum, QWidget* parent,
                               Buttons buttons)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->cancellable = buttons == Buttons::Cancel;
    if (g_script) {
        // No expectation is consumed; a progress window needs a script entry only for Cancel or
        // OK.
        g_script->shown.push_back({ShownDialog::Type::Progress, MsgKind::Information, caption});
        g_script->progressTexts << text;
        return;
    }
    // Without a QApplication no window is made and every later call does nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;

    auto* dialog = new ProgressDialog(text, maximum, m_impl->cancellable, parent);
    dialog->setWindowTitle(caption);
    // Only a cancellable window blocks the rest of the application while it runs.
    dialog->setWindowModality(m_impl->cancellable ? Qt::ApplicationModal : Qt::NonModal);
    // The window stays until the operation closes it, even after the value reaches the maximum.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(0);
    dialog->show();
    m_impl->dialog = dialog;
    // Events are processed so the window paints before the operation keeps the thread busy.
    QCoreApplication::processEvents();
}

ProgressWindow::~ProgressWindow()
{
    close();
}

void ProgressWindow::setText(const QString& text)
{
    // Consecutive repeats of a text are recorded once.
    if (g_script && (g_script->progressTexts.isEmpty() || g_script->progressTexts.back() != text))
        g_script->progressTexts << text;
    // A scripted cancel is looked for only in a cancellable window, and only until one is found.
    if (g_script && m_impl->cancellable && !m_impl->scriptedCancel)
        m_impl->scriptedCancel = scriptedCancelAt(text);
    if (!m_impl->dialog)
        return;
    m_impl->dialog->setLabelText(text);
    // Processing events here is what lets the pilot press Cancel while the operation runs.
    QCoreApplication::processEvents();
}

void ProgressWindow::setValue(int value)
{
    if (!m_impl->dialog)
        return;
    m_impl->dialog->setValue(value);
    // Processing events here also lets Cancel be pressed between steps.
    QCoreApplication::processEvents();
}

void ProgressWindow::setMaximum(int maximum)
{
    if (m_impl->dialog)
        m_impl->dialog->setMaximum(maximum);
}

void ProgressWindow::close()
{
    // The QPointer clears itself when the dialog is deleted, and deleting null does nothing, so
    // close may be called again, as the destructor does, or after the parent already deleted the
    // window.
    delete m_impl->dialog.data();
}

bool ProgressWindow::cancelled() const
{
    // The scripted cancel is used in scripted mode; otherwise the dialog's flag is read, while it
    // exists.
    return m_impl->scriptedCancel || (m_impl->dialog && m_impl->dialog->cancelRequested());
}

void ProgressWindow::finish(const QString& text)
{
    if (g_script) {
        const ShownDialog dialog{ShownDialog::Type::Progress, MsgKind::Information, text};
        const Expectation expected = takeExpectation(dialog);
        // Under a script, finishing must meet an expectProgressOk whose fragment is part of the
        // outcome text.
        if (!expected.progressOk || !text.contains(expected.fragment))
            failDialog(
                QStringLiteral("Unexpected %1; expected %2.").arg(describe(dialog), describe(expected)));
        return;
    }
    if (!m_impl->dialog)
        return;
    // Blocks until the pilot presses OK, then deletes the window.
    m_impl->dialog->waitForOk(text);
    close();
}

struct ScriptedDialogs::Impl
{
    ScriptState state;
};

ScriptedDialogs::ScriptedDialogs()
{
    // Throws before taking over, so the existing session's g_script stays untouched.
    if (g_script)
        throw std::logic_error("only one ScriptedDialogs may exist at a time");
    m_impl = std::make_unique<Impl>();
    g_script = &m_impl->state;
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Cleared first, so dialogs after this point are real. Leftover expectations go to the failure
    // handler rather than being thrown from a destructor.
    g_script = nullptr;
    if (m_impl->state.pending.empty())
        return;
    QStringList never;
    for (const Expectation& expected : m_impl->state.pending)
        never << QStringLiteral("  ") + describe(expected);
    failureHandler()(QStringLiteral("Scripted dialogs that never appeared:\n") + never.join(u'\n'));
}

ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& textFragment, MsgResult answer)
{
    // A message of any kind.
    return expectMessage(std::nullopt, textFragment, answer);
}

ScriptedDialogs& ScriptedDialogs::expectForm(const QString& objectName,
                                             std::function<void(QDialog&)> interact, int result)
{
    Expectation expected;
    expected.form = true;
    expected.fragment = objectName;
    expected.interact = std::move(interact);
    expected.result = result;
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectProgressCancel(const QString& textFragment)
{
    Expectation expected;
    expected.progressCancel = true;
    expected.fragment = textFragment;
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectProgressOk(const QString& outcomeFragment)
{
    Expectation expected;
    expected.progressOk = true;
    expected.fragment = outcomeFragment;
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInput(const QString& promptFragment, std::optional<QString> answer)
{
    Expectation expected;
    expected.input = true;
    expected.fragment = promptFragment;
    expected.typed = std::move(answer);
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectMessage(MsgKind kind, const QString& textFragment, MsgResult answer)
{
    return expectMessage(std::optional<MsgKind>(kind), textFragment, answer);
}

ScriptedDialogs& ScriptedDialogs::expectMessage(std::optional<MsgKind> kind, const QString& textFragment,
                                                MsgResult answer)
{
    Expectation expected;
    expected.kind = kind;
    expected.fragment = textFragment;
    expected.answer = answer;
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFileDialog(const QString& path)
{
    Expectation expected;
    expected.fileDialog = true;
    expected.path = path;
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrinterDialog(bool accept)
{
    Expectation expected;
    expected.printer = true;
    expected.cancelled = !accept;
    m_impl->state.pending.push_back(std::move(expected));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrinterChoices(std::function<void(QPrinter&)> choose)
{
    // Pushes an accepted printer expectation, then attaches the choices to it.
    expectPrinterDialog(true);
    m_impl->state.pending.back().choosePrinter = std::move(choose);
    return *this;
}

int ScriptedDialogs::pendingCount() const
{
    return static_cast<int>(m_impl->state.pending.size());
}

const std::vector<ShownDialog>& ScriptedDialogs::shown() const
{
    return m_impl->state.shown;
}

QStringList ScriptedDialogs::shownTexts() const
{
    QStringList texts;
    for (const ShownDialog& dialog : m_impl->state.shown)
        texts << dialog.text;
    return texts;
}

const QStringList& ScriptedDialogs::progressTexts() const
{
    return m_impl->state.progressTexts;
}

FailureHandler ScriptedDialogs::setFailureHandler(FailureHandler handler)
{
    // A null handler brings back plain logging; the previous handler is returned so a test can
    // restore it.
    return std::exchange(failureHandler(), handler ? std::move(handler) : FailureHandler(logFailure));
}

} // namespace nalvor::ui
