// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator sessions editor: its tables, record and table pages, toolbar and menus, and the
// focus handling of the record page. The record workflow is in LogsimWorkflow.cpp.
#include "SimulatorEditor.h"

#include "Formats.h"
#include "db/DatasetModel.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/RecordEditorParts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/DateEdit.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using nalvor::db::Dataset;
using namespace nalvor::recordParts;

// The simulator editor window; the constructor hands it to setInstance once the window's tables,
// pages and menus exist.
TFormSim* FormSim = nullptr;

// The record mode passed to the editor base; a nonzero value means a session is being edited, so
// PageControl1Change and AppBoxExit act only then.
quint8 SimRecordMode = 0;
// The caption passed to restoreRecordForm together with the default " Flight Simulator
// Training/Practices Records" text.
QString SimCaption;
// The session entered before the current one; its DATE decides which month the calendar of a new,
// undated session opens on.
TPreviousSession PreviousSession;

namespace {

// Take-off, landing and approach counts: two digits at most; a zero shows blank in the table.
const QStringList kCountFields = {QStringLiteral("DTO"), QStringLiteral("DLDG"), QStringLiteral("NTO"),
                                  QStringLiteral("NLDG")};

// A count as text: 0 gives "" when blankZero is set (the table page) and "0" when it is not (the
// record page); 3 gives "3" either way.
QString countText(const QVariant& value, bool blankZero)
{
    // toInt turns a null or non-numeric value into 0, so an empty field also shows blank in the
    // table.
    const int count = value.toInt();
    return count == 0 && blankZero ? QString() : QString::number(count);
}

// A session's duration on the record page: none for a session not given one yet, a zero in full.
nalvor::ui::FieldFormat sessionDurationFormat(QLineEdit* edit)
{
    // The formatter keeps no owner of the edit, since the binder may keep these lambdas after the
    // edit is gone.
    nalvor::ui::FieldFormat format;
    // The QPointer becomes null once the edit is destroyed, so both lambdas check it before
    // touching the control.
    const QPointer<QLineEdit> control(edit);
    // Shows a null duration as empty text; any other value, zero included, goes through
    // durationText, and the edit's mask is then widened to fit that text.
    format.display = [control](const QVariant& v) {
        QString text = v.isNull() ? QString() : durationText(v, false);
        if (control)
            fitDurationMask(*control, text);
        return text;
    };
    // Stores the entry as an int count of minutes, or as null when readDurationEntry gives no
    // value, so a blanked edit clears the field instead of writing zero.
    format.parse = [control](const QString& text) -> QVariant {
        const auto minutes = readDurationEntry(control, text);
        return minutes ? QVariant(int(minutes->count())) : QVariant();
    };
    return format;
}

} // namespace

// The steps run in this order because each one needs the last: buildView binds to nxTable1, which
// createTables makes, and FormCreate fills the controls that buildView makes.
TFormSim::TFormSim(QWidget* parent)
    : RecordEditor(parent, QStringLiteral("FormSim"), nalvor::help::SimulatorRecords, SimRecordMode)
{
    createTables();
    setRecordTable(nxTable1);
    buildView();
    setInstance(FormSim);
    FormCreate();
}

void TFormSim::createTables()
{
    // The sessions table; the binder, the grid model and the record count all read it.
    nxTable1 = addTable("nxTable1", QStringLiteral("Logbook4"), QStringLiteral("Date"));
    nxQuery1 = new nalvor::db::Query(&FormDM->nxDatabase1, this);
    nxQuery1->setObjectName(QStringLiteral("nxQuery1"));
    // Lists each distinct TYPE from LOGBOOK2 rows of category SIM, sorted, so the device combo
    // offers the types already logged there.
    nxQuery1->setSql(
        QStringLiteral("SELECT DISTINCT \"TYPE\" FROM LOGBOOK2 WHERE \"CAT\" = 'SIM' ORDER BY \"TYPE\" ASC"));
}

