// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlightDataChangeDialog.h"

#include "DataFolder.h"
#include "FlightEditor.h"
#include "db/Query.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/SharedState.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

// Set by the constructor; the destructor clears it only while it still points at that dialog, so
// destroying an older dialog cannot wipe the pointer to a newer one.
TFormChgFRData* FormChgFRData = nullptr;

namespace {

using nalvor::FlightDataField;

// One row per radio item: the index in kChoices is also the button id in RadioItems and the index
// lookupQuery uses, so all three must stay in the same order.
struct Choice
{
    FlightDataField field;
    const char* item;    // in the radio group
    const char* caption; // of Label1, also named in the messages
    const char* column;  // of the lookup list
};

// Item 3 is the one FormCreate hides in the plain edition; the place choice lists only the FROM
// column.
constexpr Choice kChoices[] = {
    {FlightDataField::Place, "Departure && Arrival", "Departure/Arrival", "FROM"},
    {FlightDataField::AircraftType, "A/C Type", "A/C Type", "TYPE"},
    {FlightDataField::PilotInCommand, "Name PIC", "Name PIC", "CAPT"},
    {FlightDataField::CoPilot, "Copilot/Student", "Copilot/Student", "COPILOT"},
};

// The longest current value that can be typed into the lookup combo's edit: 15 characters.
constexpr int kValueWidth = 15;

} // namespace

TFormChgFRData::TFormChgFRData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormChgFRData"));
    setWindowTitle(QStringLiteral("Change Flight Record Data"));

    RzRadioGroup1 = new QGroupBox(QStringLiteral("Change Data in Field:"), this);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    auto* items = new QVBoxLayout(RzRadioGroup1);
    RadioItems = new QButtonGroup(RzRadioGroup1);
    // Button ids run 0 to 3 in kChoices order, so checkedId() can index kChoices directly.
    for (int i = 0; i < int(std::size(kChoices)); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kChoices[i].item), RzRadioGroup1);
        button->setObjectName(QStringLiteral("RzRadioGroup1Item%1").arg(i));
        items->addWidget(button);
        RadioItems->addButton(button, i);
    }

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    wwDBLookupCombo1 = new QComboBox(this);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    wwDBLookupCombo1->setEditable(true);
    wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
    wwDBLookupCombo1->lineEdit()->setMaxLength(kValueWidth);
    typeInUpperCase(wwDBLookupCombo1->lineEdit());
    Label2 = new QLabel(QStringLiteral("\u2192"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    wwDBEdit1 = new QLineEdit(this);
    wwDBEdit1->setObjectName(QStringLiteral("wwDBEdit1"));
    typeInUpperCase(wwDBEdit1);
    RzButton1 = new QPushButton(QStringLiteral("Change"), this);
    RzButton1->setObjectName(QStringLiteral("RzButton1"));
    RzButton2 = new QPushButton(QStringLiteral("Close"), this);
    RzButton2->setObjectName(QStringLiteral("RzButton2"));
    for (QPushButton* b : {RzButton1, RzButton2})
        b->setAutoDefault(false);

    // With no data module the queries get a null database, but fillLookupList returns before
    // opening any of them.
    nalvor::db::Database* database = FormDM ? &FormDM->nxDatabase1 : nullptr;
    auto query = [this, database](const char* name, const char* column) {
        auto* q = new nalvor::db::Query(database, this);
        q->setObjectName(QString::fromLatin1(name));
        // Distinct, sorted, non-empty values of one LOGBOOK1 column; for item 1 that is every A/C
        // type used in a flight record.
        q->setSql(QStringLiteral("SELECT DISTINCT \"%1\" FROM LOGBOOK1 WHERE \"%1\" <> '' ORDER BY \"%1\"")
                      .arg(QLatin1String(column)));
        return q;
    };
    // Built in kChoices order, so lookupQuery(i) returns the list for kChoices[i].
    nxQuery2 = query("nxQuery2", kChoices[0].column);
    nxQuery3 = query("nxQuery3", kChoices[1].column);
    nxQuery4 = query("nxQuery4", kChoices[2].column);
    nxQuery5 = query("nxQuery5", kChoices[3].column);

    auto* values = new QHBoxLayout;
    values->addWidget(Label1);
    values->addWidget(wwDBLookupCombo1, 1);
    values->addWidget(Label2);
    values->addWidget(wwDBEdit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzButton1);
    buttons->addWidget(RzButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzRadioGroup1);
    layout->addLayout(values);
    layout->addLayout(buttons);

    connect(RadioItems, &QButtonGroup::idClicked, this,
            nalvor::ui::guarded(this, [this] { RzRadioGroup1Click(); }));
    connect(RzButton1, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { RzButton1Click(); }));
    // Close only rejects the dialog; no record is touched.
    connect(RzButton2, &QPushButton::clicked, this, &QDialog::reject);
    FormChgFRData = this;
    FormCreate();
}

TFormChgFRData::~TFormChgFRData()
{
    if (FormChgFRData == this)
        FormChgFRData = nullptr;
}

