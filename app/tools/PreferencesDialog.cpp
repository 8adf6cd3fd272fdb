// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesDialog.h"

#include "Formats.h"
#include "flights/FlightEditor.h"
#include "forms/DatePickers.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/DateEdit.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The "Country" codes of the date items, in their order.
constexpr int kCountryCodes[] = {0, 44, 49, 34, 1};

// The date item that shows a stored "Country" code.
int dateItemForCountry(int country)
{
    // Several stored codes share one item. Any code not listed shows item 0. OK writes back
    // kCountryCodes of the chosen item, so a stored 33 shows item 1 and is saved as 44.
    switch (country) {
    case 1:
        return 4;
    case 33:
    case 44:
    case 61:
    case 64:
        return 1;
    case 47:
    case 49:
        return 2;
    case 31:
    case 34:
    case 39:
    case 45:
    case 46:
        return 3;
    default:
        return 0;
    }
}

constexpr qint32 systemColor(int index)
{
    // Each value is 0x80000000 plus the index; e.g. index 5 gives 0x80000005, which is negative as
    // qint32. These values can never equal an entry of the other tables, all of which lie within 0
    // to 0xFFFFFF.
    return static_cast<qint32>(0x80000000u + static_cast<quint32>(index));
}

const NamedColor kSystemColors[] = {
    {"ScrollBar", systemColor(0)},      {"Background", systemColor(1)},
    {"ActiveCaption", systemColor(2)},  {"InactiveCaption", systemColor(3)},
    {"Menu", systemColor(4)},           {"Window", systemColor(5)},
    {"WindowFrame", systemColor(6)},    {"MenuText", systemColor(7)},
    {"WindowText", systemColor(8)},     {"CaptionText", systemColor(9)},
    {"ActiveBorder", systemColor(10)},  {"InactiveBorder", systemColor(11)},
    {"AppWorkSpace", systemColor(12)},  {"Highlight", systemColor(13)},
    {"HighlightText", systemColor(14)}, {"BtnFace", systemColor(15)},
    {"BtnShadow", systemColor(16)},     {"GrayText", systemColor(17)},
    {"BtnText", systemColor(18)},       {"InactiveCaptionText", systemColor(19)},
    {"BtnHighlight", systemColor(20)},  {"3DDkShadow", systemColor(21)},
    {"3DLight", systemColor(22)},       {"InfoText", systemColor(23)},
    {"InfoBk", systemColor(24)},
};

// Stored in the same blue, green, red order as customColors, so Red is 0x0000FF and Blue is
// 0xFF0000.
const NamedColor kStandardColors[] = {
    {"Black", 0x000000},      {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},       {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},     {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},       {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"MedGray", 0xA4A0A0},
};

// A 16 x 12 swatch of the colour with a black one-pixel border; the rectangle is shrunk by one
// because drawRect's outline falls one pixel beyond its width and height.
QIcon swatch(qint32 value)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(windowsColor(value));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

