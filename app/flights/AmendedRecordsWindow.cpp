// SPDX-License-Identifier: GPL-3.0-or-later
#include "AmendedRecordsWindow.h"

#include "AmendmentRegister.h"
#include "Formats.h"
#include "db/DatasetModel.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

// Read by minutesText for every minutes cell: true shows hours and minutes, false decimal hours;
// FormCreate sets it from the user settings each time the window is created.
bool AuditTimeInHHMM = false;
TFormAudit* FormAudit = nullptr;

namespace {

using nalvor::db::FieldType;

// Calculated boolean fields, set by nxTable1CalcFields only when registerRowTotals reports them.
const char* const kBooleanFields[] = {"SE", "ME"};
// Calculated minute fields from registerRowTotals, written only when non-zero.
const char* const kMinuteFields[] = {"MULTI", "TOTAL", "PIC", "P2", "PUT", "INSTR"};

// The grid's columns: field, width in characters, title lines, and the group title over it.
struct GridColumn
{
    const char* field;
    int width;
    const char* title;
    const char* group;
};

// Grid column i is entry i here, and the constructor sets each column's width by that index, so
// the two must keep the same order.
constexpr GridColumn kColumns[] = {
    {"ADATE", 14, "Amendment\nDate", ""},
    {"DATE", 10, "Flight\nDate", ""},
    {"FROM", 18, "Place", "Departure"},
    {"DEP", 5, "Time", "Departure"},
    {"TO", 18, "Place", "Arrival"},
    {"ARR", 5, "Time", "Arrival"},
    {"TYPE", 11, "Type", "Aircraft"},
    {"REGIST", 9, "Registration", "Aircraft"},
    {"CAPT", 18, "Pilot in\nCommand", ""},
    {"COPILOT", 18, "Co-Pilot or\nStudent", ""},
    {"SE", 6, "SE", "Single-Pilot"},
    {"ME", 6, "ME", "Single-Pilot"},
    {"MULTI", 8, "Multi-\nPilot Time", ""},
    {"TOTAL", 8, "Total\nTime of\nFlight", ""},
    {"DTO", 6, "T/Os", "Day"},
    {"DLDG", 6, "LDGs", "Day"},
    {"NTO", 6, "TOs", "Night"},
    {"NLDG", 6, "LDGs", "Night"},
    {"NDUR", 8, "Night", ""},
    {"INST", 8, "IFR", ""},
    {"PIC", 8, "PIC", ""},
    {"P2", 8, "Co-Pilot", ""},
    {"PUT", 8, "Dual", ""},
    {"INSTR", 8, "Instructor", ""},
};

// Three title lines: the group's title over the column's own, which fill the lines below it.
QString columnTitle(const GridColumn& column)
{
    // For {"FROM", "Place", "Departure"} this gives "Departure", "Place" and an empty line;
    // padding to three keeps every header the same height, with the group titles on the top line.
    QStringList lines;
    if (*column.group)
        lines << QString::fromLatin1(column.group);
    lines << QString::fromLatin1(column.title).split(u'\n');
    while (lines.size() < 3)
        lines.append(QString());
    return lines.join(u'\n');
}

QString minutesText(const QVariant& value)
{
    // Stored minutes come as a double, and a null value reads as 0 minutes.
    return nalvor::registerMinutesText(nalvor::Minutes::fromStored(value.toDouble()),
                                       AuditTimeInHHMM ? nalvor::DurationForm::HoursMinutes
                                                       : nalvor::DurationForm::DecimalHours,
                                       nalvor::Formats().decimalSeparator);
}

bool isMinutesField(const QString& field)
{
    // NDUR and INST are stored fields; the other six are the calculated ones.
    static const QStringList fields{QStringLiteral("NDUR"),  QStringLiteral("INST"), QStringLiteral("MULTI"),
                                    QStringLiteral("TOTAL"), QStringLiteral("PIC"),  QStringLiteral("P2"),
                                    QStringLiteral("PUT"),   QStringLiteral("INSTR")};
    return fields.contains(field);
}

// How a field's value reads in the grid.
QString fieldText(const QString& field, const QVariant& value)
{
    // Minutes, flags and dates are formatted before the null test, so a null in these columns
    // still goes through their own formatting.
    if (isMinutesField(field))
        return minutesText(value);
    if (field == QLatin1String("SE") || field == QLatin1String("ME"))
        return value.toBool() ? QStringLiteral("\u2713") : QString();
    if (field == QLatin1String("ADATE") || field == QLatin1String("DATE"))
        return nalvor::Formats().formatDate(value.toDate());
    if (value.isNull())
        return {};
    // A count of 0 shows blank, just as a null count does.
    if (field == QLatin1String("DTO") || field == QLatin1String("DLDG") || field == QLatin1String("NTO") ||
        field == QLatin1String("NLDG"))
        return value.toInt() == 0 ? QString() : QString::number(value.toInt());
    return value.toString();
}

} // namespace

