// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor's pages, controls and commands. The record workflow itself is in
// Logflrec.cpp; here the controls are laid out, bound to the flight records and wired to commands.

#include "Logflrec.h"

#include "Duration.h"
#include "FlightRecord.h"
#include "Formats.h"
#include "LogDM.h"
#include "Loglib.h"
#include "Logmain.h"
#include "Startup.h"
#include "db/DatasetModel.h"
#include "ui/DateEdit.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using nalvor::Minutes;
using nalvor::db::Dataset;

namespace {

// Row captions of the capacity grids, in the order of the first four CapacityFields; the loops
// below take field i for the day edit of row i and field i + 4 for the night edit of the same
// capacity.
const char* const kCapacityCaptions[] = {"P1", "P1/s", "Co-pilot", "Dual"};

// A duration never written (a null field) reads as zero, as the totals read it.
QString durationText(const QVariant& value, bool blankZero)
{
    const Minutes minutes = Minutes::fromStored(value.toDouble());
    // Every caller in this file passes FlRecGridPage as blankZero, so zero durations show blank
    // only while that flag is set.
    if (minutes.count() == 0 && blankZero)
        return {};
    // The form is chosen from TimeInHHMM at each call, so a change of that setting shows at the
    // next redisplay without rebinding any control.
    return nalvor::formatDuration(
        minutes, TimeInHHMM ? nalvor::DurationForm::HoursMinutes : nalvor::DurationForm::DecimalHours,
        nalvor::Formats().decimalSeparator);
}

// Parses a take-off, landing or approach count: blank text gives 0; otherwise the trimmed text
// must be a whole number of 0 or more, e.g. " 3 " gives 3, while "-1" or "2a" throw EMessage and
// the value is refused.
QVariant countValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0)
        throw EMessage(QStringLiteral("Please enter a whole number."));
    return value;
}

// The object name given here is how durationEdit, durationEntryEdits, placeDurationCaret and
// focusMoved find and recognise the edit, so the names chosen by the page builders must stay as
// they are.
QLineEdit* smallEdit(QWidget* parent, const QString& name, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// An editable combo that never adds typed text to its list (NoInsert), so the list holds only what
// fillLookupLists puts in while the pilot can still type a value that is not in it.
QComboBox* lookupCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(160);
    return combo;
}

