// SPDX-License-Identifier: GPL-3.0-or-later
#include "Calculator.h"

#include "DataFolder.h"
#include "Formats.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "ui/EsCalc.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// Set in ShowCalculator and cleared by the destructor; with WA_DeleteOnClose a closed window is
// deleted, so the next ShowCalculator builds a new one.
TFormCalc* FormCalc = nullptr;

using nalvor::Formats;

namespace {

const QString kFormatLabel = QStringLiteral("Flight Hours Format");

// Kept as one constant because setParent resets a widget's window flags: setOpener passes the same
// flags again so the window keeps its frame and buttons under any owner.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint;

} // namespace

// The base gets no parent; the owner is set through setOpener, which installs the event filter on
// it. Passing owner here would make parentWidget() equal the opener and setOpener would skip the
// filter.
TFormCalc::TFormCalc(QWidget* owner) : QWidget(nullptr, kWindowFlags)
{
    setObjectName(QStringLiteral("FormCalc"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("helpContext", nalvor::help::Calculator);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    Label1 = new QLabel(kFormatLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(QFont(QStringLiteral("Arial"), 9));
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(labelPalette);
    layout->addWidget(Label1);

    EsCalculator1 = new TEsCalculator(this);
    EsCalculator1->setObjectName(QStringLiteral("EsCalculator1"));
    EsCalculator1->setFixedSize(244, 163);
    const QPalette palette = EsCalculator1->palette();
    EsCalculator1->setColors({Qt::gray, palette.color(QPalette::Base), palette.color(QPalette::Text),
                              QColor(0x80, 0, 0), QColor(0, 0, 0x80), Qt::red, Qt::blue, Qt::red});
    layout->addWidget(EsCalculator1);
    Label1->setBuddy(EsCalculator1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    Copy1 = item("Copy1", QStringLiteral("Copy To Clipboard"));
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = item("Paste1", QStringLiteral("Paste From Clipboard"));
    Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    PopupMenu1->addSeparator();
    DecimalFormat1 = item("DecimalFormat1", QStringLiteral("Decimal Format"));
    HoursMinutesFormat1 = item("HoursMinutesFormat1", QStringLiteral("Hours:Minutes Format"));
    for (QAction* format : {DecimalFormat1, HoursMinutesFormat1}) {
        format->setCheckable(true);
        connect(format, &QAction::triggered, this, [this, format] { DecimalFormat1Click(format); });
    }
    for (QAction* clipboard : {Copy1, Paste1})
        connect(clipboard, &QAction::triggered, this, [this, clipboard] { Copy1Click(clipboard); });
    // The calculator asks for the separator each time it needs one, so a switch of format in the
    // menu takes effect without handing it a new value.
    EsCalculator1->setSeparatorSource([this] { return separator(); });
    // Lets eventFilter see Esc before the calculator does.
    EsCalculator1->installEventFilter(this);

    // The size is fixed to what the layout asks for: the label above the 244 x 163 calculator plus
    // margins and spacing.
    setFixedSize(sizeHint());
    setOpener(owner);
    FormCreate();
}

TFormCalc::~TFormCalc()
{
    // Cleared only when this is the registered window, so deleting any other instance leaves the
    // registered pointer alone.
    if (FormCalc == this)
        FormCalc = nullptr;
}

void TFormCalc::FormCreate()
{
    // The starting format follows TimeInHHMM; the menu afterwards changes only this window's
    // format.
    const bool hoursAndMinutes = TimeInHHMM;
    Label1->setText((hoursAndMinutes ? QStringLiteral("Hours:Minutes ") : QStringLiteral("Decimal ")) +
                    kFormatLabel);
    HoursMinutesFormat1->setChecked(hoursAndMinutes);
    DecimalFormat1->setChecked(!hoursAndMinutes);
    setWindowTitle(nalvor::kApplicationTitle + QStringLiteral(" Calculator"));
    EsCalculator1->setFocus();
}

void TFormCalc::FormShow()
{
    // Runs on each show the program makes, so a reopened or reused window starts cleared.
    EsCalculator1->PressCalcButton(ccClear);
}

QChar TFormCalc::separator() const
{
    return HoursMinutesFormat1->isChecked() ? QChar(u':') : Formats().decimalSeparator;
}

void TFormCalc::setOpener(QWidget* opener)
{
    // Nothing changes when the opener is already the parent. Otherwise the old owner loses the
    // filter, so its hiding no longer closes this window.
    if (QWidget* const current = parentWidget(); current != opener) {
        if (current)
            current->removeEventFilter(this);
        setParent(opener, kWindowFlags);
        m_placed = false; // centred on its new owner
        if (opener)
            opener->installEventFilter(this);
    }
}

void TFormCalc::DecimalFormat1Click(QAction* sender)
{
    // Both items are checkable, so Qt toggles the one clicked; setting both again keeps exactly
    // one checked, even when the item already checked is clicked and Qt has just unchecked it.
    const bool hoursAndMinutes = sender == HoursMinutesFormat1;
    HoursMinutesFormat1->setChecked(hoursAndMinutes);
    DecimalFormat1->setChecked(!hoursAndMinutes);
    Label1->setText((hoursAndMinutes ? QStringLiteral("Hours:Minutes ") : QStringLiteral("Decimal ")) +
                    kFormatLabel);
    // The display restarts at zero in the new format, e.g. "0:00" for hours and minutes, or "0.0"
    // where the decimal separator is '.'.
    EsCalculator1->setText(hoursAndMinutes ? QStringLiteral("0:00")
                                           : QStringLiteral("0") + separator() + QStringLiteral("0"));
    EsCalculator1->layoutButtons();
    EsCalculator1->update();
    // Clearing also makes ccClear the last button, so a following Esc closes the window.
    EsCalculator1->PressCalcButton(ccClear);
}

void TFormCalc::Copy1Click(QAction* sender)
{
    if (sender == Copy1)
        EsCalculator1->CopyCalcDisplay();
    else
        EsCalculator1->PasteCalcValue();
}

// Esc clears the calculator; on a calculator already cleared it closes the window, so the keyboard
// can close it too. The window closes with the window it belongs to.
bool TFormCalc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EsCalculator1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Esc on an already cleared calculator is consumed here; any other key goes on
        // to the calculator.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            EsCalculator1->engine().lastButton() == ccClear) {
            close();
            return true;
        }
    } else if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous()) {
        close();
    }
    // The base returns false, so every event reaches its target unless consumed above.
    return QWidget::eventFilter(watched, event);
}

void TFormCalc::showEvent(QShowEvent* event)
{
    // Centred only on the first show under each owner; setOpener resets m_placed.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        // The owner's top-level frame is the reference, so the calculator centres on the whole
        // window even when the opener is a child widget.
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
    // A spontaneous show, such as restoring from minimized, keeps the value on display.
    if (!event->spontaneous())
        FormShow();
}

void TFormCalc::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

void ShowCalculator(QWidget* owner)
{
    // A modal window blocks every window but its own children.
    QWidget* opener = QApplication::activeModalWidget();
    if (!opener)
        opener = owner;
    // Reuses the open window, moving it to the new opener when that differs.
    if (!FormCalc)
        FormCalc = new TFormCalc(opener);
    else
        FormCalc->setOpener(opener);
    // show alone would leave a hidden or covered window behind others; raise and activateWindow
    // bring it to the front with the focus.
    FormCalc->show();
    FormCalc->raise();
    FormCalc->activateWindow();
}
