// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedState.h"
#include "SettingsFailure.h"

#include "DataFolder.h"
#include "DataModule.h"
#include "Duration.h"
#include "Formats.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "db/Table.h"
#include "flights/FlightEditor.h"
#include "printing/SelectionDialog.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <vector>

nalvor::IniFile* IniFile = nullptr;
QString DataPath;
QString PilotName;
QString DataTitle;
QString ReportTitle;
bool TimeInHHMM = false;
bool ConfirmSaved = true;
bool ColorBanding = true;
qint32 EditColor = 0xAEEAEA;
qint32 NoEditColor = 0xF3D9D9;
quint8 FRLookup = 0;
QDate LookupDate;
QDate FirstDate;
QDate StartDate;
QDate EndDate;
QTime StartTime;
QTime EndTime;
QString SelectionCriteria;
QChar ReportKind;
bool DataChanged = false;
bool InConfirm = false;
bool LargeFonts = false;
bool ThemesEnabled = false;
quint8 HandheldKind = 0;
bool HandheldEnabled = false;
QString HandheldName;
QString HandheldPath;

using nalvor::ui::MsgButtons;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;

namespace {

const QString kPositions = QStringLiteral("Positions");
const QString kSettingsFileName = QStringLiteral("Nalvor.Ini");

} // namespace

// ---- settings, positions, forms -----------------------------------------------------------------

nalvor::Settings UserSettings()
{
    if (!IniFile)
        throw nalvor::IniError(QStringLiteral("The settings file is not open."));
    return nalvor::Settings(*IniFile);
}

namespace {
bool SettingsFailureShown = false; // for the open settings file
} // namespace

QString InitUserSettings()
{
    if (!PilotName.isEmpty())
        return PilotName;
    if (!IniFile) {
        QString path = nalvor::db::Database::findFile(DataPath, kSettingsFileName);
        if (path.isEmpty())
            path = QDir(DataPath).filePath(kSettingsFileName);
        IniFile = new nalvor::IniFile(path);
        SettingsFailureShown = false;
    }
    TimeInHHMM = UserSettings().mins();

    nalvor::db::Table pilot(&FormDM->nxDatabase1);
    pilot.setTableName(QStringLiteral("Logbook"));
    pilot.open();
    constexpr int kPilotNamePosition = 32;
    PilotName = pilot.isEmpty() ? QString() : pilot.field(kPilotNamePosition).asString();
    DataTitle = QStringLiteral("Nalvor Data for ") + PilotName + QLatin1Char(':');
    ReportTitle = QStringLiteral("Nalvor Report for ") + PilotName + QLatin1Char(':');
    return PilotName;
}

QString FormatPosition(const TWindowPos& pos)
{
    if (pos.State == 2)
        return QStringLiteral("2");
    return QStringLiteral("%1 %2 %3").arg(pos.State).arg(pos.Top).arg(pos.Left);
}

bool ParsePosition(const QString& text, TWindowPos& pos)
{
    if (text == QLatin1String("2")) {
        pos.State = 2;
        return true;
    }
    const QStringList parts = text.split(u' ');
    if (parts.size() != 3)
        return false;
    bool okState = false, okTop = false, okLeft = false;
    const int state = parts[0].toInt(&okState);
    const int top = parts[1].toInt(&okTop);
    const int left = parts[2].toInt(&okLeft);
    if (!okState || !okTop || !okLeft)
        return false;
    pos.State = state == 1 ? 0 : state; // a minimized form comes back normal
    pos.Top = top;
    pos.Left = left;
    return true;
}

quint8 WindowStateMask(quint8 state)
{
    return state & 127;
}

