// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateWizard.h"

#include "ui/BusyCursor.h"
#include "ui/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nalvor {

namespace {

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Start page that holds only an explanatory text. Its Next button is relabelled Start, and leaving
// the page enters VersionStep, whose initializePage contacts the server.
class WelcomeStep : public QWizardPage
{
public:
    WelcomeStep()
    {
        setTitle(QStringLiteral("Nalvor Update"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(wrappedLabel(
            QStringLiteral("Click start to check for an update for your current version of Nalvor ..."),
            this));
        layout->addStretch();
        setButtonText(QWizard::NextButton, QStringLiteral("Start"));
    }
};

// Page that checks the server each time it is entered. It lets the pilot go on only when the
// server offers a newer version.
class VersionStep : public QWizardPage
{
public:
    explicit VersionStep(WebUpdate& update) : m_update(update)
    {
        setTitle(QStringLiteral("Nalvor Update"));
        auto* layout = new QVBoxLayout(this);
        m_current = new QLabel(this);
        m_current->setObjectName(QStringLiteral("CurrentVersion"));
        m_new = new QLabel(this);
        m_new->setObjectName(QStringLiteral("NewVersion"));
        m_status = wrappedLabel(QString(), this);
        m_status->setObjectName(QStringLiteral("UpdateStatus"));
        layout->addWidget(m_current);
        layout->addWidget(m_new);
        layout->addSpacing(12);
        layout->addWidget(m_status);
        layout->addStretch();
        setButtonText(QWizard::NextButton, QStringLiteral("Next"));
    }

    // QWizard calls this on every forward entry, so the check runs again on each visit. m_ok is
    // reset first, so a failed check can never keep an earlier success. BusyCursor lives to the
    // end of the method, which covers the blocking network reads inside check().
    void initializePage() override
    {
        m_current->setText(QStringLiteral("Current version: ") + QStringLiteral(NALVOR_VERSION));
        m_new->clear();
        m_ok = false;
        ui::BusyCursor busy;
        try {
            const UpdateControl& control = m_update.check();
            m_new->setText(QStringLiteral("New version: ") + control.version);
            // A successful check is not enough. m_ok becomes true only when isNewer() finds the
            // server version above the running one, so an equal or older version keeps Next
            // disabled.
            m_ok = m_update.isNewer();
            m_status->setText(
                m_ok ? QStringLiteral("A new version is available.\n\nAn update for your current "
                                      "version is available")
                     : QStringLiteral("You are using the latest version of Nalvor V6."));
        } catch (const UpdateError& e) {
            // Any UpdateError from check() lands here: an unreachable server, a bad signature, or
            // a target that is a link. It leaves m_ok false, so the only way on is the Exit
            // button.
            m_status->setText(e.text());
        }
        // This sets the wizard-wide Cancel button, not a page button, so the label chosen here
        // stays on the later pages. It is set again on every entry.
        wizard()->setButtonText(QWizard::CancelButton,
                                m_ok ? QStringLiteral("Cancel") : QStringLiteral("Exit"));
        // m_ok changed without any widget signal, so QWizard must be told to read isComplete again
        // to enable or disable Next.
        Q_EMIT completeChanged();
    }

    bool isComplete() const override { return m_ok; }

private:
    WebUpdate& m_update;
    QLabel *m_current, *m_new, *m_status;
    bool m_ok = false;
};

// Read-only text page whose text comes from a callback run on each entry. It therefore shows the
// control data stored by the latest check(), not what existed when the wizard was built.
class TextStep : public QWizardPage
{
public:
    TextStep(const QString& title, std::function<QString()> text) : m_text(std::move(text))
    {
        setTitle(title);
        auto* layout = new QVBoxLayout(this);
        m_view = new QPlainTextEdit(this);
        m_view->setReadOnly(true);
        layout->addWidget(m_view);
    }
    void initializePage() override { m_view->setPlainText(m_text()); }

protected:
    // Gives subclasses the layout built in the constructor, so they can add widgets below the text
    // view. The cast holds because the constructor always installs a QVBoxLayout on this page.
    QVBoxLayout* box() { return static_cast<QVBoxLayout*>(layout()); }

private:
    std::function<QString()> m_text;
    QPlainTextEdit* m_view;
};

// Licence page. The lambda captures update by reference, so the WebUpdate must outlive this page.
// Next stays disabled until the accept button is checked.
class LicenseStep : public TextStep
{
public:
    explicit LicenseStep(WebUpdate& update)
        : TextStep(QStringLiteral("License agreement"), [&update] { return update.control().license; })
    {
        m_accept = new QRadioButton(QStringLiteral("I accept"), this);
        m_accept->setObjectName(QStringLiteral("AcceptLicense"));
        auto* decline = new QRadioButton(QStringLiteral("I do not accept"), this);
        decline->setObjectName(QStringLiteral("NotAcceptLicense"));
        // Declining is preselected, so isComplete is false until the pilot picks accept. Both
        // radio buttons share this page as parent, which makes them exclusive.
        decline->setChecked(true);
        box()->addWidget(m_accept);
        box()->addWidget(decline);
        // toggled fires both when the button is checked and when it is unchecked, so Next follows
        // the accept button either way.
        connect(m_accept, &QRadioButton::toggled, this, &QWizardPage::completeChanged);
    }
    bool isComplete() const override { return m_accept->isChecked(); }

private:
    QRadioButton* m_accept;
};

// Uses the C locale so sizes read the same in every system language. For example, 1536000 bytes
// shows as 1.46 MiB.
QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes);
}

// Lets the pilot pick which of the two offered files to fetch. chosen() hands the choice to
// DownloadStep.
class ComponentsStep : public QWizardPage
{
public:
    explicit ComponentsStep(WebUpdate& update) : m_update(update)
    {
        setTitle(QStringLiteral("Available application components"));
        auto* layout = new QVBoxLayout(this);
        m_program = new QCheckBox(this);
        m_program->setObjectName(QStringLiteral("ProgramComponent"));
        m_airports = new QCheckBox(this);
        m_airports->setObjectName(QStringLiteral("AirportComponent"));
        m_problem = wrappedLabel(QString(), this);
        m_problem->setObjectName(QStringLiteral("ProgramFolderProblem"));
        layout->addWidget(m_program);
        layout->addWidget(m_airports);
        layout->addWidget(m_problem);
        layout->addStretch();
        connect(m_program, &QCheckBox::toggled, this, &QWizardPage::completeChanged);
        connect(m_airports, &QCheckBox::toggled, this, &QWizardPage::completeChanged);
        setButtonText(QWizard::NextButton, QStringLiteral("Get update"));
    }

