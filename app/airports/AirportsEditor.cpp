// SPDX-License-Identifier: GPL-3.0-or-later
#include "AirportsEditor.h"

#include "AircraftRecords.h"
#include "db/DatasetModel.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/FormErrors.h"
#include "forms/HelpContexts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "printing/ReportStart.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

// The one airport editor of the run; the constructor passes it to setInstance.
TFormAirports* FormAirports = nullptr;
// Handed to the base editor at construction. nxTable1AfterPost reads 1 or 2 to choose its message
// and then sets it back to 0, and nxTable1BeforeCancel treats 1 as a new airport not yet saved.
quint8 AirportRecordMode = 0;
// Passed to restoreRecordForm together with the " Airport Records" text; DataSource1StateChange
// puts it back as the window title whenever the table returns to browsing.
QString AirportsCaption;

using nalvor::db::Dataset;

namespace {

// The field names the grid columns, the find edits and the title clicks use;
// wwDBGrid1TitleButtonClick compares index names against them, so they must match the table's
// field names.
const QString kName = QStringLiteral("NAME");
const QString kIcao = QStringLiteral("ICAO");
const QString kIata = QStringLiteral("IATA");

void info(const QString& text)
{
    nalvor::ui::showInformation(text);
}

// Every character typed in upper case; a masked field takes only what may still fit its mask.
class AirportTextValidator final : public QValidator
{
public:
    AirportTextValidator(nalvor::AirportMask mask, QObject* parent) : QValidator(parent), m_mask(mask) {}

    // The input is upper-cased in place, so the edit shows capitals as they are typed. Text the
    // mask cannot take is Invalid rather than Intermediate, so the keystroke is refused outright.
    // The cursor position is not used.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return nalvor::airportMaskAllowsTyping(m_mask, input) ? Acceptable : Invalid;
    }

private:
    nalvor::AirportMask m_mask;
};

} // namespace

// The cell editors of the grid: upper case, as wide as the field, checked against the field's mask
// before the value reaches the record.
class AirportDelegate final : public QStyledItemDelegate
{
public:
    AirportDelegate(TFormAirports* form, nalvor::db::DatasetModel* model)
        : QStyledItemDelegate(form), m_form(form), m_model(model)
    {
    }

    // The view column is mapped to its dataset field first, because the model's column order need
    // not be the field order. The field's width limits the length, the field's mask drives the
    // validator, and the form's event filter lets record shortcuts win over the edit. The editor
    // is kept so commitOpenCell can write it in before a command.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        const int field = m_model->fieldIndexOfColumn(index.column());
        const auto& def = m_form->nxTable1->fieldDef(field);
        edit->setMaxLength(def.width);
        edit->setValidator(new AirportTextValidator(nalvor::airportMaskOf(def.name), edit));
        edit->installEventFilter(m_form);
        m_editor = edit;
        return edit;
    }

    // The text is compared upper-cased with the stored value, so a cell opened and left unchanged
    // never reaches setData. The validator only asks whether the text may still fit;
    // checkAirportMask judges the finished value. A message from it is thrown as EMessage and
    // shown by handleException, and the record keeps its old value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = edit->text().toUpper();
        if (text == model->data(index, Qt::EditRole).toString())
            return; // nothing typed: the record is not put into edit
        try {
            const QString field =
                m_form->nxTable1->fieldDef(m_model->fieldIndexOfColumn(index.column())).name;
            if (const auto message = nalvor::checkAirportMask(nalvor::airportMaskOf(field), text))
                throw EMessage(*message);
            model->setData(index, text, Qt::EditRole);
        } catch (const std::exception& e) {
            nalvor::NalvorApplication::handleException(e, m_form);
        }
    }

    // The kept pointer is cleared only when its own editor goes, so openEditor never hands back an
    // editor that is being destroyed.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QWidget* openEditor() const { return m_editor; }

private:
    TFormAirports* m_form;
    nalvor::db::DatasetModel* m_model;
    // Mutable because the const overrides set it; QPointer also turns null if the editor is
    // deleted some other way.
    mutable QPointer<QWidget> m_editor;
};

