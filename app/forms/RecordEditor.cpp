// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordEditor.h"

#include "DataModule.h"
#include "EditControls.h"
#include "Formats.h"
#include "RecordCommands.h"
#include "SaveQuestions.h"
#include "SharedState.h"
#include "WindowPlacement.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace nalvor {

using db::Dataset;

// The editor writes the record mode through this reference, so the byte passed in must outlive the
// editor.
RecordEditor::RecordEditor(QWidget* parent, const QString& name, int helpContext, quint8& recordMode)
    : QDialog(parent), m_recordMode(recordMode)
{
    setObjectName(name);
    setProperty("helpContext", helpContext);
}

// The controls and tables outlive the editor's own part of the object: they are released before
// they can reach a handler of it.
RecordEditor::~RecordEditor()
{
    // m_records is set only by setRecordTable, so an editor that never named a record table
    // releases nothing here.
    if (m_records)
        ReleaseRecordForm(this, *m_records, objectName());
    // Set only by setInstance; it clears the instance variable only while it still points at this
    // form.
    if (m_forgetInstance)
        m_forgetInstance();
}

db::Table* RecordEditor::addTable(const char* name, const QString& tableName, const QString& indexName)
{
    // Parented to the editor, so Qt deletes the table with it.
    auto* table = new db::Table(&FormDM->nxDatabase1, this);
    table->setObjectName(QString::fromLatin1(name));
    table->setTableName(tableName);
    table->setIndexName(indexName);
    return table;
}

void RecordEditor::setRecordTable(db::Table* table)
{
    // Call this before addRecordGrid, addNavigator or addRecordMenu: they all act on m_records,
    // and the grid connects to it at once.
    m_records = table;
    setRecordCommandDatasets(this, table);
    auto& e = table->events;
    // Each event goes through a virtual handler, so an editor's overrides run in place of the
    // defaults.
    e.beforeInsert = [this](Dataset& ds) { nxTable1BeforeInsert(ds); };
    e.onNewRecord = [this](Dataset& ds) { nxTable1NewRecord(ds); };
    e.beforeEdit = [this](Dataset& ds) { nxTable1BeforeEdit(ds); };
    e.onFieldValidate = [this](Dataset& ds, const QString& field, const QVariant& value) {
        nxTable1FieldValidate(ds, field, value);
    };
    e.onFieldChange = [this](Dataset& ds, const QString& field) { nxTable1FieldChange(ds, field); };
    e.onCalcFields = [this](Dataset& ds) { nxTable1CalcFields(ds); };
    e.beforePost = [this](Dataset& ds) { nxTable1BeforePost(ds); };
    e.aroundWrite = [this](Dataset& ds, const std::function<void()>& write) { nxTable1Write(ds, write); };
    e.afterPost = [this](Dataset& ds) { nxTable1AfterPost(ds); };
    e.beforeDelete = [this](Dataset& ds) { nxTable1BeforeDelete(ds); };
    e.aroundDelete = [this](Dataset& ds, const std::function<void()>& remove) { nxTable1Delete(ds, remove); };
    e.afterDelete = [this](Dataset& ds) { nxTable1AfterDelete(ds); };
    e.beforeCancel = [this](Dataset& ds) { nxTable1BeforeCancel(ds); };
    e.afterCancel = [this](Dataset& ds) { nxTable1AfterCancel(ds); };
    connect(table, &Dataset::stateChanged, this, &RecordEditor::recordStateChanged);
}

void RecordEditor::recordStateChanged()
{
    // Any other state leaves the byte as it is; in this file only restoreRecordForm and the
    // after-delete and after-cancel handlers set it back to 0.
    if (m_records->state() == Dataset::State::Insert)
        m_recordMode = 1;
    else if (m_records->state() == Dataset::State::Edit)
        m_recordMode = 2;
    // Called after the byte is updated, so an override already sees the new mode.
    DataSource1StateChange();
}

void RecordEditor::restoreRecordForm(QString& browseCaption, const QString& title)
{
    RestoreFormPosition(this, objectName());
    browseCaption = DataTitle + title;
    setWindowTitle(browseCaption);
    m_recordMode = 0;
}

bool RecordEditor::runRecordCommand(const std::function<void()>& command)
{
    const bool ran = ui::runGuarded(this, [&] {
        // The commit runs inside the guard: if writing the pending typing throws, the command does
        // not run and runRecordCommand returns false.
        commitPendingEntry();
        command();
    });
    // Outside the guard, so it runs whether the command finished, was declined or failed.
    recordCommandDone();
    return ran;
}