    // Rebuilt on each entry from the stored control data. A file the control does not list hides
    // its checkbox. The program box is also disabled and unchecked when the folder problem text is
    // not empty, and that reason is shown below. Example: both files listed and the folder not
    // writable gives a visible but disabled, unchecked program box, a checked airport box and a
    // visible problem label.
    void initializePage() override
    {
        const UpdateControl& control = m_update.control();
        const UpdateFile* program = control.file(UpdateTarget::Program);
        const UpdateFile* airports = control.file(UpdateTarget::AirportTable);
        // The folder is asked about only when a program file is offered, so an airport-only update
        // never shows the folder warning.
        const QString problem = program ? m_update.programFolderProblem() : QString();
        m_program->setVisible(program);
        m_program->setEnabled(program && problem.isEmpty());
        m_program->setChecked(program && problem.isEmpty());
        if (program)
            m_program->setText(
                QStringLiteral("Nalvor %1 (%2)").arg(control.version, sizeText(program->size)));
        m_airports->setVisible(airports);
        // The airport table is preselected whenever it is offered; validatePage still asks before
        // keeping it.
        m_airports->setChecked(airports);
        if (airports)
            m_airports->setText(
                QStringLiteral("Airport Records database (%1)").arg(sizeText(airports->size)));
        m_problem->setText(problem);
        m_problem->setVisible(!problem.isEmpty());
    }