TFormAirports::TFormAirports(QWidget* parent)
    : RecordEditor(parent, QStringLiteral("FormAirports"), nalvor::help::AirportRecords, AirportRecordMode)
{
    nxTable1 = addTable("nxTable1", QStringLiteral("LOGBOOK8"), QStringLiteral("Name"));
    buildView();
    // After the grid's model: the grid shows the row being inserted before the cursor goes to it.
    setRecordTable(nxTable1);
    setInstance(FormAirports);
    // Runs last because it uses the widgets buildView made and the table set above.
    FormCreate();
}

void TFormAirports::FormCreate()
{
    // The built size is the base ScaleForm scales from once showEvent starts following resizes.
    m_keptHeight = height();
    m_keptWidth = width();
    restoreRecordForm(AirportsCaption, QStringLiteral(" Airport Records"));
    // Opened before the count is shown; updateCountLabel shows 0 while the table is closed.
    nxTable1->open();
    updateCountLabel();
    for (QWidget* w : std::initializer_list<QWidget*>{wwIncrementalSearch1, wwIncrementalSearch2,
                                                      wwIncrementalSearch3, wwDBGrid1}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, windowsColor(EditColor));
        w->setPalette(palette);
    }
    wwDBGrid1->setAlternatingRowColors(ColorBanding);
    if (LargeFonts)
        wwDBGrid1->setFixedWidth(388);
    // Puts the grid's cursor on the record the table opened on.
    showCurrentRecord();
}

