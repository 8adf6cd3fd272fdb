// SPDX-License-Identifier: GPL-3.0-or-later
#include "PerformanceEditor.h"

#include "UnitsDialog.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/RecordCommands.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "main/MainWindow.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The open performance window: the constructor sets it, and the destructor clears it only while it
// still points at that instance.
TFormPerf* FormPerf = nullptr;

using nalvor::db::Dataset;

namespace {

std::optional<double> storedNumber(const QVariant& value)
{
    // A null field gives an empty optional rather than 0, so a blank maximum fuel stays distinct
    // from a zero one in the inputs handed to recomputedMaxFuelWeight.
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

} // namespace

TFormPerf::TFormPerf(const QString& regist, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPerf"));
    setProperty("helpContext", nalvor::help::PerformanceData);
    nxTable1 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable1->setObjectName(QStringLiteral("nxTable1"));
    nxTable1->setTableName(QStringLiteral("LOGBOOK2"));
    nxTable1->setIndexName(QStringLiteral("REGIST"));
    nxTable1->setReadOnly(true); // the aircraft are only moved through here
    nxTable2 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable2->setObjectName(QStringLiteral("nxTable2"));
    nxTable2->setTableName(QStringLiteral("LOGBOOK3"));
    nxTable2->setIndexName(QStringLiteral("REGIST"));
    // The performance table follows the aircraft table's current REGIST, so the navigation
    // commands that move nxTable1 also change the performance row shown and edited.
    nxTable2->setMasterSource(nxTable1, {QStringLiteral("REGIST")});
    auto& e = nxTable2->events;
    // Performance rows come and go with their aircraft, in the aircraft editor.
    e.beforeInsert = [](Dataset&) { throw nalvor::ui::SilentAbort(); };
    e.beforeDelete = [](Dataset&) { throw nalvor::ui::SilentAbort(); };
    // Running CalcFuel before each post means a changed maximum fuel, capacity unit or fuel type
    // still updates MAX_FUELWT when the pilot saves without tabbing to the weight field.
    e.beforePost = [this](Dataset&) { CalcFuel(); };
    e.afterPost = [](Dataset& ds) {
        nalvor::ui::showInformation(ds.value(QStringLiteral("REGIST")).toString() +
                                    QStringLiteral("'s performance data saved."));
    };
    e.afterCancel = [](Dataset&) { nalvor::ui::showInformation(QStringLiteral("Amendments cancelled.")); };
    // State changes turn the Save and Cancel menu items on and off, and take the fuel baseline
    // when an edit begins.
    connect(nxTable2, &Dataset::stateChanged, this, &TFormPerf::DataSource2StateChange);

    // The view is built before the tables open, so MSave, MCancel and the binders exist when the
    // first row and state signals arrive.
    buildView();
    FormPerf = this;
    RestoreFormPosition(this, QStringLiteral("FormPerf"));
    nxTable1->open();
    nxTable2->open();
    // An empty registration, or one that is not found, falls back to the first aircraft.
    if (regist.isEmpty() || !nxTable1->locate({QStringLiteral("REGIST")}, {regist}))
        nxTable1->first();
    setWindowTitle(DataTitle + QStringLiteral(" A/C Performance Data"));
    Avgas->setChecked(true);
    SetEditColors(this);
    // The focus signal covers the whole application; focusMoved ignores any widget outside this
    // dialog.
    connect(qApp, &QApplication::focusChanged, this, &TFormPerf::focusMoved);
}

TFormPerf::~TFormPerf()
{
    ReleaseRecordForm(this, *nxTable2, QStringLiteral("FormPerf"));
    // The pointer is left alone when it already refers to a newer window.
    if (FormPerf == this)
        FormPerf = nullptr;
}

void TFormPerf::buildView()
{
    // The figures bind to nxTable2, the performance row; only the registration in the header binds
    // to the aircraft table, through its own binder.
    Binder = new nalvor::ui::FieldBinder(nxTable2, this);
    nalvor::setRecordCommandDatasets(this, nxTable2, nxTable1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    // buildMenus later fetches this bar through layout()->menuBar(), so it must be set before
    // buildMenus runs.
    layout->setMenuBar(new QMenuBar(this));
    layout->addLayout(buildToolbar());
    layout->addLayout(buildHeader());
    auto* capacities = new QHBoxLayout;
    capacities->addWidget(buildCapacities());
    layout->addLayout(capacities);
    layout->addWidget(buildSpeeds());
    layout->addStretch();
    buildMenus();
}

QBoxLayout* TFormPerf::buildToolbar()
{
    auto* tools = new QHBoxLayout;
    auto button = [this, tools](const char* name, const QString& caption, const QString& hint) {
        return AddToolButton(this, tools, name, caption, hint);
    };
    struct Command
    {
        const char* name;
        const char* caption;
        const char* hint;
        int tag;
    };
    // The buttons follow navigation order, but their tags follow RecCommandClick's numbering:
    // Prior, the second button, carries tag 3.
    for (const Command& c :
         {Command{"NavFirst", "|<", "First aircraft", 0}, Command{"NavPrior", "<", "Prior aircraft", 3},
          Command{"NavNext", ">", "Next aircraft", 2}, Command{"NavLast", ">|", "Last aircraft", 1},
          Command{"NavPost", "Save", "Save the performance data", 6},
          Command{"NavCancel", "Cancel", "Cancel the changes", 7}}) {
        QPushButton* b = button(c.name, QString::fromLatin1(c.caption), QString::fromLatin1(c.hint));
        // The tag is captured by value because c exists only for this loop pass.
        connect(b, &QPushButton::clicked, this, [this, tag = c.tag] { RecCommandClick(tag); });
    }
    tools->addStretch();
    un = button("un", QStringLiteral("Units"), QStringLiteral("Performance data units"));
    QPushButton* help = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    pr = button("pr", QStringLiteral("Print"), QStringLiteral("Print"));
    cl = button("cl", QStringLiteral("Close"), QStringLiteral("Close"));
    connect(un, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { unClick(); }));
    connect(help, &QPushButton::clicked, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    connect(pr, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { prClick(); }));
    // Close goes through closeEvent, which may still refuse while a save is pending.
    connect(cl, &QPushButton::clicked, this, &QDialog::close);
    return tools;
}

// The registration (of the aircraft row) and the type, shown and never edited.
QBoxLayout* TFormPerf::buildHeader()
{
    auto* header = new QHBoxLayout;
    // The registration comes from the aircraft row, the type from the performance row, so each has
    // its own binder.
    auto* aircraftBinder = new nalvor::ui::FieldBinder(nxTable1, this);
    auto shown = [this, header](const char* name, const QString& caption, nalvor::ui::FieldBinder* binder,
                                const QString& field) {
        header->addWidget(new QLabel(caption, this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setProperty("tag", 1); // shown, never edited
        binder->bind(edit, field);
        binder->setReadOnly(edit);
        header->addWidget(edit);
    };
    shown("DBEdit22", QStringLiteral("Registration"), aircraftBinder, QStringLiteral("REGIST"));
    shown("DBEdit23", QStringLiteral("Type"), Binder, QStringLiteral("TYPE"));
    header->addStretch();
    return header;
}

// A group of figures titled title, with the units of the row's field shown in its corner.
QGridLayout* TFormPerf::unitsGroup(const QString& title, QLabel*& units, const char* unitsName,
                                   const QString& field)
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    units = new QLabel(box);
    units->setObjectName(QString::fromLatin1(unitsName));
    grid->addWidget(units, 0, 3);
    // Three signals keep the units label current: edited values, a move to another row, and a
    // reset.
    connect(nxTable2, &Dataset::currentValuesChanged, units, [this, units, field] {
        units->setText(nxTable2->isOpen() ? nxTable2->value(field).toString() : QString());
    });
    connect(nxTable2, &Dataset::currentRowChanged, units, [this, units, field] {
        units->setText(nxTable2->isOpen() ? nxTable2->value(field).toString() : QString());
    });
    connect(nxTable2, &Dataset::rowsReset, units, [this, units, field] {
        // After a reset the table may hold no row, so the label is cleared instead of being read.
        units->setText(nxTable2->isOpen() && !nxTable2->isEmpty() ? nxTable2->value(field).toString()
                                                                  : QString());
    });
    // Callers take grid->parentWidget() as the group box itself.
    return grid;
}

// A captioned figure in the column pair column of grid.
QLineEdit* TFormPerf::addNumberEdit(QGridLayout* grid, int row, int column, const char* name,
                                    const QString& caption, const QString& field)
{
    // Each column index is a caption and edit pair: column 1 puts the caption in grid column 2 and
    // the edit in 3, under the units label at row 0, column 3.
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, column * 2);
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setProperty("tag", 0);
    auto number = [](const QVariant& v) {
        // A null field shows blank; any other value shows at most 7 significant digits, so
        // 1234.5678 shows as 1234.568.
        return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 7);
    };
    Binder->bind(edit, field, {.display = number});
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

QWidget* TFormPerf::buildCapacities()
{
    QGridLayout* caps =
        unitsGroup(QStringLiteral("Capacities  "), DBText1, "DBText1", QStringLiteral("CAPS"));
    addNumberEdit(caps, 1, 0, "DBEdit1", QStringLiteral("Empty Weight"), QStringLiteral("EMPTY_WT"));
    addNumberEdit(caps, 2, 0, "DBEdit2", QStringLiteral("ZFW"), QStringLiteral("ZFW"));
    addNumberEdit(caps, 3, 0, "DBEdit3", QStringLiteral("MTOW"), QStringLiteral("MTOW"));
    addNumberEdit(caps, 4, 0, "DBEdit5", QStringLiteral("MLW"), QStringLiteral("MLW"));
    // The maximum fuel and fuel weight edits are kept because focusMoved compares the focus target
    // against them.
    DBEdit4 = addNumberEdit(caps, 1, 1, "DBEdit4", QStringLiteral("Max Fuel"), QStringLiteral("MAX_FUEL"));
    RadioGroup1 = new QGroupBox(QStringLiteral("Fuel Type"), caps->parentWidget());
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* fuel = new QHBoxLayout(RadioGroup1);
    Avgas = new QRadioButton(QStringLiteral("AVGAS"), RadioGroup1);
    Avtur = new QRadioButton(QStringLiteral("AVTUR"), RadioGroup1);
    fuel->addWidget(Avgas);
    fuel->addWidget(Avtur);
    caps->addWidget(RadioGroup1, 5, 0, 1, 4);
    // The fuel type stays hidden until the maximum fuel edit gets focus.
    RadioGroup1->hide();
    DBEdit8 =
        addNumberEdit(caps, 2, 1, "DBEdit8", QStringLiteral("Max Fuel Weight"), QStringLiteral("MAX_FUELWT"));
    addNumberEdit(caps, 3, 1, "DBEdit6", QStringLiteral("Fuel Flow - Climb"), QStringLiteral("FUEL_FLWCL"));
    addNumberEdit(caps, 4, 1, "DBEdit7", QStringLiteral("Fuel Flow - Cruise"), QStringLiteral("FUEL_FLWCR"));
    return caps->parentWidget();
}

QWidget* TFormPerf::buildSpeeds()
{
    QGridLayout* speeds =
        unitsGroup(QStringLiteral("Speeds  "), DBText2, "DBText2", QStringLiteral("SPEEDS"));
    const char* const speedFields[] = {"VR",  "VX",  "VY",  "VNO", "VNE",  "VA",
                                       "VMC", "VSI", "VSO", "VFE", "VAPP", "VAT"};
    for (int i = 0; i < int(std::size(speedFields)); ++i) {
        const QString field = QString::fromLatin1(speedFields[i]);
        const QString caption = field.left(1) + field.mid(1).toLower();
        // The twelve speeds fill four rows column by column: i = 5 (VA) goes to row 2, column pair
        // 1, named DBEdit14 and captioned "Va".
        addNumberEdit(speeds, 1 + i % 4, i / 4, QStringLiteral("DBEdit%1").arg(9 + i).toLatin1().constData(),
                      caption, field);
    }
    return speeds->parentWidget();
}

void TFormPerf::buildMenus()
{
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    auto item = [this](QMenu* menu, const char* name, const QString& caption, int tag) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { RecCommandClick(tag); });
        return a;
    };
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("&Print")), &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { prClick(); }));
    connect(file->addAction(QStringLiteral("&Close")), &QAction::triggered, this, &QDialog::close);
    QMenu* aircraft = menuBar->addMenu(QStringLiteral("&Aircraft"));
    item(aircraft, "MFirst", QStringLiteral("&First"), 0);
    item(aircraft, "MLast", QStringLiteral("&Last"), 1);
    item(aircraft, "MNext", QStringLiteral("&Next"), 2);
    item(aircraft, "MPrevious", QStringLiteral("&Previous"), 3);
    MSave = item(aircraft, "MSave", QStringLiteral("&Save"), 6);
    MCancel = item(aircraft, "MCancel", QStringLiteral("&Cancel"), 7);
    // Both items stay disabled until DataSource2StateChange sees the row in Edit.
    MSave->setEnabled(false);
    MCancel->setEnabled(false);
    QMenu* helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
    connect(helpMenu->addAction(QStringLiteral("&Help")), &QAction::triggered, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
}