    bool isComplete() const override { return m_program->isChecked() || m_airports->isChecked(); }

    // The airport question: a new airport table replaces every change the pilot made to it.
    bool validatePage() override
    {
        // Any answer but Yes only unchecks the airport box. If the program box is still checked,
        // the page is accepted and only the program is downloaded.
        if (m_airports->isChecked() &&
            ui::messageDlg(
                QStringLiteral("Do you wish to update your Airport Records database to the latest "
                               "version? If you click 'Yes', be aware that ALL changes you may have made "
                               "to your database will be deleted! See "
                               "https://www.nalvor.com/PRO/History_Airports.txt for details of all V6 "
                               "Airports database changes."),
                ui::MsgKind::Information, ui::MsgButtons::YesNo, this) != ui::MsgResult::Yes)
            m_airports->setChecked(false);
        // Evaluated after the question, because unchecking the airport box may leave nothing
        // selected. The message then shows and the wizard stays on this page.
        if (!isComplete()) {
            ui::showInformation(QStringLiteral("No files selected for the update"), this);
            return false;
        }
        return true;
    }

    // Returns the checked targets in a fixed order, program before airport table. download()
    // fetches them, and adds them to the total progress, in this order.
    std::vector<UpdateTarget> chosen() const
    {
        std::vector<UpdateTarget> targets;
        if (m_program->isChecked())
            targets.push_back(UpdateTarget::Program);
        if (m_airports->isChecked())
            targets.push_back(UpdateTarget::AirportTable);
        return targets;
    }

private:
    WebUpdate& m_update;
    QCheckBox *m_program, *m_airports;
    QLabel* m_problem;
};

// Runs the download when entered and moves on by itself when it succeeds. It reads the selection
// through its reference to ComponentsStep.
class DownloadStep : public QWizardPage
{
public:
    DownloadStep(WebUpdate& update, const ComponentsStep& components)
        : m_update(update), m_components(components)
    {
        setTitle(QStringLiteral("Downloading files"));
        auto* layout = new QVBoxLayout(this);
        m_file = new QLabel(this);
        layout->addWidget(m_file);
        layout->addWidget(new QLabel(QStringLiteral("Current file progress"), this));
        m_current = new QProgressBar(this);
        m_current->setObjectName(QStringLiteral("CurrentProgress"));
        layout->addWidget(m_current);
        layout->addWidget(new QLabel(QStringLiteral("Total file progress"), this));
        m_total = new QProgressBar(this);
        m_total->setObjectName(QStringLiteral("TotalProgress"));
        layout->addWidget(m_total);
        layout->addStretch();
    }

    void initializePage() override
    {
        // Reset on each entry, so Next stays disabled until this run finishes.
        m_done = false;
        m_current->setValue(0);
        m_total->setValue(0);
        // After the page shows, so the pilot sees the bars move.
        QTimer::singleShot(0, this, [this] { run(); });
    }

    // Going back from this page aborts any fetch in flight. cancel() also sets WebUpdate's
    // cancelled flag, which nothing shown clears, so a later download() on the same object throws
    // at once.
    void cleanupPage() override { m_update.cancel(); }
    bool isComplete() const override { return m_done; }

private:
    // Integer percentage, or 0 when size is zero or negative. Example: done 750000 of size 3000000
    // gives 75000000 / 3000000 = 75. The product is formed in qint64.
    static int percent(qint64 done, qint64 size) { return size > 0 ? int(done * 100 / size) : 0; }