const std::vector<NamedColor>& customColors()
{
    // Written as the settings store them: blue, green, red.
    static const std::vector<NamedColor> colors = {
        {"MediumGoldenrod", 0xAEEAEA},
        {"Quartz", 0xF3D9D9},
        {"NalvorBlue", 0x9D5600},
        {"AliceBlue", 0xFFF8F0},
        {"AntiqueWhite", 0xD7EBFA},
        {"Aquamarine", 0xD4FF7F},
        {"Azure", 0xFFFFF0},
        {"Beige", 0xDCF5F5},
        {"Bisque", 0xC4E4FF},
        {"BlanchedAlmond", 0xCDEBFF},
        {"BlueViolet", 0xE22B8A},
        {"Brown", 0x2A2AA5},
        {"BurlyWood", 0x87B8DE},
        {"CadetBlue", 0xA09E5F},
        {"Chartreuse", 0x00FF7F},
        {"Chocolate", 0x1E69D2},
        {"Coral", 0x507FFF},
        {"CornflowerBlue", 0xED9564},
        {"Cornsilk", 0xDCF8FF},
        {"Crimson", 0x3C14DC},
        {"DarkBlue", 0x8B0000},
        {"DarkCyan", 0x8B8B00},
        {"DarkGoldenrod", 0x0B86B8},
        {"DarkGray", 0xA9A9A9},
        {"DarkGreen", 0x006400},
        {"DarkKhaki", 0x6BB7BD},
        {"DarkOliveGreen", 0x2F6B55},
        {"DarkOrange", 0x008CFF},
        {"DarkOrchid", 0xCC3299},
        {"DarkSalmon", 0x7A96E9},
        {"DarkSeaGreen", 0x8FBC8F},
        {"DarkSlateBlue", 0x8B3D48},
        {"DarkTurquoise", 0xD1CE00},
        {"DeepPink", 0x9314FF},
        {"DeepSkyBlue", 0xFFBF00},
        {"DodgerBlue", 0xFF901E},
        {"FireBrick", 0x2222B2},
        {"FloralWhite", 0xF0FAFF},
        {"ForestGreen", 0x228B22},
        {"Gainsboro", 0xDCDCDC},
        {"GhostWhite", 0xFFF8F8},
        {"Gold", 0x00D7FF},
        {"Goldenrod", 0x20A5DA},
        {"GreenYellow", 0x2FFFAD},
        {"Honeydew", 0xF0FFF0},
        {"HotPink", 0xB469FF},
        {"IndianRed", 0x5C5CCD},
        {"Ivory", 0xF0FFFF},
        {"Khaki", 0x8CE6F0},
        {"Lavender", 0xFAE6E6},
        {"LavenderBlush", 0xF5F0FF},
        {"LawnGreen", 0x00FC7C},
        {"LemonChiffon", 0xCDFAFF},
        {"LightBlue", 0xE6D8AD},
        {"LightCoral", 0x8080F0},
        {"LightCyan", 0xFFFFE0},
        {"LightGreen", 0x90EE90},
        {"LightPink", 0xC1B6FF},
        {"LightSalmon", 0x7AA0FF},
        {"LightSeaGreen", 0xAAB220},
        {"LightSkyBlue", 0xFACE87},
        {"LightSteelBlue", 0xDEC4B0},
        {"LightYellow", 0xE0FFFF},
        {"Linen", 0xE6F0FA},
        {"MediumAquamarine", 0xAACD66},
        {"MediumOrchid", 0xD355BA},
        {"MediumPurple", 0xDB7093},
        {"MediumSeaGreen", 0x71B33C},
        {"MintCream", 0xFAFFF5},
        {"MistyRose", 0xE1E4FF},
        {"Moccasin", 0xB5E4FF},
        {"NavajoWhite", 0xADDEFF},
        {"OldLace", 0xE6F5FD},
        {"Orange", 0x00A5FF},
        {"Orchid", 0xD670DA},
        {"PaleGoldenrod", 0xAAE8EE},
        {"PaleGreen", 0x98FB98},
        {"PaleTurquoise", 0xEEEEAF},
        {"PapayaWhip", 0xD5EFFF},
        {"PeachPuff", 0xB9DAFF},
        {"Peru", 0x3F85CD},
        {"Pink", 0xCBC0FF},
        {"Plum", 0xDDA0DD},
        {"PowderBlue", 0xE6E0B0},
        {"RosyBrown", 0x8F8FBC},
        {"RoyalBlue", 0xE16941},
        {"SaddleBrown", 0x13458B},
        {"Salmon", 0x7280FA},
        {"SandyBrown", 0x60A4F4},
        {"SeaGreen", 0x578B2E},
        {"Seashell", 0xEEF5FF},
        {"Sienna", 0x2D52A0},
        {"SlateBlue", 0xCD5A6A},
        {"SteelBlue", 0xB48246},
        {"Tan", 0x8CB4D2},
        {"Thistle", 0xD8BFD8},
        {"Tomato", 0x4763FF},
        {"Turquoise", 0xD0E040},
        {"Violet", 0xEE82EE},
        {"Wheat", 0xB3DEF5},
    };
    // Built once on first call and shared by every colour list for the rest of the run.
    return colors;
}

// ---- radio group ---------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this))
{
    // Each button's id is its position in items, so ItemIndex and setItemIndex use the same
    // indexes as the list.
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
}