void TFormPerf::runRecordCommand(const std::function<void()>& command)
{
    nalvor::ui::runGuarded(this, [&] {
        // A value typed into the focused edit but not yet written is committed first, so
        // navigation or post sees it.
        Binder->commitPending();
        command();
    });
}

void TFormPerf::RecCommandClick(int tag)
{
    runRecordCommand([this, tag] {
        switch (tag) {
        case 0:
            nxTable1->first();
            break;
        case 1:
            nxTable1->last();
            break;
        case 2:
            nxTable1->next();
            break;
        case 3:
            nxTable1->prior();
            break;
        case 6:
            nxTable2->post();
            break;
        case 7:
            // The uncommitted typed value is dropped first, so it is not written back onto the row
            // once cancel reverts it.
            Binder->discardPending();
            nxTable2->cancel();
            break;
        // Tags 4 and 5, and any other value, do nothing.
        default:
            break;
        }
    });
}

void TFormPerf::DataSource2StateChange()
{
    // Only Edit counts, since beforeInsert aborts every insert on this table.
    const bool editing = nxTable2->state() == Dataset::State::Edit;
    MSave->setEnabled(editing);
    MCancel->setEnabled(editing);
    // The inputs at the start of the edit become the baseline against which CalcFuel detects a
    // change.
    if (editing)
        m_fuelBase = fuelInputs();
}