void TFormSim::FormCreate()
{
    // The device types are listed before a record is shown in them.
    nxQuery1->open();
    fillLookupList(wwDBLookupCombo1, *nxQuery1);
    nxTable1->open();
    // Restores the saved form state, with SimCaption and the default title text as its arguments.
    restoreRecordForm(SimCaption, QStringLiteral(" Flight Simulator Training/Practices Records"));
    // One hour digit: a session is typed as "1:30", or as "1.5" in decimal hours.
    Dur->setProperty("durationMask", TimeInHHMM ? QStringLiteral("!9:00;1; ")
                                                : QStringLiteral("!9") + nalvor::Formats().decimalSeparator +
                                                      QStringLiteral("0;1; "));
    ShowTotalTime();
    // Moves to the last session in the table's order, and redisplay then shows that session in the
    // record controls.
    nxTable1->last();
    Binder->redisplay();
    updateCountLabel();
    // The grid is given the no-edit background colour, so the table page looks read-only.
    QPalette grid = wwDBGrid1->palette();
    grid.setColor(QPalette::Base, windowsColor(NoEditColor));
    wwDBGrid1->setPalette(grid);
    // Runs the dataset-state handler once at start-up, so the controls match the table's state
    // before anything is edited.
    DataSource1StateChange();
}

void TFormSim::updateCountLabel()
{
    // Shows, for example, "12 Records" for a table of twelve sessions; callers run it again when
    // the count changes.
    Label30->setText(QStringLiteral("%1 Records").arg(nxTable1->recordCount()));
}