// An airport drop-down in two columns titled with their field names: the field the flight stores
// (fields[0], fields[1] characters wide), which is the combo's own text, then the field that tells
// the pilot which airport it is (fields[2], fields[3] characters wide).
void fillAirportLookup(QComboBox* combo, const nalvor::db::Dataset& source, const QStringList& fields)
{
    // The tree view gives the drop-down its two titled columns; it is made on the first fill only
    // and found again by the cast on later refills.
    auto* view = qobject_cast<QTreeView*>(combo->view());
    if (!view) {
        view = new QTreeView(combo);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        combo->setView(view);
    }
    // The typed text is kept and put back after the refill, and signals are blocked meanwhile, so
    // clearing and refilling do not reach the bound field as a change made by the pilot.
    const QString text = combo->currentText();
    QSignalBlocker block(combo);
    combo->clear();
    // Relies on the combo's model being a QStandardItemModel, and on fields holding four entries:
    // key field, its width, shown field, its width.
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    model->setColumnCount(2);
    model->setHorizontalHeaderLabels({fields[0], fields[2]});
    // A closed source leaves the list empty but still titled and sized.
    if (source.isOpen()) {
        const int key = source.fieldIndex(fields[0]);
        const int shown = source.fieldIndex(fields[2]);
        for (int r = 0; r < source.recordCount(); ++r)
            model->appendRow({new QStandardItem(source.valueAt(r, key).toString()),
                              new QStandardItem(source.valueAt(r, shown).toString())});
    }
    const int charWidth = combo->fontMetrics().averageCharWidth();
    // Each column is its field width plus two characters, e.g. a width of 4 with an average
    // character of 7 pixels gives (4 + 2) * 7 = 42 pixels.
    const int keyWidth = (fields[1].toInt() + 2) * charWidth;
    const int shownWidth = (fields[3].toInt() + 2) * charWidth;
    view->setColumnWidth(0, keyWidth);
    view->setColumnWidth(1, shownWidth);
    // The popup is at least as wide as both columns plus a vertical scroll bar, so the airport
    // names are not cut off at the right.
    view->setMinimumWidth(keyWidth + shownWidth + view->verticalScrollBar()->sizeHint().width());
    // No row is selected, so the restored text stands as it was typed instead of becoming the
    // first airport of the list.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace

QLineEdit* TFormFlRec::durationEdit(const QString& field, int page) const
{
    // Edits on the cumulative page (page 2) carry the suffix "Cum" after the upper-cased field
    // name, e.g. ("inst", 2) looks for "INSTCum"; the result is null when no edit has that name.
    return findChild<QLineEdit*>(field.toUpper() + (page == 2 ? QStringLiteral("Cum") : QString()));
}

namespace {

// An emptied masked edit still holds the mask's separators: it is empty when no digit is left.
bool holdsNoDigit(const QString& text)
{
    // E.g. an emptied hours-and-minutes mask still shows its ":" and blanks and counts as empty,
    // while "0:00" holds digits and does not.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A value wider than the page's mask (cumulative hours met on the record page) shows whole in an
// edit without mask rather than cut to the mask's digits; any other shows right-aligned in the mask.
void fitDurationMask(QLineEdit& edit, QString& text)
{
    // The mask text is the one SetTimeFormat stored in the "durationMask" property; its width is
    // the number of characters it shows.
    const QString mask = edit.property("durationMask").toString();
    const int width = nalvor::ui::editMaskWidth(mask);
    // No mask is used when none is set or the value is too long for it: with a mask five
    // characters wide, a six-character value shows unmasked, and a four-character one is padded on
    // the left to five.
    const QString qtMask = mask.isEmpty() || text.size() > width ? QString() : nalvor::ui::qtInputMask(mask);
    // The Qt mask is only replaced when it differs, because setting a mask rewrites the edit's
    // text and caret.
    if (edit.inputMask() != qtMask)
        edit.setInputMask(qtMask);
    if (!qtMask.isEmpty())
        text = text.rightJustified(width);
}

} // namespace

// Builds the display and parse pair the binder uses for one duration field; the edit is held
// through a QPointer so a deleted edit is not touched, and the totals pass null, so they show
// without a mask and parse without mask checks.
nalvor::ui::FieldFormat TFormFlRec::durationFormat(const QString& field, QLineEdit* edit) const
{
    nalvor::ui::FieldFormat format;
    const QPointer<QLineEdit> control(edit);
    // Each display may switch the edit's mask through fitDurationMask, so the mask and the text it
    // is given change together.
    format.display = [this, control](const QVariant& v) {
        QString text = durationText(v, FlRecGridPage);
        if (control)
            fitDurationMask(*control, text);
        return text;
    };
    format.parse = [this, field, control](const QString& text) -> QVariant {
        // An empty entry stores 0, not null; in a masked edit empty means no digit left, as the
        // separators stay in the text.
        const bool masked = control && !control->inputMask().isEmpty();
        if (masked ? holdsNoDigit(text) : text.trimmed().isEmpty())
            return 0.0;
        const QString controlName = control ? control->objectName() : QString();
        // A masked edit with some digits left out fails hasAcceptableInput and is refused, naming
        // the control, before any parsing.
        if (masked && !control->hasAcceptableInput())
            throw EEditMaskError(controlName);
        // Parsing follows TimeInHHMM and the decimal separator of the settings, as the display
        // does, so a value shown in the edit parses back unchanged.
        const auto minutes = nalvor::parseDuration(
            text, TimeInHHMM ? nalvor::DurationForm::HoursMinutes : nalvor::DurationForm::DecimalHours,
            nalvor::Formats().decimalSeparator);
        if (!minutes)
            throw EEditMaskError(controlName);
        // checkDurationEntry's message, when it gives one, is thrown as EMessage and the value
        // does not reach the record.
        if (const auto message = nalvor::checkDurationEntry(*minutes))
            throw EMessage(*message);
        // The day and night totals keep the same limit: a value that would break it is refused here,
        // before it reaches the record.
        if (field != QLatin1String("INST")) {
            // The capacities are read from the record as it stands and this field's slot is
            // replaced by the new value before the totals are checked, so the other fields count
            // with their current values.
            nalvor::CapacityMinutes c = nalvor::capacitiesOf(*nxTable1);
            c.at(int(nalvor::CapacityFields.indexOf(field))) = *minutes;
            if (const auto message = nalvor::checkCapacityTotals(c))
                throw EMessage(*message);
        }
        // The record gets the minute count as a double, e.g. an hours-and-minutes entry of "1:30"
        // parsed to 90 minutes is stored as 90.0.
        return double(minutes->count());
    };
    return format;
}

QList<QLineEdit*> TFormFlRec::durationEntryEdits(int page) const
{
    // The eight capacity edits of the page, then its IFR edit ("Ain" on the record page, "INSTCum"
    // on the cumulative one); names with no edit drop out of the list.
    QList<QLineEdit*> edits;
    for (const QString& field : nalvor::CapacityFields)
        edits << durationEdit(field, page);
    edits << findChild<QLineEdit*>(page == 2 ? QStringLiteral("INSTCum") : QStringLiteral("Ain"));
    edits.removeAll(nullptr);
    return edits;
}

void TFormFlRec::SetTimeFormat(int mode)
{
    // Mode 0 is the record page, with the shorter hour part; any other mode is the cumulative
    // page, with the longer one; the minutes part is two digits after ":" in hours-and-minutes
    // form and one digit after the decimal separator in decimal hours.
    const QString hours = mode == 0 ? QStringLiteral("!#9") : QStringLiteral("!###9");
    const QString mask = TimeInHHMM ? hours + QStringLiteral(":00;1; ")
                                    : hours + nalvor::Formats().decimalSeparator + QStringLiteral("0;1; ");
    // Only the property is set here; the Qt mask itself is applied at the next display through
    // fitDurationMask, which is why everything is redisplayed. Binder may be null when this runs
    // before buildView.
    for (QLineEdit* edit : durationEntryEdits(mode == 0 ? 0 : 2))
        edit->setProperty("durationMask", mask);
    if (Binder)
        Binder->redisplay();
}

// The caret waits before the first hour digit, so that typing overwrites the hours; while a record is
// inserted or edited a zero shows all its digits, with the caret after the first.
void TFormFlRec::placeDurationCaret(QLineEdit* edit)
{
    // Unmasked edits, which show values wider than the mask, and read-only totals keep the caret
    // Qt gave them.
    if (edit->inputMask().isEmpty() || edit->isReadOnly())
        return;
    if (nxTable1->state() != Dataset::State::Insert && nxTable1->state() != Dataset::State::Edit) {
        // Browsing: the text stays as it is (a change would start an amendment), the caret goes
        // before the first hour digit all the same, so that typing overwrites the hours.
        const QString shown = edit->displayText();
        const auto digit = std::find_if(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
        edit->setCursorPosition(digit == shown.end() ? 0 : int(digit - shown.begin()));
        return;
    }
    // The field comes back from the object name: "Ain" stands for INST, any other name loses its
    // "Cum" suffix, e.g. "INSTCum" gives INST.
    const int page = edit->objectName().endsWith(QStringLiteral("Cum")) ? 2 : 0;
    const QString field = edit->objectName() == QLatin1String("Ain")
                              ? QStringLiteral("INST")
                              : edit->objectName().remove(QStringLiteral("Cum"));
    // The minutes are read from the record, not from the edit's text.
    const qint64 v = Minutes::fromStored(nxTable1->value(field).toDouble()).count();
    const QChar separator = TimeInHHMM ? QLatin1Char(':') : nalvor::Formats().decimalSeparator;
    if (v == 0) {
        const QString zeros = page == 2 ? QStringLiteral("0000") : QStringLiteral("00");
        // A zero is written out in full so every digit can be overtyped, e.g. "00:00" on the
        // record page or "0000:00" on the cumulative page in hours-and-minutes form.
        edit->setText(zeros + separator + (TimeInHHMM ? QStringLiteral("00") : QStringLiteral("0")));
        edit->setCursorPosition(1);
        return;
    }
    // The caret goes before the first hour digit of the right-aligned text: on the cumulative page
    // 45 minutes gives position 3, 75 hours (4500 minutes) position 2 and 125 hours (7500 minutes)
    // position 1; on the record page under 10 hours gives 1 and otherwise 0.
    edit->setCursorPosition(v < 600 ? page + 1 : v < 6000 ? page : v < 60000 ? 1 : 0);
}

void TFormFlRec::buildView()
{
    // The binder ties every control of the pages to nxTable1; it has to exist before the page
    // builders below run, since they all bind through it.
    Binder = new nalvor::ui::FieldBinder(nxTable1, this);
    Binder->setDateFormat(nalvor::Formats().qtDateFormat());
    setProperty("activeDataset", QVariant::fromValue<QObject*>(nxTable1));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);

    auto* tools = new QHBoxLayout;
    auto button = [this, tools](const char* name, const QString& caption, const QString& hint) {
        return AddToolButton(this, tools, name, caption, hint);
    };
    // Each tool button is made by AddToolButton into the tools row, with the name as its object
    // name and the hint text.
    QPushButton* first = button("NavFirst", QStringLiteral("|<"), QStringLiteral("First record"));
    QPushButton* prior = button("NavPrior", QStringLiteral("<"), QStringLiteral("Previous record"));
    QPushButton* next = button("NavNext", QStringLiteral(">"), QStringLiteral("Next record"));
    QPushButton* last = button("NavLast", QStringLiteral(">|"), QStringLiteral("Last record"));
    QPushButton* add = button("NavInsert", QStringLiteral("Add"), QStringLiteral("Add a record"));
    QPushButton* del = button("NavDelete", QStringLiteral("Delete"), QStringLiteral("Delete the record"));
    QPushButton* save = button("NavPost", QStringLiteral("Save"), QStringLiteral("Save the record"));
    QPushButton* cancel = button("NavCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel the changes"));
    QPushButton* copy = button("CopyBtn", QStringLiteral("Copy"), QStringLiteral("Copy the previous flight"));
    // Find Records is kept as the member lc and, unlike the other buttons, is checkable.
    lc = button("lc", QStringLiteral("Find Records"), QStringLiteral("Find records"));
    lc->setCheckable(true);
    QPushButton* print = button("pr", QStringLiteral("Print"), QStringLiteral("Print"));
    QPushButton* aircraft = button("ac", QStringLiteral("Aircraft"), QStringLiteral("Aircraft records"));
    tools->addStretch();
    Label30 = new QLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    tools->addWidget(Label30);
    QPushButton* close = button("cl", QStringLiteral("Close"), QStringLiteral("Close"));
    layout->addLayout(tools);

    // Every button command runs through runRecordCommand, so text still being typed is committed
    // to the record before the move, insert, delete or save.
    connect(first, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->first(); }); });
    connect(prior, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->prior(); }); });
    connect(next, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->next(); }); });
    connect(last, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->last(); }); });
    connect(add, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->insert(); }); });
    connect(del, &QPushButton::clicked, this,
            [this] { runRecordCommand([this] { nxTable1->deleteRecord(); }); });
    connect(save, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->post(); }); });
    // Pending typing is dropped first: otherwise runRecordCommand would commit it, and a
    // half-typed value that fails to parse would throw and stop the cancel from running.
    connect(cancel, &QPushButton::clicked, this, [this] {
        Binder->discardPending();
        runRecordCommand([this] { nxTable1->cancel(); });
    });
    connect(copy, &QPushButton::clicked, this, &TFormFlRec::CopyPreviousRecord);
    connect(lc, &QPushButton::clicked, this, [this] { runRecordCommand([this] { lcClick(); }); });
    connect(print, &QPushButton::clicked, this, [this] { runRecordCommand([this] { prClick(); }); });
    connect(aircraft, &QPushButton::clicked, this, [this] { runRecordCommand([this] { acClick(); }); });
    // Closing goes through closeEvent, which commits the typing and asks about a record still
    // being inserted or edited.
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // The tabs must stay in this order, record 0, table 1, cumulative 2: the page numbers of
    // SetTimeFormat, durationEdit and the Flights menu's page actions rely on them.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildRecordPage(), QStringLiteral("Flight &Records"));
    PageControl1->addTab(buildTablePage(), QStringLiteral("Flight &Table"));
    PageControl1->addTab(buildCumulativePage(), QStringLiteral("Cumulative &Hours Records"));
    layout->addWidget(PageControl1, 1);
    // SetActivePage runs only for a tab other than m_page, so a tab change to the page already
    // held there does nothing.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != m_page)
            SetActivePage(page);
    });

    // The menus are built after PageControl1 exists, since buildMenus reads its tab captions, and
    // before the event filter loop below, so the menu bar's widgets get the filter too.
    buildMenus();
    // The record count beside the buttons is refreshed whenever the table resets its rows.
    connect(nxTable1, &Dataset::rowsReset, this, &TFormFlRec::updateCountLabel);
    connect(qApp, &QApplication::focusChanged, this, &TFormFlRec::focusMoved);
    // Moving to another record hides the approaches group, whatever record it was opened for.
    connect(nxTable1, &Dataset::currentRowChanged, this, [this] {
        if (AppBox)
            AppBox->hide(); // the group belongs to the record it was opened for
    });
    // Record commands keep their keys while the caret is in an edit (which would otherwise take
    // Ctrl+C, Ctrl+X and Ctrl+Z for itself).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Fixed start size of the dialog in pixels.
    resize(760, 560);
}