void TFormChgFRData::FormCreate()
{
    // The plain edition keeps no co-pilot or student names to change.
    if (nalvor::kApplicationTitle.toUpper() == QLatin1String("NALVOR"))
        RadioItems->button(3)->hide();
    // setChecked emits no clicked signal, so the click handler is called directly to fill the
    // caption and the list for item 0.
    RadioItems->button(0)->setChecked(true);
    RzRadioGroup1Click();
    // Sizes the dialog after item 3 may have been hidden, so no gap is left for it.
    adjustSize();
}

nalvor::db::Query* TFormChgFRData::lookupQuery(int item) const
{
    const std::array<nalvor::db::Query*, 4> queries{nxQuery2, nxQuery3, nxQuery4, nxQuery5};
    // An id of -1, meaning no button is checked, or any id past 3 gives no query.
    return item >= 0 && item < int(queries.size()) ? queries[size_t(item)] : nullptr;
}

void TFormChgFRData::fillLookupList(int item)
{
    // Cleared first, so with no query or no data module the combo shows an empty list instead of
    // the previous choice's values.
    wwDBLookupCombo1->clear();
    nalvor::db::Query* q = lookupQuery(item);
    if (!q || !FormDM)
        return;
    // A query stays open once read, so switching between choices reuses its rows until
    // RzButton1Click closes it.
    if (!q->isOpen())
        q->open();
    for (int r = 0; r < q->recordCount(); ++r)
        wwDBLookupCombo1->addItem(q->valueAt(r, 0).toString());
    // No value is preselected: the pilot must pick one or type one.
    wwDBLookupCombo1->setCurrentIndex(-1);
    wwDBLookupCombo1->clearEditText();
}

void TFormChgFRData::RzRadioGroup1Click()
{
    const int item = RadioItems->checkedId();
    wwDBEdit1->clear();
    // With no button checked the caption is empty, and so are the accessible names.
    const QString caption = item >= 0 ? QString::fromLatin1(kChoices[item].caption) : QString();
    Label1->setText(caption);
    // The arrow before the new value is no name for it; both boxes say the field the choice changes.
    wwDBLookupCombo1->setAccessibleName(caption);
    wwDBLookupCombo1->lineEdit()->setAccessibleName(caption);
    wwDBEdit1->setAccessibleName(QStringLiteral("New ") + caption);
    fillLookupList(item);
}

void TFormChgFRData::RzButton1Click()
{
    const QString current = wwDBLookupCombo1->currentText();
    const QString replacement = wwDBEdit1->text();
    // Both texts are required. The current value may be typed freely, so it can name a value no
    // record holds; that case ends in the "no records" message.
    if (current.isEmpty() || replacement.isEmpty()) {
        nalvor::ui::showWarning(QStringLiteral("There is no entry in one of the change fields!"), this);
        return;
    }
    const int item = RadioItems->checkedId();
    if (item < 0)
        return;
    // item is known to be 0 to 3 here, so kChoices[item] is in range.
    const FlightDataField field = kChoices[item].field;
    // A message back means the new value is too long for the field and nothing is changed; no
    // message means it fits.
    if (const std::optional<QString> refused = nalvor::flightDataTooLong(field, replacement)) {
        nalvor::ui::showWarning(*refused, this);
        return;
    }
    // The caption of the choice, e.g. "A/C Type", which gives "Are you sure you want to change all
    // A/C Type field database entries from C152 to C172?"
    const QString name = Label1->text();
    if (!nalvor::ui::askYesNo(QStringLiteral("Are you sure you want to change all ") + name +
                                  QStringLiteral(" field database ") + QStringLiteral("entries from ") +
                                  current + QStringLiteral(" to ") + replacement + QStringLiteral("?"),
                              this))
        return;
    // The count of records changed; zero when no record holds the current value.
    const int changed = nalvor::changeFlightRecordData(FormDM->nxDatabase1, field, current, replacement);
    if (changed > 0)
        DataChanged = true; // the backup on exit saves what the change wrote
    if (changed == 0)
        nalvor::ui::showInformation(QStringLiteral("No records have been found having a ") + name +
                                        QStringLiteral(" field value: ") + current,
                                    this);
    else
        nalvor::ui::showInformation(QString::number(changed) +
                                        (field == FlightDataField::AircraftType
                                             ? QStringLiteral(" Flight, Aircraft and Aircraft Performance")
                                             : QStringLiteral(" Flight")) +
                                        QStringLiteral(" records have had their ") + name +
                                        QStringLiteral(" field values changed from: ") + current +
                                        QStringLiteral(" to: ") + replacement,
                                    this);
    wwDBLookupCombo1->clearEditText();
    wwDBEdit1->clear();
    // The flight editor's table is refreshed only while that editor is using its tables and the
    // table is open, so it shows the new values.
    if (FormFlRec && FormFlRec->tablesInUse() && FormFlRec->nxTable1->isOpen())
        FormFlRec->nxTable1->refresh();
    // All four lists are closed, not only the one changed, so each is read afresh from the changed
    // records when next filled.
    for (nalvor::db::Query* q : {nxQuery2, nxQuery3, nxQuery4, nxQuery5})
        q->close();
    // The list of the choice shown is read again, so it offers the new value and drops the old.
    fillLookupList(item);
}
