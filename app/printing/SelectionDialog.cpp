// SPDX-License-Identifier: GPL-3.0-or-later
#include "SelectionDialog.h"
#include "flights/HandheldReview.h"

#include "Formats.h"
#include "LogbookPages.h"
#include "ReportIds.h"
#include "ReportStart.h"
#include "ReportSystem.h"
#include "analysis/CheckFlightsWindow.h"
#include "analysis/TotalHoursWindow.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "db/Table.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/DatePickers.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "main/MainWindow.h"
#include "simulator/SimulatorEditor.h"
#include "ui/BusyCursor.h"
#include "ui/DateEdit.h"
#include "ui/EditMask.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

// Points at the live selection dialog; the destructor clears it, and ReportStart reads its
// LeftMargin and PrintPages list only after checking it is set.
TFormSel* FormSel = nullptr;
// Which layout FormShow builds and which action OKBtnClick runs; Caller sets it, and it starts as
// the total hours selection.
TSelCaller SelCaller = scTotalHours;
// Body font size of the pages; FormShow keeps it within 6 to 8 from the settings, falling back to
// 8, and the font list writes each choice back.
int PrintFontSize = 8;
// Records per logbook page, kept within 1 to kMaxRecsPerPage by FormShow's clamp and by
// readPrintOptions.
quint8 PrintRecsNo = 20;
// Cached printer left waste in inches; empty means printerLeftWaste measures again on its next
// call, which is forced at construction and at each print show.
std::optional<double> PrinterLeftWaste;
// Set only by textEdited, which Qt sends for typing but not for setText, and cleared at each
// FormShow; they decide whether OK saves the margin and the records per page to the settings.
bool MarginEdited = false;
bool RecsPerPageEdited = false;
nalvor::FlightFilter SelectionFilter;

namespace {

// Settings and the margin edit use centimetres; LeftMargin and the printer waste use inches.
constexpr double kCmPerInch = 2.54;
// Upper bound for records per page, both for the stored setting and for a typed count.
constexpr int kMaxRecsPerPage = 20;

// %1 takes the column name, so each query lists the distinct non-empty values of one flight record
// column, sorted.
constexpr const char* kDistinctSql = "SELECT DISTINCT \"%1\" FROM LOGBOOK1 WHERE \"%1\" <> '' "
                                     "ORDER BY \"%1\" COLLATE NALCI";

bool isFind(TSelCaller mode)
{
    return mode == scFindFlightRecords || mode == scFindCheckFlights || mode == scFindHandheldRecords;
}

// The three print layouts, the only ones whose margin and record options readPrintOptions checks.
bool isPrint(TSelCaller mode)
{
    return mode == scPrintFlightRecords || mode == scPrintSignatureRecords || mode == scPrintSimulatorRecords;
}

// The simulator pages print the sessions of the selected dates from the simulator editor's table,
// with the totals of the sessions before them carried forward; the table is given back whole.
void printSimulatorRecords()
{
    // Without the simulator editor no range is set, and the totals and the print still run.
    nalvor::db::Table* sessions = FormSim ? FormSim->nxTable1 : nullptr;
    if (sessions)
        sessions->setRange({StartDate}, {EndDate});
    // Cancels the range on every way out of this function, an exception from the totals or the
    // print included.
    const auto wholeTable = qScopeGuard([sessions] {
        if (sessions)
            sessions->cancelRange();
    });
    SimulatorTotals(u'P');
    if (FormMain)
        FormMain->Print(riSimulatorRecords);
}

// "hh:mm" as typed into a departure-time edit; a null time when the text is no time or 00:00, which
// both mean "no window".
QTime departureTime(const QString& text)
{
    // Worked cases: "07:30" splits into 7 and 30 and gives 07:30; "25:10" builds an invalid time
    // and "  :  " fails toInt, so both give a null time, as does "00:00".
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return {};
    bool okHours = false, okMinutes = false;
    const int hours = parts[0].trimmed().toInt(&okHours);
    const int minutes = parts[1].trimmed().toInt(&okMinutes);
    const QTime time(hours, minutes);
    if (!okHours || !okMinutes || !time.isValid() || time == QTime(0, 0))
        return {};
    return time;
}

// The printer's non-printable left margin in inches, measured as a print job measures it on the
// landscape pages this dialog prints; 0 without a printer.
double measurePrinterLeftWaste()
{
    // A job set up only to measure: landscape is set before pageSetup so the waste matches the
    // orientation the pages print in.
    nalvor::reports::ReportSystem job;
    job.landscape = true;
    return job.pageSetup().leftWaste;
}

QString centimetresText(double inches)
{
    // Three significant digits in the locale's separator: 0.295 in gives 0.7493 cm, shown as
    // "0.749"; 1.1 in gives "2.79".
    return QString::number(inches * kCmPerInch, 'g', 3).replace(u'.', nalvor::Formats().decimalSeparator);
}

QComboBox* lookupCombo(QWidget* parent, const char* name, int width)
{
    // Editable, so a value missing from the list can be typed; NoInsert keeps typed text out of
    // the list, and letters are forced to upper case.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(width);
    typeInUpperCase(combo->lineEdit());
    return combo;
}

// Button ids are the item indexes, which RadioGroup1Click and RadioGroup2Click rely on. Button 0
// is checked here, before ensureBuilt connects idToggled, so no click handler runs for it; the
// constructor's Category 'T' and PrintFormat 'J' are what that first button stands for.
QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                      QButtonGroup*& buttons)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(group);
    buttons = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], group);
        layout->addWidget(button);
        buttons->addButton(button, i);
    }
    buttons->button(0)->setChecked(true);
    return group;
}

} // namespace