Qt::WindowStates ToWindowState(int state)
{
    switch (state) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

void SaveFormPosition(QWidget* form, const QString& key)
{
    if (!IniFile)
        return;
    TWindowPos pos;
    const Qt::WindowStates states = form->windowState();
    pos.State = WindowStateMask(states & Qt::WindowMaximized ? 2 : (states & Qt::WindowMinimized ? 1 : 0));
    if (pos.State == 1)
        pos.State = 0;
    pos.Top = std::max(0, form->y());
    pos.Left = std::max(0, form->x());
    try {
        IniFile->writeString(kPositions, key, FormatPosition(pos));
    } catch (const nalvor::Error& e) {
        SettingsNotSaved(e.text());
    }
}

void SettingsNotSaved(const QString& text)
{
    if (SettingsFailureShown)
        return;
    SettingsFailureShown = true;
    nalvor::ui::showError(text);
}

void ReleaseRecordForm(QWidget* form, nalvor::db::Dataset& dataset, const QString& key)
{
    QObject::disconnect(qApp, nullptr, form, nullptr);
    dataset.events = {};
    for (QObject* child : form->findChildren<QObject*>())
        child->blockSignals(true);
    SaveFormPosition(form, key);
}

namespace {

// Where a window of `length` pixels that was at `start` lies wholly inside the area (the window fits
// it): one that would reach past the far edge comes back to `margin` pixels inside it.
int fitInside(int start, int length, int areaStart, int areaLength, int margin)
{
    if (start + length > areaStart + areaLength)
        start = areaStart + areaLength - (length + margin);
    return std::max(start, areaStart);
}

// Puts the form at the saved place with the whole form on the screen: a position saved on a larger
// screen, or under another screen layout, would leave it out of reach. A form larger than the screen
// is shrunk to it.
void placeOnScreen(QWidget* form, const TWindowPos& pos)
{
    const QScreen* screen = QGuiApplication::screenAt(QPoint(pos.Left, pos.Top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize frame = form->frameGeometry().size();
    const QSize fitted = frame.boundedTo(area.size());
    if (fitted != frame)
        form->resize(form->size() - (frame - fitted));
    form->move(fitInside(pos.Left, fitted.width(), area.left(), area.width(), 10),
               fitInside(pos.Top, fitted.height(), area.top(), area.height(), 0));
}

// A form's layout gives it the size it shows at only as it is first shown (it grows the form to
// what its controls need, which the lists and formats filled after the restore change too): the
// saved place is fitted to the screen again then, with that size.
class PlaceAtFirstShow : public QObject
{
public:
    PlaceAtFirstShow(QWidget* form, const TWindowPos& pos) : QObject(form), m_pos(pos)
    {
        setObjectName(QStringLiteral("PlaceAtFirstShow"));
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            auto* form = static_cast<QWidget*>(watched);
            form->removeEventFilter(this);
            if (!(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                placeOnScreen(form, m_pos);
            deleteLater();
        }
        return false;
    }

private:
    TWindowPos m_pos;
};

} // namespace

void RestoreFormPosition(QWidget* form, const QString& key)
{
    if (!IniFile)
        return;
    const QString text = IniFile->readString(kPositions, key, QStringLiteral("Default")).trimmed();
    TWindowPos pos;
    if (text.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 || !ParsePosition(text, pos))
        return;
    form->setWindowState(ToWindowState(pos.State));
    if (pos.State == 2)
        return;
    placeOnScreen(form, pos);
    delete form->findChild<QObject*>(QStringLiteral("PlaceAtFirstShow"), Qt::FindDirectChildrenOnly);
    if (!form->isVisible())
        new PlaceAtFirstShow(form, pos);
}

namespace {

int mulDiv(int value, int numerator, int denominator)
{
    return denominator == 0 ? value : int(std::lround(double(value) * numerator / denominator));
}

bool keepsItsSize(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w) || qobject_cast<const QToolButton*>(w) ||
           w->objectName().contains(QLatin1String("Navigator"), Qt::CaseInsensitive);
}

bool placedByLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

} // namespace

void ScaleForm(QWidget* form, int prevHeight, int prevWidth)
{
    if (QApplication::activeWindow() != form || prevHeight <= 0 || prevWidth <= 0)
        return;
    const int newHeight = form->height();
    const int newWidth = form->width();
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->isWindow() || keepsItsSize(w) || placedByLayout(w))
            continue;
        bool insideFixed = false;
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
            insideFixed = insideFixed || keepsItsSize(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (insideFixed)
            continue;
        const QRect r = w->geometry();
        const int left = mulDiv(r.left(), newWidth, prevWidth);
        const int top = mulDiv(r.top(), newHeight, prevHeight);
        const int right = mulDiv(r.left() + r.width(), newWidth, prevWidth);
        const int bottom = mulDiv(r.top() + r.height(), newHeight, prevHeight);
        w->setGeometry(left, top, right - left, bottom - top);

        if (auto* grid = qobject_cast<QTableView*>(w)) {
            // Grids scale their cells with them so the same rows and columns stay in view.
            QHeaderView* rows = grid->verticalHeader();
            rows->setDefaultSectionSize(mulDiv(rows->defaultSectionSize(), newHeight, prevHeight));
            QHeaderView* columns = grid->horizontalHeader();
            for (int c = 0; c < columns->count(); ++c)
                columns->resizeSection(c, mulDiv(columns->sectionSize(c), newWidth, prevWidth));
        }
    }
}

void ConfirmSaveRecord(quint8 mode, nalvor::db::Dataset& dataset)
{
    InConfirm = true;
    struct Reset
    {
        ~Reset() { InConfirm = false; }
    } reset;
    const QString question = mode == 1 ? QStringLiteral("Save this new Record?")
                                       : QStringLiteral("Record amended. Do you want to save the changes?");
    if (nalvor::ui::messageDlg(question, MsgKind::Confirmation, MsgButtons::YesNo) == MsgResult::No)
        dataset.cancel();
    else
        dataset.post();
}

void ConfirmAmendment(nalvor::db::Dataset& dataset)
{
    if (InConfirm)
        return;
    if (!nalvor::ui::askYesNo(
            QStringLiteral("Record amended. Are you sure you want to save these changes?"))) {
        dataset.cancel();
        throw nalvor::ui::SilentAbort();
    }
}

void ConfirmDeleteCurrentRecord()
{
    if (!nalvor::ui::askYesNo(QStringLiteral("Delete the current record?"))) {
        nalvor::ui::showInformation(QStringLiteral("Delete Cancelled."));
        throw nalvor::ui::SilentAbort();
    }
}

QPushButton* AddToolButton(QWidget* form, QBoxLayout* toolbar, const char* name, const QString& caption,
                           const QString& hint)
{
    auto* b = new QPushButton(caption, form);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    // A click leaves the focus where the pilot was typing, in the grid or the record's edits; Tab
    // still reaches the button, so the keyboard can press every one.
    b->setFocusPolicy(Qt::TabFocus);
    toolbar->addWidget(b);
    return b;
}

QToolButton* AddActionButton(QToolBar* bar, QAction* action, const char* name)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    bar->addWidget(button);
    return button;
}

void typeInUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int caret = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(caret);
        }
    });
}