nalvor::FuelType TFormPerf::fuelType() const
{
    // Any state but Avtur checked, including neither button checked, counts as Avgas.
    return Avtur->isChecked() ? nalvor::FuelType::Avtur : nalvor::FuelType::Avgas;
}

nalvor::FuelInputs TFormPerf::fuelInputs() const
{
    return {storedNumber(nxTable2->value(QStringLiteral("MAX_FUEL"))),
            nxTable2->value(QStringLiteral("CAPS")).toString(), fuelType()};
}

void TFormPerf::CalcFuel()
{
    // Nothing is written unless the row is in Edit.
    if (nxTable2->state() != Dataset::State::Edit)
        return;
    const nalvor::FuelInputs now = fuelInputs();
    // The weight is set only when recomputedMaxFuelWeight returns one from the baseline and
    // current inputs.
    if (const auto weight = nalvor::recomputedMaxFuelWeight(m_fuelBase, now))
        nxTable2->setValue(QStringLiteral("MAX_FUELWT"), *weight);
    m_fuelBase = now; // a weight typed after this stays as typed
    RadioGroup1->hide();
}

// The fuel type is asked for while the maximum fuel is entered; the weight is worked out as the
// pilot moves on to it.
void TFormPerf::focusMoved(QWidget*, QWidget* to)
{
    // A null target (focus leaving the application) or a widget in another window is ignored.
    if (!to || !isAncestorOf(to))
        return;
    if (to == DBEdit4) {
        RadioGroup1->show();
    } else if (to == DBEdit8) {
        // Going through runRecordCommand commits a maximum fuel just typed before CalcFuel reads
        // it.
        runRecordCommand([this] { CalcFuel(); });
        RadioGroup1->hide();
    }
}