// With Building::AtCreation the widgets are built now; otherwise ensureBuilt waits for setVisible
// or FormShow, while the queries, table and globals are set up either way.
TFormSel::TFormSel(QWidget* parent, Building building) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSel"));
    setWindowTitle(QStringLiteral("Selection"));

    // Null without the data module; the queries and table are still created with it.
    nalvor::db::Database* database = FormDM ? &FormDM->nxDatabase1 : nullptr;
    // Each query is created with the dialog as parent and its SQL filled from kDistinctSql.
    auto query = [this, database](const char* name, const char* column) {
        auto* q = new nalvor::db::Query(database, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromLatin1(kDistinctSql).arg(QLatin1String(column)));
        return q;
    };
    // fillLookupLists pairs these with the lists: nxQuery1 with Departure, nxQuery4 with Arrival,
    // nxQuery2 with A/C Type and nxQuery3 with Pilot in Command.
    nxQuery1 = query("nxQuery1", "FROM");
    nxQuery2 = query("nxQuery2", "TYPE");
    nxQuery3 = query("nxQuery3", "CAPT");
    nxQuery4 = query("nxQuery4", "TO");
    // Feeds the registration list: fillLookupLists takes the first column of each row, read
    // through the REGIST index.
    nxTable1 = new nalvor::db::Table(database, this);
    nxTable1->setObjectName(QStringLiteral("nxTable1"));
    nxTable1->setTableName(QStringLiteral("Logbook2"));
    nxTable1->setIndexName(QStringLiteral("REGIST"));

    // FormCreate
    RestoreFormPosition(this, QStringLiteral("FormSel"));
    OpenFlightTables(true);
    // Without IniFile the two print flags keep their current values.
    if (IniFile) {
        const nalvor::Settings settings = UserSettings();
        PrintDatePage = settings.printDatePage();
        PrintDateRange = settings.printDateRange();
    }
    // The first margin needed after construction measures the printer again.
    PrinterLeftWaste.reset();
    Category = u'T';
    PrintFormat = u'J';
    if (building == Building::AtCreation)
        ensureBuilt();
}

void TFormSel::ensureBuilt()
{
    // Called from the constructor, setVisible and FormShow; the widgets are built once.
    if (m_built)
        return;
    m_built = true;
    setStyleSheet(QStringLiteral("QDialog, QGroupBox { font: bold 9pt 'Arial'; }"));
    auto* layout = new QVBoxLayout(this);
    // The dialog takes its content's size, so the groups FormShow hides leave no gap once it calls
    // adjustSize.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buildChoiceGroups();
    buildSelectionGroup();
    buildDateGroup();
    buildPrintOptions();
    layout->addWidget(RadioGroup1);
    layout->addWidget(GroupBox1);
    layout->addWidget(RadioGroup2);
    layout->addWidget(DateGroup);
    layout->addWidget(GroupBox2);

    // Must follow the QVBoxLayout above: AddReportDialogButtons appends its row to the dialog's
    // box layout.
    QBoxLayout* buttons = AddReportDialogButtons(this, OKBtn, CancelBtn, HelpBtn);
    ClearBtn = AddToolButton(this, buttons, "ClearBtn", QStringLiteral("&Clear"), QString());
    // Index 2 puts Clear after OK and Cancel and before Help.
    buttons->insertWidget(2, ClearBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TFormSel::OKBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TFormSel::ClearBtnClick);
    // Toggled, not clicked: a screen reader switches a radio button without a click.
    connect(CategoryButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });
    connect(FormatButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup2Click();
    });
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormSel::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TFormSel::CheckBox2Click);
    connect(wwDBEdit2, &QLineEdit::textEdited, this, [] { MarginEdited = true; });
    connect(wwDBEdit3, &QLineEdit::textEdited, this, [] { RecsPerPageEdited = true; });

    // Start values: the full range from the first logbook date to today, and the print flags as
    // the globals hold them.
    FDate->setDate(FirstDate);
    FPDate->setDate(FirstDate);
    TDate->setDate(nalvor::today());
    TPDate->setDate(nalvor::today());
    CheckBox1->setChecked(PrintDatePage);
    FirstPageLabel->setEnabled(PrintDatePage);
    wwDBEdit1->setEnabled(PrintDatePage);
    CheckBox2->setChecked(PrintDateRange);
    // The first font size shown is not a choice of the pilot's: connect only afterwards.
    wwDBComboBox2->setCurrentText(QString::number(PrintFontSize));
    connect(wwDBComboBox2, &QComboBox::currentTextChanged, this, &TFormSel::wwDBComboBox2Change);
}

void TFormSel::setVisible(bool visible)
{
    // Before Qt lays the dialog out, which happens ahead of the first showEvent.
    if (visible)
        ensureBuilt();
    QDialog::setVisible(visible);
}

// Saves the placement, and clears FormSel only when it points at this dialog, so destroying
// another instance leaves the global alone.
TFormSel::~TFormSel()
{
    SaveFormPosition(this, QStringLiteral("FormSel"));
    if (FormSel == this)
        FormSel = nullptr;
}

void TFormSel::buildChoiceGroups()
{
    // Category ids 0 to 2 map to 'T', 'F' and 'R' in RadioGroup1Click; format id 1 maps to 'C' and
    // 0 to 'J' in RadioGroup2Click.
    RadioGroup1 = radioGroup(this, "RadioGroup1", QStringLiteral("Category"),
                             {QStringLiteral("Total Hours"), QStringLiteral("Total Fixed-Wing Hours"),
                              QStringLiteral("Total Rotary Hours")},
                             CategoryButtons);
    RadioGroup2 = radioGroup(this, "RadioGroup2", QStringLiteral("Print Format Options"),
                             {QStringLiteral("JAR IEM FCL 1.080"), QStringLiteral("Nalvor International")},
                             FormatButtons);
}

