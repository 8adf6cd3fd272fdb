// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The start of a run: the application object, the data folder, the tables' checks and the main window.

#include "SingleInstance.h"

#include <QApplication>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class TFormDM;
class TFormMain;
class TFormDatSel;
class TFormSel;
class TFormFlRec;

namespace nalvor {

// The application object. It installs the main window's exception handler as the reporter of every
// guarded handler (ui/Guard.h), and notify() hands it anything that still escapes an event
// handler. It makes every date picker read typed dates through SetDateText.
class NalvorApplication : public QApplication
{
public:
    NalvorApplication(int& argc, char** argv);
    ~NalvorApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // sender: the object whose event handler threw (may be null).
    static void handleException(const std::exception& e, QObject* sender = nullptr);
};

// The long-lived objects of one run: created in the order of the program entry and freed in the
// reverse order (the flight-record editor and the selection forms first, then the main window,
// last the data module with its database).
class Startup
{
public:
    explicit Startup(QString programFolder);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs the program entry up to the message loop. Returns an exit status when the program must
    // end now: 0 when another instance runs, non-zero when the data folder or database failed.
    std::optional<int> start(const QStringList& arguments);

    TFormMain* mainForm() const { return m_main.get(); }
    // Shows the main window; a program started by an update then reports that it has started.
    void showMainWindow();

private:
    QString m_programFolder;
    QString m_startReport; // the file a program started by an update creates once started
    SingleInstance m_instance;
    std::unique_ptr<TFormDM> m_dataModule;
    std::unique_ptr<TFormMain> m_main;
    std::unique_ptr<TFormDatSel> m_datSel;
    std::unique_ptr<TFormSel> m_sel;
    std::unique_ptr<TFormFlRec> m_flRec;
};

// How long a program started by an update (argument "1") waits for the instance that started it to
// close its data and end.
inline constexpr int kRestartLockWaitMs = 30000;

// The whole program: start-up, message loop, shut-down.
int runProgram(int argc, char** argv);

} // namespace nalvor