RecordEditor::NavigatorTexts RecordEditor::standardNavigatorTexts()
{
    return {{
        {QStringLiteral("|<"), QStringLiteral("First record")},
        {QStringLiteral("<"), QStringLiteral("Previous record")},
        {QStringLiteral(">"), QStringLiteral("Next record")},
        {QStringLiteral(">|"), QStringLiteral("Last record")},
        {QStringLiteral("Add"), QStringLiteral("Add a record")},
        {QStringLiteral("Delete"), QStringLiteral("Delete the record")},
        {QStringLiteral("Save"), QStringLiteral("Save the record")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancel the changes")},
    }};
}

std::array<QPushButton*, 8> RecordEditor::addNavigator(QWidget* owner, QBoxLayout* row,
                                                       const NavigatorTexts& texts)
{
    // Both arrays are indexed by NavigatorButton, so their order must match the enum and the
    // texts.
    static const char* const kNames[] = {"NavFirst",  "NavPrior",  "NavNext", "NavLast",
                                         "NavInsert", "NavDelete", "NavPost", "NavCancel"};
    const std::function<void(Dataset&)> commands[] = {
        [](Dataset& d) { d.first(); }, [](Dataset& d) { d.prior(); },  [](Dataset& d) { d.next(); },
        [](Dataset& d) { d.last(); },  [](Dataset& d) { d.insert(); }, [](Dataset& d) { d.deleteRecord(); },
        [](Dataset& d) { d.post(); },  [](Dataset& d) { d.cancel(); },
    };
    std::array<QPushButton*, 8> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = AddToolButton(owner, row, kNames[i], texts[i].caption, texts[i].hint);
        // The command is copied into the lambda because the commands array is gone when
        // addNavigator returns.
        connect(buttons[i], &QPushButton::clicked, this, [this, i, command = commands[i]] {
            // Dropping the typing before runRecordCommand leaves its commit nothing to write, so
            // Cancel does not first store what the pilot was typing.
            if (i == NavCancel)
                discardPendingEntry();
            runRecordCommand([&] { command(*m_records); });
        });
    }
    return buttons;
}

QAction* RecordEditor::addRecordAction(QMenu* menu, const char* name, const QString& caption,
                                       const std::function<void()>& work, const QKeySequence& key)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    // work is copied, since the caller's function may be a temporary.
    connect(a, &QAction::triggered, this, [this, work] { runRecordCommand(work); });
    return a;
}

QTableView* RecordEditor::addRecordGrid(QWidget* page, QAbstractItemModel* model)
{
    auto* grid = new QTableView(page);
    grid->setObjectName(QStringLiteral("wwDBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(ColorBanding);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // The grid owns the model, so it is deleted with the grid.
    model->setParent(grid);
    grid->setModel(model);
    // A column is at least as wide as its title, so that no title is cut.
    QHeaderView* titles = grid->horizontalHeader();
    // The sizes are taken after setModel; before it the header has no sections.
    for (int c = 0; c < titles->count(); ++c)
        titles->resizeSection(c, std::max(titles->sectionSize(c), titles->sectionSizeHint(c)));
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // When followRecord moves the grid to the record's row, this signal comes back
                // with that same row and no command runs, which keeps the two from chasing each
                // other.
                if (current.isValid() && current.row() != m_records->currentRow())
                    runRecordCommand([this, row = current.row()] { m_records->setCurrentRow(row); });
            });
    // The grid's current row is always the record shown, and is the row selected: a grid with none
    // would make its first row current, and so the current record, as it takes the focus. A row that
    // leaves the grid takes its selection with it while the grid moves its current row to a neighbour
    // by itself, which may be the record then shown: that row is selected all the same.
    const auto followRecord = [this, grid] {
        const int row = m_records->currentRow();
        // Nothing to follow when the table has no current record (row -1) or the model has fewer
        // rows than the table's current row.
        if (row < 0 || row >= grid->model()->rowCount())
            return;
        // Example: record 3 is current and the grid's current row is 3, but a removed row took the
        // selection; the row is set again, and with SelectRows that selects it.
        if (grid->currentIndex().row() != row || !grid->selectionModel()->isRowSelected(row))
            grid->setCurrentIndex(grid->model()->index(row, 0));
    };
    connect(m_records, &Dataset::currentRowChanged, grid, followRecord);
    connect(model, &QAbstractItemModel::modelReset, grid, followRecord);
    // Run once now so the grid starts on the table's current record.
    followRecord();
    return grid;
}

