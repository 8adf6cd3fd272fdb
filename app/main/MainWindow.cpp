// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's construction and the settings of the run that its creation loads. The window's
// other concerns are in the LogmainX.cpp files beside it.
#include "MainWindow.h"

#include "Formats.h"
#include "LogbookPages.h"
#include "ReferencePages.h"
#include "RoutePages.h"
#include "SimulatorPages.h"
#include "Startup.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "printing/AnalysisPagesStart.h"
#include "printing/SelectionDialog.h"
#include "tools/UpdateRestart.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLocale>

TFormMain* FormMain = nullptr;
int ExpiryWarnDays = 0;
bool ResetWindows = false;

using nalvor::Formats;

TFormMain::TFormMain(nalvor::MainCommands commands, QWidget* parent)
    : QMainWindow(parent), Commands(std::move(commands))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Nalvor Main Menu"));
    setProperty("helpContext", nalvor::help::MainMenu);
    // A small fixed window: minimize, no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    nxTable1 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable1->setObjectName(QStringLiteral("nxTable1"));
    nxTable1->setTableName(QStringLiteral("Logbook"));
    nxTable2 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable2->setObjectName(QStringLiteral("nxTable2"));
    nxTable2->setTableName(QStringLiteral("LOGBOOK1"));
    nxTable2->setIndexName(QStringLiteral("Date"));

    buildActions();
    buildButtons();
    buildMenus();
    // Not resizable: the controls keep their places.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    installHelpKeyFilter();
    FormMain = this;
    RegisterLogbookPagePrinters();
    RegisterTotalsPagePrinters();
    RegisterReferencePagePrinters();
    RegisterRoutePagePrinters();
    RegisterSimulatorPagePrinters();
    try {
        FormCreate();
    } catch (const std::exception& e) {
        // The steps after the failing one do not run; the pilot sees why.
        nalvor::NalvorApplication::handleException(e, this);
    }
}

// ---- creation -----------------------------------------------------------------------------------

void TFormMain::FormCreate()
{
    // Table files whose indexes differ from their definitions were let in for the rebuild to mend;
    // it comes before anything reads the tables by an index or any setting is written. An unclean
    // end of the previous run is the reason given first, as it rebuilds every table anyway.
    const auto rebuild = [this](const QString& reason) {
        nalvor::ui::showInformation(reason + QStringLiteral(" Your data tables will now be rebuilt."));
        Commands.indexBuild();
    };
    // Without its settings file (the pilot has been told why) the run goes on without it, and nothing
    // tells of an unclean end.
    const QStringList otherIndexes = FormDM->tablesWithOtherIndexes();
    const bool cleanExitBefore = !IniFile || UserSettings().nalClose();
    const bool rebuilt = !cleanExitBefore || !otherIndexes.isEmpty();
    if (!cleanExitBefore)
        rebuild(QStringLiteral("Nalvor did not close down correctly last time."));
    else if (!otherIndexes.isEmpty())
        rebuild(QStringLiteral("The indexes of these table files differ from what Nalvor expects: %1.")
                    .arg(otherIndexes.join(QStringLiteral(", "))));
    if (!IniFile)
        return;

    nalvor::Settings settings = UserSettings();
    RestoreFormPosition(this, QStringLiteral("FormMain"));
    LargeFonts = logicalDpiX() > 96;

    GetShortDateFormat();
    Formats().decimalSeparator = QLocale::system().decimalPoint().front();
    const int costs = settings.costs();
    if (costs >= 1 && costs <= 4)
        setCurrency((costs - 1) * 5);
    else
        Formats().currency = nalvor::systemCurrency(); // 0, or a value no currency row has

    FirstDate = settings.firstDate();
    if (!FirstDate.isValid())
        UpdateFirstDate();

    // Only an orderly end of the previous run left the clean-exit flag set; it stays clear until
    // this run ends in order.
    if (cleanExitBefore) {
        settings.setNalClose(false);
        const QStringList args = QCoreApplication::arguments();
        if (!rebuilt && args.size() > 1 && args[1] == QLatin1String("1") &&
            settings.prodVer().compare(QLatin1String("6.05")) < 0) {
            nalvor::ui::showInformation(
                QStringLiteral("Your database will now be rebuilt as part of the update process."));
            Commands.indexBuild();
        }
    }

    ConfirmSaved = settings.confirmSaved();
    ColorBanding = settings.colorBanding();
    EditColor = settings.editColor();
    NoEditColor = settings.noEditColor();
    FRLookup = quint8(std::clamp(settings.frLookup(), 0, 3));
    ExpiryWarnDays = settings.days();
    HandheldKind = quint8(std::clamp(settings.palm(), 0, 3));
    HandheldName.clear();
    switch (HandheldKind) {
    case 1:
        HandheldName = QStringLiteral("Palm");
        break;
    case 2:
        HandheldName = QStringLiteral("Pocket PC");
        MPalmRecs->setText(QStringLiteral("P&ocket PC Flight Records"));
        break;
    case 3:
        HandheldName = QStringLiteral("iPhone");
        MPalmRecs->setText(QStringLiteral("iPhone Flight Records"));
        break;
    default:
        break;
    }
    HandheldEnabled = HandheldKind > 0;
    MPalmRecs->setVisible(HandheldEnabled);
    Formats().timeSeparator = u':';
    ThemesEnabled = true;

    // A missing lookup date reads as the first date; only one that is there and no date is
    // replaced, and the backup reminder then starts afresh.
    const QDate lookup = settings.lookupDate();
    LookupDate = lookup.isValid() ? lookup : FirstDate;
    if (!lookup.isValid() && settings.hasValue(QStringLiteral("lookupdate"))) {
        settings.setLookupDate(FirstDate);
        settings.setBackupDate(QDate());
    }

    // The update prompt comes every 90 days; a first run asks at once.
    const QDate today = nalvor::today();
    const QString checkText = settings.readText(QStringLiteral("CheckUpdate"), QString()).trimmed();
    const QDate check = checkText.isEmpty() ? today : settings.checkUpdate();
    if (!check.isValid()) {
        settings.setCheckUpdate(today);
    } else if (today >= check) {
        settings.setCheckUpdate(today.addDays(90));
        if (nalvor::ui::askYesNo(QStringLiteral(
                "Check for a free update for your current version of Nalvor? Please note that you can check "
                "for "
                "available updates at any time by selecting Main Menu->Help->Check for Updates.")))
            Commands.updateWizard();
    }
}
