// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "AboutWindow.h"
#include "DataFolder.h"
#include "MainWindow.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "ui/AccessibleForms.h"
#include "ui/ApplicationStyle.h"
#include "ui/DateEdit.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include "forms/DatePickers.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "tools/UpdateRestart.h"

#include <QTimer>

namespace nalvor {

NalvorApplication::NalvorApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setStyle(new ui::ApplicationStyle);
    ui::installAccessibleForms();
    ui::DateEdit::setTypedTextReader(
        [](ui::DateEdit& edit, const QString& text) { SetDateText(&edit, text); });
    ui::setErrorReporter([](const std::exception& e, QObject* context) { handleException(e, context); });
}

NalvorApplication::~NalvorApplication()
{
    ui::setErrorReporter({});
}

bool NalvorApplication::notify(QObject* receiver, QEvent* event)
{
    // The last resort: our handlers stop their exceptions at runGuarded, since one that unwinds
    // through Qt's event code leaves Qt in an undefined state.
    try {
        return QApplication::notify(receiver, event);
    } catch (const ui::SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        qWarning("An exception reached the event loop: %s", e.what());
        handleException(e, receiver);
        return false;
    }
}

void NalvorApplication::handleException(const std::exception& e, QObject* sender)
{
    if (dynamic_cast<const ui::SilentAbort*>(&e))
        return;
    TFormMain::ExceptionHandler(sender, e);
}

Startup::Startup(QString programFolder) : m_programFolder(std::move(programFolder)) {}

Startup::~Startup()
{
    // Reverse order of creation; each form saves its own state as it goes.
    m_flRec.reset();
    FormFlRec = nullptr;
    m_sel.reset();
    FormSel = nullptr;
    m_datSel.reset();
    FormDatSel = nullptr;
    m_main.reset();
    FormMain = nullptr;
    m_dataModule.reset();
    FormDM = nullptr;
}

std::optional<int> Startup::start(const QStringList& arguments)
{
    const bool restartedByUpdate = arguments.size() > 1 && arguments[1] == QLatin1String("1");
    m_startReport = startReportFile(arguments);
    // Before any message: the program that started this one now waits for the pilot if need be.
    createReportFile(aliveReportFile(m_startReport));
    if (!m_instance.tryAcquire(restartedByUpdate ? kRestartLockWaitMs : 0)) {
        ui::showWarning(QStringLiteral("An instance of Nalvor is already running."));
        return 0;
    }
    if (const auto status = settleUnfinishedUpdate(QCoreApplication::applicationFilePath(), arguments,
                                                   [this] { m_instance.release(); }))
        return *status;
    QApplication::setApplicationName(kApplicationTitle);

    m_dataModule = std::make_unique<TFormDM>(m_programFolder);
    FormDM = m_dataModule.get();
    if (!m_dataModule->DataModuleCreate()) {
        m_dataModule.reset();
        FormDM = nullptr;
        return 1;
    }

    auto splash = std::make_unique<TFormAbout>();
    FormAbout = splash.get();
    splash->showAsSplash();

    m_main = std::make_unique<TFormMain>();
    FormMain = m_main.get();
    m_datSel = std::make_unique<TFormDatSel>();
    FormDatSel = m_datSel.get();
    m_sel = std::make_unique<TFormSel>(nullptr, TFormSel::Building::OnFirstUse);
    FormSel = m_sel.get();
    m_flRec = std::make_unique<TFormFlRec>(nullptr, TFormFlRec::TableOpening::OnFirstUse);
    FormFlRec = m_flRec.get();

    splash->hide();
    splash.reset();
    FormAbout = nullptr;
    return std::nullopt;
}

void Startup::showMainWindow()
{
    m_main->show();
    if (m_startReport.isEmpty())
        return;
    // Once the window is on the screen, the program that started this one lets its old files go.
    QTimer::singleShot(0, m_main.get(), [report = m_startReport] { createReportFile(report); });
}

int runProgram(int argc, char** argv)
{
    NalvorApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(NALVOR_VERSION));
    int status = 0;
    std::unique_ptr<UpdateRestart> restart;
    {
        Startup startup(QCoreApplication::applicationDirPath());
        if (const auto early = startup.start(QCoreApplication::arguments()))
            return *early;
        startup.showMainWindow();
        status = QApplication::exec();
        restart = startup.mainForm()->takeUpdateRestart();
    }
    // The program an update installed starts once this one has let go of its data and its lock.
    if (restart)
        restart->run();
    return status;
}

} // namespace nalvor