void TFormAirports::buildView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setMenuBar(new QMenuBar(this));

    auto* tools = new QHBoxLayout;
    DBNav1 = buildNavigator();
    tools->addWidget(DBNav1);
    QPushButton* help = AddToolButton(this, tools, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    pr = AddToolButton(this, tools, "pr", QStringLiteral("Print"), QStringLiteral("Print"));
    cl = AddToolButton(this, tools, "cl", QStringLiteral("Close"), QStringLiteral("Close"));
    tools->addStretch();
    Label30 = new QLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    tools->addWidget(Label30);
    layout->addLayout(tools);
    connect(help, &QPushButton::clicked, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    // Through runRecordCommand, so a cell being typed is written in before the print starts.
    connect(pr, &QPushButton::clicked, this, [this] { runRecordCommand([this] { prClick(); }); });
    connect(cl, &QPushButton::clicked, this, &TFormAirports::clClick);

    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Find: "), this));
    // Each find field is a label that is the buddy of its edit. The edit is limited to the code's
    // length and made wide enough for that many average characters plus 4. Its validator has no
    // mask and only upper-cases. textEdited fires on typing only, so text set from code starts no
    // search.
    auto search = [this, find](const char* name, const QString& caption, const QString& field, int width) {
        auto* label = new QLabel(caption, this);
        find->addWidget(label);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        label->setBuddy(edit);
        edit->setAccessibleName(caption);
        edit->setMaxLength(width);
        edit->setFixedWidth(fontMetrics().averageCharWidth() * (width + 4));
        edit->setValidator(new AirportTextValidator(nalvor::AirportMask::None, edit));
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            runRecordCommand([&] { incrementalSearch(field, text); });
        });
        find->addWidget(edit);
        return edit;
    };
    // The lengths follow the fields: 15 characters of name, 4 of ICAO code, 3 of IATA code.
    wwIncrementalSearch2 = search("wwIncrementalSearch2", QStringLiteral("Name"), kName, 15);
    wwIncrementalSearch3 = search("wwIncrementalSearch3", QStringLiteral("ICAO"), kIcao, 4);
    wwIncrementalSearch1 = search("wwIncrementalSearch1", QStringLiteral("IATA"), kIata, 3);
    find->addStretch();
    layout->addLayout(find);

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    m_model = new nalvor::db::DatasetModel(nxTable1, wwDBGrid1);
    using Column = nalvor::db::DatasetModel::Column;
    m_model->setColumns({
        Column{kName, QStringLiteral("Airport Name"), {}, false},
        Column{kIcao, QStringLiteral("ICAO Code"), {}, false},
        Column{kIata, QStringLiteral("IATA Code"), {}, false},
        Column{QStringLiteral("LAT"), QStringLiteral("Latitude"), {}, false},
        Column{QStringLiteral("LONG"), QStringLiteral("Longitude"), {}, false},
    });
    wwDBGrid1->setModel(m_model);
    m_delegate = new AirportDelegate(this, m_model);
    wwDBGrid1->setItemDelegate(m_delegate);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key pressed on a cell starts editing it, so an airport can be typed straight into the
    // grid.
    wwDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    wwDBGrid1->setTabKeyNavigation(true);
    wwDBGrid1->setWordWrap(true);
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* titles = wwDBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    // Column widths in average characters. Each column is the wider of that and its title, plus
    // 16. With a 7-pixel character, the name column is max(140, title width) + 16, so at least
    // 156.
    const int widths[] = {20, 7, 7, 12, 12};
    for (int c = 0; c < 5; ++c)
        titles->resizeSection(c, std::max(fontMetrics().averageCharWidth() * widths[c],
                                          titles->fontMetrics().horizontalAdvance(
                                              m_model->headerData(c, Qt::Horizontal).toString())) +
                                     16);
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { runRecordCommand([&] { wwDBGrid1TitleButtonClick(column); }); });
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The handler skips moves made by showCurrentRecord itself, invalid indexes, the
                // row being inserted, and the row the table is already on, so only a move by the
                // user changes the record.
                if (m_followingRecord || !current.isValid() || current.row() == m_model->insertRow() ||
                    current.row() == nxTable1->currentRow())
                    return;
                // Leaving a record posts it, as a grid does; a refused record keeps the cursor.
                runRecordCommand([this, row = current.row()] { nxTable1->setCurrentRow(row); });
                // Puts the grid back on whatever record the table is on after the attempt.
                showCurrentRecord();
            });
    layout->addWidget(wwDBGrid1, 1);

    buildMenus();
    connect(nxTable1, &Dataset::rowsReset, this, &TFormAirports::updateCountLabel);
    connect(nxTable1, &Dataset::rowInserted, this, &TFormAirports::updateCountLabel);
    connect(nxTable1, &Dataset::rowRemoved, this, &TFormAirports::updateCountLabel);
    // Every record change made outside the grid also moves the grid's cursor.
    connect(nxTable1, &Dataset::currentRowChanged, this, &TFormAirports::showCurrentRecord);
    // The find edits go through the same filter as the cell editors, so record shortcuts act there
    // too.
    for (QLineEdit* edit : {wwIncrementalSearch1, wwIncrementalSearch2, wwIncrementalSearch3})
        edit->installEventFilter(this);
    // Wide enough for every column, the row header and 40 pixels of frame, but never under 560;
    // the height starts at 480.
    const int width = titles->length() + wwDBGrid1->verticalHeader()->sizeHint().width() + 40;
    resize(std::max(width, 560), 480);
}