// Builds the page for one flight record; several controls keep object names that other methods
// look up, e.g. DBEdit21 to DBEdit26 in ShowApproaches and "Ain" in the duration methods.
QWidget* TFormFlRec::buildRecordPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);

    auto* details = new QGroupBox(QStringLiteral("Flight Details"), page);
    auto* grid = new QGridLayout(details);
    auto* date = new nalvor::ui::DateEdit(details);
    date->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    date->setMinimumWidth(120);
    wwDBLookupCombo2 = lookupCombo(details, QStringLiteral("wwDBLookupCombo2"));
    wwDBLookupCombo3 = lookupCombo(details, QStringLiteral("wwDBLookupCombo3"));
    DBEdit5 = smallEdit(details, QStringLiteral("DBEdit5"), 60);
    DBEdit6 = smallEdit(details, QStringLiteral("DBEdit6"), 60);
    // The placeholder shows while the time edit is empty.
    for (QLineEdit* time : {DBEdit5, DBEdit6})
        time->setPlaceholderText(QStringLiteral("HH:MM"));
    wwDBLookupCombo1 = lookupCombo(details, QStringLiteral("wwDBLookupCombo1"));
    auto* type = new QLineEdit(details);
    type->setObjectName(QStringLiteral("DBEdit7"));
    type->setReadOnly(true);
    wwDBComboBox2 = new QComboBox(details);
    wwDBComboBox2->setObjectName(QStringLiteral("wwDBComboBox2"));
    // Each operation item carries a bool as its data, true for single-pilot and false for
    // multi-pilot.
    wwDBComboBox2->addItem(QStringLiteral("Single-pilot"), true);
    wwDBComboBox2->addItem(QStringLiteral("Multi-pilot"), false);
    wwDBLookupCombo4 = lookupCombo(details, QStringLiteral("wwDBLookupCombo4"));
    auto* remarks = new QLineEdit(details);
    remarks->setObjectName(QStringLiteral("DBEdit8"));
    auto* cost = smallEdit(details, QStringLiteral("DBEdit10"), 90);

    int row = 0;
    auto label = [details](const QString& text) { return new QLabel(text, details); };
    grid->addWidget(label(QStringLiteral("Date")), row, 0);
    grid->addWidget(date, row, 1);
    grid->addWidget(label(QStringLiteral("Operation")), row, 2);
    grid->addWidget(wwDBComboBox2, row++, 3);
    grid->addWidget(label(QStringLiteral("From")), row, 0);
    grid->addWidget(wwDBLookupCombo2, row, 1);
    grid->addWidget(label(QStringLiteral("Dep. Time")), row, 2);
    grid->addWidget(DBEdit5, row++, 3);
    grid->addWidget(label(QStringLiteral("To")), row, 0);
    grid->addWidget(wwDBLookupCombo3, row, 1);
    grid->addWidget(label(QStringLiteral("Arr. Time")), row, 2);
    grid->addWidget(DBEdit6, row++, 3);
    grid->addWidget(label(QStringLiteral("Registration")), row, 0);
    grid->addWidget(wwDBLookupCombo1, row, 1);
    grid->addWidget(label(QStringLiteral("Type")), row, 2);
    grid->addWidget(type, row++, 3);
    grid->addWidget(label(QStringLiteral("Pilot in Command")), row, 0);
    grid->addWidget(wwDBLookupCombo4, row, 1);
    grid->addWidget(label(QStringLiteral("Cost")), row, 2);
    grid->addWidget(cost, row++, 3);
    grid->addWidget(label(QStringLiteral("Remarks")), row, 0);
    grid->addWidget(remarks, row++, 1, 1, 3);
    outer->addWidget(details);

    auto* lower = new QHBoxLayout;
    auto* hours = new QGroupBox(QStringLiteral("Flight Hours"), page);
    auto* hoursGrid = new QGridLayout(hours);
    hoursGrid->addWidget(new QLabel(QStringLiteral("Day"), hours), 0, 1, Qt::AlignCenter);
    hoursGrid->addWidget(new QLabel(QStringLiteral("Night"), hours), 0, 2, Qt::AlignCenter);
    // Row i + 1 holds capacity i, column 1 its day edit and column 2 its night edit.
    for (int i = 0; i < 4; ++i) {
        hoursGrid->addWidget(new QLabel(QString::fromLatin1(kCapacityCaptions[i]), hours), i + 1, 0);
        for (int night = 0; night < 2; ++night) {
            const QString field = nalvor::CapacityFields[i + 4 * night];
            QLineEdit* edit = smallEdit(hours, field, 70);
            hoursGrid->addWidget(edit, i + 1, 1 + night);
            Binder->bind(edit, field, durationFormat(field, edit));
        }
    }
    // The totals are made read-only both in Qt and in the binder, and their format gets no
    // control, so they show without a mask.
    hoursGrid->addWidget(new QLabel(QStringLiteral("Total"), hours), 5, 0);
    for (const char* total : {"DDUR", "NDUR"}) {
        QLineEdit* edit = smallEdit(hours, QString::fromLatin1(total), 70);
        edit->setReadOnly(true);
        hoursGrid->addWidget(edit, 5, total[0] == 'D' ? 1 : 2);
        Binder->bind(edit, QString::fromLatin1(total), durationFormat(QString::fromLatin1(total), nullptr));
        Binder->setReadOnly(edit);
    }
    hoursGrid->addWidget(new QLabel(QStringLiteral("IFR"), hours), 6, 0);
    // The IFR edit is named "Ain" rather than after INST; durationEntryEdits, placeDurationCaret
    // and focusMoved all rely on that name.
    QLineEdit* ifr = smallEdit(hours, QStringLiteral("Ain"), 70);
    hoursGrid->addWidget(ifr, 6, 1);
    Binder->bind(ifr, QStringLiteral("INST"), durationFormat(QStringLiteral("INST"), ifr));
    hoursGrid->addWidget(new QLabel(QStringLiteral("Instr. App. (Y/N)"), hours), 7, 0);
    DBEdit9 = smallEdit(hours, QStringLiteral("DBEdit9"), 40);
    hoursGrid->addWidget(DBEdit9, 7, 1);
    // DurationLabel shows the result of CalcHours each time a departure or arrival time is left
    // (see timeEdited).
    DurationLabel = new QLabel(hours);
    DurationLabel->setObjectName(QStringLiteral("DurationLabel"));
    hoursGrid->addWidget(DurationLabel, 8, 0, 1, 3);
    hoursGrid->setRowStretch(9, 1);
    lower->addWidget(hours);

    auto* misc = new QGroupBox(QStringLiteral("Misc Data"), page);
    auto* miscGrid = new QGridLayout(misc);
    miscGrid->addWidget(new QLabel(QStringLiteral("T/Os"), misc), 0, 1, Qt::AlignCenter);
    miscGrid->addWidget(new QLabel(QStringLiteral("LDGs"), misc), 0, 2, Qt::AlignCenter);
    const std::tuple<const char*, const char*, const char*> counts[] = {{"Day", "DTO", "DLDG"},
                                                                        {"Night", "NTO", "NLDG"}};
    int countRow = 1;
    for (const auto& [caption, takeOffs, landings] : counts) {
        miscGrid->addWidget(new QLabel(QString::fromLatin1(caption), misc), countRow, 0);
        int column = 1;
        for (const char* field : {takeOffs, landings}) {
            QLineEdit* edit = smallEdit(misc, QString::fromLatin1(field), 40);
            // Two characters allow counts from 0 to 99 to be typed.
            edit->setMaxLength(2);
            miscGrid->addWidget(edit, countRow, column++);
            nalvor::ui::FieldFormat format;
            // Counts show blank for zero only while FlRecGridPage is set.
            format.display = [this](const QVariant& v) {
                return v.toInt() == 0 && FlRecGridPage ? QString() : QString::number(v.toInt());
            };
            format.parse = countValue;
            Binder->bind(edit, QString::fromLatin1(field), format);
        }
        ++countRow;
    }
    miscGrid->setRowStretch(countRow, 1);
    lower->addWidget(misc);

    AppBox = new QGroupBox(QStringLiteral("Approaches"), page);
    AppBox->setObjectName(QStringLiteral("AppBox"));
    auto* approaches = new QGridLayout(AppBox);
    // Six approach counts in the order of ApproachNames, edits DBEdit21 to DBEdit26; one character
    // each, so 0 to 9 can be typed, with countValue refusing anything that is not a whole number.
    for (int i = 0; i < 6; ++i) {
        approaches->addWidget(new QLabel(nalvor::ApproachRemarkNames[i], AppBox), 0, i, Qt::AlignCenter);
        QLineEdit* edit = smallEdit(AppBox, QStringLiteral("DBEdit%1").arg(21 + i), 30);
        edit->setMaxLength(1);
        approaches->addWidget(edit, 1, i);
        nalvor::ui::FieldFormat format;
        format.parse = countValue;
        Binder->bind(edit, nalvor::ApproachNames[i], format);
    }
    // The group starts hidden; it opens when Y is typed into DBEdit9 or focus reaches DBEdit9
    // while I_A is set.
    AppBox->hide();
    lower->addWidget(AppBox);
    lower->addStretch();
    outer->addLayout(lower);
    outer->addStretch();

    Binder->bind(date, QStringLiteral("DATE"));
    for (const auto& [combo, field] :
         {std::pair{wwDBLookupCombo2, "FROM"}, std::pair{wwDBLookupCombo3, "TO"},
          std::pair{wwDBLookupCombo1, "REGIST"}, std::pair{wwDBLookupCombo4, "CAPT"}})
        Binder->bind(combo, QString::fromLatin1(field), true);
    // Departure and arrival times take four digits around the colon: "0930" and "09:30" both give
    // 09:30. A time left half typed, or not a time of day, is refused.
    for (const auto& [edit, field] : {std::pair{DBEdit5, "DEP"}, std::pair{DBEdit6, "ARR"}}) {
        // The mask lets four digits be typed around a fixed colon, with "_" marking the places not
        // yet typed.
        edit->setInputMask(nalvor::ui::qtInputMask(u"!00:00;1;_"));
        nalvor::ui::FieldFormat time;
        time.parse = [edit = QPointer<QLineEdit>(edit)](const QString& text) -> QVariant {
            if (holdsNoDigit(text))
                return QString();
            // A time with a digit missing fails hasAcceptableInput and is refused without parsing,
            // e.g. "09:3_".
            const auto minutes =
                edit && !edit->hasAcceptableInput() ? std::nullopt : nalvor::parseClockTime(text);
            if (!minutes)
                throw EMessage(QStringLiteral("Please enter a valid time in format 'HH:MM'."));
            // The time is stored as zero-padded "HH:MM" text, e.g. 570 minutes after midnight
            // gives "09:30".
            return QStringLiteral("%1:%2")
                .arg(*minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(*minutes % 60, 2, 10, QLatin1Char('0'));
        };
        Binder->bind(edit, QString::fromLatin1(field), time);
    }
    // Both time edits refresh the duration label when the pilot leaves them.
    connect(DBEdit5, &QLineEdit::editingFinished, this, &TFormFlRec::timeEdited);
    connect(DBEdit6, &QLineEdit::editingFinished, this, &TFormFlRec::timeEdited);
    Binder->bind(type, QStringLiteral("TYPE"));
    Binder->setReadOnly(type);
    Binder->bind(wwDBComboBox2, QStringLiteral("S_CREW"));
    Binder->bind(remarks, QStringLiteral("REMARKS"));
    nalvor::ui::FieldFormat money;
    money.display = [](const QVariant& v) {
        return v.isNull() ? QString() : nalvor::Formats().formatCurrency(v.toDouble());
    };
    money.parse = [](const QString& text) -> QVariant {
        // Only digits, the decimal separator and "-" are kept, the separator turned into ".", so
        // currency signs and grouping are dropped: with "," as the separator, "1.234,50" becomes
        // "1234.50" and stores 1234.5.
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit() || c == nalvor::Formats().decimalSeparator || c == u'-')
                digits += c == nalvor::Formats().decimalSeparator ? u'.' : c;
        }
        bool ok = digits.isEmpty();
        const double value = digits.isEmpty() ? 0.0 : digits.toDouble(&ok);
        if (!ok)
            throw EMessage(QStringLiteral("Please enter the cost as a number."));
        return value;
    };
    Binder->bind(cost, QStringLiteral("COST"), money);
    Binder->bind(DBEdit9, QStringLiteral("I_A"));
    DBEdit9->setMaxLength(1);
    // Typing Y in either case opens the approach group; the focus goes to the last count when the
    // last duration edit focused was the IFR one, otherwise to the first.
    connect(DBEdit9, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            ShowApproaches(m_lastDurationWasIfr);
    });
    return page;
}