void TFormSim::buildView()
{
    // The binder must exist before buildRecordPage, since every record control and the approaches
    // group are bound to it there.
    Binder = new nalvor::ui::FieldBinder(nxTable1, this);
    setRecordBinder(Binder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    // The menu bar is held by the layout; buildMenus reads it back from layout()->menuBar(), so it
    // must be set before buildMenus runs.
    layout->setMenuBar(new QMenuBar(this));

    auto* tools = new QHBoxLayout;
    addNavigator(this, tools);
    CopyBtn = AddToolButton(this, tools, "CopyBtn", QStringLiteral("Copy"), QStringLiteral("Copy record"));
    CopyBtn->setEnabled(false);
    // The calculator button is added only when the main window and its Calculator1 action exist;
    // clicking it triggers that shared action.
    if (FormMain && FormMain->Calculator1) {
        QPushButton* calculator = AddToolButton(this, tools, "CalcBtn", QStringLiteral("Calculator"),
                                                FormMain->Calculator1->toolTip());
        connect(calculator, &QPushButton::clicked, FormMain->Calculator1, &QAction::trigger);
    }
    QPushButton* print = AddToolButton(this, tools, "pr", QStringLiteral("Print"), QStringLiteral("Print"));
    tools->addStretch();
    Label30 = new QLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    tools->addWidget(Label30);
    QPushButton* close = AddToolButton(this, tools, "cl", QStringLiteral("Close"), QStringLiteral("Close"));
    layout->addLayout(tools);
    // Each toolbar command goes through runRecordCommand rather than being called directly.
    connect(CopyBtn, &QPushButton::clicked, this, [this] { runRecordCommand([this] { CopyBtnClick(); }); });
    connect(print, &QPushButton::clicked, this, [this] { runRecordCommand([this] { prClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildRecordPage(), QStringLiteral("&Records"));
    PageControl1->addTab(buildTablePage(), QStringLiteral("&Table"));
    layout->addWidget(PageControl1, 1);
    // A click on a tab does what the menu's page commands do.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // MSimTableClick sets m_page and blocks the tab widget's signals, so only a real click on
        // the other tab gets here and runs the page switch.
        if (page != m_page)
            runRecordCommand([this, page] { MSimTableClick(page); });
    });

    buildMenus();
    // Focus changes anywhere in the application come here; focusMoved ignores them while this
    // window is hidden.
    connect(qApp, &QApplication::focusChanged, this, &TFormSim::focusMoved);
    connect(nxTable1, &Dataset::currentRowChanged, this, [this] {
        AppBox->hide(); // the group belongs to the session it was opened for
    });
    // Filters only the widgets that exist now, so this must follow building the pages and menus; a
    // widget created later is not watched.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(720, 460);
}

QWidget* TFormSim::buildRecordPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Synthetic Training Devices Session"), page);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    outer->addWidget(title, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    wwDate = new nalvor::ui::DateEdit(page);
    wwDate->setObjectName(QStringLiteral("wwDate"));
    wwDate->setMinimumWidth(120);
    wwDBLookupCombo1 = new QComboBox(page);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    wwDBLookupCombo1->setEditable(true);
    // Typed text is not added to the list, and the inline completion matches device types with
    // case sensitivity.
    wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
    wwDBLookupCombo1->completer()->setCaseSensitivity(Qt::CaseSensitive);
    wwDBLookupCombo1->completer()->setCompletionMode(QCompleter::InlineCompletion);
    wwDBLookupCombo1->setMinimumWidth(140);
    DBEdit2 = new QLineEdit(page);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit3 = new QLineEdit(page);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    Dur = smallEdit(page, QStringLiteral("Dur"), 70);
    DBEdit4 = smallEdit(page, QStringLiteral("DBEdit4"), 40);
    // The approaches flag takes one character; typing "Y" in it opens the approaches group.
    DBEdit4->setMaxLength(1);
    DBEdit10 = new QLineEdit(page);
    DBEdit10->setObjectName(QStringLiteral("DBEdit10"));

    auto label = [page](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, page);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Date"), wwDate), 0, 0);
    grid->addWidget(wwDate, 0, 1);
    grid->addWidget(label(QStringLiteral("Device Type"), wwDBLookupCombo1), 0, 2);
    grid->addWidget(wwDBLookupCombo1, 0, 3);
    grid->addWidget(label(QStringLiteral("Device Qualification Number"), DBEdit2), 1, 0);
    grid->addWidget(DBEdit2, 1, 1);
    grid->addWidget(label(QStringLiteral("Test/Practice"), DBEdit3), 1, 2);
    grid->addWidget(DBEdit3, 1, 3);
    grid->addWidget(label(QStringLiteral("Total Time"), Dur), 2, 0);
    grid->addWidget(Dur, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Inst Apps"), DBEdit4), 2, 2);
    grid->addWidget(DBEdit4, 2, 3, Qt::AlignLeft);

    auto* counts = new QHBoxLayout;
    const std::pair<const char*, const char*> countCaptions[] = {
        {"Day: T/Os", "DTO"}, {"Day LDGs", "DLDG"}, {"Night: T/Os", "NTO"}, {"Night LDGs", "NLDG"}};
    // Each count edit is named after its field, takes at most two digits, shows a stored zero as
    // "0" and is read back by countValue.
    for (const auto& [caption, field] : countCaptions) {
        QLineEdit* edit = smallEdit(page, QString::fromLatin1(field), 40);
        edit->setMaxLength(2);
        counts->addWidget(label(QString::fromLatin1(caption), edit));
        counts->addWidget(edit);
        counts->addSpacing(12);
        nalvor::ui::FieldFormat format;
        format.display = [](const QVariant& v) { return countText(v, false); };
        format.parse = countValue;
        Binder->bind(edit, QString::fromLatin1(field), format);
    }
    counts->addStretch();
    grid->addLayout(counts, 3, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("Remarks && Endorsements"), DBEdit10), 4, 0);
    grid->addWidget(DBEdit10, 4, 1, 1, 3);
    outer->addLayout(grid);
    outer->addWidget(buildApproaches(page), 0, Qt::AlignLeft);
    outer->addStretch();

    Binder->bind(wwDate, QStringLiteral("DATE"));
    Binder->bind(wwDBLookupCombo1, QStringLiteral("TYPE"), true);
    // The device code and the approaches flag are bound with upper-case entry.
    Binder->bind(DBEdit2, QStringLiteral("CODE"), {.upperCase = true});
    Binder->bind(DBEdit3, QStringLiteral("TEST"));
    Binder->bind(Dur, QStringLiteral("DUR"), sessionDurationFormat(Dur));
    Binder->bind(DBEdit4, QStringLiteral("I_A"), {.upperCase = true});
    Binder->bind(DBEdit10, QStringLiteral("REMARKS"));
    // textEdited fires only when the pilot types, so displaying a session whose flag is already
    // "Y" does not open the group; only an exact "Y" opens it.
    connect(DBEdit4, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text == QLatin1String("Y"))
            showApproaches();
    });
    return page;
}

QGroupBox* TFormSim::buildApproaches(QWidget* page)
{
    AppBox = approachesGroup(page, *Binder, 2); // a simulator session may fly ten approaches or more
    return AppBox;
}