QWidget* TFormAirports::buildNavigator()
{
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("DBNav1"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    NavigatorTexts texts = standardNavigatorTexts();
    texts[NavInsert] = {QStringLiteral("+"), QStringLiteral("Add an airport")};
    texts[NavDelete] = {QStringLiteral("-"), QStringLiteral("Delete the airport")};
    texts[NavPost].hint = QStringLiteral("Save the airport");
    for (QPushButton* button : addNavigator(nav, row, texts))
        button->setFixedWidth(std::max(32, button->fontMetrics().horizontalAdvance(button->text()) + 16));
    return nav;
}

void TFormAirports::buildMenus()
{
    // Reads the menu bar buildView put into the layout, so this must run after the layout is made.
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    QAction* print = file->addAction(QStringLiteral("&Print"));
    print->setObjectName(QStringLiteral("Print1"));
    connect(print, &QAction::triggered, this, [this] { runRecordCommand([this] { prClick(); }); });
    QAction* close = file->addAction(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("Close1"));
    connect(close, &QAction::triggered, this, &TFormAirports::clClick);

    // The record commands are the main window's shared dataset actions, under this form's items.
    QMenu* airports = menuBar->addMenu(QStringLiteral("&Airports"));
    // The main window's action is named by a member pointer and looked up at each trigger, so a
    // main window that is missing or closed is seen then. Each action joins m_recordActions, which
    // eventFilter checks for shortcut keys.
    auto shared = [this, airports](const char* name, QAction* TFormMain::*mainAction, const QString& caption,
                                   const QKeySequence& key, std::function<void(Dataset&)> direct) {
        QAction* a = airports->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, mainAction, direct] {
            runSharedCommand(FormMain ? FormMain->*mainAction : nullptr, direct);
        });
        m_recordActions << a;
        return a;
    };
    shared("MFirst", &TFormMain::DataSetFirst1, QStringLiteral("&First"), QKeySequence(Qt::CTRL | Qt::Key_F),
           [](Dataset& d) { d.first(); });
    shared("MLast", &TFormMain::DataSetLast1, QStringLiteral("&Last"), QKeySequence(Qt::CTRL | Qt::Key_L),
           [](Dataset& d) { d.last(); });
    shared("MNext", &TFormMain::DataSetNext1, QStringLiteral("&Next"), QKeySequence(Qt::CTRL | Qt::Key_N),
           [](Dataset& d) { d.next(); });
    shared("MPrior", &TFormMain::DataSetPrior1, QStringLiteral("&Previous"),
           QKeySequence(Qt::CTRL | Qt::Key_P), [](Dataset& d) { d.prior(); });
    shared("MAdd", &TFormMain::DataSetInsert1, QStringLiteral("&Add"), QKeySequence(Qt::Key_Insert),
           [](Dataset& d) { d.insert(); });
    shared("MDelete", &TFormMain::DataSetDelete1, QStringLiteral("&Delete"),
           QKeySequence(Qt::CTRL | Qt::Key_Delete), [](Dataset& d) { d.deleteRecord(); });
    MSave = shared("MSave", &TFormMain::DataSetPost1, QStringLiteral("&Save"),
                   QKeySequence(Qt::CTRL | Qt::Key_S), [](Dataset& d) { d.post(); });
    MCancel = shared("MCancel", &TFormMain::DataSetCancel1, QStringLiteral("Canc&el"),
                     QKeySequence(Qt::CTRL | Qt::Key_X), [](Dataset& d) { d.cancel(); });
    // Save and Cancel start disabled; DataSource1StateChange enables them only in Edit and Insert.
    MSave->setEnabled(false);
    MCancel->setEnabled(false);

    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    QAction* contents = help->addAction(QStringLiteral("&Contents"));
    connect(contents, &QAction::triggered, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
}

// ---- the record workflow ------------------------------------------------------------------------

void TFormAirports::DataSource1StateChange()
{
    switch (nxTable1->state()) {
    case Dataset::State::Browse:
        setWindowTitle(AirportsCaption);
        MSave->setEnabled(false);
        MCancel->setEnabled(false);
        break;
    case Dataset::State::Edit:
        MSave->setEnabled(true);
        MCancel->setEnabled(true);
        break;
    case Dataset::State::Insert:
        MSave->setEnabled(true);
        MCancel->setEnabled(true);
        setWindowTitle(QStringLiteral("New Airport Record"));
        wwDBGrid1->setFocus(); // the new airport is typed into its row
        break;
    case Dataset::State::Inactive:
        break;
    }
    // After any state change, the grid's cursor follows the record, including onto the new row
    // while inserting.
    showCurrentRecord();
}

void TFormAirports::nxTable1BeforePost(Dataset& ds)
{
    // The five fields are read as text and checked together. Any message is thrown as EMessage out
    // of the before-post step.
    auto text = [&ds](const char* field) { return ds.value(QString::fromLatin1(field)).toString(); };
    const nalvor::AirportEntry entry{text("NAME"), text("ICAO"), text("IATA"), text("LAT"), text("LONG")};
    if (const auto message = nalvor::checkAirportRecord(entry, QCoreApplication::applicationName()))
        throw EMessage(*message);
}