QWidget* TFormFlRec::buildTablePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    wwDBGrid1 = new QTableView(page);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    // The grid only shows records: no edit triggers, and a click selects the whole row.
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setAlternatingRowColors(ColorBanding);
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // The model is parented to the grid, so it is deleted with it.
    auto* model = new nalvor::db::DatasetModel(nxTable1, wwDBGrid1);
    auto duration = [this](const QVariant& v) { return durationText(v, FlRecGridPage); };
    auto count = [this](const QVariant& v) {
        return v.toInt() == 0 && FlRecGridPage ? QString() : QString::number(v.toInt());
    };
    auto tick = [](const QVariant& v) { return v.toBool() ? QStringLiteral("\u2713") : QString(); };
    auto date = [](const QVariant& v) { return nalvor::Formats().formatDate(v.toDate()); };
    auto yesNo = [](const QVariant& v) {
        return v.isNull() ? QString() : (v.toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
    };
    auto money = [](const QVariant& v) {
        return v.isNull() ? QString() : nalvor::Formats().formatCurrency(v.toDouble());
    };
    using Column = nalvor::db::DatasetModel::Column;
    model->setColumns({
        Column{QStringLiteral("DATE"), QStringLiteral("Date"), date, true},
        Column{QStringLiteral("FROM"), QStringLiteral("Departure\nPlace"), {}, true},
        Column{QStringLiteral("DEP"), QStringLiteral("Departure\nTime"), {}, true},
        Column{QStringLiteral("TO"), QStringLiteral("Arrival\nPlace"), {}, true},
        Column{QStringLiteral("ARR"), QStringLiteral("Arrival\nTime"), {}, true},
        Column{QStringLiteral("TYPE"), QStringLiteral("Aircraft\nType"), {}, true},
        Column{QStringLiteral("REGIST"), QStringLiteral("Aircraft\nRegistration"), {}, true},
        Column{QStringLiteral("CAPT"), QStringLiteral("Pilot in Command"), {}, true},
        Column{QStringLiteral("SE"), QStringLiteral("Single-Pilot\nSE"), tick, true},
        Column{QStringLiteral("ME"), QStringLiteral("Single-Pilot\nME"), tick, true},
        Column{QStringLiteral("MULTI"), QStringLiteral("Multi-Pilot"), duration, true},
        Column{QStringLiteral("TOTAL"), QStringLiteral("Total"), duration, true},
        Column{QStringLiteral("DTO"), QStringLiteral("Day\nT/Os"), count, true},
        Column{QStringLiteral("DLDG"), QStringLiteral("Day\nLDGs"), count, true},
        Column{QStringLiteral("NTO"), QStringLiteral("Night\nT/Os"), count, true},
        Column{QStringLiteral("NLDG"), QStringLiteral("Night\nLDGs"), count, true},
        Column{QStringLiteral("NDUR"), QStringLiteral("Night"), duration, true},
        Column{QStringLiteral("INST"), QStringLiteral("IFR"), duration, true},
        Column{QStringLiteral("PIC"), QStringLiteral("PIC"), duration, true},
        Column{QStringLiteral("P2"), QStringLiteral("Co-pilot"), duration, true},
        Column{QStringLiteral("PUT"), QStringLiteral("Dual"), duration, true},
        Column{QStringLiteral("INSTR"), QStringLiteral("Instructor"), duration, true},
        Column{QStringLiteral("I_A"), QStringLiteral("I/A"), yesNo, true},
        Column{QStringLiteral("REMARKS"), QStringLiteral("Remarks"), {}, true},
        Column{QStringLiteral("COST"), QStringLiteral("Cost"), money, true},
    });
    wwDBGrid1->setModel(model);
    // Picking a row in the grid moves nxTable1 to it through runRecordCommand, so pending typing
    // is committed before the move; a row already current is skipped.
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != nxTable1->currentRow())
                    runRecordCommand([this, row = current.row()] { nxTable1->setCurrentRow(row); });
            });
    layout->addWidget(wwDBGrid1);
    return page;
}