    // Runs from the event loop once the page is showing. download() blocks in nested event loops
    // inside fetch, and the callback moves the bars as each chunk arrives.
    void run()
    {
        try {
            m_update.download(m_components.chosen(), [this](const DownloadProgress& p) {
                m_file->setText(p.fileName);
                m_current->setValue(percent(p.fileDone, p.fileSize));
                m_total->setValue(percent(p.totalDone, p.totalSize));
            });
        } catch (const UpdateError& e) {
            // The pilot who closed the wizard knows the download stopped.
            if (!m_update.cancelled())
                ui::showWarning(e.text(), this);
            // Every failure, cancelled or not, closes the whole wizard instead of leaving the
            // pilot on a page whose Next could never be enabled.
            wizard()->reject();
            return;
        }
        // Set to full on success whatever the last callback reported; for example, percent() gives
        // 0 for a zero size.
        m_current->setValue(100);
        m_total->setValue(100);
        m_done = true;
        // m_done is signalled first so the Next button matches the page state; next() then moves
        // to the final page without a click.
        Q_EMIT completeChanged();
        wizard()->next();
    }

    WebUpdate& m_update;
    const ComponentsStep& m_components;
    QLabel* m_file;
    QProgressBar *m_current, *m_total;
    bool m_done = false;
};

// Final page. Its Finish button, labelled Update, ends in UpdateWizard::accept, which does the
// install.
class CompleteStep : public QWizardPage
{
public:
    CompleteStep()
    {
        setTitle(QStringLiteral("Update completed ..."));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(wrappedLabel(QStringLiteral("Please click Update to apply the update."), this));
        layout->addStretch();
        setFinalPage(true);
        setButtonText(QWizard::FinishButton, QStringLiteral("Update"));
    }
};

} // namespace

// Pages are registered under PageId values in enum order, so QWizard's default nextId walks
// welcome, version, what's new, licence, components, download, complete. Several pages and lambdas
// hold references to update, so it must outlive the wizard.
UpdateWizard::UpdateWizard(WebUpdate& update, UpdateHooks hooks, QWidget* parent)
    : QWizard(parent), m_update(update), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("WebUpdateWizard1"));
    setWindowTitle(QStringLiteral("Nalvor Update"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setOption(QWizard::NoBackButtonOnLastPage);
    setButtonText(QWizard::NextButton, QStringLiteral("Next"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Cancel"));
    setPage(WelcomePage, new WelcomeStep);
    setPage(VersionPage, new VersionStep(update));
    setPage(WhatsNewPage,
            new TextStep(QStringLiteral("Update History"), [&update] { return update.control().whatsNew; }));
    setPage(LicensePage, new LicenseStep(update));
    auto* components = new ComponentsStep(update);
    setPage(ComponentsPage, components);
    // DownloadStep keeps a reference to the components page. The wizard owns both pages after
    // setPage, so the reference lives as long as the pages.
    setPage(DownloadPage, new DownloadStep(update, *components));
    setPage(CompletePage, new CompleteStep);
    // Closing the wizard stops a download in progress.
    connect(this, &QDialog::rejected, this, [&update] { update.cancel(); });
    resize(520, 400);
}

// Runs when Update is pressed on the final page. Only a downloaded program file brings up the
// restart question. Declining it rejects the wizard with nothing installed, and rejected() then
// also calls cancel().
void UpdateWizard::accept()
{
    const bool program = m_update.hasDownloaded(UpdateTarget::Program);
    if (program &&
        ui::messageDlg(QStringLiteral("Nalvor will now be restarted to allow the update to be applied. "
                                      "Do you wish to continue?"),
                       ui::MsgKind::Information, ui::MsgButtons::YesNo, this) != ui::MsgResult::Yes) {
        reject();
        return;
    }
    try {
        // hooks.live may be null; install() then skips the airport table.
        m_update.install(m_hooks.live);
    } catch (const UpdateError& e) {
        ui::showWarning(e.text(), this);
        // An installed program file is started, whatever else failed.
        if (!m_update.restartPending()) {
            reject();
            return;
        }
    }
    // QWizard::accept closes the dialog first. Only then does closeProgram receive the restart,
    // which takeRestart moves out of WebUpdate. Without a hook the restart stays pending in
    // WebUpdate.
    QWizard::accept();
    if (m_update.restartPending() && m_hooks.closeProgram)
        m_hooks.closeProgram(m_update.takeRestart());
}

} // namespace nalvor