int TRadioGroup::ItemIndex() const
{
    // checkedId gives -1 while no button is checked, which OKBtnClick reads as "no choice made".
    return m_buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // An index with a button just checks it; exclusivity unchecks the others.
    if (QAbstractButton* button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive QButtonGroup will not let its checked button be unchecked, so exclusivity is
    // lifted while all are cleared. For -1 or any other index without a button, the group is left
    // with no choice.
    m_buttons->setExclusive(false);
    for (QAbstractButton* button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

QRadioButton* TRadioGroup::item(int index) const
{
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

int TRadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

// ---- colour list ---------------------------------------------------------------------------------

TfcColorCombo::TfcColorCombo(QWidget* parent) : QComboBox(parent)
{
    auto add = [this](const NamedColor& color) {
        // The value travels as the item's data, so SelectedColor and findData match on the number,
        // not the name.
        addItem(swatch(color.value), QString::fromLatin1(color.name), color.value);
    };
    // Order of the list: system entries, then standard, then custom.
    for (const NamedColor& color : kSystemColors)
        add(color);
    for (const NamedColor& color : kStandardColors)
        add(color);
    for (const NamedColor& color : customColors())
        add(color);
    setMaxVisibleItems(16);
}

qint32 TfcColorCombo::SelectedColor() const
{
    return currentData().toInt();
}

void TfcColorCombo::setSelectedColor(qint32 color)
{
    // findData needs an exact value. A value in none of the tables is appended under its
    // hexadecimal form, e.g. 0x123456 shows as "$00123456". A later call with the same value finds
    // that entry and adds no second one.
    int index = findData(color);
    if (index < 0) {
        addItem(swatch(color), QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper(),
                color);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

// ---- the dialog ----------------------------------------------------------------------------------

TFormPrefs::TFormPrefs(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrefs"));
    setWindowTitle(QStringLiteral("Nalvor Preferences"));
    setProperty("helpContext", nalvor::help::Preferences);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildGeneralPage(), QStringLiteral("&General"));
    PageControl1->addTab(buildFlightRecordsPage(), QStringLiteral("&Flight Records"));
    layout->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Enter in any field of the dialog triggers OK.
    OKBtn->setDefault(true);
    // A click on OK leaves the focus where it is: a date still being typed is then read by OK, which
    // keeps the dialog open when the date is refused, not by the date edit losing the focus to a
    // click that would go on to store the old date.
    OKBtn->setFocusPolicy(Qt::TabFocus);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    // Nor does a click on Cancel read a refused date again: cancelling needs no valid date.
    cancel->setFocusPolicy(Qt::TabFocus);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setAutoDefault(false);
    for (QPushButton* button : {OKBtn, cancel, help})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // accept runs only after OKBtnClick returns; an exception from it, such as the SilentAbort for
    // a refused date, skips accept and the dialog stays open.
    connect(OKBtn, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] {
                OKBtnClick();
                accept();
            }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    // Edits and toggles are connected only after FormCreate has filled the controls, so loading
    // marks nothing as changed. For the same reason FormCreate calls CheckBox1Click itself.
    FormCreate();
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    // textEdited fires only for the pilot's typing, not for setText. A value loaded, or left blank
    // because it could not be read, is therefore written back only when the pilot has changed it.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { m_daysChanged = true; });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { m_regnChanged = true; });
}

QWidget* TFormPrefs::buildGeneralPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    CheckBox1 = new QCheckBox(QStringLiteral("Ratings/Medical expiry warnings"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, 0, 0, 1, 3);
    auto* days = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Warn"), page);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Three digits at most, so the warning lead time ranges from 0 to 999 days.
    Edit1->setMaxLength(3);
    Edit1->setFixedWidth(40);
    // Pasted text is held to digits as typed text is.
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), Edit1));
    // Typed keys are also checked in eventFilter, which beeps at a key that is not a digit.
    Edit1->installEventFilter(this);
    days->addSpacing(20);
    days->addWidget(Label1);
    days->addWidget(Edit1);
    days->addWidget(new QLabel(QStringLiteral("days in advance"), page));
    days->addStretch();
    grid->addLayout(days, 1, 0, 1, 3);

    Edit2 = new QLineEdit(page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(3);
    Edit2->setFixedWidth(50);
    typeInUpperCase(Edit2);
    auto* regn = new QHBoxLayout;
    regn->addWidget(new QLabel(QStringLiteral("National A/C Regn Letters"), page));
    regn->addWidget(Edit2);
    regn->addStretch();
    grid->addLayout(regn, 2, 0, 1, 3);

    CheckBox2 = new QCheckBox(QStringLiteral("Confirm New Records Saved"), page);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    grid->addWidget(CheckBox2, 3, 0, 1, 3);
    CheckBox3 = new QCheckBox(QStringLiteral("Table Colour Banding"), page);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    grid->addWidget(CheckBox3, 4, 0, 1, 3);

    auto* colours = new QGroupBox(QStringLiteral("Field/Table Colours"), page);
    auto* colourGrid = new QGridLayout(colours);
    fcColorCombo1 = new TfcColorCombo(colours);
    fcColorCombo1->setObjectName(QStringLiteral("fcColorCombo1"));
    fcColorCombo2 = new TfcColorCombo(colours);
    fcColorCombo2->setObjectName(QStringLiteral("fcColorCombo2"));
    colourGrid->addWidget(new QLabel(QStringLiteral("Editable"), colours), 0, 0);
    colourGrid->addWidget(fcColorCombo1, 0, 1);
    colourGrid->addWidget(new QLabel(QStringLiteral("Non-Editable"), colours), 1, 0);
    colourGrid->addWidget(fcColorCombo2, 1, 1);
    colourGrid->setColumnStretch(2, 1);
    grid->addWidget(colours, 5, 0, 1, 3);
    // The empty row below the colours takes the spare height, so the controls stay together at the
    // top.
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TFormPrefs::buildFlightRecordsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);

    auto* lookups = new QGroupBox(QStringLiteral("Lookup Fields"), page);
    auto* lookupLayout = new QVBoxLayout(lookups);
    auto* start = new QGroupBox(QStringLiteral("Filter Start Date:"), lookups);
    auto* startLayout = new QVBoxLayout(start);
    FDate = new nalvor::ui::DateEdit(start);
    FDate->setObjectName(QStringLiteral("FDate"));
    // No date is an accepted value, so the filter start can be left unset.
    FDate->setNoDateAllowed(true);
    // A refused date stays as typed, with the focus, for the pilot to correct: the stored date put
    // back would be saved by OK as if chosen.
    FDate->setRefusedTextKept(true);
    startLayout->addWidget(FDate);
    lookupLayout->addWidget(start);
    RadioGroup4 = new TRadioGroup(
        QStringLiteral("Departure/Arrival:"),
        {QStringLiteral("Current Flight Record Entries"), QStringLiteral("Airport Records Names"),
         QStringLiteral("Airport Records ICAO Codes"), QStringLiteral("Airport Records IATA Codes")},
        lookups);
    RadioGroup4->setObjectName(QStringLiteral("RadioGroup4"));
    lookupLayout->addWidget(RadioGroup4);
    lookupLayout->addStretch();
    layout->addWidget(lookups);

    auto* formats = new QGroupBox(QStringLiteral("Formats"), page);
    auto* formatLayout = new QGridLayout(formats);
    RadioGroup2 = new TRadioGroup(QStringLiteral("Date:"),
                                  {QStringLiteral(" Windows "), QStringLiteral(" DD/MM/YYYY"),
                                   QStringLiteral(" DD.MM.YYYY"), QStringLiteral(" DD-MM-YYYY"),
                                   QStringLiteral(" MM/DD/YYYY")},
                                  formats);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup3 =
        new TRadioGroup(QStringLiteral("Currency:"),
                        {QStringLiteral("Windows"), QStringLiteral("Pounds"), QStringLiteral("Dollars"),
                         QStringLiteral("Euros (Germany)"), QStringLiteral("Euros (France}")},
                        formats);
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    RadioGroup1 = new TRadioGroup(QStringLiteral("Flight Hours:"),
                                  {QStringLiteral("Hours:Minutes"), QStringLiteral("Decimal")}, formats);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    formatLayout->addWidget(RadioGroup2, 0, 0, 2, 1);
    formatLayout->addWidget(RadioGroup3, 0, 1);
    formatLayout->addWidget(RadioGroup1, 1, 1);
    layout->addWidget(formats);
    return page;
}

// Every control shows the value in force: each key through the accessor (and so the default) that
// the program's own reader of the key uses, each on its own, so no value can keep another from
// loading. A stored number that cannot be read is reported and its control left blank, so OK keeps
// it until the pilot makes a choice there.
void TFormPrefs::FormCreate()
{
    const nalvor::Settings settings = UserSettings();
    QStringList unreadable;
    const auto readable = [&settings, &unreadable](const QString& key) {
        if (!settings.isUnreadableInt(key))
            return true;
        unreadable << QStringLiteral("'%1' is not a valid integer value for the setting \"%2\" in %3.")
                          .arg(settings.readText(key, QString()), key,
                               QDir::toNativeSeparators(IniFile->fileName()));
        return false;
    };
    SetupDatePickers(this); // the date shows in the program's date format from the start
    CheckBox1->setChecked(settings.expiryWarnings());
    CheckBox1Click();
    if (readable(QStringLiteral("days")))
        Edit1->setText(QString::number(settings.days()));
    RadioGroup2->setItemIndex(readable(QStringLiteral("Country")) ? dateItemForCountry(settings.country())
                                                                  : -1);
    Edit2->setText(settings.regn());
    RadioGroup3->setItemIndex(readable(QStringLiteral("Costs")) ? settings.costs() : -1);
    // Flight hours come from TimeInHHMM rather than the settings, so the choice shows the format
    // in force, with item 0 meaning hours and minutes.
    RadioGroup1->setItemIndex(TimeInHHMM ? 0 : 1);
    CheckBox2->setChecked(ConfirmSaved);
    CheckBox3->setChecked(ColorBanding);
    fcColorCombo1->setSelectedColor(settings.editColor());
    fcColorCombo2->setSelectedColor(settings.noEditColor());
    // An FRLookup without a button leaves the group with no choice; OK then stores 0.
    RadioGroup4->setItemIndex(FRLookup);
    FDate->setDate(LookupDate);
    // All unreadable keys are gathered first and reported in one message, one line each, after
    // every control is filled.
    if (!unreadable.isEmpty())
        nalvor::ui::showError(unreadable.join(u'\n'), parentWidget());
}

void TFormPrefs::FormActivate()
{
    SetupDatePickers(this);
    // Re-setting the same date makes the editor render it again in the format SetupDatePickers has
    // just set.
    FDate->setDate(FDate->date()); // shown again in the display format just set
}

void TFormPrefs::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_activated limits FormActivate to the first activation; later returns to the dialog leave
    // the date as it is.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFormPrefs::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    Label1->setEnabled(on);
    Edit1->setEnabled(on);
}

bool TFormPrefs::Edit1KeyPress(const QString& typed)
{
    // A backspace or no text at all passes, as does any text whose first character is a digit.
    if (typed.isEmpty() || typed.front().isDigit() || typed.front() == u'\b')
        return true;
    QApplication::beep();
    return false;
}

bool TFormPrefs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only printable keys without Ctrl are checked, so Ctrl+C, Ctrl+V and editing keys are
        // left to the line edit; a paste is held to digits by the validator.
        const bool printable = !key->text().isEmpty() && key->text().front().isPrint();
        if (printable && !(key->modifiers() & Qt::ControlModifier) && !Edit1KeyPress(key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Every choice is read before anything is stored, and all are stored in one replacement of the
// settings file: a refused date, a failed save or a kill leaves every setting as it was, and the
// dialog stays open. What applies at once follows the save.
void TFormPrefs::OKBtnClick()
{
    // The date being typed is taken over first, so a typed date is saved rather than the one shown
    // before it.
    FDate->commitTypedText();
    // A date still unread is being refused: OK came while its message is open (a screen reader
    // presses buttons the message does not block).
    if (FDate->hasTypedText())
        throw nalvor::ui::SilentAbort();
    const QDate lookupDate = FDate->date();
    const bool lookupDateChanged = lookupDate != LookupDate;
    const int dateItem = RadioGroup2->ItemIndex();
    const int costs = RadioGroup3->ItemIndex();
    // A group with no choice reads -1, which is stored as 0, the first lookup item.
    const quint8 lookup = quint8(std::max(0, RadioGroup4->ItemIndex()));
    const bool lookupChanged = lookup != FRLookup;

    nalvor::Settings settings = UserSettings();
    // The writes below go into one batch; if anything throws before commit, control leaves before
    // the globals below are changed, so the program keeps running on its old values.
    nalvor::IniFile::Batch together(*IniFile);
    settings.setExpiryWarnings(CheckBox1->isChecked());
    // The days key is written as typed text, and only when edited and not blank; a blank left by
    // an unreadable value keeps what the file holds.
    if (m_daysChanged && !Edit1->text().isEmpty())
        settings.writeText(QStringLiteral("days"), Edit1->text());
    if (m_regnChanged)
        settings.setRegn(Edit2->text());
    settings.setMins(RadioGroup1->ItemIndex() == 0);
    // -1 from an unreadable or unmatched value skips the write, so the stored code stays
    // untouched.
    if (dateItem >= 0)
        settings.setCountry(kCountryCodes[dateItem]);
    if (costs >= 0)
        settings.setCosts(costs);
    settings.setConfirmSaved(CheckBox2->isChecked());
    settings.setColorBanding(CheckBox3->isChecked());
    settings.setFrLookup(lookup);
    settings.setEditColor(fcColorCombo1->SelectedColor());
    settings.setNoEditColor(fcColorCombo2->SelectedColor());
    if (lookupDateChanged)
        settings.setLookupDate(lookupDate);
    together.commit();

    // The system's currency ("Windows") comes back only at the next start.
    if (costs >= 1)
        TFormMain::setCurrency((costs - 1) * 5);
    // Read back from the settings just saved, so the global matches the file.
    TimeInHHMM = settings.mins();
    ConfirmSaved = CheckBox2->isChecked();
    ColorBanding = CheckBox3->isChecked();
    FRLookup = lookup;
    EditColor = fcColorCombo1->SelectedColor();
    NoEditColor = fcColorCombo2->SelectedColor();
    LookupDate = lookupDate;
    // Runs last, after every global is updated, because the flight editor reads them.
    applyToFlightEditor(lookupChanged, lookupDateChanged);
}

// The flight editor lives for the whole run: what OK changed shows in it at once.
void TFormPrefs::applyToFlightEditor(bool lookupChanged, bool lookupDateChanged)
{
    if (!FormFlRec)
        return;
    // Forcing the build means a not yet built editor does not miss these changes.
    FormFlRec->ensureBuilt(); // its grid takes the colours now, shown or not
    // Page 0 of the editor gets format 0, every other page format 2.
    FormFlRec->SetTimeFormat(FormFlRec->ActivePage() == 0 ? 0 : 2);
    if (QTableView* grid = FormFlRec->wwDBGrid1) {
        grid->setAlternatingRowColors(ColorBanding);
        QPalette palette = grid->palette();
        // The grid shows the non-editable colour as its base.
        palette.setColor(QPalette::Base, windowsColor(NoEditColor));
        grid->setPalette(palette);
    }
    if (lookupChanged) {
        AirportLookupFields = airportLookupFieldsFor(FRLookup);
        // Item 0, the flight records' own entries, sets no index on nxTable4; the other items take
        // the first of their lookup fields as index.
        if (FRLookup > 0)
            FormFlRec->nxTable4->setIndexName(AirportLookupFields[0]);
    }
    // Tables not read yet take the new lookups when they are first opened.
    if ((lookupChanged || lookupDateChanged) && FormFlRec->tablesInUse())
        FormFlRec->RebuildQueries();
    // Refreshed whether or not anything changed, so the editor's open table shows the new
    // settings.
    if (FormFlRec->nxTable1->isOpen())
        FormFlRec->nxTable1->refresh();
}