QWidget* TFormSim::buildTablePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* model = new nalvor::db::DatasetModel(nxTable1);
    // Dates use the program's date format; durations pass true to durationText, whereas the record
    // page passes false.
    auto date = [](const QVariant& v) { return nalvor::Formats().formatDate(v.toDate()); };
    auto duration = [](const QVariant& v) { return durationText(v, true); };
    auto count = [](const QVariant& v) { return countText(v, true); };
    // A null flag shows blank; any other value shows "Y" or "N".
    auto yesNo = [](const QVariant& v) {
        return v.isNull() ? QString() : (v.toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
    };
    using Column = nalvor::db::DatasetModel::Column;
    // Pairs each model column with its minimum width in characters.
    struct Shown
    {
        Column column;
        int width; // characters
    };
    const Shown columns[] = {
        {Column{QStringLiteral("DATE"), QStringLiteral("Date"), date, true}, 10},
        {Column{QStringLiteral("TYPE"), QStringLiteral("Device\nType"), {}, true}, 11},
        {Column{QStringLiteral("CODE"), QStringLiteral("Device\nQualification\nNumber"), {}, true}, 11},
        {Column{QStringLiteral("TEST"), QStringLiteral("Test/Practices"), {}, true}, 25},
        {Column{QStringLiteral("DUR"), QStringLiteral("Total\nTime"), duration, true}, 6},
        {Column{QStringLiteral("I_A"), QStringLiteral("Inst\nApp"), yesNo, true}, 5},
        {Column{QStringLiteral("DTO"), QStringLiteral("Day\nT/Os"), count, true}, 6},
        {Column{QStringLiteral("DLDG"), QStringLiteral("Day\nLDGs"), count, true}, 6},
        {Column{QStringLiteral("NTO"), QStringLiteral("Night\nT/Os"), count, true}, 6},
        {Column{QStringLiteral("NLDG"), QStringLiteral("Night\nLDGs"), count, true}, 6},
        {Column{QStringLiteral("REMARKS"), QStringLiteral("Remarks\nand Endorsements"), {}, true}, 50},
    };
    // The model columns keep the order of the table above, so grid column i is columns[i] when the
    // widths are set below.
    std::vector<Column> modelColumns;
    for (const Shown& shown : columns)
        modelColumns.push_back(shown.column);
    model->setColumns(modelColumns);
    wwDBGrid1 = addRecordGrid(page, model);
    // A column takes its width in characters (digits being the widest), or its title's widest line.
    QFont titleFont = wwDBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int digit = wwDBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < int(std::size(columns)); ++i) {
        // Example: a width of 6 with a 7-pixel digit gives 42 pixels; if a bold title line such as
        // "Night" is wider, that width is used instead; 12 pixels of padding are then added.
        int width = columns[i].width * digit;
        for (const QString& line : columns[i].column.title.split(u'\n'))
            width = std::max(width, title.horizontalAdvance(line));
        wwDBGrid1->setColumnWidth(i, width + 12);
    }
    layout->addWidget(wwDBGrid1, 1);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Total Hours"), page));
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Shows the total hours; the pilot cannot type in it.
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setFixedWidth(90);
    total->addWidget(Edit1);
    layout->addLayout(total);
    return page;
}

void TFormSim::buildMenus()
{
    // Gets the menu bar that buildView placed on the layout; that is why buildMenus runs after it.
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    addRecordAction(file, "Print1", QStringLiteral("&Print"), [this] { prClick(); });
    if (FormMain && FormMain->Calculator1)
        file->addAction(FormMain->Calculator1);
    file->addSeparator();
    addRecordAction(file, "Close1", QStringLiteral("&Close"), [this] { close(); });

    QMenu* records = menuBar->addMenu(QStringLiteral("&Records"));
    // The record actions are kept so that the page switch can enable or disable them and the event
    // filter can match their shortcuts.
    const RecordMenu commands = addRecordMenu(records, [this] { CopyBtnClick(); });
    ActionInsert = commands.insert;
    ActionCopy = commands.copy;
    ActionDelete = commands.remove;
    ActionPost = commands.post;
    ActionCancel = commands.cancel;
    records->addSeparator();
    MSimRecords = addRecordAction(records, "MSimRecords", QStringLiteral("Si&mulator Records"),
                                  [this] { MSimTableClick(0); });
    // The tag is the page index that the action passes to MSimTableClick: 0 for the record page, 1
    // for the table.
    MSimRecords->setProperty("tag", 0);
    // Starts disabled because the record page, the first tab, is the one shown at first.
    MSimRecords->setEnabled(false);
    MSimTable = addRecordAction(records, "MSimTable", QStringLiteral("Simulator &Table"),
                                [this] { MSimTableClick(1); });
    MSimTable->setProperty("tag", 1);

    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    if (FormMain && FormMain->HelpContext)
        help->addAction(FormMain->HelpContext);
}