TFormAudit::TFormAudit(QWidget* parent)
    : AnalysisWindow(parent, QStringLiteral("FormAudit"), nalvor::help::AmendedRecords)
{
    setInstance(FormAudit);

    // Without a data module the table has no database; FormCreate then leaves it closed and the
    // count reads 0.
    nxTable1 = new nalvor::db::Table(FormDM ? &FormDM->nxDatabase1 : nullptr, this);
    nxTable1->setObjectName(QStringLiteral("nxTable1"));
    nxTable1->setTableName(QStringLiteral("Logbook7"));
    for (const char* name : kBooleanFields)
        nxTable1->addCalculatedField({QString::fromLatin1(name), FieldType::Boolean, 0});
    for (const char* name : kMinuteFields)
        nxTable1->addCalculatedField({QString::fromLatin1(name), FieldType::Float, 0});
    // The calculated fields have no stored value; this hook fills them from registerRowTotals.
    nxTable1->events.onCalcFields = [this](nalvor::db::Dataset& ds) { nxTable1CalcFields(ds); };
    // The register only shows rows: any edit or insert is taken back at once, without a word.
    nxTable1->events.beforeEdit = [](nalvor::db::Dataset&) { throw nalvor::ui::SilentAbort(); };
    nxTable1->events.beforeInsert = [](nalvor::db::Dataset&) { throw nalvor::ui::SilentAbort(); };

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time, so the grid's current row maps to a single dataset row.
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    auto* model = new nalvor::db::DatasetModel(nxTable1, wwDBGrid1);
    std::vector<nalvor::db::DatasetModel::Column> columns;
    for (const GridColumn& c : kColumns) {
        const QString field = QString::fromLatin1(c.field);
        // Each formatter captures its own field name, so fieldText applies that column's rule.
        columns.push_back(
            {field, columnTitle(c), [field](const QVariant& v) { return fieldText(field, v); }, true});
    }
    model->setColumns(std::move(columns));
    wwDBGrid1->setModel(model);
    // A column is as many digits wide as its width in characters, and never narrower than its titles.
    const int charWidth = wwDBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // For a width of 8 and a '0' 7 pixels wide this asks for 8 × 7 + 6 = 62 pixels, or the
    // header's size hint when that is larger.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        wwDBGrid1->setColumnWidth(i, std::max(kColumns[i].width * charWidth + 6,
                                              wwDBGrid1->horizontalHeader()->sectionSizeHint(i)));
    wwDBGrid1->setMinimumSize(960, 300);
    // Grid to dataset: moving the grid's current row moves the table's, and the check against
    // currentRow keeps the two connections from setting each other in turn.
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            nalvor::ui::guarded(this, [this] {
                const int row = wwDBGrid1->currentIndex().row();
                // row is -1 when the grid has no current index.
                if (row >= 0 && row != nxTable1->currentRow())
                    nxTable1->setCurrentRow(row);
            }));
    connect(nxTable1, &nalvor::db::Dataset::currentRowChanged, this, [this](int row) {
        // Dataset to grid, for moves made by the navigator, the menu or the table itself; a
        // negative row means no current record.
        if (row >= 0 && wwDBGrid1->currentIndex().row() != row)
            wwDBGrid1->setCurrentIndex(wwDBGrid1->model()->index(row, 0));
    });

    QFont bold = font();
    bold.setBold(true);
    auto label = [this, &bold](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(bold);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("This is to confirm that"));
    Label2 =
        label("Label2", QStringLiteral("amendments have been made on the dates shown; all pre-amended "));
    Label3 = label("Label3", QStringLiteral("and post-amended flight records are shown above."));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFont(bold);
    Edit1->setProperty("tag", 1);
    // Wide enough for five digits in the bold font, plus 12 pixels.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);

    auto* certification = new QHBoxLayout;
    certification->setSpacing(6); // the count stands apart from the words around it
    certification->addWidget(Label1);
    certification->addWidget(Edit1);
    certification->addWidget(Label2);
    certification->addStretch(1);
    auto* lastLine = new QHBoxLayout;
    lastLine->addWidget(Label3);
    lastLine->addStretch(1);
    // The navigator sits at the right end of the line below the certification.
    lastLine->addWidget(buildNavigator());
    body()->addWidget(wwDBGrid1, 1);
    body()->addLayout(certification);
    body()->addLayout(lastLine);
    buildFlightsMenu();

    // Called last because it opens the table, fills Edit1 and colours the grid, all of which are
    // created above.
    FormCreate();
}

