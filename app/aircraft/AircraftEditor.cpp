// SPDX-License-Identifier: GPL-3.0-or-later
// The aircraft editor. The grid edits LOGBOOK2 in place; everything a post does beyond the aircraft
// row (a type or category spread over the flight and simulator records, the performance row of a new
// aircraft) is written by the aircraft-records library inside the transaction of the row's own write,
// so a failure leaves every table as it was. The notices follow once the whole post is stored.

#include "AircraftEditor.h"

#include "AircraftRecords.h"
#include "Formats.h"
#include "PerformanceEditor.h"
#include "db/DatasetModel.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/FormErrors.h"
#include "forms/HelpContexts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// Set through setInstance in the constructor.
TFormAct* FormAct = nullptr;

// Passed to RecordEditor, reset to 0 after each post. The grid delegate reads the value 1 as a new
// registration being typed.
quint8 ActRecordMode = 0;
QString ActCaption;
QString RegnPrefix;
QString ActCategory;
QString ActDeleteName;
// True while the find panel is open; lcClick toggles it.
bool ActFindActive = false;
// Set while validating a field or in ccat, and read by nxTable1Write to decide what to propagate.
// They are cleared after a post, after a cancel and in FormCreate.
bool TypeChanged = false;
bool CategoryChanged = false;

using nalvor::db::Dataset;

namespace {

void info(const QString& text)
{
    nalvor::ui::showInformation(text);
}

// All reads and propagation here use the data module's shared database.
nalvor::db::Database& database()
{
    return FormDM->nxDatabase1;
}

// A row is a simulator when its CAT is a simulator category.
bool isSimulatorRow(const Dataset& ds)
{
    return nalvor::isSimulatorCategory(ds.value(QStringLiteral("CAT")).toString());
}

// The name the delete question and notices give a row.
QString deleteName(const Dataset& ds)
{
    // For example, a simulator row of type PA28 is named "PA28 Simulator"; any other row is named
    // by its registration.
    return isSimulatorRow(ds) ? ds.value(QStringLiteral("TYPE")).toString() + QStringLiteral(" Simulator")
                              : ds.value(QStringLiteral("REGIST")).toString();
}

// The grid's cell editors: the category list, the type list with free entry, and edits that turn
// every letter into a capital.
class ActGridDelegate : public QStyledItemDelegate
{
public:
    // The delegate is parented to the grid, so it is deleted with it.
    ActGridDelegate(TFormAct* form, nalvor::db::DatasetModel* model)
        : QStyledItemDelegate(form->wwDBGrid1), m_form(form), m_model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // A column with no table field gives an empty name and falls through to the plain line
        // edit.
        const QString field = fieldOf(index);
        if (field == QLatin1String("CAT")) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("wwDBCombobox1"));
            // Each item keeps the category code as its data, which setEditorData looks up with
            // findData.
            for (const nalvor::AircraftCategory& category : nalvor::aircraftCategories())
                combo->addItem(category.item, category.code);
            combo->setMaxVisibleItems(8);
            combo->view()->setMinimumWidth(160);
            // A category chosen from the list is taken at once, as the list closes.
            auto* self = const_cast<ActGridDelegate*>(this);
            connect(combo, &QComboBox::activated, self, [self, combo] {
                Q_EMIT self->commitData(combo);
                Q_EMIT self->closeEditor(combo);
            });
            return combo;
        }
        if (field == QLatin1String("TYPE")) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("wwDBLookupCombo2"));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The type list is read from nxQuery3 each time an editor opens, so types refreshed in
            // nxTable1AfterPost appear in it.
            for (m_form->nxQuery3->first(); !m_form->nxQuery3->eof(); m_form->nxQuery3->next())
                combo->addItem(m_form->nxQuery3->field(0).asString());
            // The typed type can be no longer than the TYPE field.
            combo->lineEdit()->setMaxLength(m_form->nxTable1->fieldByName(field).size());
            typeInUpperCase(combo->lineEdit());
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("CellEdit"));
        const nalvor::db::Field f = m_form->nxTable1->fieldByName(field);
        // Only text fields get a length limit and capitals; numeric cells take free text.
        if (f.type() == nalvor::db::FieldType::Text) {
            edit->setMaxLength(f.size());
            typeInUpperCase(edit);
        }
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant value = m_model->data(index, Qt::EditRole);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->isEditable()) {
                combo->setCurrentText(value.toString());
            } else {
                // A stored code that is not in the list gives index -1. setModelData then treats
                // this as no choice and writes nothing.
                combo->setCurrentIndex(combo->findData(value.toString()));
            }
            // The popup opens on a zero timer, after the editor is shown, and only while the form
            // is visible.
            if (!combo->isEditable() && m_form->isVisible())
                QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
            return;
        }
        auto* edit = static_cast<QLineEdit*>(editor);
        // A non-null value is formatted by the model's default text for the field type.
        edit->setText(value.isNull() ? QString()
                                     : nalvor::db::DatasetModel::defaultText(value, typeOf(index)));
        // A new registration keeps its prefix: the caret goes to the end, nothing selected.
        if (fieldOf(index) == QLatin1String("REGIST") && ActRecordMode == 1)
            QTimer::singleShot(0, edit, [edit] {
                edit->deselect();
                edit->end(false);
            });
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QVariant value;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->isEditable())
                value = combo->currentText().trimmed().toUpper();
            else if (combo->currentIndex() >= 0)
                value = combo->currentText().left(3); // the code is the item's first three characters
            else
                return; // no category chosen: the cell shows the row's category again
        } else {
            const QString text = static_cast<QLineEdit*>(editor)->text();
            if (text.trimmed().isEmpty())
                value = QVariant();
            else if (typeOf(index) == nalvor::db::FieldType::Float)
                value = text.trimmed().toDouble();
            else
                value = text.toUpper();
        }
        // A value equal in both text and nullness to the current one is not written.
        const QVariant current = m_model->data(index, Qt::EditRole);
        if (current.toString() == value.toString() && current.isNull() == value.isNull())
            return;
        // setData runs inside runRecordCommand, as the other table commands of this form do.
        m_form->runRecordCommand([&] { m_model->setData(index, value); });
    }