// The cumulative page binds the same fields of the same nxTable1 as the record page; its duration
// edits carry the suffix "Cum" so that durationEdit and focusMoved can tell the pages apart.
QWidget* TFormFlRec::buildCumulativePage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* details = new QGroupBox(QStringLiteral("Cumulative Hours"), page);
    auto* form = new QFormLayout(details);
    auto* date = new nalvor::ui::DateEdit(details);
    date->setObjectName(QStringLiteral("wwDBDateTimePicker2"));
    form->addRow(QStringLiteral("End of month/year"), date);
    wwDBCombobox1 = new QComboBox(details);
    wwDBCombobox1->setObjectName(QStringLiteral("wwDBCombobox1"));
    for (const QString& item : nalvor::CumulativeCategoryItems)
        wwDBCombobox1->addItem(item.toUpper(), nalvor::categoryCode(item));
    wwDBCombobox1->setMaxVisibleItems(4);
    form->addRow(QStringLiteral("Category"), wwDBCombobox1);
    auto* type = new QLineEdit(details);
    type->setObjectName(QStringLiteral("TypeCum"));
    form->addRow(QStringLiteral("Type"), type);
    auto* operation = new QComboBox(details);
    operation->setObjectName(QStringLiteral("OperationCum"));
    operation->addItem(QStringLiteral("Single-Pilot"), true);
    operation->addItem(QStringLiteral("Multi-Pilot"), false);
    form->addRow(QStringLiteral("Operation"), operation);
    auto* remarks = new QLineEdit(details);
    remarks->setObjectName(QStringLiteral("RemarksCum"));
    form->addRow(QStringLiteral("Remarks"), remarks);
    auto* local = new QCheckBox(QStringLiteral("Local Flights"), details);
    local->setObjectName(QStringLiteral("LocalFlights"));
    form->addRow(QString(), local);
    outer->addWidget(details);

    auto* hours = new QGroupBox(QStringLiteral("Hours"), page);
    auto* grid = new QGridLayout(hours);
    grid->addWidget(new QLabel(QStringLiteral("Day"), hours), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Night"), hours), 0, 2, Qt::AlignCenter);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(kCapacityCaptions[i]), hours), i + 1, 0);
        for (int night = 0; night < 2; ++night) {
            const QString field = nalvor::CapacityFields[i + 4 * night];
            // Wider edits than on the record page, to hold cumulative hours.
            QLineEdit* edit = smallEdit(hours, field + QStringLiteral("Cum"), 90);
            grid->addWidget(edit, i + 1, 1 + night);
            Binder->bind(edit, field, durationFormat(field, edit));
        }
    }
    grid->addWidget(new QLabel(QStringLiteral("IFR"), hours), 5, 0);
    QLineEdit* ifr = smallEdit(hours, QStringLiteral("INSTCum"), 90);
    grid->addWidget(ifr, 5, 1);
    Binder->bind(ifr, QStringLiteral("INST"), durationFormat(QStringLiteral("INST"), ifr));
    grid->addWidget(new QLabel(QStringLiteral("Total"), hours), 6, 0);
    for (const char* total : {"DDUR", "NDUR"}) {
        QLineEdit* edit = smallEdit(hours, QString::fromLatin1(total) + QStringLiteral("Cum"), 90);
        grid->addWidget(edit, 6, total[0] == 'D' ? 1 : 2);
        Binder->bind(edit, QString::fromLatin1(total), durationFormat(QString::fromLatin1(total), nullptr));
        Binder->setReadOnly(edit);
    }
    outer->addWidget(hours);
    outer->addStretch();

    Binder->bind(date, QStringLiteral("DATE"));
    Binder->bind(wwDBCombobox1, QStringLiteral("CAT"));
    Binder->bind(type, QStringLiteral("TYPE"));
    Binder->bind(operation, QStringLiteral("S_CREW"));
    Binder->bind(remarks, QStringLiteral("REMARKS"));
    // The Local Flights box is bound to the TO field with the two values "LCL" and " ".
    Binder->bind(local, QStringLiteral("TO"), QStringLiteral("LCL"), QStringLiteral(" "));
    return page;
}