void TFormSel::buildSelectionGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Selection"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(GroupBox1);
    FDate = new nalvor::ui::DateEdit(GroupBox1);
    FDate->setObjectName(QStringLiteral("FDate"));
    TDate = new nalvor::ui::DateEdit(GroupBox1);
    TDate->setObjectName(QStringLiteral("TDate"));
    // An emptied date stands for the first record or today.
    FDate->setNoDateAllowed(true);
    TDate->setNoDateAllowed(true);
    auto* dates = new QHBoxLayout;
    dates->addWidget(FDate);
    dates->addWidget(new QLabel(QStringLiteral("To"), GroupBox1));
    dates->addWidget(TDate);
    form->addRow(QStringLiteral("Dates: From"), dates);
    // The widths of the flight record fields they are compared with.
    wwDBLookupCombo1 = lookupCombo(GroupBox1, "wwDBLookupCombo1", 15);
    wwDBLookupCombo2 = lookupCombo(GroupBox1, "wwDBLookupCombo2", 15);
    wwDBLookupCombo3 = lookupCombo(GroupBox1, "wwDBLookupCombo3", 7);
    wwDBLookupCombo4 = lookupCombo(GroupBox1, "wwDBLookupCombo4", 10);
    wwDBLookupCombo5 = lookupCombo(GroupBox1, "wwDBLookupCombo5", 15);
    wwDBComboBox1 = new QComboBox(GroupBox1);
    wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
    // Index 0 is the empty entry, no function filter; typedCriteria passes indexes 1 to 4 on as
    // the capacity.
    wwDBComboBox1->addItems({QString(), QStringLiteral("P1"), QStringLiteral("P1/s"),
                             QStringLiteral("Co-pilot"), QStringLiteral("Dual")});
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // typedCriteria keeps only the first 25 characters after trimming.
    Edit1->setMaxLength(50);
    typeInUpperCase(Edit1);
    CheckBox4 = new QCheckBox(QStringLiteral("Partial match for A/C Regn/Type entries"), GroupBox1);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    form->addRow(QStringLiteral("Departure"), wwDBLookupCombo1);
    form->addRow(QStringLiteral("Arrival"), wwDBLookupCombo2);
    form->addRow(QStringLiteral("A/C Registration"), wwDBLookupCombo3);
    form->addRow(QStringLiteral("A/C Type"), wwDBLookupCombo4);
    form->addRow(QStringLiteral("Pilot in Command"), wwDBLookupCombo5);
    form->addRow(QStringLiteral("Pilot Function"), wwDBComboBox1);
    form->addRow(QStringLiteral("Remarks/Endorsements"), Edit1);
    form->addRow(CheckBox4);
}

void TFormSel::buildDateGroup()
{
    DateGroup = new QGroupBox(QStringLiteral("Date/Time Range"), this);
    DateGroup->setObjectName(QStringLiteral("DateGroup"));
    auto* grid = new QFormLayout(DateGroup);
    // One line per end of the range: a date that may be emptied and an "hh:mm" edit starting at
    // 00:00, which departureTime reads as no window.
    auto row = [this, grid](const char* dateName, const char* timeName, const QString& caption,
                            nalvor::ui::DateEdit*& date, QLineEdit*& time) {
        date = new nalvor::ui::DateEdit(DateGroup);
        date->setObjectName(QString::fromLatin1(dateName));
        date->setNoDateAllowed(true);
        time = new QLineEdit(DateGroup);
        time->setObjectName(QString::fromLatin1(timeName));
        time->setInputMask(nalvor::ui::qtInputMask(u"##:##"));
        time->setText(QStringLiteral("00:00"));
        time->setMaximumWidth(60);
        auto* line = new QHBoxLayout;
        line->addWidget(date);
        line->addWidget(new QLabel(QStringLiteral("Departure Time"), DateGroup));
        line->addWidget(time);
        grid->addRow(caption, line);
    };
    row("FPDate", "StartTime", QStringLiteral("From: Date"), FPDate, StartTime);
    row("TPDate", "EndTime", QStringLiteral("To: Date"), TPDate, EndTime);
}