private:
    QString fieldOf(const QModelIndex& index) const
    {
        // fieldIndexOfColumn can give a negative index for a column with no field, which yields an
        // empty name.
        const int f = m_model->fieldIndexOfColumn(index.column());
        return f >= 0 ? m_form->nxTable1->fieldDef(f).name.toUpper() : QString();
    }
    nalvor::db::FieldType typeOf(const QModelIndex& index) const
    {
        // Unlike fieldOf, this uses the field index without checking it.
        return m_form->nxTable1->fieldDef(m_model->fieldIndexOfColumn(index.column())).type;
    }

    TFormAct* m_form;
    nalvor::db::DatasetModel* m_model;
};

} // namespace

namespace nalvor {

// The wait cursor covers construction, which opens the query and the table. With insertNew, a new
// row is started before the dialog shows. The result is SavedRegist, the registration that
// nxTable1BeforePost last accepted.
QString ExecAircraftEditor(bool insertNew)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFormAct form(QApplication::activeWindow());
    if (insertNew)
        form.runRecordCommand([&form] { form.nxTable1->insert(); });
    QApplication::restoreOverrideCursor();
    ui::execModal(form);
    return form.SavedRegist;
}

} // namespace nalvor

// The steps run in order: the table and its HOURS field, the type query and the view are built
// before FormCreate opens the data.
TFormAct::TFormAct(QWidget* parent)
    : RecordEditor(parent, QStringLiteral("FormAct"), nalvor::help::AircraftRecords, ActRecordMode)
{
    nxTable1 = addTable("nxTable1", QStringLiteral("Logbook2"), QStringLiteral("Regist"));
    // HOURS is not stored; nxTable1CalcFields fills it for each row.
    nxTable1->addCalculatedField({QStringLiteral("HOURS"), nalvor::db::FieldType::Integer, 0});
    nxQuery3 = new nalvor::db::Query(&FormDM->nxDatabase1, this);
    nxQuery3->setObjectName(QStringLiteral("nxQuery3"));
    // The query returns each non-blank type once, sorted with the NALCI collation.
    nxQuery3->setSql(
        QStringLiteral("SELECT DISTINCT \"TYPE\" FROM \"LOGBOOK2\" WHERE coalesce(\"TYPE\", '') <> '' "
                       "ORDER BY \"TYPE\" COLLATE NALCI"));
    setRecordTable(nxTable1);
    buildView();
    setInstance(FormAct);
    FormCreate();
}