void TFormFlRec::buildMenus()
{
    // The menu bar is the one buildView set on the layout, so this must run after that and after
    // PageControl1 is made.
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                         const std::function<void()>& work) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // Every menu command runs through runRecordCommand, so typing is committed first and
        // failures reach the exception handler.
        connect(a, &QAction::triggered, this, [this, work] { runRecordCommand(work); });
        return a;
    };
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    action(file, "Print1", QStringLiteral("&Print"), {}, [this] { prClick(); });
    action(file, "Macdata", QStringLiteral("&Aircraft Records..."), {}, [this] { acClick(); });
    // The calculator action belongs to the main window and is added only when both exist.
    if (FormMain && FormMain->Calculator1)
        file->addAction(FormMain->Calculator1);
    action(file, "ChangeFlightRecordData1", QStringLiteral("Change Flight &Record Data..."), {}, [this] {
        if (FormMain)
            FormMain->Commands.editor(QStringLiteral("FormChgFRData"));
        // The lookup lists are reread after the change dialog, since it may have rewritten the
        // flight records they come from.
        RebuildQueries();
    });
    file->addSeparator();
    action(file, "Close1", QStringLiteral("&Close"), {}, [this] { close(); });

    QMenu* flights = menuBar->addMenu(QStringLiteral("F&lights"));
    action(flights, "First1", QStringLiteral("&First"), QKeySequence(Qt::CTRL | Qt::Key_F),
           [this] { nxTable1->first(); });
    action(flights, "Last1", QStringLiteral("&Last"), QKeySequence(Qt::CTRL | Qt::Key_L),
           [this] { nxTable1->last(); });
    action(flights, "Next1", QStringLiteral("&Next"), QKeySequence(Qt::CTRL | Qt::Key_N),
           [this] { nxTable1->next(); });
    action(flights, "Prior1", QStringLiteral("&Previous"), QKeySequence(Qt::CTRL | Qt::Key_P),
           [this] { nxTable1->prior(); });
    ActionInsert = action(flights, "Add1", QStringLiteral("&Add"), QKeySequence(Qt::Key_Insert),
                          [this] { nxTable1->insert(); });
    ActionCopy = action(flights, "Copy1", QStringLiteral("&Copy Record"), QKeySequence(Qt::CTRL | Qt::Key_C),
                        [this] { CopyPreviousRecord(); });
    ActionDelete = action(flights, "Delete1", QStringLiteral("&Delete"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { nxTable1->deleteRecord(); });
    ActionPost = action(flights, "Save1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        [this] { nxTable1->post(); });
    // Ctrl+X, and Ctrl+C and Ctrl+Z below, would be taken by a focused line edit; eventFilter
    // hands them to these actions instead.
    ActionCancel =
        action(flights, "Cancel1", QStringLiteral("Canc&el"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
            Binder->discardPending();
            nxTable1->cancel();
        });
    ActionCopyHours = action(flights, "CopyHours1", QStringLiteral("C&opy Hours"),
                             QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
                                 // Copy Hours acts on the focused line edit only; its field is the
                                 // object name without "Cum".
                                 if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) {
                                     const QString field = edit->objectName().remove(QStringLiteral("Cum"));
                                     CopyHours(field);
                                 }
                             });
    MFind = action(flights, "MFind", QStringLiteral("F&ind Records"), {}, [this] { lcClick(); });
    // Find Records and All Records both call lcClick; All Records starts disabled.
    MAllRecords = action(flights, "MAllRecords", QStringLiteral("&All Records"), {}, [this] { lcClick(); });
    MAllRecords->setEnabled(false);
    flights->addSeparator();
    // One action per tab, carrying the tab index in the "tag" property and switching PageControl1
    // to it.
    for (int page = 0; page < 3; ++page) {
        const QString caption = PageControl1->tabText(page);
        QAction* a = flights->addAction(caption);
        a->setProperty("tag", page);
        connect(a, &QAction::triggered, this, [this, page] { PageControl1->setCurrentIndex(page); });
    }
}