void TFormSel::buildPrintOptions()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Print Options"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* grid = new QGridLayout(GroupBox2);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    wwDBComboBox2 = new QComboBox(GroupBox2);
    named(wwDBComboBox2, "wwDBComboBox2");
    // The same 6 to 8 range FormShow keeps PrintFontSize in.
    wwDBComboBox2->addItems({QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    CheckBox1 = new QCheckBox(QStringLiteral("Print Date/Page Details"), GroupBox2);
    named(CheckBox1, "CheckBox1");
    FirstPageLabel = new QLabel(QStringLiteral("1st Page No"), GroupBox2);
    wwDBEdit1 = new QLineEdit(QStringLiteral("1"), GroupBox2);
    named(wwDBEdit1, "wwDBEdit1");
    wwDBEdit1->setValidator(new QIntValidator(1, 9999, wwDBEdit1));
    wwDBEdit1->setMaximumWidth(60);
    CheckBox2 = new QCheckBox(QStringLiteral("Print Date Range in Title"), GroupBox2);
    named(CheckBox2, "CheckBox2");
    wwDBEdit2 = new QLineEdit(GroupBox2);
    named(wwDBEdit2, "wwDBEdit2");
    // Escaped because the separator may be '.', a regex metacharacter. The pattern takes at most
    // one whole digit and three decimals, so with a comma separator "2,5" is accepted and "12"
    // rejected; an empty edit passes here and fails in readPrintOptions.
    const QString separator = QRegularExpression::escape(QString(nalvor::Formats().decimalSeparator));
    wwDBEdit2->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d?(%1\\d{0,3})?").arg(separator)), wwDBEdit2));
    wwDBEdit2->setMaximumWidth(60);
    RecsPerPageLabel = new QLabel(QStringLiteral("Records per Page"), GroupBox2);
    wwDBEdit3 = new QLineEdit(GroupBox2);
    named(wwDBEdit3, "wwDBEdit3");
    // Two digits allow up to 99; readPrintOptions rejects anything above kMaxRecsPerPage.
    wwDBEdit3->setMaxLength(2);
    wwDBEdit3->setMaximumWidth(60);
    CheckBox3 = new QCheckBox(QStringLiteral("Print Airport Names instead of Codes"), GroupBox2);
    named(CheckBox3, "CheckBox3");
    // Disabled until FormShow enables it for the flight and signature prints when FRLookup is
    // above 1.
    CheckBox3->setEnabled(false);
    PrintPages = new QComboBox(GroupBox2);
    named(PrintPages, "PrintPages");
    // Index 0 all, 1 odd, 2 even: selectedPages in ReportStart finds this list by its object name
    // "PrintPages" and reads those indexes.
    PrintPages->addItems(
        {QStringLiteral("All pages"), QStringLiteral("Odd pages"), QStringLiteral("Even pages")});
    PrintPages->setAccessibleName(QStringLiteral("Pages to print")); // it stands without a label

    grid->addWidget(new QLabel(QStringLiteral("Font Size"), GroupBox2), 0, 0);
    grid->addWidget(wwDBComboBox2, 0, 1);
    grid->addWidget(PrintPages, 0, 2);
    grid->addWidget(CheckBox1, 1, 0, 1, 2);
    grid->addWidget(FirstPageLabel, 1, 2);
    grid->addWidget(wwDBEdit1, 1, 3);
    grid->addWidget(CheckBox2, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Left Margin:"), GroupBox2), 3, 0);
    auto* margin = new QHBoxLayout;
    margin->addWidget(wwDBEdit2);
    margin->addWidget(new QLabel(QStringLiteral("cm"), GroupBox2));
    grid->addLayout(margin, 3, 1);
    grid->addWidget(RecsPerPageLabel, 3, 2);
    grid->addWidget(wwDBEdit3, 3, 3);
    grid->addWidget(CheckBox3, 4, 0, 1, 4);
}

// The form's layout must already be a QBoxLayout, as the row is appended to it. Cancel rejects and
// Help goes to the main window; OK is left for the caller to connect.
QBoxLayout* AddReportDialogButtons(QDialog* form, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help)
{
    auto* row = new QHBoxLayout;
    ok = AddToolButton(form, row, "OKBtn", QStringLiteral("&OK"), QString());
    ok->setDefault(true);
    cancel = AddToolButton(form, row, "CancelBtn", QStringLiteral("Cancel"), QString());
    help = AddToolButton(form, row, "HelpBtn", QStringLiteral("&Help"), QString());
    qobject_cast<QBoxLayout*>(form->layout())->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, form, [] {
        if (FormMain)
            FormMain->DialogHelpExecute();
    });
    return row;
}

void TFormSel::Caller(TSelCaller mode)
{
    // Only records the mode; it takes effect at the next FormShow.
    SelCaller = mode;
}

int TFormSel::ShowModal()
{
    // FormShow first, so the layout matches SelCaller before the dialog runs.
    FormShow();
    return nalvor::ui::execModal(*this);
}

void TFormSel::fillLookupLists()
{
    if (!FormDM)
        return;
    // Keeps what was typed across the refill; the blank first item lets a field be left empty, and
    // closing and reopening the dataset reruns it so records added since the last show appear.
    const auto fill = [](QComboBox* combo, nalvor::db::Dataset& rows) {
        const QString typed = combo->currentText();
        combo->clear();
        combo->addItem(QString());
        rows.close();
        rows.open();
        for (rows.first(); !rows.eof(); rows.next())
            combo->addItem(rows.value(0).toString());
        combo->setCurrentText(typed);
    };
    fill(wwDBLookupCombo1, *nxQuery1);
    fill(wwDBLookupCombo2, *nxQuery4);
    fill(wwDBLookupCombo3, *nxTable1);
    fill(wwDBLookupCombo4, *nxQuery2);
    fill(wwDBLookupCombo5, *nxQuery3);
}

void TFormSel::FormShow()
{
    // kind becomes ReportKind; the flags say which groups the layout shows.
    struct Layout
    {
        QString caption;
        char16_t kind;
        bool selection, category, format, dates, options;
    };
    static const QHash<int, Layout> layouts = {
        {scTotalHours, {QStringLiteral("Total Hours Selection"), u'E', true, true, false, false, false}},
        {scPrintFlightRecords,
         {QStringLiteral("Print Selection: Flight/Cumulative Hours Records"), u'G', false, true, true, true,
          true}},
        {scPrintSignatureRecords,
         {QStringLiteral("Print Selection: Signature Flight Records"), u'H', false, false, true, false,
          true}},
        {scFindFlightRecords,
         {QStringLiteral("Find Flight Records"), u'F', true, false, false, false, false}},
        {scFindCheckFlights, {QStringLiteral("Find Flight Records"), u'F', true, false, false, false, false}},
        {scPrintSimulatorRecords,
         {QStringLiteral("Print Selection: Simulator Records"), u'Z', false, false, false, true, true}},
        {scFindHandheldRecords,
         {QStringLiteral("Find Flight Records"), u'F', true, false, false, false, false}},
    };
    // A const QHash returns a default Layout for a missing key: empty caption and every group
    // hidden.
    const Layout& layout = layouts[SelCaller];

    // The widgets must exist before anything below touches them.
    ensureBuilt();
    OKBtn->setFocus();
    // Cleared so a cancelled show leaves no criteria from an earlier one.
    SelectionCriteria.clear();
    wwDBEdit1->setText(QStringLiteral("1"));
    // Only what the pilot types during this show counts as edited.
    MarginEdited = false;
    RecsPerPageEdited = false;
    const nalvor::Settings settings = UserSettings();
    const int fontSize = settings.printFontSize();
    // A stored size of 10 or 0, say, falls back to 8.
    PrintFontSize = fontSize >= 6 && fontSize <= 8 ? fontSize : 8;
    {
        // Blocked so showing the stored size is not taken as a choice and written back by
        // wwDBComboBox2Change.
        const QSignalBlocker quiet(wwDBComboBox2);
        wwDBComboBox2->setCurrentText(QString::number(PrintFontSize));
    }
    RecsPerPageLabel->setEnabled(false);
    wwDBEdit3->setEnabled(false);
    PrintPages->setVisible(SelCaller == scPrintFlightRecords);

    setWindowTitle(layout.caption);
    ReportKind = QChar(layout.kind);
    setProperty("helpContext", nalvor::help::contextForReportKind(ReportKind));
    GroupBox1->setVisible(layout.selection);
    RadioGroup1->setVisible(layout.category);
    RadioGroup2->setVisible(layout.format);
    DateGroup->setVisible(layout.dates);
    GroupBox2->setVisible(layout.options);
    ClearBtn->setEnabled(SelCaller != scPrintSignatureRecords);
    CheckBox2->setEnabled(SelCaller != scPrintSignatureRecords);
    // Only the flight-record print offers the departure-time window; OKBtnClick ignores the time
    // edits in every other mode.
    const bool departureWindow = SelCaller == scPrintFlightRecords;
    DateGroup->setTitle(departureWindow ? QStringLiteral("Date/Time Range") : QStringLiteral("Date Range"));
    // Both "Departure Time" labels from buildDateGroup are found by their text.
    for (QWidget* w : DateGroup->findChildren<QLabel*>())
        if (w->property("text").toString() == QLatin1String("Departure Time"))
            w->setEnabled(departureWindow);
    StartTime->setEnabled(departureWindow);
    EndTime->setEnabled(departureWindow);

    if (layout.selection)
        fillLookupLists();
    if (isPrint(SelCaller)) {
        PrinterLeftWaste.reset(); // the default printer may have changed since the last show
        loadLeftMargin();
    }
    if (SelCaller == scPrintFlightRecords || SelCaller == scPrintSignatureRecords) {
        CheckBox3->setEnabled(FRLookup > 1);
        RecsPerPageLabel->setEnabled(true);
        wwDBEdit3->setEnabled(true);
        // Clamped from the settings: a stored 0 shows 1, a stored 35 shows 20.
        PrintRecsNo = quint8(std::clamp(settings.printRecsNo(), 1, kMaxRecsPerPage));
        wwDBEdit3->setText(QString::number(PrintRecsNo));
    }
    SetupDatePickers(this);
    SetEditColors(this);
    adjustSize();
}

// Measures once and caches until PrinterLeftWaste is reset.
double printerLeftWaste()
{
    if (!PrinterLeftWaste)
        PrinterLeftWaste = measurePrinterLeftWaste();
    return *PrinterLeftWaste;
}

// In inches: the standard margin, or just past the printer's waste when that is wider. With the
// flight standard of 0.295 and a waste of 0.4 the default is 0.41; with a waste of 0.25 it stays
// 0.295.
double DefaultLeftMargin(bool simulator)
{
    const double standard = simulator ? 1.1 : 0.295;
    const double waste = printerLeftWaste();
    return waste > standard ? waste + 0.01 : standard;
}

// Settings keep centimetres and LeftMargin keeps inches; a stored 0 means none saved, so the
// default applies, e.g. 0.295 in shown as "0.749".
void TFormSel::loadLeftMargin()
{
    const bool simulator = SelCaller == scPrintSimulatorRecords;
    const nalvor::Settings settings = UserSettings();
    const double stored = (simulator ? settings.simLeftMarginCm() : settings.frLeftMarginCm()) / kCmPerInch;
    LeftMargin = float(stored == 0.0 ? DefaultLeftMargin(simulator) : stored);
    wwDBEdit2->setText(centimetresText(LeftMargin));
}

void TFormSel::RadioGroup1Click()
{
    static const char16_t letters[] = {u'T', u'F', u'R'};
    // The clamp maps a checkedId of -1, no button checked, to 'T'.
    Category = QChar(letters[std::clamp(CategoryButtons->checkedId(), 0, 2)]);
}

void TFormSel::RadioGroup2Click()
{
    PrintFormat = FormatButtons->checkedId() == 1 ? u'C' : u'J';
}

// Turning the option on always restarts the numbering at 1; the choice is saved at once.
void TFormSel::CheckBox1Click()
{
    PrintDatePage = CheckBox1->isChecked();
    FirstPageLabel->setEnabled(PrintDatePage);
    wwDBEdit1->setEnabled(PrintDatePage);
    if (PrintDatePage)
        wwDBEdit1->setText(QStringLiteral("1"));
    UserSettings().setPrintDatePage(PrintDatePage);
}

void TFormSel::CheckBox2Click()
{
    PrintDateRange = CheckBox2->isChecked();
    UserSettings().setPrintDateRange(PrintDateRange);
}

void TFormSel::wwDBComboBox2Change()
{
    bool ok = false;
    const int size = wwDBComboBox2->currentText().toInt(&ok);
    // Text that is not a number falls back to 8.
    PrintFontSize = ok ? size : 8;
    UserSettings().setPrintFontSize(PrintFontSize);
}

void TFormSel::ClearBtnClick()
{
    FDate->setDate(FirstDate);
    FPDate->setDate(FirstDate);
    TDate->setDate(nalvor::today());
    TPDate->setDate(nalvor::today());
    StartTime->setText(QStringLiteral("00:00"));
    EndTime->setText(QStringLiteral("00:00"));
    // The find and total hours modes are the ones whose layout shows the selection fields, so
    // those are cleared there; the partial-match box is cleared in every mode.
    if (GroupBox1->isVisible() || isFind(SelCaller) || SelCaller == scTotalHours) {
        for (QComboBox* combo :
             {wwDBLookupCombo1, wwDBLookupCombo2, wwDBLookupCombo3, wwDBLookupCombo4, wwDBLookupCombo5})
            combo->setCurrentText(QString());
        Edit1->clear();
        wwDBComboBox1->setCurrentIndex(0);
    }
    CheckBox4->setChecked(false);
}

// Starts from the current LeftMargin and PrintRecsNo, which non-print modes return unchanged. On
// false a warning has been shown and focus moved to the bad edit. Example: with a waste of 0.3 in
// the minimum is 0.31 in, 0.7874 cm; a typed 0.7 cm is 0.2756 in, below it, so the edit is reset
// to "0.787".
bool TFormSel::readPrintOptions(double& marginCm, int& recsPerPage)
{
    marginCm = LeftMargin * kCmPerInch;
    recsPerPage = PrintRecsNo;
    if (!isPrint(SelCaller))
        return true;

    QString text = wwDBEdit2->text().trimmed();
    text.replace(nalvor::Formats().decimalSeparator, u'.');
    bool ok = false;
    const double cm = text.toDouble(&ok);
    if (!ok) {
        nalvor::ui::showWarning(QStringLiteral("The left margin must be a number of centimetres."), this);
        wwDBEdit2->setFocus();
        return false;
    }
    const double minimum = printerLeftWaste() + 0.01;
    if (cm / kCmPerInch < minimum) {
        const QString shown = centimetresText(minimum);
        nalvor::ui::showWarning(QStringLiteral("Invalid Left Margin\n\nThe left margin value entered is less "
                                               "than your printer's left waste (non-printable) margin of ") +
                                    shown + QStringLiteral(" Cm. See Help for Printing and Output Options."),
                                this);
        wwDBEdit2->setText(shown);
        wwDBEdit2->setFocus();
        return false;
    }
    // The edit takes three decimals: what it shows is what is kept, free of binary noise.
    marginCm = std::round(cm * 1000) / 1000;

    // Only a typed count is checked and taken; otherwise PrintRecsNo stands.
    if (SelCaller == scPrintFlightRecords && RecsPerPageEdited) {
        const int typed = wwDBEdit3->text().trimmed().toInt(&ok);
        if (!ok || typed < 1 || typed > kMaxRecsPerPage) {
            nalvor::ui::showWarning(
                QStringLiteral("Records per Page must be a number from 1 to %1.").arg(kMaxRecsPerPage), this);
            wwDBEdit3->setFocus();
            return false;
        }
        recsPerPage = typed;
        // Shows the count as parsed, e.g. "07" as "7".
        wwDBEdit3->setText(QString::number(recsPerPage));
    }
    return true;
}

// Each field is trimmed and cut to 25 characters, and the non-empty ones are joined in field order
// into SelectionCriteria: departure "ABCD" with type "XY12" gives "ABCD, XY12". capacity stays 0
// unless a pilot function is chosen.
nalvor::FlightFilter TFormSel::typedCriteria(int& capacity)
{
    nalvor::FlightFilter filter;
    capacity = 0;
    QStringList shown;
    const auto take = [&shown](const QString& typed) {
        const QString entry = typed.trimmed().left(25);
        if (!entry.isEmpty())
            shown << entry;
        return entry;
    };
    filter.from = take(wwDBLookupCombo1->currentText());
    filter.to = take(wwDBLookupCombo2->currentText());
    filter.regist = take(wwDBLookupCombo3->currentText());
    filter.type = take(wwDBLookupCombo4->currentText());
    filter.captain = take(wwDBLookupCombo5->currentText());
    if (wwDBComboBox1->currentIndex() > 0) {
        shown << wwDBComboBox1->currentText();
        capacity = wwDBComboBox1->currentIndex();
        filter.function = capacity;
    }
    filter.remarks = take(Edit1->text());
    filter.partialMatch = CheckBox4->isChecked();
    SelectionCriteria = shown.join(QStringLiteral(", "));
    return filter;
}

void TFormSel::OKBtnClick()
{
    // The print layouts show the Date/Time group's pickers, the others the selection group's.
    const bool printDates = SelCaller == scPrintFlightRecords || SelCaller == scPrintSimulatorRecords;
    nalvor::ui::DateEdit* fromPicker = printDates ? FPDate : FDate;
    nalvor::ui::DateEdit* toPicker = printDates ? TPDate : TDate;
    // Takes in text still being typed before the dates are read.
    fromPicker->commitTypedText();
    toPicker->commitTypedText();
    const QDate from = fromPicker->date();
    const QDate to = toPicker->date();
    const QDate start = from.isValid() ? from : FirstDate;
    const QDate end = to.isValid() ? to : nalvor::today();
    // Both checks come before hide, so a rejected entry leaves the dialog open and the globals
    // unchanged.
    if (end < start) {
        nalvor::ui::showWarning(QStringLiteral("\"TO\" date cannot be earlier than \"FROM\" date."), this);
        return;
    }
    double marginCm = 0;
    int recsPerPage = 0;
    if (!readPrintOptions(marginCm, recsPerPage))
        return;

    // Hidden before any action runs; accept comes only after the action returns.
    hide();
    StartDate = start;
    EndDate = end;
    // The departure-time window belongs to the flight-record print, the only layout that shows it.
    ::StartTime = SelCaller == scPrintFlightRecords ? departureTime(StartTime->text()) : QTime();
    ::EndTime = SelCaller == scPrintFlightRecords ? departureTime(EndTime->text()) : QTime();
    // Captions name the dates applied, which may differ from what an emptied picker showed.
    const QString fromText = nalvor::Formats().formatDate(start);
    const QString toText = nalvor::Formats().formatDate(end);

    if (SelCaller == scPrintFlightRecords || SelCaller == scPrintSimulatorRecords) {
        PrintDatePage = CheckBox1->isChecked();
        // FirstPageNo is read only when the date/page details are printed; a bad or zero entry
        // gives 1.
        if (PrintDatePage) {
            bool ok = false;
            const int first = wwDBEdit1->text().toInt(&ok);
            FirstPageNo = ok && first > 0 ? first : 1;
        }
    }
    if (isPrint(SelCaller)) {
        // m_marginCm keeps the rounded centimetres for saving; LeftMargin keeps the same margin in
        // inches for logbookLeftMargin.
        m_marginCm = marginCm;
        LeftMargin = float(marginCm / kCmPerInch);
    }

    switch (SelCaller) {
    case scTotalHours: {
        int capacity = 0;
        SelectionFilter = typedCriteria(capacity);
        // Total Hours with neither category letter counts everything but simulators.
        SelectionFilter.group = Category == u'F'   ? nalvor::CategoryGroup::FixedWing
                                : Category == u'R' ? nalvor::CategoryGroup::Rotary
                                                   : nalvor::CategoryGroup::NotSimulator;
        showTotalHours(capacity, fromText, toText);
        break;
    }
    case scPrintFlightRecords:
        // Set before printFlightRecords, which saves it when edited.
        PrintRecsNo = quint8(recsPerPage);
        printFlightRecords(fromText, toText);
        break;
    case scPrintSignatureRecords:
        // The signature print takes no typed criteria, so the filter is emptied.
        SelectionFilter = {};
        if (FormMain)
            FormMain->Print(PrintFormat == u'J' ? riSignatureRecordsJAR : riSignatureRecordsIntl);
        break;
    case scPrintSimulatorRecords:
        SelectionFilter = {};
        printSimulatorRecords();
        // Saved only when typed during this show.
        if (MarginEdited)
            UserSettings().setSimLeftMarginCm(m_marginCm);
        break;
    case scFindFlightRecords:
    case scFindCheckFlights:
    case scFindHandheldRecords:
        findRecords(fromText, toText);
        break;
    }

    // Every OK leaves PrintDatePage true for the next job, after the action has read it.
    PrintDatePage = true;
    accept();
}

// The criteria stay set while the totals window runs modally, so the totals page printed from it
// can show them; riTotals is one of the ids ReportStart gives a criteria line.
void TFormSel::showTotalHours(int capacity, const QString& fromText, const QString& toText)
{
    // The criteria belong to this window and its page: they go when it closes.
    const auto forget = qScopeGuard([] { SelectionCriteria.clear(); });
    std::unique_ptr<TFormTot> form;
    {
        // The busy cursor covers counting and setting the window up, and ends before the modal
        // run.
        nalvor::ui::BusyCursor busy;
        const qint32 count = CalcTotals(Category, SelectionFilter, quint8(capacity));
        form = std::make_unique<TFormTot>();
        const QString categoryText = Category == u'F'   ? QStringLiteral(" Fixed-Wing")
                                     : Category == u'R' ? QStringLiteral(" Rotary")
                                                        : QString();
        // E.g. ReportTitle + " Total Fixed-Wing Hours <from> - <to>", with no category word for
        // 'T'.
        form->setWindowTitle(ReportTitle + QStringLiteral(" Total") + categoryText +
                             QStringLiteral(" Hours ") + fromText + QStringLiteral(" - ") + toText);
        form->Label60->setText(QStringLiteral("%1 Flight Records").arg(count));
        if (!SelectionCriteria.isEmpty())
            form->Label100->setText(QStringLiteral("Selection: ") + SelectionCriteria);
    }
    nalvor::ui::execModal(*form);
}

void TFormSel::findRecords(const QString& fromText, const QString& toText)
{
    int capacity = 0;
    SelectionFilter = typedCriteria(capacity);
    // Cut to 80 characters.
    const QString title = (QStringLiteral("Selected Flight Records for ") + PilotName + QStringLiteral(": ") +
                           fromText + QStringLiteral(" - ") + toText)
                              .left(80);
    if (SelCaller == scFindCheckFlights) {
        // A find that matched nothing leaves the check flights window showing all, under its own
        // caption.
        if (FormCheck) {
            const nalvor::SqlCondition condition = nalvor::flightFilterCondition(SelectionFilter);
            FormCheck->showFoundFlights(condition.where, condition.params, title);
        }
        return;
    }
    // The handheld find needs the review window; without it nothing is filtered.
    if (SelCaller == scFindHandheldRecords && PFormFlRec) {
        findHandheldRecords(*PFormFlRec);
        return;
    }
    // Only the flight record find works on this editor; with none open nothing happens.
    TFormFlRec* editor = SelCaller == scFindFlightRecords ? FormFlRec : nullptr;
    if (!editor)
        return;

    editor->openTables();
    editor->setWindowTitle(title);
    nalvor::db::Table& table = *editor->nxTable1;
    const nalvor::SqlCondition condition = nalvor::flightFilterCondition(SelectionFilter);
    // The range alone bounds the dates; the filter is switched on only when some criterion made a
    // condition.
    table.setRange({StartDate}, {EndDate});
    table.setFilter(condition.where, condition.params);
    table.setFiltered(!condition.where.isEmpty());
    if (table.recordCount() == 0) {
        nalvor::ui::showInformation(QStringLiteral("No records found"), this);
        editor->lcClick(); // drops the range and filter again
        return;
    }
    editor->Label30->setText(QStringLiteral("%1 Records").arg(table.recordCount()));
}

void TFormSel::findHandheldRecords(TPFormFlRec& review)
{
    // Same steps as findRecords, on the handheld review window's table.
    nalvor::db::Table& table = *review.nxTable1;
    const nalvor::SqlCondition condition = nalvor::flightFilterCondition(SelectionFilter);
    table.setRange({StartDate}, {EndDate});
    table.setFilter(condition.where, condition.params);
    table.setFiltered(!condition.where.isEmpty());
    review.setWindowTitle(QStringLiteral("Selected %1 Flight Records").arg(HandheldName));
    review.lc->setToolTip(QStringLiteral("All Records"));
    if (table.recordCount() == 0) {
        nalvor::ui::showInformation(QStringLiteral("No records found"), this);
        review.lcClick(); // drops the range and filter again
        return;
    }
    review.Label30->setText(QStringLiteral("%1 %2 Records").arg(table.recordCount()).arg(HandheldName));
}

// Saves edited options, ends any find on the editor, bounds and filters its table, prints, then
// drops the range and filter on both the normal and the exception path.
void TFormSel::printFlightRecords(const QString& fromText, const QString& toText)
{
    SelectionFilter = {};
    QString categoryText = QStringLiteral(" Total");
    if (Category == u'F') {
        SelectionFilter.group = nalvor::CategoryGroup::FixedWing;
        categoryText = QStringLiteral(" Fixed-Wing");
    } else if (Category == u'R') {
        SelectionFilter.group = nalvor::CategoryGroup::Rotary;
        categoryText = QStringLiteral(" Rotary");
    }
    // A checked but disabled box counts as off.
    PrintAirportNames = CheckBox3->isChecked() && CheckBox3->isEnabled();
    if (RecsPerPageEdited)
        UserSettings().setPrintRecsNo(PrintRecsNo);
    if (MarginEdited)
        UserSettings().setFrLeftMarginCm(m_marginCm);

    TFormFlRec* editor = FormFlRec;
    if (!editor)
        return;
    editor->openTables();
    // The print covers its own selection: a find in force on the editor ends first.
    if (FlRecFindActive)
        editor->lcClick();
    nalvor::db::Table& table = *editor->nxTable1;
    // ActivePage 2 and above caption the table as cumulative hours records, lower pages as flight
    // records.
    editor->setWindowTitle(DataTitle + categoryText +
                           (editor->ActivePage() >= 2 ? QStringLiteral(" Cumulative Hours Records ")
                                                      : QStringLiteral(" Flight Records ")) +
                           fromText + QStringLiteral(" - ") + toText);
    const auto restore = [&table] {
        table.cancelRange();
        table.setFilter({});
        table.setFiltered(false);
    };
    // restore runs whether Print returns or throws; the exception then goes on to the caller.
    try {
        // Whole days: the page printer applies the departure-time window, carrying the flights of
        // the first day that left before it into the totals of the previous pages.
        table.setRange({StartDate}, {EndDate});
        const nalvor::SqlCondition condition = nalvor::flightFilterCondition(SelectionFilter);
        table.setFilter(condition.where, condition.params);
        table.setFiltered(!condition.where.isEmpty());
        if (FormMain)
            FormMain->Print(PrintFormat == u'J' ? riFlightRecordsJAR : riFlightRecordsIntl);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

namespace {

// The first valid date of a table in date order.
QDate firstDatedRecord(const QString& table)
{
    // FormDM must exist here; the table is local and read in date order through its Date index.
    nalvor::db::Table t(&FormDM->nxDatabase1);
    t.setTableName(table);
    t.setIndexName(QStringLiteral("Date"));
    // Skips null and empty dates; the loop still checks isValid for text that is no date.
    t.setFilter(QStringLiteral("\"DATE\" IS NOT NULL AND \"DATE\" <> ''"));
    t.setFiltered(true);
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        const QDate date = t.fieldByName(QStringLiteral("DATE")).asDate();
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace

void UpdateFirstDate()
{
    // A logbook with no valid flight date keeps the earlier FirstDate.
    if (const QDate flight = firstDatedRecord(QStringLiteral("LOGBOOK1")); flight.isValid())
        FirstDate = flight;
    // A simulator session can only move an existing first date back: with no dated flight there is
    // no logbook start to move.
    if (const QDate session = firstDatedRecord(QStringLiteral("LOGBOOK4"));
        session.isValid() && FirstDate.isValid() && session < FirstDate)
        FirstDate = session;
    // Saved whether or not it changed.
    UserSettings().setFirstDate(FirstDate);
    // Only the two from-pickers show the first date; the to-pickers keep their dates.
    if (FormSel) {
        for (nalvor::ui::DateEdit* picker : {FormSel->FDate, FormSel->FPDate}) {
            if (picker)
                picker->setDate(FirstDate);
        }
    }
}