TFormAudit::~TFormAudit()
{
    nxTable1->close();
}

QWidget* TFormAudit::buildNavigator()
{
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* row = new QHBoxLayout(DBNavigator1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    struct Button
    {
        const char* name;
        const char* caption;
        const char* hint;
        // The Dataset move that this button calls on nxTable1.
        void (nalvor::db::Dataset::*move)();
    };
    const Button buttons[] = {{"First", "|<", "First record", &nalvor::db::Dataset::first},
                              {"Prior", "<", "Prior record", &nalvor::db::Dataset::prior},
                              {"Next", ">", "Next record", &nalvor::db::Dataset::next},
                              {"Last", ">|", "Last record", &nalvor::db::Dataset::last}};
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), DBNavigator1);
        button->setObjectName(QStringLiteral("DBNavigator1") + QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setAutoDefault(false);
        button->setFixedWidth(32);
        // The member pointer is copied into the lambda, so each button keeps its own move.
        connect(button, &QPushButton::clicked, this,
                nalvor::ui::guarded(this, [this, move = b.move] { (nxTable1->*move)(); }));
        row->addWidget(button);
    }
    return DBNavigator1;
}

void TFormAudit::buildFlightsMenu()
{
    QMenu* flights = new QMenu(QStringLiteral("F&lights"), MainMenu1);
    // Placed before the menu bar's second entry; value(1) gives null when there is none, and a
    // null position appends the menu instead.
    MainMenu1->insertMenu(MainMenu1->actions().value(1), flights);
    struct Item
    {
        const char* name;
        const char* caption;
        QKeyCombination key;
        void (nalvor::db::Dataset::*move)();
    };
    const Item items[] = {{"First1", "&First", Qt::CTRL | Qt::Key_F, &nalvor::db::Dataset::first},
                          {"Last1", "&Last", Qt::CTRL | Qt::Key_L, &nalvor::db::Dataset::last},
                          {"Next1", "&Next", Qt::CTRL | Qt::Key_N, &nalvor::db::Dataset::next},
                          {"Prior1", "&Previous", Qt::CTRL | Qt::Key_P, &nalvor::db::Dataset::prior}};
    for (const Item& item : items) {
        QAction* action = flights->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.key);
        // Also added to the window, so the Ctrl shortcuts work while the window has focus and the
        // menu is closed.
        addAction(action);
        connect(action, &QAction::triggered, this,
                nalvor::ui::guarded(this, [this, move = item.move] { (nxTable1->*move)(); }));
    }
}

void TFormAudit::FormCreate()
{
    setWindowTitle(DataTitle + QStringLiteral(" Amended Flight Records"));
    if (FormDM)
        nxTable1->open();
    // Without the settings file, times show in decimal hours.
    AuditTimeInHHMM = IniFile ? UserSettings().mins() : false;
    // The number of register rows, shown in the certification line; 0 when the table did not open.
    Edit1->setText(nalvor::amendmentCountText(nxTable1->isOpen() ? nxTable1->recordCount() : 0));
    colourGrid(wwDBGrid1);
    finishCreate();
}

void TFormAudit::nxTable1CalcFields(nalvor::db::Dataset& ds)
{
    const nalvor::RegisterRowTotals totals = nalvor::registerRowTotals(ds);
    const auto put = [&ds](const char* field, nalvor::Minutes minutes) {
        // Zero minutes and false flags are not written, so only the values present are set on the
        // row.
        if (minutes.count() != 0)
            ds.setCalculatedFloat(ds.fieldIndex(QString::fromLatin1(field)), double(minutes.count()));
    };
    if (totals.se)
        ds.setCalculatedBoolean(ds.fieldIndex(QStringLiteral("SE")), true);
    if (totals.me)
        ds.setCalculatedBoolean(ds.fieldIndex(QStringLiteral("ME")), true);
    put("MULTI", totals.multi);
    put("TOTAL", totals.total);
    put("PIC", totals.pic);
    put("P2", totals.p2);
    put("PUT", totals.put);
    put("INSTR", totals.instr);
}

QString TFormAudit::cellText(int row, const QString& field) const
{
    // The same text the grid shows, for any row and field name, read straight from the table.
    return fieldText(field, nxTable1->valueAt(row, nxTable1->fieldIndex(field)));
}

QString TFormAudit::certificationText() const
{
    // The words and the count join as on screen: a space comes only after the count, and Label2's
    // text ends in one, so Label3 follows as the same sentence.
    return Label1->text() + Edit1->text() + QLatin1Char(' ') + Label2->text() + Label3->text();
}

void TFormAudit::prClick()
{
    // Nothing is printed without the main window.
    if (FormMain)
        FormMain->Print(riAmendedRecords);
}