void TFormPerf::unClick()
{
    TFormUnits units(this);
    // Cancelling the units dialog leaves the row untouched.
    if (nalvor::ui::execModal(units) != QDialog::Accepted)
        return;
    // The units shown are applied; a list that shows none leaves the row's unit as it is.
    const QString caps = units.shownCaps();
    const QString speeds = units.shownSpeeds();
    runRecordCommand([&] {
        // With no performance row there is nothing to apply the units to.
        if (nxTable2->isEmpty())
            return;
        // An edit starts only when a shown unit differs from the stored one: a row holding
        // "(LBS/USG)", with LBS/USG chosen and no speed unit, stays in browse.
        if ((!caps.isEmpty() && caps != nxTable2->value(QStringLiteral("CAPS")).toString()) ||
            (!speeds.isEmpty() && speeds != nxTable2->value(QStringLiteral("SPEEDS")).toString())) {
            // The row is left in Edit for the pilot to save or cancel; nothing is posted here.
            nxTable2->edit();
            if (!caps.isEmpty())
                nxTable2->setValue(QStringLiteral("CAPS"), caps);
            if (!speeds.isEmpty())
                nxTable2->setValue(QStringLiteral("SPEEDS"), speeds);
        }
    });
}

void TFormPerf::prClick()
{
    if (FormMain)
        FormMain->Commands.print(riAircraftPerformance);
}

void TFormPerf::closeEvent(QCloseEvent* event)
{
    const bool saved = nalvor::ui::runGuarded(this, [this] {
        Binder->commitPending();
        if (nxTable2->state() == Dataset::State::Edit)
            ConfirmSaveRecord(2, *nxTable2);
    });
    // When the guarded block did not finish, for instance because the save was refused or failed,
    // the window stays open.
    if (!saved) {
        event->ignore(); // the performance data being saved stays on screen
        return;
    }
    // The fuel type group is hidden again, so a later focus on the maximum fuel shows it afresh.
    RadioGroup1->hide();
    event->accept();
}