QColor windowsColor(qint32 value)
{
    const quint32 v = quint32(value);
    if ((v & 0xFF000000u) == 0x80000000u) {
        // A system colour: the index of one of the desktop's colours.
        const QPalette palette = QApplication::palette();
        switch (v & 0xFF) {
        case 5: // window background
            return palette.color(QPalette::Base);
        case 8: // window text
            return palette.color(QPalette::Text);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 15: // button face
            return palette.color(QPalette::Button);
        case 16:
            return palette.color(QPalette::Dark);
        case 18:
            return palette.color(QPalette::ButtonText);
        case 20:
            return palette.color(QPalette::Light);
        case 23: // tool-tip text
            return palette.color(QPalette::ToolTipText);
        case 24: // tool-tip background
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void SetEditColors(QWidget* form)
{
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const bool isEdit = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                            qobject_cast<QComboBox*>(w);
        if (!isEdit || qobject_cast<QLineEdit*>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue; // the line edit inside a spin box or combo box follows its owner
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base,
                         windowsColor(w->property("tag").toInt() == 0 ? EditColor : NoEditColor));
        w->setPalette(palette);
    }
}

YearPopup yearPopupFor(const QDate& firstDate, const QDate& today, bool pilotForm)
{
    if (pilotForm || !firstDate.isValid())
        return {today.year(), 1};
    const quint8 span = quint8(today.year() - firstDate.year());
    // The nearest whole number of decades, a half going to the even neighbour.
    return {firstDate.year(), int(std::nearbyint(span / 10.0)) + 1};
}

void SetupDatePickers(QWidget* form, DatePickerYears years)
{
    const YearPopup popup = yearPopupFor(FirstDate, nalvor::today(), years == DatePickerYears::PilotExpiries);
    const auto pickers = form->findChildren<nalvor::ui::DateEdit*>();
    for (nalvor::ui::DateEdit* picker : pickers) {
        picker->setDisplayFormat(nalvor::Formats().qtDateFormat());
        picker->setProperty("yearPopupFirstYear", popup.firstYear);
        picker->setProperty("yearPopupColumns", popup.columns);
    }
}

// ---- durations and dates --------------------------------------------------------------------------

QString FormatMinutes(qint64 minutes)
{
    return nalvor::formatDuration(nalvor::Minutes(minutes),
                                  TimeInHHMM ? nalvor::DurationForm::HoursMinutes
                                             : nalvor::DurationForm::DecimalHours,
                                  nalvor::Formats().decimalSeparator);
}

namespace {

// The typed date, or the "invalid date" message and a silent abort: the field or picker keeps its
// value and the message has been shown.
QDate readTypedDate(const QString& text)
{
    const QDate date = nalvor::parseDateLenient(text, nalvor::Formats(), nalvor::today());
    if (date.isValid())
        return date;
    QString shown = text;
    for (const QChar c : {u',', u'-', u'.', u'/', u':'})
        shown.replace(c, nalvor::Formats().dateSeparator);
    QApplication::beep();
    nalvor::ui::showError(shown + QStringLiteral(" is an invalid date."));
    throw nalvor::ui::SilentAbort();
}

} // namespace

void SetDateText(nalvor::db::Field field, const QString& text)
{
    field.setValue(readTypedDate(text));
}

void SetDateText(nalvor::ui::DateEdit* picker, const QString& text)
{
    try {
        picker->setDate(readTypedDate(text));
    } catch (const nalvor::ui::SilentAbort&) {
        picker->setFocus();
        throw;
    }
}

QVariant SQLDateLiteral(const QDateTime& value)
{
    return value.date();
}

double ReadFloatSetting(const QString& key)
{
    return UserSettings().readFloat(key);
}

namespace {

// The first valid date of a table in date order.
QDate firstDatedRecord(const QString& table)
{
    nalvor::db::Table t(&FormDM->nxDatabase1);
    t.setTableName(table);
    t.setIndexName(QStringLiteral("Date"));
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
    if (const QDate flight = firstDatedRecord(QStringLiteral("LOGBOOK1")); flight.isValid())
        FirstDate = flight;
    // A simulator session can only move an existing first date back: with no dated flight there is
    // no logbook start to move.
    if (const QDate session = firstDatedRecord(QStringLiteral("LOGBOOK4"));
        session.isValid() && FirstDate.isValid() && session < FirstDate)
        FirstDate = session;
    UserSettings().setFirstDate(FirstDate);
    if (FormSel) {
        for (nalvor::ui::DateEdit* picker : {FormSel->FDate, FormSel->FPDate}) {
            if (picker)
                picker->setDate(FirstDate);
        }
    }
}

bool OpenFlightTables(bool open)
{
    using Tables = std::vector<nalvor::db::Table*>;
    std::vector<Tables> forms;
    if (FormFlRec && FormFlRec->tablesInUse())
        forms.push_back({FormFlRec->nxTable1, FormFlRec->nxTable2, FormFlRec->nxTable4, FormFlRec->nxTable5});
    if (FormSel)
        forms.push_back({FormSel->nxTable1});
    bool allOpened = true;
    for (const Tables& tables : forms) {
        for (nalvor::db::Table* table : tables) {
            if (!table)
                continue;
            try {
                table->setActive(open);
            } catch (const std::exception&) {
                nalvor::ui::showWarning(
                    QStringLiteral("Unable to open File: %1. See Help for Error Messages.")
                        .arg(table->tableName()));
                allOpened = false;
                break; // the rest of this form's tables stay as they are
            }
        }
    }
    return allOpened;
}

void RemoveApproachRemarks(nalvor::db::Field remarks, const nalvor::ApproachCounts& written)
{
    remarks.setValue(nalvor::removeApproachEntry(remarks.asString(), written));
}

void AddApproachRemarks(nalvor::db::Field remarks, const nalvor::ApproachCounts& counts)
{
    remarks.setValue(nalvor::addApproachEntry(remarks.asString(), counts));
}

// ---- totals -------------------------------------------------------------------------------------

TTotalsArray TotalsArray{};
TBroughtForward BroughtForward{};
TPeriodArray PeriodArray;
qint32 PeriodCount = -1;
qint64 PeriodGrandTotal = 0;
float PeriodMaxValue = 0;
QString PeriodText;

qint32 CalcTotals(QChar mode, const nalvor::FlightFilter& filter, quint8 capacity)
{
    TotalsArray.fill(0);
    BroughtForward.fill(0);
    const nalvor::Totals totals = nalvor::calcTotals(
        FormDM->nxDatabase1, {nalvor::totalsModeFromLetter(mode), filter, capacity, StartDate, EndDate});
    TotalsArray = totals.cells;
    BroughtForward = totals.broughtForward;
    return totals.records;
}

qint64 SimulatorTotals(QChar mode, const QString& deviceType)
{
    if (mode == u'P') {
        BroughtForward.fill(0);
        BroughtForward = nalvor::simulatorBroughtForward(FormDM->nxDatabase1, StartDate);
        return 0;
    }
    if (mode == u'T')
        return nalvor::simulatorMinutes(FormDM->nxDatabase1, StartDate, EndDate, deviceType);
    return nalvor::simulatorMinutes(FormDM->nxDatabase1);
}

void CalcHoursByPeriod(QChar mode, const QDate& from, const QDate& to)
{
    PeriodArray.clear();
    PeriodCount = -1;
    PeriodGrandTotal = 0;
    PeriodMaxValue = 0;
    PeriodText.clear();
    nalvor::PeriodTable table =
        nalvor::calcHoursByPeriod(FormDM->nxDatabase1, nalvor::periodKindFromLetter(mode), from, to);
    PeriodText =
        nalvor::Formats().formatDate(from) + QStringLiteral(" - ") + nalvor::Formats().formatDate(to);
    PeriodCount = qint32(table.rows.size()) - 1;
    PeriodGrandTotal = table.grandTotal;
    PeriodMaxValue = float(table.largestTotal);
    PeriodArray = std::move(table.rows);
}