RecordEditor::RecordMenu RecordEditor::addRecordMenu(QMenu* menu, const std::function<void()>& copy)
{
    auto action = [this, menu](const char* name, const QString& caption, const QKeySequence& key,
                               const std::function<void()>& work) {
        return addRecordAction(menu, name, caption, work, key);
    };
    action("First1", QStringLiteral("&First"), QKeySequence(Qt::CTRL | Qt::Key_F),
           [this] { m_records->first(); });
    action("Last1", QStringLiteral("&Last"), QKeySequence(Qt::CTRL | Qt::Key_L),
           [this] { m_records->last(); });
    action("Next1", QStringLiteral("&Next"), QKeySequence(Qt::CTRL | Qt::Key_N),
           [this] { m_records->next(); });
    action("Prior1", QStringLiteral("&Previous"), QKeySequence(Qt::CTRL | Qt::Key_P),
           [this] { m_records->prior(); });
    // Value-initialised, so insert and copy stay null when no copy is given.
    RecordMenu commands{};
    if (copy) {
        commands.insert = action("Add1", QStringLiteral("&Add"), QKeySequence(Qt::Key_Insert),
                                 [this] { m_records->insert(); });
        commands.copy =
            action("Copy1", QStringLiteral("&Copy Record"), QKeySequence(Qt::CTRL | Qt::Key_C), copy);
    }
    commands.remove = action("Delete1", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { m_records->deleteRecord(); });
    commands.post = action("Save1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                           [this] { m_records->post(); });
    commands.cancel =
        action("Cancel1", QStringLiteral("Canc&el"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
            discardPendingEntry();
            m_records->cancel();
        });
    return commands;
}

void RecordEditor::confirmNewRecordCancel()
{
    // Only a new record (mode 1) is questioned; cancelling edits of a saved record (mode 2) asks
    // nothing.
    if (m_recordMode == 1 && !InConfirm && !ui::askYesNo(QStringLiteral("Delete the current record?")))
        throw ui::SilentAbort(); // the new record stays
}

void RecordEditor::setRecordBinder(ui::FieldBinder* binder)
{
    m_binder = binder;
    binder->setDateFormat(Formats().qtDateFormat());
}

void RecordEditor::commitPendingEntry()
{
    // Without a binder there is no pending typing to write.
    if (m_binder)
        m_binder->commitPending();
}

void RecordEditor::discardPendingEntry()
{
    if (m_binder)
        m_binder->discardPending();
}

void RecordEditor::toggleRecordFlag(const QString& field)
{
    runRecordCommand([this, &field] {
        m_records->edit();
        // A null field reads as false, so its first toggle sets it true.
        m_records->setValue(field, !m_records->value(field).toBool());
    });
}

void RecordEditor::nxTable1BeforeDelete(Dataset&)
{
    ConfirmDeleteCurrentRecord();
}

void RecordEditor::nxTable1AfterDelete(Dataset&)
{
    // The mode goes back to browsing before the notice is shown.
    m_recordMode = 0;
    ui::showInformation(QStringLiteral("Record deleted."));
}

void RecordEditor::nxTable1AfterCancel(Dataset&)
{
    // The mode is read before it is reset; resetting it first would make every cancel say
    // "Amendments cancelled.".
    ui::showInformation(m_recordMode == 1 ? QStringLiteral("New record deleted.")
                                          : QStringLiteral("Amendments cancelled."));
    m_recordMode = 0;
}

void RecordEditor::FormCloseQuery()
{
    // A form that is only browsing closes without a question.
    if (m_recordMode != 0)
        ConfirmSaveRecord(m_recordMode, *m_records);
}

void RecordEditor::closeEvent(QCloseEvent* event)
{
    // Through runRecordCommand, the typing still pending in a control is written before the save
    // question, and a declined or failing question returns false.
    if (!runRecordCommand([this] { FormCloseQuery(); })) {
        event->ignore(); // the record being saved stays on screen
        return;
    }
    // Runs only once the close question has ended without a throw.
    FormClose();
    event->accept();
}

} // namespace nalvor