void TFormSim::MSimTableClick(int tag)
{
    // m_page is set first so the tab handler sees this page as current; the signal blocker also
    // keeps setCurrentIndex from running this command again.
    m_page = tag;
    if (PageControl1->currentIndex() != tag) {
        QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(tag);
    }
    PageControl1Change();
}

void TFormSim::PageControl1Change()
{
    // A session being edited goes through ConfirmSaveRecord before the page changes.
    if (SimRecordMode != 0)
        ConfirmSaveRecord(SimRecordMode, *nxTable1);
    const bool recordPage = m_page == 0;
    MSimRecords->setEnabled(!recordPage);
    MSimTable->setEnabled(recordPage);
    // The table page only moves through the sessions.
    for (const char* name : {"NavInsert", "NavDelete", "NavPost", "NavCancel"})
        findChild<QWidget*>(QString::fromLatin1(name))->setVisible(recordPage);
    // Only insert and delete are turned off on the table page; copy, post and cancel stay as they
    // were.
    ActionInsert->setEnabled(recordPage);
    ActionDelete->setEnabled(recordPage);
}

void TFormSim::showApproaches()
{
    AppBox->show();
    // The box that gets the focus depends on m_approachesAfterDuration, which focusMoved sets once
    // the focus has reached the duration edit.
    const QString target =
        m_approachesAfterDuration ? QStringLiteral("DBEdit21") : QStringLiteral("DBEdit26");
    if (auto* box = findChild<QLineEdit*>(target))
        box->setFocus();
}

void TFormSim::focusMoved(QWidget* from, QWidget* to)
{
    if (!isVisible())
        return;
    colourFocus(this, from, to);
    // isAncestorOf also covers controls nested inside the approaches group, so moving between its
    // own boxes counts as neither entering nor leaving it.
    const bool wasInGroup = from && AppBox->isAncestorOf(from);
    const bool nowInGroup = to && AppBox->isAncestorOf(to);
    if (!wasInGroup && nowInGroup) {
        m_approachesChanged = false;
        // The counts as they stand on entry; AppBoxExit compares them with the counts on leaving.
        m_writtenCounts = approachCountsOf(*nxTable1);
    } else if (wasInGroup && !nowInGroup) {
        runRecordCommand([this] { AppBoxExit(); });
    }
    // When the focus reaches the duration edit, the group is hidden and later openings focus the
    // other box.
    if (to == Dur) {
        m_approachesAfterDuration = true;
        AppBox->hide();
    }
    // A new session's calendar opens where the previous session was flown.
    if (to == wwDate && nxTable1->value(QStringLiteral("DATE")).isNull() && PreviousSession.DATE.isValid())
        wwDate->calendarWidget()->setCurrentPage(PreviousSession.DATE.year(), PreviousSession.DATE.month());
}

void TFormSim::AppBoxExit()
{
    AppBox->hide();
    // Pending edits are committed first, so the counts read below include the value typed last.
    Binder->commitPending();
    if (SimRecordMode != 0) {
        const nalvor::ApproachCounts counts = approachCountsOf(*nxTable1);
        // Writes only while a session is being edited; the snapshot is then updated, so leaving
        // the group again writes only new changes.
        writeApproachCounts(*nxTable1, m_writtenCounts, counts, m_approachesChanged);
        m_writtenCounts = counts;
    }
    m_approachesChanged = false;
}

bool TFormSim::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the flag edit toggles I_A in place of typing, and is consumed here.
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit4) {
        toggleRecordFlag(QStringLiteral("I_A")); // a double click turns the approaches flag over
        return true;
    }
    // Covers the copy, cancel, delete and insert shortcuts; returning true keeps the key from the
    // focused control, and ignoring the event leaves it for the editor's actions.
    if (isRecordShortcut(event, {ActionCopy, ActionCancel, ActionDelete, ActionInsert})) {
        event->ignore();
        return true; // the editor's record command takes the key, not the edit
    }
    return QDialog::eventFilter(watched, event);
}