void TFormAirports::nxTable1AfterPost(Dataset&)
{
    // A new airport is confirmed only when ConfirmSaved is on, an amended one always. The mode
    // then goes back to browsing, and DataChanged is set.
    if (AirportRecordMode == 1 && ConfirmSaved)
        info(QStringLiteral("Airport added to database."));
    else if (AirportRecordMode == 2)
        info(QStringLiteral("Airport details amended."));
    AirportRecordMode = 0;
    updateCountLabel();
    DataChanged = true;
}

void TFormAirports::nxTable1AfterDelete(Dataset& ds)
{
    RecordEditor::nxTable1AfterDelete(ds);
    updateCountLabel();
}

void TFormAirports::nxTable1BeforeCancel(Dataset&)
{
    // Only while inserting. InConfirm keeps a cancel made from inside the confirmation from asking
    // again.
    if (AirportRecordMode == 1 && !InConfirm)
        ConfirmDeleteCurrentRecord(); // a No keeps the new airport open for editing
}

// ---- sorting, finding, printing -------------------------------------------------------------------

void TFormAirports::wwDBGrid1TitleButtonClick(int column)
{
    const int field = m_model->fieldIndexOfColumn(column);
    // A column with no field behind it does nothing.
    if (field < 0)
        return;
    const QString name = nxTable1->fieldDef(field).name;
    if (name != kName && name != kIcao && name != kIata)
        return; // the positions have no order of their own
    // The open cell is written in and any edit posted before the order changes.
    commitOpenCell();
    nxTable1->checkBrowseMode();
    nxTable1->setIndexName(name);
}

void TFormAirports::incrementalSearch(const QString& field, const QString& text)
{
    const QStringList keys = nxTable1->indexFields();
    // When the active order starts with the searched field, findNearest moves along that index as
    // the text grows.
    if (!keys.isEmpty() && keys.first().compare(field, Qt::CaseInsensitive) == 0) {
        nxTable1->findNearest({text});
        return;
    }
    // Otherwise any edit is posted first, and a case-insensitive partial match is located on the
    // field. Empty text leaves the cursor where it is.
    nxTable1->checkBrowseMode();
    if (!text.isEmpty())
        nxTable1->locate({field}, {text}, Dataset::CaseInsensitive | Dataset::PartialKey);
}

namespace {

// An index over the same key fields as indexName without a filter; indexName itself when it has none
// or no such index exists.
QString unfilteredIndex(const nalvor::db::TableDef& table, const QString& indexName)
{
    // Names are matched without regard to case. A name with no match, or an index with no filter,
    // is returned as it is. Otherwise the first unfiltered index with exactly the same key fields
    // is used; when none exists, the filtered one is kept.
    const auto named = std::find_if(table.indexes.begin(), table.indexes.end(), [&](const auto& index) {
        return index.name.compare(indexName, Qt::CaseInsensitive) == 0;
    });
    if (named == table.indexes.end() || named->filter.isEmpty())
        return indexName;
    for (const nalvor::db::IndexDef& index : table.indexes)
        if (index.filter.isEmpty() && index.keyFields == named->keyFields)
            return index.name;
    return indexName;
}

} // namespace