void TFormAct::FormCreate()
{
    // The query must be open before fillTypeLists reads it.
    nxQuery3->open();
    nxTable1->open();
    nxTable1->first();
    fillTypeLists();
    restoreRecordForm(ActCaption, QStringLiteral(" A/C Records"));
    TypeChanged = false;
    CategoryChanged = false;
    // Without an ini file the prefix falls back to "G-".
    RegnPrefix = IniFile ? UserSettings().regn() : QStringLiteral("G-");
    ActFindActive = false;
    SetEditColors(this);
}

// ---- the view -------------------------------------------------------------------------------------

void TFormAct::buildView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setMenuBar(new QMenuBar(this));

    auto* tools = new QHBoxLayout;
    auto button = [this, tools](const char* name, const QString& caption, const QString& hint) {
        return AddToolButton(this, tools, name, caption, hint);
    };
    lc = button("lc", QStringLiteral("Find"), QStringLiteral("Find records"));
    pf1 = button("pf1", QStringLiteral("Performance Data"), QStringLiteral("Performance Data"));
    NavigatorTexts navigator = standardNavigatorTexts();
    navigator[NavPrior].hint = QStringLiteral("Prior record");
    addNavigator(this, tools, navigator);
    tools->addStretch();
    QPushButton* help = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    pr = button("pr", QStringLiteral("Print"), QStringLiteral("Print"));
    cl = button("cl", QStringLiteral("Close"), QStringLiteral("Close"));
    layout->addLayout(tools);
    connect(lc, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { lcClick(); }));
    connect(pf1, &QPushButton::clicked, this, &TFormAct::pfClick);
    connect(help, &QPushButton::clicked, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    connect(pr, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { prClick(); }));
    connect(cl, &QPushButton::clicked, this, &QDialog::close);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* find = new QHBoxLayout(Panel2);
    find->addWidget(new QLabel(QStringLiteral("Find"), Panel2));
    find->addWidget(new QLabel(QStringLiteral("Registration"), Panel2));
    wwIncrementalSearch1 = new QLineEdit(Panel2);
    wwIncrementalSearch1->setObjectName(QStringLiteral("wwIncrementalSearch1"));
    // Seven characters matches the length nxTable1NewRecord cuts a new registration to.
    wwIncrementalSearch1->setMaxLength(7);
    wwIncrementalSearch1->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
    typeInUpperCase(wwIncrementalSearch1);
    find->addWidget(wwIncrementalSearch1);
    find->addWidget(new QLabel(QStringLiteral("Type"), Panel2));
    wwDBLookupCombo1 = new QComboBox(Panel2);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    wwDBLookupCombo1->setMinimumWidth(fontMetrics().averageCharWidth() * 14);
    find->addWidget(wwDBLookupCombo1);
    OKBtn = new QPushButton(QStringLiteral("OK"), Panel2);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAutoDefault(false);
    find->addWidget(OKBtn);
    find->addStretch();
    Panel2->hide();
    layout->addWidget(Panel2);
    // Every keystroke moves the table to the nearest registration.
    connect(wwIncrementalSearch1, &QLineEdit::textEdited, this, [this](const QString& text) {
        runRecordCommand([this, text] { nxTable1->findNearest({text}); });
    });
    connect(OKBtn, &QPushButton::clicked, this, &TFormAct::OKBtnClick);

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setAlternatingRowColors(ColorBanding);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    wwDBGrid1->setTabKeyNavigation(true);
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    wwDBGrid1->setPalette([] {
        QPalette p;
        p.setColor(QPalette::Base, windowsColor(EditColor));
        return p;
    }());
    auto* model = new nalvor::db::DatasetModel(nxTable1, wwDBGrid1);
    auto money = [](const QVariant& v) {
        return v.isNull() ? QString() : nalvor::Formats().formatCurrency(v.toDouble());
    };
    // HOURS holds minutes, shown through FormatMinutes.
    auto hours = [](const QVariant& v) { return FormatMinutes(v.toLongLong()); };
    using Column = nalvor::db::DatasetModel::Column;
    struct Shown
    {
        Column column;
        int width; // characters
    };
    // Widths are in characters. For example, Regn at 9 characters with a 7-pixel average width
    // becomes 9 × 7 + 8 = 71 pixels.
    const Shown columns[] = {
        {Column{QStringLiteral("REGIST"), QStringLiteral("Regn"), {}, false}, 9},
        {Column{QStringLiteral("TYPE"), QStringLiteral("Type"), {}, false}, 11},
        {Column{QStringLiteral("CAT"), QStringLiteral("CAT"), {}, false}, 6},
        {Column{QStringLiteral("FROM"), QStringLiteral("Departure"), {}, false}, 20},
        {Column{QStringLiteral("TO"), QStringLiteral("Arrival"), {}, false}, 20},
        {Column{QStringLiteral("COST_HR"), QStringLiteral("Cost/Hr"), money, false}, 11},
        {Column{QStringLiteral("HOURS"), QStringLiteral("Hours"), hours, true}, 8},
    };
    std::vector<Column> modelColumns;
    for (const Shown& shown : columns)
        modelColumns.push_back(shown.column);
    model->setColumns(std::move(modelColumns));
    wwDBGrid1->setModel(model);
    wwDBGrid1->setItemDelegate(new ActGridDelegate(this, model));
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    for (int c = 0; c < int(std::size(columns)); ++c)
        wwDBGrid1->setColumnWidth(c, columns[c].width * charWidth + 8);
    // The grid's current cell follows the record and moves it. A new aircraft stays the current row
    // until it is saved or cancelled: the grid resets as the row appears, and that must not post it.
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex& current) {
                // A click moves the record only when no insert row is pending and the row differs
                // from the table's, so the follow lambda's own selection change does not loop
                // back.
                if (current.isValid() && model->insertRow() < 0 && current.row() != nxTable1->currentRow())
                    runRecordCommand([this, row = current.row()] { nxTable1->setCurrentRow(row); });
            });
    // While inserting, the grid keeps the insert row current; otherwise it keeps the table's
    // current row. The current column is kept, or column 0 when there is none.
    auto follow = [this, model] {
        const int row = model->insertRow() >= 0 ? model->insertRow() : nxTable1->currentRow();
        if (row >= 0 && wwDBGrid1->currentIndex().row() != row)
            wwDBGrid1->setCurrentIndex(model->index(row, std::max(0, wwDBGrid1->currentIndex().column())));
    };
    connect(nxTable1, &Dataset::currentRowChanged, this, follow);
    connect(nxTable1, &Dataset::stateChanged, this, follow);
    connect(nxTable1, &Dataset::rowsReset, this, follow);
    layout->addWidget(wwDBGrid1, 1);

    buildMenus();
    // The window is 40 pixels wider than the sum of its columns, and at least 600.
    int width = 40;
    for (int c = 0; c < model->columnCount(); ++c)
        width += wwDBGrid1->columnWidth(c);
    resize(std::max(width, 600), 420);
}