// A command of the editor: the pilot's pending typing goes in first, and a failure reaches the
// program's exception handler (a declined question ends the command quietly).
void TFormFlRec::runRecordCommand(const std::function<void()>& command)
{
    // runGuarded reports whether the work ran without failing (closeEvent uses that); the commit
    // is inside it, so a value that fails to parse is reported and the command does not run.
    nalvor::NalvorApplication::runGuarded(this, [&] {
        Binder->commitPending();
        command();
    });
}

void TFormFlRec::fillLookupLists()
{
    // Single-column fill: the current text is kept, signals are blocked and no item is left
    // selected, as in fillAirportLookup; a closed source gives an empty list.
    auto fill = [](QComboBox* combo, nalvor::db::Dataset& source, int column) {
        const QString text = combo->currentText();
        QSignalBlocker block(combo);
        combo->clear();
        if (source.isOpen()) {
            for (int r = 0; r < source.recordCount(); ++r)
                combo->addItem(source.valueAt(r, column).toString());
        }
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    };
    fill(wwDBLookupCombo1, *nxTable2, 0);
    fill(wwDBLookupCombo4, *nxQuery4, 0);
    // With FRLookup 0 the place lists come from the places used in the flight records; any other
    // setting uses the airport table shown through AirportLookupFields.
    if (FRLookup == 0) {
        fill(wwDBLookupCombo2, *nxQuery2, 0);
        fill(wwDBLookupCombo3, *nxQuery3, 0);
    } else {
        fillAirportLookup(wwDBLookupCombo2, *nxTable4, AirportLookupFields);
        fillAirportLookup(wwDBLookupCombo3, *nxTable4, AirportLookupFields);
    }
}

void TFormFlRec::updateCountLabel()
{
    if (Label30)
        Label30->setText(QStringLiteral("%1 Records").arg(nxTable1->recordCount()));
}

void TFormFlRec::timeEdited()
{
    // The label is worked out from the DEP and ARR values in the record.
    DurationLabel->setText(CalcHours(nxTable1->value(QStringLiteral("DEP")).toString(),
                                     nxTable1->value(QStringLiteral("ARR")).toString()));
}

