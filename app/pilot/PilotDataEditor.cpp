// SPDX-License-Identifier: GPL-3.0-or-later
// The pilot form edits the one pilot record in place. A type typed into an aircraft list that is not
// among the aircraft records is refused (after the offer to add it), and emptying a type clears its
// row's dates, both through the record's field events so that every way of setting a type is treated
// alike.
#include "PilotDataEditor.h"

#include "ExpiryWarnings.h"
#include "Formats.h"
#include "aircraft/AircraftEditor.h"
#include "core/Clock.h"
#include "forms/DataModule.h"
#include "forms/DatePickers.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

TFormPilot* FormPilot = nullptr;

// Handed to the RecordEditor base by the constructor, and set back to 0 after each successful
// post.
quint8 PilotRecordMode = 0;
// Set by RadioGroup1Click and passed to the recency form as its caption.
QString RecyCaption;
nalvor::RecencySubject RecySubject;
// Set by Button1Click to the row's first picker number (11, 14, 17, 20 or 23); RadioGroup1Click
// reads that picker and the next two.
quint8 RecyTag = 0;

using nalvor::db::Dataset;
using nalvor::ui::DateEdit;

namespace {

// The expiry dates of a set in the order of the pickers wwDate1..wwDate7.
const char* const kExpiryFields[] = {"LICEXP",   "MEDEXP",   "IREXP",  "IMCEXP",
                                     "MULTIEXP", "NIGHTEXP", "INSTEXP"};
constexpr int kNonJar = 50; // control numbers of the non-JAR page, from the JAR page's
// Aircraft rows per licence page.
constexpr int kTypes = 5;
// Rating columns per aircraft row, each with its own expiry picker.
constexpr int kRatings = 3;

// Any nonzero offset selects the non-JAR twin of a field, e.g. prefixed(50, "LICEXP") gives
// "FLICEXP".
QString prefixed(int offset, const QString& name)
{
    return offset == 0 ? name : QStringLiteral("F") + name;
}

// The number of the first date picker of aircraft row r (1 to 5) and of its type list.
int rowNumber(int offset, int r)
{
    // Each row takes three numbers, one per rating column: rowNumber(0, 1) is 11, rowNumber(0, 5)
    // is 23, rowNumber(50, 2) is 64. The type list shares the first number; only the DBEdit or
    // wwDate prefix tells them apart.
    return offset + 11 + 3 * (r - 1);
}

// The aircraft row of a type field (AC1..AC5, FAC1..FAC5), with the set it belongs to; 0 for any
// other field.
int typeRow(const QString& field, bool& nonJar)
{
    // Built once and anchored, so "AC12" or "XAC1" give 0, while the case-insensitive match also
    // accepts "fac3".
    static const QRegularExpression pattern(QStringLiteral("^(F?)AC([1-5])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(field);
    if (!m.hasMatch())
        return 0;
    // nonJar is written only on a match, so callers set it to false first.
    nonJar = !m.captured(1).isEmpty();
    // For "FAC3" this sets nonJar and returns 3.
    return m.captured(2).toInt();
}

} // namespace

TFormPilot::TFormPilot(QWidget* parent)
    : RecordEditor(parent, QStringLiteral("FormPilot"), nalvor::help::PilotData, PilotRecordMode)
{
    nxTable1 = addTable("nxTable1", QStringLiteral("Logbook"), QString());
    nxQuery1 = new nalvor::db::Query(&FormDM->nxDatabase1, this);
    nxQuery1->setObjectName(QStringLiteral("nxQuery1"));
    // Grouping by type and category yields each pair once, so a type flown in two categories comes
    // back twice; fillTypeLists drops the repeat.
    nxQuery1->setSql(QStringLiteral("SELECT \"type\",\"cat\" FROM \"LOGBOOK2\" GROUP BY \"type\", \"cat\""));
    setRecordTable(nxTable1);
    Binder = new nalvor::ui::FieldBinder(nxTable1, this);
    Binder->setDateFormat(nalvor::Formats().qtDateFormat());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setMenuBar(new QMenuBar(this));
    auto* tools = new QHBoxLayout;
    QPushButton* post =
        AddToolButton(this, tools, "NavPost", QStringLiteral("Save"), QStringLiteral("Save the record"));
    QPushButton* cancel = AddToolButton(this, tools, "NavCancel", QStringLiteral("Cancel"),
                                        QStringLiteral("Cancel the changes"));
    tools->addStretch();
    QPushButton* help = AddToolButton(this, tools, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    pr = AddToolButton(this, tools, "pr", QStringLiteral("Print"), QStringLiteral("Print"));
    cl = AddToolButton(this, tools, "cl", QStringLiteral("Close"), QStringLiteral("Close"));
    layout->addLayout(tools);
    connect(post, &QPushButton::clicked, this, [this] { runRecordCommand([this] { nxTable1->post(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Text still pending in a control is dropped before the cancel, so it is not written back
        // into the record afterwards.
        discardPendingEntry();
        runRecordCommand([this] { nxTable1->cancel(); });
    });
    connect(help, &QPushButton::clicked, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    // Print and the recency handlers go through guarded; Button1Click and RadioGroup1Click can
    // throw SilentAbort.
    connect(pr, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { prClick(); }));
    connect(cl, &QPushButton::clicked, this, &QDialog::close);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab order (0 addresses, 1 JAR, 2 non-JAR) is the index that kSuffixes, MPages and
    // MFLic1Click rely on.
    PageControl1->addTab(buildAddressPage(), QStringLiteral("&Addresses"));
    PageControl1->addTab(buildLicencePage(0), QStringLiteral("&European JAR Licences/Ratings"));
    PageControl1->addTab(buildLicencePage(kNonJar), QStringLiteral("&Non-JAR Licences/Ratings"));
    layout->addWidget(PageControl1);
    // Connected only after the tabs exist: adding the first tab changes the current index, and
    // PageControl1Change would then use MPages before buildMenus fills them.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormPilot::PageControl1Change);
    buildMenus();

    setInstance(FormPilot);
    FormCreate();
}

void TFormPilot::FormCreate()
{
    restoreRecordForm(m_browseCaption, QString());
    // The query is opened first because fillTypeLists reads its rows.
    nxQuery1->open();
    fillTypeLists();
    nxTable1->open();
    // The form works on this one record; inserting is blocked in nxTable1BeforeInsert.
    nxTable1->first();
    // Label3..Label7 and Label53..Label57 get the five rating names RatingNames[0..4].
    for (int n = 3; n <= 7; ++n) {
        ratingName(n)->setText(nalvor::RatingNames[n - 3]);
        ratingName(n + kNonJar)->setText(nalvor::RatingNames[n - 3]);
    }
    SetupDatePickers(this, DatePickerYears::PilotExpiries);
    Binder->redisplay();
    // The pickers are coloured once the record's values are shown; after that, textChanged keeps
    // each colour current.
    for (DateEdit* p : findChildren<DateEdit*>())
        colourExpiry(p);
    // Every edit and list starts with the form's background; only the focused one takes the edit
    // colour.
    for (QWidget* w : findChildren<QWidget*>())
        paintUnfocused(w);
    // No tab change has fired yet, so the caption, page menu items and Save/Cancel state are set
    // here by hand.
    PageControl1Change();
    DataSource1StateChange();
    // focusChanged is application-wide; focusMoved acts only on controls inside this form.
    connect(qApp, &QApplication::focusChanged, this, &TFormPilot::focusMoved);
}

// ---- the view -------------------------------------------------------------------------------------

QWidget* TFormPilot::buildAddressPage()
{
    auto* page = new QWidget(PageControl1);
    auto* row = new QHBoxLayout(page);
    static const char* const kCaptions[] = {"Name",      "Address 1", "Address 2", "Address 3",
                                            "Post Code", "Tel No.",   "Fax No."};
    static const char* const kFields[] = {"NAME", "ADD1", "ADD2", "ADD3", "PCODE", "TEL", "FAX"};
    for (int group = 0; group < 2; ++group) {
        auto* box = new QGroupBox(group == 0 ? QStringLiteral("Pilot") : QStringLiteral("Employer"), page);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 7; ++i) {
            // Pilot controls are numbered 30 to 36 and employer controls 37 to 43, bound to PNAME,
            // PADD1.. and ENAME, EADD1..; PNAME is also the name PageControl1Change shows in the
            // caption.
            const int n = 30 + 7 * group + i;
            auto* label = new QLabel(QString::fromLatin1(kCaptions[i]), box);
            label->setObjectName(QStringLiteral("Label%1").arg(n));
            auto* e = new QLineEdit(box);
            e->setObjectName(QStringLiteral("DBEdit%1").arg(n));
            label->setBuddy(e);
            grid->addWidget(label, i, 0);
            grid->addWidget(e, i, 1);
            Binder->bind(e, (group == 0 ? QStringLiteral("P") : QStringLiteral("E")) +
                                QLatin1String(kFields[i]));
        }
        row->addWidget(box);
    }
    return page;
}

QWidget* TFormPilot::buildLicencePage(int offset)
{
    auto* page = new QWidget(PageControl1);
    auto* layout = new QGridLayout(page);
    const int width = fontMetrics().averageCharWidth();
    // A picker is named wwDate plus its number and the page offset, and is wide enough for the
    // sample date plus two small-icon widths.
    auto makePicker = [this, offset, width](QWidget* owner, int n, const QString& field) {
        auto* p = new DateEdit(owner);
        p->setObjectName(QStringLiteral("wwDate%1").arg(n + offset));
        p->setToolTip(QStringLiteral("Expiry Date"));
        p->setMinimumWidth(p->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                           p->style()->pixelMetric(QStyle::PM_SmallIconSize) * 2);
        Binder->bind(p, prefixed(offset, field));
        connect(p, &QLineEdit::textChanged, this, [this, p] { colourExpiry(p); });
        return p;
    };
    // Edits are named DBEdit plus number and offset. The width is capped at 30 characters so a
    // field with no set length (Qt's default maxLength is 32767) does not stretch the page; the +2
    // leaves a margin.
    auto makeEdit = [this, offset, width](QWidget* owner, int n, const QString& field) {
        auto* e = new QLineEdit(owner);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(n + offset));
        Binder->bind(e, prefixed(offset, field));
        // Wide enough for the whole field: a licence number runs to 20 characters.
        e->setMinimumWidth(width * (std::min(e->maxLength(), 30) + 2));
        return e;
    };

    auto* licence = new QGroupBox(QStringLiteral("Licence"), page);
    auto* lg = new QGridLayout(licence);
    auto* l1 = new QLabel(QStringLiteral("Licence No."), licence);
    l1->setObjectName(QStringLiteral("Label%1").arg(1 + offset));
    auto* l2 = new QLabel(QStringLiteral("Medical Class"), licence);
    l2->setObjectName(QStringLiteral("Label%1").arg(2 + offset));
    lg->addWidget(l1, 0, 0);
    // DBEdit1 and wwDate1 hold the licence and its expiry; DBEdit2 and wwDate2 hold the medical
    // class and its expiry.
    lg->addWidget(makeEdit(licence, 1, QStringLiteral("LICENCE")), 0, 1);
    lg->addWidget(makePicker(licence, 1, QLatin1String(kExpiryFields[0])), 0, 2);
    lg->addWidget(l2, 1, 0);
    lg->addWidget(makeEdit(licence, 2, QStringLiteral("MEDCLASS")), 1, 1);
    lg->addWidget(makePicker(licence, 2, QLatin1String(kExpiryFields[1])), 1, 2);
    lg->setRowStretch(2, 1);
    layout->addWidget(licence, 0, 0);

    auto* ratings = new QGroupBox(QStringLiteral("Pilot Ratings"), page);
    auto* rg = new QGridLayout(ratings);
    // Rows 3 to 7 pair the box Label<n> with the picker wwDate<n> bound to kExpiryFields[n-1],
    // e.g. n = 3 gives IREXP and n = 7 gives INSTEXP.
    for (int n = 3; n <= 7; ++n) {
        // What is typed over a rating name is not kept.
        auto* name = new QLineEdit(ratings);
        name->setObjectName(QStringLiteral("Label%1").arg(n + offset));
        name->setMaximumWidth(width * 14);
        // The ratings and their columns have no labels: their names say which one a box holds.
        name->setAccessibleName(QStringLiteral("Rating %1").arg(n - 2));
        rg->addWidget(name, n - 3, 0);
        QWidget* expiry = makePicker(ratings, n, QLatin1String(kExpiryFields[n - 1]));
        expiry->setAccessibleName(QStringLiteral("Rating %1 Expiry Date").arg(n - 2));
        rg->addWidget(expiry, n - 3, 1);
    }
    layout->addWidget(ratings, 1, 0);

    auto* aircraft = new QGroupBox(QStringLiteral("A/C Ratings"), page);
    auto* ag = new QGridLayout(aircraft);
    ag->addWidget(new QLabel(QStringLiteral("A/C Type"), aircraft), 0, 1);
    for (int c = 1; c <= kRatings; ++c) {
        // The column headings are DBEdit3..DBEdit5 (RATING1..RATING3); RadioGroup1Click reads the
        // JAR page's ones as the rating names.
        QWidget* heading = makeEdit(aircraft, 2 + c, QStringLiteral("RATING%1").arg(c));
        heading->setAccessibleName(QStringLiteral("A/C Rating %1").arg(c));
        ag->addWidget(heading, 0, 1 + c);
    }
    if (offset == 0)
        ag->addWidget(new QLabel(QStringLiteral("Check Recency"), aircraft), 0, 5);
    // Row r's pickers are bound to EXP<5(c-1)+r>, so column 1 holds EXP1..EXP5, column 2
    // EXP6..EXP10 and column 3 EXP11..EXP15; e.g. row 2, column 3 is EXP12. nxTable1FieldChange
    // clears the same fields.
    for (int r = 1; r <= kTypes; ++r) {
        const int first = rowNumber(0, r);
        ag->addWidget(new QLabel(QStringLiteral("A/C %1").arg(r), aircraft), r, 0);
        auto* list = new QComboBox(aircraft);
        list->setObjectName(QStringLiteral("DBEdit%1").arg(first + offset));
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setMinimumWidth(width * 14);
        Binder->bind(list, prefixed(offset, QStringLiteral("AC%1").arg(r)), true);
        QPalette dropped = list->view()->palette(); // the dropped-down list is not edited in place
        dropped.setColor(QPalette::Base, windowsColor(NoEditColor));
        list->view()->setPalette(dropped);
        ag->addWidget(list, r, 1);
        for (int c = 1; c <= kRatings; ++c) {
            QWidget* expiry =
                makePicker(aircraft, first + c - 1, QStringLiteral("EXP%1").arg(5 * (c - 1) + r));
            expiry->setAccessibleName(QStringLiteral("A/C %1 Rating %2 Expiry Date").arg(r).arg(c));
            ag->addWidget(expiry, r, 1 + c);
        }
        // Only the JAR page has recency buttons; each passes its row's first picker number, e.g.
        // Button3 passes 17.
        if (offset == 0) {
            auto* check = new QPushButton(QStringLiteral("Check Recency"), aircraft);
            check->setObjectName(QStringLiteral("Button%1").arg(r));
            check->setProperty("tag", first);
            check->setAutoDefault(false);
            ag->addWidget(check, r, 5);
            connect(check, &QPushButton::clicked, this,
                    nalvor::ui::guarded(this, [this, first] { Button1Click(first); }));
        }
    }
    layout->addWidget(aircraft, 0, 1, 2, 1);

    if (offset == 0) {
        // A child of the aircraft box, hidden until a check is asked for; the filled background
        // hides the pickers it is laid over.
        RadioGroup1 = new QGroupBox(QStringLiteral("Select A/C Type or Class:"), aircraft);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        auto* rl = new QVBoxLayout(RadioGroup1);
        for (int i = 0; i < 2; ++i) {
            // Item 0 chooses the type, item 1 the class.
            RadioItems[size_t(i)] = new QRadioButton(RadioGroup1);
            RadioItems[size_t(i)]->setObjectName(QStringLiteral("RadioItem%1").arg(i));
            rl->addWidget(RadioItems[size_t(i)]);
            connect(RadioItems[size_t(i)], &QRadioButton::clicked, this,
                    nalvor::ui::guarded(this, [this, i] { RadioGroup1Click(i); }));
        }
        RadioGroup1->setAutoFillBackground(true);
        RadioGroup1->hide();
    }
    return page;
}

void TFormPilot::buildMenus()
{
    // The menu bar was set on the layout in the constructor, so this must run after the layout
    // exists.
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    addRecordAction(file, "MPrint", QStringLiteral("&Print"), [this] { prClick(); });
    const char* const names[] = {"MFAddr", "MFLic1", "MFLic2"};
    const QString captions[] = {QStringLiteral("&Addresses"),
                                QStringLiteral("&European JAR Licenses/Ratings"),
                                QStringLiteral("&Non- JAR Licenses/Ratings")};
    // MPages[tag] is the action for tab index tag.
    for (int tag = 0; tag < 3; ++tag)
        MPages[size_t(tag)] =
            addRecordAction(file, names[tag], captions[tag], [this, tag] { MFLic1Click(tag); });
    // Tab 0 is current when the form opens, so its own page item starts disabled.
    MPages[0]->setEnabled(false);
    addRecordAction(file, "MClose", QStringLiteral("&Close"), [this] { close(); });
    QMenu* record = menuBar->addMenu(QStringLiteral("&Record"));
    MSave = addRecordAction(record, "MSave", QStringLiteral("&Save"), [this] { nxTable1->post(); });
    MCancel = addRecordAction(record, "MCancel", QStringLiteral("&Cancel"), [this] { nxTable1->cancel(); });
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    addRecordAction(help, "MHelp", QStringLiteral("&Help"), [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
}

void TFormPilot::fillTypeLists()
{
    m_types.clear();
    // Distinct non-empty types, kept in query order.
    for (nxQuery1->first(); !nxQuery1->eof(); nxQuery1->next()) {
        const QString type = nxQuery1->field(0).asString();
        if (!type.isEmpty() && !m_types.contains(type))
            m_types << type;
    }
    // Both pages are refilled: lists 11..23 and 61..73.
    for (int offset : {0, kNonJar}) {
        for (int r = 1; r <= kTypes; ++r) {
            QComboBox* list = typeList(rowNumber(offset, r));
            // The list keeps showing its type, and what the pilot may have typed stays pending.
            const QSignalBlocker quiet(list);
            const QString text = list->currentText();
            list->clear();
            // The leading empty item lets a row be cleared, which nxTable1FieldChange answers by
            // clearing that row's dates.
            list->addItem(QString());
            list->addItems(m_types);
            list->setCurrentText(text);
            // Matches the case-sensitive m_types.contains check in nxTable1FieldValidate, so
            // "c172" is not completed to "C172".
            list->completer()->setCaseSensitivity(Qt::CaseSensitive);
        }
    }
}

QLineEdit* TFormPilot::edit(int number) const
{
    // findChild gives null when no child of that type has the name, e.g. edit(11) because DBEdit11
    // is a list, not a line edit.
    return findChild<QLineEdit*>(QStringLiteral("DBEdit%1").arg(number));
}

QLineEdit* TFormPilot::ratingName(int number) const
{
    return findChild<QLineEdit*>(QStringLiteral("Label%1").arg(number));
}

QComboBox* TFormPilot::typeList(int number) const
{
    return findChild<QComboBox*>(QStringLiteral("DBEdit%1").arg(number));
}

DateEdit* TFormPilot::picker(int number) const
{
    return findChild<DateEdit*>(QStringLiteral("wwDate%1").arg(number));
}

// ---- pages and colours ----------------------------------------------------------------------------

void TFormPilot::PageControl1Change()
{
    static const char* const kSuffixes[] = {": Addresses", ": European JAR Licences/Ratings Expiry Dates",
                                            ": Non-JAR Licences/Ratings Expiry Dates"};
    const int page = PageControl1->currentIndex();
    // The tab index picks the suffix, e.g. index 2 gives "Pilot Data for <PNAME>: Non-JAR
    // Licences/Ratings Expiry Dates".
    setWindowTitle(QStringLiteral("Pilot Data for ") + nxTable1->value(QStringLiteral("PNAME")).toString() +
                   QLatin1String(kSuffixes[page]));
    // Only the current page's menu item is disabled.
    for (int tag = 0; tag < 3; ++tag)
        MPages[size_t(tag)]->setEnabled(tag != page);
}

void TFormPilot::MFLic1Click(int tag)
{
    PageControl1->setCurrentIndex(tag); // changes the caption and the menu through currentChanged
}

QColor TFormPilot::expiryColor(const QDate& date, const QDate& today, int warnDays)
{
    switch (nalvor::expiryState(date, today, warnDays)) {
    case nalvor::ExpiryState::Expiring:
        return windowsColor(0x0080FF);
    case nalvor::ExpiryState::Expired:
        return QColor(Qt::red);
    case nalvor::ExpiryState::Valid:
        return windowsColor(0x008000);
    case nalvor::ExpiryState::NoDate:
        break;
    }
    // A picker with no date gets an invalid colour, which colourExpiry takes as "leave as it is".
    return {};
}

// The colour follows the text as it changes; an empty or unreadable text keeps the colour it had.
void TFormPilot::colourExpiry(DateEdit* p)
{
    const QDate date = QDate::fromString(p->text().trimmed(), p->displayFormat());
    const QColor colour = expiryColor(date, nalvor::today(), ExpiryWarnDays);
    if (!colour.isValid())
        return;
    QPalette palette = p->palette();
    palette.setColor(QPalette::Text, colour);
    p->setPalette(palette);
}

namespace {

// The edit or list whose background follows the focus: a list's own line edit stands for the list.
QWidget* colouredControl(QWidget* w)
{
    // An editable list's own line edit is what takes focus, so it is mapped to the list. DateEdit
    // pickers are handled as line edits, and any other widget gives null.
    if (w && qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ? w : nullptr;
}

void paintBase(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, colour);
    w->setPalette(palette);
}

} // namespace

void TFormPilot::paintUnfocused(QWidget* w)
{
    // The isAncestorOf check skips widgets of other windows, since focus events come from the
    // whole application.
    if (QWidget* control = colouredControl(w); control && isAncestorOf(control))
        paintBase(control, palette().color(QPalette::Window));
}

// A focused edit takes the edit colour; left, it takes the form's colour again.
void TFormPilot::focusMoved(QWidget* old, QWidget* now)
{
    paintUnfocused(old);
    if (QWidget* control = colouredControl(now); control && isAncestorOf(control))
        paintBase(control, windowsColor(EditColor));
    // When focus leaves the application, now is null and the choice stays shown.
    if (RadioGroup1 && RadioGroup1->isVisible() && now && !RadioGroup1->isAncestorOf(now) &&
        now != RadioGroup1)
        RadioGroup1->hide(); // the choice was left
}

// ---- the record -----------------------------------------------------------------------------------

void TFormPilot::DataSource1StateChange()
{
    // Save and Cancel are enabled only while the record is in Edit state.
    const bool editing = nxTable1->state() == Dataset::State::Edit;
    MSave->setEnabled(editing);
    MCancel->setEnabled(editing);
}

void TFormPilot::nxTable1BeforeInsert(Dataset&)
{
    throw nalvor::ui::SilentAbort(); // the one record is edited, never added
}

void TFormPilot::nxTable1FieldValidate(Dataset&, const QString& field, const QVariant& value)
{
    bool nonJar = false;
    const QString text = value.toString();
    // Only type fields are checked; an empty type is allowed, and the match is case-sensitive.
    if (typeRow(field, nonJar) != 0 && !text.isEmpty() && !m_types.contains(text))
        DBEdit11NotInList(field, text);
}

void TFormPilot::DBEdit11NotInList(const QString& field, const QString& text)
{
    // Yes opens the aircraft editor, through the main window when there is one, then reloads the
    // type lists from the refreshed query.
    if (nalvor::ui::askYesNo(QStringLiteral("A/C ") + text +
                             QStringLiteral(" is not in your Aircraft Records Table. ") +
                             QStringLiteral("Would you like to enter it now?"))) {
        if (FormMain)
            FormMain->ButtonADClick();
        else
            nalvor::ExecAircraftEditor(false);
        nxQuery1->refresh();
        fillTypeLists();
    }
    // Whatever the answer, the value is refused: focus returns to the row's list, e.g. FAC2 gives
    // DBEdit64, and the throw stops the field from taking the value. After a Yes, the refilled
    // list offers the new type to choose.
    bool nonJar = false;
    const int r = typeRow(field, nonJar);
    if (QComboBox* list = typeList(rowNumber(nonJar ? kNonJar : 0, r)))
        list->setFocus();
    throw nalvor::ui::SilentAbort();
}

void TFormPilot::nxTable1FieldChange(Dataset& ds, const QString& field)
{
    bool nonJar = false;
    const int r = typeRow(field, nonJar);
    // Acts only when a type field has just been emptied. Writing the EXP fields triggers this
    // again, but typeRow gives 0 for them, so nothing repeats.
    if (r == 0 || !ds.value(field).toString().isEmpty())
        return;
    // Row r's three dates are EXP r, r+5 and r+10; emptying AC2 clears EXP2, EXP7 and EXP12, and
    // emptying FAC2 clears FEXP2, FEXP7 and FEXP12.
    for (int c = 0; c < kRatings; ++c)
        ds.setValue(prefixed(nonJar ? kNonJar : 0, QStringLiteral("EXP%1").arg(r + 5 * c)), QVariant());
}

void TFormPilot::nxTable1AfterPost(Dataset&)
{
    PilotRecordMode = 0;
    nalvor::ui::showInformation(QStringLiteral("Changes saved."));
    // Sets the shared DataChanged flag after every save.
    DataChanged = true;
}

void TFormPilot::commitPendingEntry()
{
    Binder->commitPending();
}

void TFormPilot::discardPendingEntry()
{
    Binder->discardPending();
}

// ---- the recency check ----------------------------------------------------------------------------

void TFormPilot::Button1Click(int tag)
{
    // Both are cleared first, so a class left over from an earlier row does not stay when the type
    // is not in the query.
    ACType.clear();
    ACClass.clear();
    RecyTag = quint8(tag);
    // The type list has the same number as the row's first picker.
    ACType = typeList(tag)->currentText();
    if (ACType.isEmpty())
        throw nalvor::ui::SilentAbort();
    // The first query row for the type gives the class; for a type with several categories that is
    // whichever row comes first.
    for (nxQuery1->first(); !nxQuery1->eof(); nxQuery1->next()) {
        if (nxQuery1->field(0).asString() == ACType) {
            ACClass = nxQuery1->field(1).asString();
            break;
        }
    }
    RadioItems[0]->setText(QStringLiteral("Type: ") + ACType);
    RadioItems[1]->setText(QStringLiteral("Class: ") + ACClass);
    // Auto-exclusion is turned off for a moment because Qt does not let a checked exclusive button
    // be unchecked by setChecked(false).
    for (QRadioButton* item : RadioItems) {
        item->setAutoExclusive(false);
        item->setChecked(false);
        item->setAutoExclusive(true);
    }
    // Beside the row, over its dates, never past the group's edges.
    const QWidget* button = findChild<QPushButton*>(QStringLiteral("Button%1").arg((tag - 11) / 3 + 1));
    const QWidget* owner = RadioGroup1->parentWidget();
    // At least as wide as the title plus 24 pixels, so the title is not cut off.
    RadioGroup1->resize(std::max(RadioGroup1->sizeHint().width(),
                                 RadioGroup1->fontMetrics().horizontalAdvance(RadioGroup1->title()) + 24),
                        RadioGroup1->sizeHint().height());
    // The group goes to the left of the button, its own width plus 4 pixels away, in the aircraft
    // box's coordinates, then is held inside the box: x is at least 0, and y stays between 0 and
    // the box height minus the group height.
    QPoint at = button->mapTo(owner, QPoint(-RadioGroup1->width() - 4, 0));
    at.setX(std::max(0, at.x()));
    at.setY(std::max(0, std::min(at.y(), owner->height() - RadioGroup1->height())));
    RadioGroup1->move(at);
    RadioGroup1->show();
    RadioGroup1->raise();
    // Moving focus into the group also keeps focusMoved from hiding it at once.
    RadioItems[0]->setFocus();
}

void TFormPilot::RadioGroup1Click(int item)
{
    RecyCaption = QStringLiteral("Recent Experience data for A/C ");
    if (item == 0) {
        RecySubject = {ACType, ACClass, false};
        RecyCaption += QStringLiteral("Type: ") + ACType;
    } else {
        // With no class known, the choice does nothing and the group stays shown.
        if (ACClass.isEmpty())
            throw nalvor::ui::SilentAbort();
        // The flag marks that the check reads by class and not by type.
        RecySubject = {ACType, ACClass, true};
        RecyCaption += QStringLiteral("Class: ") + ACClass;
    }
    // Hidden before the modal recency form opens.
    RadioGroup1->hide();
    TRecencyInputs inputs;
    inputs.caption = RecyCaption;
    inputs.subject = RecySubject;
    // The IR expiry always comes from the JAR set.
    inputs.irExpiry = nxTable1->value(QStringLiteral("IREXP")).toDate();
    // Takes the JAR page's headings DBEdit3..DBEdit5 and the row's pickers, e.g. RecyTag 14 gives
    // wwDate14..wwDate16.
    for (int c = 0; c < kRatings; ++c) {
        inputs.ratingHeadings[size_t(c)] = edit(3 + c)->text();
        inputs.ratingDates[size_t(c)] = picker(RecyTag + c)->date();
    }
    // The check shows its own hourglass, and the normal cursor while it asks about the IR.
    const auto recency = std::make_unique<TFormRecy>(inputs, this);
    // The unique_ptr destroys the recency form as soon as execModal returns.
    nalvor::ui::execModal(*recency);
}

void TFormPilot::prClick()
{
    // Without the main window, Print does nothing.
    if (FormMain)
        FormMain->Commands.print(riPilotData);
}