void TFormAct::buildMenus()
{
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    auto item = [this](QMenu* menu, const char* name, const QString& caption,
                       const std::function<void()>& work) {
        return addRecordAction(menu, name, caption, work);
    };
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    item(file, "MPrint", QStringLiteral("&Print"), [this] { prClick(); });
    item(file, "MClose", QStringLiteral("&Close"), [this] { close(); });
    QMenu* aircraft = menuBar->addMenu(QStringLiteral("&Aircraft"));
    item(aircraft, "MFirst", QStringLiteral("&First"), [this] { nxTable1->first(); });
    item(aircraft, "MLast", QStringLiteral("&Last"), [this] { nxTable1->last(); });
    item(aircraft, "MNext", QStringLiteral("&Next"), [this] { nxTable1->next(); });
    item(aircraft, "MPrior", QStringLiteral("&Previous"), [this] { nxTable1->prior(); });
    item(aircraft, "MAdd", QStringLiteral("&Add"), [this] { nxTable1->insert(); });
    item(aircraft, "MDelete", QStringLiteral("&Delete"), [this] { nxTable1->deleteRecord(); });
    // Save and Cancel are kept so DataSource1StateChange can enable them.
    MSave = item(aircraft, "MSave", QStringLiteral("&Save"), [this] { nxTable1->post(); });
    MCancel = item(aircraft, "MCancel", QStringLiteral("&Cancel"), [this] { nxTable1->cancel(); });
    aircraft->addSeparator();
    MFind = item(aircraft, "MFind", QStringLiteral("F&ind Records"), [this] { lcClick(); });
    MPerf = item(aircraft, "MPerf", QStringLiteral("Perfor&mance Data"), [this] { pfClick(); });
    // Both stay disabled until the table enters Insert or Edit.
    MSave->setEnabled(false);
    MCancel->setEnabled(false);
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    item(help, "MHelp", QStringLiteral("&Help"), [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
}

// The blank first item means no type; OKBtnClick treats it as closing the find.
void TFormAct::fillTypeLists()
{
    wwDBLookupCombo1->clear();
    wwDBLookupCombo1->addItem(QString());
    for (nxQuery3->first(); !nxQuery3->eof(); nxQuery3->next())
        wwDBLookupCombo1->addItem(nxQuery3->field(0).asString());
}

// ---- the record workflow --------------------------------------------------------------------------

void TFormAct::DataSource1StateChange()
{
    const Dataset::State state = nxTable1->state();
    const bool editing = state == Dataset::State::Insert || state == Dataset::State::Edit;
    MSave->setEnabled(editing);
    MCancel->setEnabled(editing);
    // The type on entering Edit is the basis for the change question and the propagation in
    // nxTable1Write.
    if (state == Dataset::State::Edit) {
        OldType = nxTable1->value(QStringLiteral("TYPE")).toString();
    } else if (state == Dataset::State::Insert) {
        setWindowTitle(QStringLiteral("New Aircraft"));
        wwDBGrid1->setFocus(); // the new aircraft is typed into its row
    }
}

void TFormAct::nxTable1CalcFields(Dataset& ds)
{
    const nalvor::AircraftEntry aircraft{ds.value(QStringLiteral("REGIST")).toString(),
                                         ds.value(QStringLiteral("TYPE")).toString(),
                                         ds.value(QStringLiteral("CAT")).toString()};
    // The hours are worked out for each row from its registration, type and category.
    ds.setValue(QStringLiteral("HOURS"), qint64(nalvor::aircraftMinutes(database(), aircraft).count()));
}

void TFormAct::nxTable1NewRecord(Dataset& ds)
{
    const QString pending = FormFlRec ? FormFlRec->PendingRegistration : QString();
    // For example, a pending registration of "G-ABCDEFG" becomes "G-ABCDE". With nothing pending,
    // the new row starts with RegnPrefix.
    ds.setValue(QStringLiteral("REGIST"), (pending.isEmpty() ? RegnPrefix : pending).left(7));
    ds.setValue(QStringLiteral("PT"), false);
}

// A stored row keeps its registration; a type or category change while editing is confirmed before
// it is taken, and a No puts the whole row back.
void TFormAct::nxTable1FieldValidate(Dataset& ds, const QString& field, const QVariant& value)
{
    // Only stored rows are checked; a row being inserted takes any value.
    if (ds.state() != Dataset::State::Edit)
        return;
    const QString name = field.toUpper();
    const QString text = value.toString();
    // dropEdit cancels the whole row, then throws SilentAbort so the field change is not taken.
    auto dropEdit = [&ds] {
        ds.cancel();
        throw nalvor::ui::SilentAbort();
    };
    if (name == QLatin1String("REGIST") && text != ds.value(QStringLiteral("REGIST")).toString()) {
        info(QStringLiteral("Registrations can only be changed by deleting the record and creating a new "
                            "record with the correct Registration."));
        dropEdit();
    } else if (name == QLatin1String("TYPE") && text != ds.value(QStringLiteral("TYPE")).toString()) {
        // Typing the original type back clears the pending type change without a question.
        if (text == OldType) {
            TypeChanged = false;
            return;
        }
        const QString question =
            QStringLiteral("The A/C Type: ") + OldType + QStringLiteral(" for A/C Registration ") +
            ds.value(QStringLiteral("REGIST")).toString() + QStringLiteral(" will be changed to: ") + text +
            QStringLiteral(" in all Flight records. Do you want to continue?");
        if (nalvor::ui::messageDlg(question, nalvor::ui::MsgKind::Warning, nalvor::ui::MsgButtons::YesNo) !=
            nalvor::ui::MsgResult::Yes)
            dropEdit();
        // This line is reached only on Yes, since dropEdit throws.
        TypeChanged = true;
    } else if (name == QLatin1String("CAT") && text != ds.value(QStringLiteral("CAT")).toString()) {
        if (!nalvor::ui::askYesNo(QStringLiteral(
                "This a/c's category has been changed.Do you want to change the Category "
                "assigned to all a/c and flight records with this a/c type? Please note that the "
                "changes will not be made until you savethe changes to this a/c's record.")))
            dropEdit();
        CategoryChanged = true;
    }
}

// A new aircraft of a known type takes its category, and its hourly cost when it has one.
void TFormAct::nxTable1FieldChange(Dataset& ds, const QString& field)
{
    // The defaults apply only while inserting, only on a TYPE change, and only when no category
    // has been chosen yet.
    if (ds.state() != Dataset::State::Insert ||
        field.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) != 0 ||
        !ds.value(QStringLiteral("CAT")).toString().isEmpty())
        return;
    if (const auto defaults = nalvor::typeDefaults(database(), ds.value(QStringLiteral("TYPE")).toString())) {
        ds.setValue(QStringLiteral("CAT"), defaults->category);
        if (defaults->hourlyCost)
            ds.setValue(QStringLiteral("COST_HR"), *defaults->hourlyCost);
    }
}

void TFormAct::nxTable1BeforePost(Dataset& ds)
{
    const bool inserting = ds.state() == Dataset::State::Insert;
    // Only an existing row is confirmed as an amendment.
    if (!inserting)
        ConfirmAmendment(ds);
    const nalvor::AircraftEntry entry{ds.value(QStringLiteral("REGIST")).toString(),
                                      ds.value(QStringLiteral("TYPE")).toString(),
                                      ds.value(QStringLiteral("CAT")).toString()};
    // checkAircraftRecord returns a message only when the row is rejected, and that stops the
    // post.
    if (const auto message = nalvor::checkAircraftRecord(database(), entry, inserting))
        throw EMessage(*message);
    // These saved values feed nxTable1Write, nxTable1AfterPost and ccat.
    ActCategory = entry.cat;
    SavedType = entry.type;
    SavedRegist = entry.regist;
    // ccat runs only for a new aircraft that is not a simulator.
    if (inserting && !nalvor::isSimulatorCategory(entry.cat))
        ccat();
}

// A new aircraft whose category differs from that of its type: the pilot confirms it and that the
// whole type takes it, or the post is abandoned.
void TFormAct::ccat()
{
    const auto other = nalvor::conflictingTypeCategory(database(), SavedType, ActCategory);
    if (!other)
        return;
    // Both questions must be answered Yes; either No abandons the post silently.
    if (!nalvor::ui::askYesNo(nalvor::categoryDifferentQuestion(ActCategory, *other)) ||
        !nalvor::ui::askYesNo(nalvor::categoryChangeAllQuestion(SavedType, ActCategory)))
        throw nalvor::ui::SilentAbort();
    CategoryChanged = true;
}

void TFormAct::nxTable1Write(Dataset& ds, const std::function<void()>& write)
{
    auto& db = database();
    PostNotices notices;
    notices.inserted = ds.state() == Dataset::State::Insert;
    notices.simulator = isSimulatorRow(ds);
    // The row and everything propagated from it are committed together only at the end. An
    // exception before commit reaches no m_notices, so no notices follow.
    nalvor::db::Transaction tx(db);
    write();
    if (TypeChanged) {
        // typeChanges is set only here. nxTable1AfterPost reports it only when it is not negative.
        notices.typeChanges = notices.simulator
                                  ? nalvor::changeSimulatorType(db, OldType, SavedType)
                                  : nalvor::changeAircraftType(db, SavedRegist, OldType, SavedType);
    }
    // A category change is never spread from a simulator row.
    if (CategoryChanged && !notices.simulator) {
        nalvor::changeTypeCategory(db, SavedType, ActCategory);
        notices.categoryChanged = true;
    }
    // A new aircraft gets a performance row built from the user's caps and speeds. copiedFrom
    // names the aircraft it was copied from, when there is one.
    if (notices.inserted && !notices.simulator) {
        const nalvor::Settings settings = UserSettings();
        notices.copiedFrom =
            nalvor::addPerformanceRow(db, SavedRegist, SavedType, settings.caps(), settings.speeds());
    }
    tx.commit();
    m_notices = notices;
}

void TFormAct::nxTable1AfterPost(Dataset&)
{
    // The notices are taken and cleared so each post reports only once.
    const PostNotices notices = m_notices;
    m_notices = {};
    if (notices.typeChanges >= 0) {
        info(notices.simulator
                 ? QStringLiteral("%1 %2 simulator records have been changed to Type: %3.")
                       .arg(notices.typeChanges)
                       .arg(OldType, SavedType)
                 : nalvor::typeChangedNotice(notices.typeChanges, SavedRegist, OldType, SavedType));
    }
    if (notices.categoryChanged)
        info(nalvor::categoryChangedNotice(SavedType, ActCategory));
    if (notices.copiedFrom)
        info(nalvor::performanceCopiedNotice(SavedType, *notices.copiedFrom));
    if (notices.inserted) {
        if (ConfirmSaved)
            info(notices.simulator ? SavedType + QStringLiteral(" Simulator added to Table.")
                                   : SavedRegist + QStringLiteral(" added to Table."));
        setWindowTitle(ActCaption);
    } else {
        info(notices.simulator ? SavedType + QStringLiteral(" Simulator record up-dated.")
                               : SavedRegist + QStringLiteral("'s record up-dated."));
    }
    // The flags reset and the type query reopens, so the type lists include a type this post
    // introduced.
    ActRecordMode = 0;
    TypeChanged = false;
    CategoryChanged = false;
    DataChanged = true;
    nxQuery3->close();
    nxQuery3->open();
    fillTypeLists();
    // The flight editor is refreshed only when a type or category was propagated.
    if (notices.typeChanges >= 0 || notices.categoryChanged)
        refreshFlightEditor();
}

// The flight editor shows what the propagation wrote. A record it is inserting or editing is left
// alone: its post reads the table again anyway.
void TFormAct::refreshFlightEditor()
{
    if (!FormFlRec)
        return;
    for (nalvor::db::Table* table : {FormFlRec->nxTable1, FormFlRec->nxTable2}) {
        // Only tables that are open and in Browse state are refreshed.
        if (table && table->isOpen() && table->state() == Dataset::State::Browse)
            table->refresh();
    }
}

void TFormAct::nxTable1BeforeDelete(Dataset& ds)
{
    // The name is kept now, because nxTable1AfterDelete runs after the row is gone.
    ActDeleteName = deleteName(ds);
    if (!nalvor::ui::askYesNo(QStringLiteral("Delete ") + ActDeleteName + QLatin1Char('?'))) {
        info(QStringLiteral("Delete Cancelled."));
        throw nalvor::ui::SilentAbort();
    }
}

// The aircraft and its performance row go together; a device has none. Its flights stay.
void TFormAct::nxTable1Delete(Dataset& ds, const std::function<void()>& remove)
{
    // The performance row and the aircraft row are deleted in one transaction.
    nalvor::db::Transaction tx(database());
    if (!isSimulatorRow(ds))
        nalvor::deletePerformanceRow(database(), ds.value(QStringLiteral("REGIST")).toString());
    remove();
    tx.commit();
}

void TFormAct::nxTable1AfterDelete(Dataset&)
{
    info(ActDeleteName + QStringLiteral(" deleted."));
}

void TFormAct::nxTable1BeforeCancel(Dataset& ds)
{
    // Only cancelling a new row asks, and not while InConfirm is set.
    if (ds.state() != Dataset::State::Insert || InConfirm)
        return;
    // A No keeps the new row; SilentAbort stops the cancel.
    if (!nalvor::ui::askYesNo(QStringLiteral("Delete ") + deleteName(ds) + QLatin1Char('?'))) {
        info(QStringLiteral("Delete Cancelled."));
        throw nalvor::ui::SilentAbort();
    }
}

void TFormAct::nxTable1AfterCancel(Dataset& ds)
{
    // The base handling runs first; the pending changes and the title are reset after it.
    RecordEditor::nxTable1AfterCancel(ds);
    TypeChanged = false;
    CategoryChanged = false;
    setWindowTitle(ActCaption);
}

// ---- find, performance data, print ------------------------------------------------------------------

void TFormAct::lcClick()
{
    // The first click opens the find panel. The next click removes any filter and closes the
    // panel.
    if (!ActFindActive) {
        MFind->setEnabled(false);
        lc->setToolTip(QStringLiteral("All Records"));
        ActFindActive = true;
        Panel2->show();
        wwIncrementalSearch1->setFocus();
        return;
    }
    runRecordCommand([this] {
        // The filter is removed only when one is in force.
        if (nxTable1->filtered()) {
            nxTable1->setFiltered(false);
            nxTable1->setFilter(QString());
        }
    });
    lc->setToolTip(QStringLiteral("Find Records"));
    ActFindActive = false;
    MFind->setEnabled(true);
    wwIncrementalSearch1->clear();
    // Index 0 is the blank entry of fillTypeLists.
    wwDBLookupCombo1->setCurrentIndex(0);
    Panel2->hide();
}

void TFormAct::OKBtnClick()
{
    Panel2->hide();
    const QString type = wwDBLookupCombo1->currentText();
    // With no type, lcClick runs while ActFindActive is true, which removes the filter and resets
    // the panel.
    if (type.isEmpty()) {
        lcClick();
        return;
    }
    runRecordCommand([this, type] {
        // The type is bound as a parameter, and the table moves to the first matching row.
        nxTable1->setFilter(QStringLiteral("\"TYPE\" = :type"), {{QStringLiteral("type"), type}});
        nxTable1->setFiltered(true);
        nxTable1->first();
    });
}

void TFormAct::pfClick()
{
    runRecordCommand([this] {
        // The table is put in browse mode before the performance dialog reads the registration.
        nxTable1->checkBrowseMode();
        TFormPerf perf(nxTable1->value(QStringLiteral("REGIST")).toString(), this);
        nalvor::ui::execModal(perf);
        // After the dialog, the grid moves to the registration the performance editor ended on, if
        // that editor's table is open and the registration is not empty.
        const QString regist =
            perf.nxTable1->isOpen() ? perf.nxTable1->value(QStringLiteral("REGIST")).toString() : QString();
        if (!regist.isEmpty())
            nxTable1->locate({QStringLiteral("REGIST")}, {regist});
    });
}

void TFormAct::prClick()
{
    // Nothing prints when there is no main window.
    if (FormMain)
        FormMain->Commands.print(riAircraftRecords);
}