bool TFormFlRec::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit9) {
        // A double click on the approaches flag turns it over.
        runRecordCommand([this] {
            // edit() puts the record into edit mode before the value changes; the double click is
            // consumed so DBEdit9 does not handle it too.
            nxTable1->edit();
            nxTable1->setValue(QStringLiteral("I_A"), !nxTable1->value(QStringLiteral("I_A")).toBool());
        });
        return true;
    }
    // A ShortcutOverride that is ignored lets the key go to the shortcut rather than to the
    // focused edit; returning true keeps the edit from claiming it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Only these five actions are taken from the edits; other shortcuts keep Qt's usual
        // handling.
        for (QAction* a : {ActionCopy, ActionCancel, ActionCopyHours, ActionDelete, ActionInsert}) {
            if (a && a->shortcut() == pressed) {
                event->ignore();
                return true; // the editor's record command takes the key, not the edit
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFlRec::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The lookup lists and the count are refreshed every time the editor is shown, so changes made
    // elsewhere appear.
    fillLookupLists();
    updateCountLabel();
}

void TFormFlRec::closeEvent(QCloseEvent* event)
{
    // False when committing the typing or the save question fails; the close is then refused.
    const bool saved = nalvor::NalvorApplication::runGuarded(this, [this] {
        Binder->commitPending();
        if (FlRecRecordMode != 0)
            ConfirmSaveRecord(FlRecRecordMode, *nxTable1);
    });
    if (!saved) {
        event->ignore(); // the record the pilot was saving stays on screen
        return;
    }
    // The flag is cleared before UpdateFirstDate runs, which happens once per close that follows a
    // date change.
    if (FlRecDateChanged) {
        FlRecDateChanged = false;
        runRecordCommand([] { UpdateFirstDate(); });
    }
    event->accept();
}

// ---- the approach group ---------------------------------------------------------------------------

nalvor::ApproachCounts TFormFlRec::approachCounts() const
{
    // Counts in ApproachNames order, read from the record.
    nalvor::ApproachCounts counts{};
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = nxTable1->value(nalvor::ApproachNames[int(i)]).toInt();
    return counts;
}

void TFormFlRec::ShowApproaches(bool focusLastCount)
{
    AppBox->show();
    // DBEdit26 is the last approach count edit and DBEdit21 the first.
    auto* target =
        findChild<QLineEdit*>(focusLastCount ? QStringLiteral("DBEdit26") : QStringLiteral("DBEdit21"));
    if (target)
        target->setFocus();
}

void TFormFlRec::focusMoved(QWidget* from, QWidget* to)
{
    // Nothing is done before the page is built or while the editor is hidden.
    if (!AppBox || !isVisible())
        return;
    // The control being typed into stands out in the edit colour.
    if (from && isAncestorOf(from))
        from->setPalette(QPalette());
    // Only line edits and combos get the edit colour; the control just left gets the default
    // palette back.
    if (to && isAncestorOf(to) && (qobject_cast<QLineEdit*>(to) || qobject_cast<QComboBox*>(to))) {
        QPalette palette = to->palette();
        palette.setColor(QPalette::Base, windowsColor(EditColor));
        to->setPalette(palette);
    }
    // Entering the group resets the change flag and keeps the counts as they stand, so that
    // leaving it can take the old remarks entry out before writing the new one.
    const bool wasInGroup = from && AppBox->isAncestorOf(from);
    const bool nowInGroup = to && AppBox->isAncestorOf(to);
    if (!wasInGroup && nowInGroup) {
        FlRecApproachesChanged = false;
        m_writtenCounts = approachCounts();
    } else if (wasInGroup && !nowInGroup) {
        runRecordCommand([this] { ApproachesExit(); });
    }
    // Reaching DBEdit9 with I_A set opens the group.
    if (to == DBEdit9 && nxTable1->value(QStringLiteral("I_A")).toBool())
        AppBox->show();
    // A new flight's calendar opens where the previous flight was flown.
    if (auto* picker = qobject_cast<nalvor::ui::DateEdit*>(to);
        picker && nxTable1->value(QStringLiteral("DATE")).isNull() && PreviousFlight.DATE.isValid())
        picker->calendarWidget()->setCurrentPage(PreviousFlight.DATE.year(), PreviousFlight.DATE.month());
    // Any duration edit, on either page, hides the group and records whether it was the IFR edit,
    // which decides where ShowApproaches puts the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(to)) {
        const QString name = edit->objectName().remove(QStringLiteral("Cum"));
        if (nalvor::CapacityFields.contains(name) || name == QLatin1String("Ain") ||
            name == QLatin1String("INST")) {
            m_lastDurationWasIfr = name == QLatin1String("Ain") || name == QLatin1String("INST");
            AppBox->hide();
            // After Qt's own focus handling, which selects the text on a tab and puts the caret
            // where a click landed.
            QTimer::singleShot(0, edit, [this, edit] { placeDurationCaret(edit); });
        }
    }
}

// Leaving the group: the counts go into the flag and the remarks entry, written whole or not at all.
void TFormFlRec::ApproachesExit()
{
    // The group closes first, and pending typing is committed so the counts are read as typed.
    AppBox->hide();
    Binder->commitPending();
    // Outside insert or edit nothing is written to the record; only the change flag is cleared.
    const bool editing =
        nxTable1->state() == Dataset::State::Insert || nxTable1->state() == Dataset::State::Edit;
    if (editing) {
        const nalvor::ApproachCounts counts = approachCounts();
        int sum = 0;
        for (int c : counts)
            sum += c;
        const nalvor::db::Field remarks = nxTable1->fieldByName(QStringLiteral("REMARKS"));
        // All counts zero: the flag goes off and the entry written for the kept counts is removed
        // from the remarks.
        if (sum == 0) {
            nxTable1->setValue(QStringLiteral("I_A"), false);
            RemoveApproachRemarks(remarks, m_writtenCounts);
        } else {
            nxTable1->setValue(QStringLiteral("I_A"), true);
            // The remarks are rewritten only when a count changed while the group was open.
            if (FlRecApproachesChanged) {
                // The old entry is removed first and the new one checked against what is left;
                // when it does not fit, the pilot is warned and the remarks stay untouched.
                const QString without = nalvor::removeApproachEntry(remarks.asString(), m_writtenCounts);
                if (!nalvor::approachEntryFits(without, counts)) {
                    nalvor::ui::showWarning(
                        QStringLiteral("Please note that there is not enough space in the Remarks "
                                       "field for the full Instrument Approach entry."));
                } else {
                    remarks.setValue(without);
                    AddApproachRemarks(remarks, counts);
                }
            }
        }
        // The counts written now become the ones the next exit removes from the remarks.
        m_writtenCounts = counts;
    }
    FlRecApproachesChanged = false;
}