void TFormAirports::prClick()
{
    commitOpenCell();
    nxTable1->checkBrowseMode();
    // A cancelled prompt keeps the range of the last print.
    QString range = IcaoRange;
    if (nalvor::ui::inputText(QStringLiteral("Print Airport Records"),
                              QStringLiteral("Please enter the 1st ICAO Code range characters:"), range,
                              this))
        IcaoRange = range.toUpper();
    const nalvor::SqlCondition condition = nalvor::icaoRangeCondition(IcaoRange);
    // The table shows every airport again, in the order the pilot chose, however the print ends.
    struct FilterReset
    {
        nalvor::db::Table* table;
        QString indexName;
        ~FilterReset()
        {
            table->setFiltered(false);
            table->setFilter(QString());
            if (table->indexName() != indexName)
                table->setIndexName(indexName);
        }
    } reset{nxTable1, nxTable1->indexName()};
    // The list holds every airport of the range: an order that shows only the airports with an IATA
    // code gives way to the same order over all of them.
    const QString printOrder = unfilteredIndex(nxTable1->definition(), nxTable1->indexName());
    // The index is set only when it differs, so the table is not reordered for nothing.
    if (printOrder != nxTable1->indexName())
        nxTable1->setIndexName(printOrder);
    nxTable1->setFilter(condition.where, condition.params);
    nxTable1->setFiltered(true);
    // The report is started through the main window's commands. Without a main window nothing
    // prints, but the filter and order are still reset.
    PrintDatePage = true;
    if (FormMain)
        FormMain->Commands.print(riAirportCodes);
}

// ---- view helpers ----------------------------------------------------------------------------------

void TFormAirports::updateCountLabel()
{
    if (Label30)
        Label30->setText(QStringLiteral("%1 Records").arg(nxTable1->isOpen() ? nxTable1->recordCount() : 0));
}

// The grid's cursor follows the record: the new row while inserting, else the current record.
void TFormAirports::showCurrentRecord()
{
    if (!wwDBGrid1 || !m_model)
        return;
    // insertRow is negative unless a new row is being typed; the table's row is negative when
    // there is no record, and then the cursor is left alone.
    const int row = m_model->insertRow() >= 0 ? m_model->insertRow() : nxTable1->currentRow();
    if (row < 0)
        return;
    // Keeps the column the pilot is in, or the first column when the grid has no current cell
    // (-1).
    const int column = std::max(wwDBGrid1->currentIndex().column(), 0);
    const QModelIndex target = m_model->index(row, column);
    if (wwDBGrid1->currentIndex() != target) {
        // While the flag is set, the currentRowChanged handler ignores this move, so putting the
        // cursor on the record is never taken as the pilot leaving it.
        const QScopedValueRollback following(m_followingRecord, true);
        wwDBGrid1->setCurrentIndex(target);
    }
    // Scrolls even when the cell is already current, so a record reached by a menu command comes
    // into view.
    wwDBGrid1->scrollTo(target);
}

void TFormAirports::commitOpenCell()
{
    if (QWidget* editor = m_delegate->openEditor()) {
        // commitData makes the delegate's setModelData write the text; closeEditor then closes the
        // cell, and destroyEditor clears the kept pointer.
        Q_EMIT m_delegate->commitData(editor);
        Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TFormAirports::runSharedCommand(QAction* shared, const std::function<void(Dataset&)>& direct)
{
    runRecordCommand([&] {
        // The main window's action is used only while this form is the active window; otherwise,
        // or when there is no such action, the command acts on nxTable1 directly.
        if (shared && QApplication::activeWindow() == this)
            shared->trigger();
        else
            direct(*nxTable1);
    });
}

bool TFormAirports::eventFilter(QObject* watched, QEvent* event)
{
    // The edits would otherwise claim keys such as Ctrl+X for cutting text. An ignored
    // ShortcutOverride that the filter stops lets the shortcut system give the key to the record
    // action instead.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* a : std::as_const(m_recordActions)) {
            if (a->shortcut() == pressed) {
                event->ignore();
                return true; // the record command takes the key, not the edit
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAirports::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormActivate: from now on a resize scales the form; a maximized form scales at once.
    if (!m_resizeWired) {
        m_resizeWired = true;
        if (isMaximized()) {
            // A form shown maximized scales at once from its built size, and that size becomes the
            // new base.
            ScaleForm(this, m_keptHeight, m_keptWidth);
            m_keptHeight = height();
            m_keptWidth = width();
        }
    }
}

void TFormAirports::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_resizeWired)
        return;
    // Each resize scales from the last kept size, and the current size then becomes the base for
    // the next one.
    ScaleForm(this, m_keptHeight, m_keptWidth);
    m_keptHeight = height();
    m_keptWidth = width();
}
