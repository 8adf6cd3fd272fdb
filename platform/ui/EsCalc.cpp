// SPDX-License-Identifier: GPL-3.0-or-later
#include "EsCalc.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>
#include <vector>

using nalvor::ui::CalcEngine;

namespace {

// Pairs a button kind with the fixed caption drawn on it and given to screen readers.
struct ButtonInfo
{
    TEsCalculatorButton button;
    const char* caption;
};

// ccDecimal has no entry: buttonCaption gives it the separator in force instead.
constexpr ButtonInfo kCaptions[] = {
    {ccBack, "Back"}, {ccClearEntry, "CE"}, {ccClear, "C"},     {ccAdd, "+"},        {ccSub, "-"},
    {ccMul, "*"},     {ccDiv, "/"},         {cc0, "0"},         {cc1, "1"},          {cc2, "2"},
    {cc3, "3"},       {cc4, "4"},           {cc5, "5"},         {cc6, "6"},          {cc7, "7"},
    {cc8, "8"},       {cc9, "9"},           {ccEqual, "="},     {ccInvert, "1/x"},   {ccChangeSign, "+/-"},
    {ccPercent, "%"}, {ccSqrt, "Sqrt"},     {ccMemClear, "MC"}, {ccMemRecall, "MR"}, {ccMemStore, "MS"},
    {ccMemAdd, "M+"}, {ccMemSub, "M-"},
};

// The four rows under Back, CE and C.
constexpr TEsCalculatorButton kGrid[4][5] = {
    {cc7, cc8, cc9, ccDiv, ccSqrt},
    {cc4, cc5, cc6, ccMul, ccPercent},
    {cc1, cc2, cc3, ccSub, ccInvert},
    {cc0, ccChangeSign, ccDecimal, ccAdd, ccEqual},
};

// The memory buttons from top to bottom, one for each of the five button rows.
constexpr TEsCalculatorButton kMemoryColumn[] = {ccMemClear, ccMemRecall, ccMemStore, ccMemAdd, ccMemSub};

// MC and MR only act on a stored value, so they take no click and are greyed while the memory is
// zero.
bool isMemoryReader(TEsCalculatorButton button)
{
    return button == ccMemClear || button == ccMemRecall;
}

// ---- the buttons on the accessibility bus ----------------------------------------------------------
//
// The control draws its buttons, so a screen reader finds none unless the control tells it of them:
// each button is a child of the control's interface, a button named by its caption that the tool
// presses as a click does. The press follows from the event loop, so the tool's call returns at once.

class CalcKeyAccess : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Holds the control through a QPointer, which turns null when the control is destroyed; every
    // member checks it, so a screen reader holding this interface then sees an invalid, empty
    // button.
    CalcKeyAccess(TEsCalculator* calc, TEsCalculatorButton button) : m_calc(calc), m_button(button) {}

    bool isValid() const override { return m_calc; }
    // The buttons are painted, so no QObject stands behind one.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_calc ? m_calc->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The control's own interface, so a tool walks from a button up to the calculator.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_calc); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && m_calc ? m_calc->buttonCaption(m_button) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // buttonRect is in the control's coordinates; accessibility tools expect screen coordinates,
    // hence the mapping.
    QRect rect() const override
    {
        if (!m_calc)
            return {};
        const QRect local = m_calc->buttonRect(m_button);
        return QRect(m_calc->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    // A button with an empty rect, such as a hidden memory button, or a hidden control reads as
    // invisible; pressed mirrors the button the control draws pressed.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_calc || !m_calc->isVisible() || m_calc->buttonRect(m_button).isEmpty())
            s.invisible = true;
        s.disabled = !pressable();
        s.pressed = m_calc && m_calc->pressedButton() == m_button;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // A button that cannot be pressed, such as MR with zero memory, offers no action at all.
    QStringList actionNames() const override
    {
        return pressable() ? QStringList{pressAction()} : QStringList{};
    }
    // The press runs from the event loop with the control as context, so Qt drops it if the
    // control is gone before the timer fires; pressAsClicked checks again then, since the button
    // may have become unpressable meanwhile.
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !pressable())
            return;
        QTimer::singleShot(0, m_calc,
                           [calc = m_calc.data(), button = m_button] { calc->pressAsClicked(button); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool pressable() const { return m_calc && m_calc->isEnabled() && m_calc->takesClickOn(m_button); }

    QPointer<TEsCalculator> m_calc;
    TEsCalculatorButton m_button;
};

// The control's own interface: a grouping whose children are the display panel and one interface
// per painted button.
class CalcAccess : public QAccessibleWidget
{
public:
    // Registration hands each button interface to Qt's accessibility cache, which owns it from
    // then on; the ids kept here are how the destructor removes them.
    explicit CalcAccess(TEsCalculator* calc) : QAccessibleWidget(calc, QAccessible::Grouping)
    {
        for (int b = ccBack; b <= ccMemSub; ++b)
            m_keys.push_back(QAccessible::registerAccessibleInterface(
                new CalcKeyAccess(calc, static_cast<TEsCalculatorButton>(b))));
    }
    ~CalcAccess() override
    {
        for (const QAccessible::Id id : m_keys)
            QAccessible::deleteAccessibleInterface(id);
    }
    // A copy would delete the same registered ids twice.
    CalcAccess(const CalcAccess&) = delete;
    CalcAccess& operator=(const CalcAccess&) = delete;

    // The display first, then the buttons in the order of their kinds.
    int childCount() const override { return 1 + int(m_keys.size()); }
    // Index 0 is the display; index 1 is m_keys[0], the ccBack button, and so on in the order of
    // the enum. Any other index gives null.
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(calc()->displayPanel());
        return index > 0 && index <= int(m_keys.size())
                   ? QAccessible::accessibleInterface(m_keys[size_t(index - 1)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The panel's interface is one Qt makes for the widget, so it is matched by the object
        // behind it; button interfaces are matched by pointer.
        if (child && child->object() == calc()->displayPanel())
            return 0;
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (QAccessible::accessibleInterface(m_keys[i]) == child)
                return int(i) + 1;
        return -1;
    }
    // x and y are screen coordinates, matching what rect() returns. Invisible children are
    // skipped, so hidden memory buttons are never hit.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i);
                c && !c->state().invisible && c->rect().contains(QPoint(x, y)))
                return c;
        return nullptr;
    }

private:
    TEsCalculator* calc() const { return static_cast<TEsCalculator*>(object()); }

    std::vector<QAccessible::Id> m_keys;
};

// Qt asks each installed factory by class name; a null result for other classes lets the remaining
// factories answer.
QAccessibleInterface* calculatorAccess(const QString& className, QObject* object)
{
    if (className == QLatin1String("TEsCalculator"))
        return new CalcAccess(static_cast<TEsCalculator*>(object));
    return nullptr;
}

} // namespace

// The panel takes no focus and no text interaction, so keys and clicks stay with the calculator;
// autoFillBackground makes it paint the Window colour that applyDisplayColors sets.
TEsCalcPanel::TEsCalcPanel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("TEsCalcPanel"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

// Colours follow the order of the struct's fields: disabled memory, display, display text, edit,
// function, memory, number, operator.
TEsCalcColors TEsCalcColors::forScheme(TEsCalcColorScheme scheme)
{
    switch (scheme) {
    case csDark:
        return {
            Qt::darkGray, Qt::black, QColor(0x00, 0xFF, 0x00), Qt::yellow, QColor(0x80, 0xC0, 0xFF), Qt::red,
            Qt::white,    Qt::yellow};
    case csOcean:
        return {
            Qt::gray,     QColor(0xE0, 0xF0, 0xFF), Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan, Qt::darkRed,
            Qt::darkBlue, Qt::darkMagenta};
    case csPlain:
        return {Qt::gray, Qt::white, Qt::black, Qt::black, Qt::black, Qt::black, Qt::black, Qt::black};
    // csCustom has no set of its own; setColorScheme keeps the current colours for it, and
    // csWindows takes the palette-based set below.
    case csCustom:
    case csWindows:
        break;
    }
    // The display uses the application's Base and Text colours as they stand when this is called.
    const QPalette palette = QApplication::palette();
    return {Qt::gray,
            palette.color(QPalette::Base),
            palette.color(QPalette::Text),
            QColor(0x80, 0, 0),
            QColor(0, 0, 0x80),
            Qt::red,
            Qt::blue,
            Qt::red};
}

TEsCalculator::TEsCalculator(QWidget* parent) : QWidget(parent), m_colors(TEsCalcColors::forScheme(csWindows))
{
    setObjectName(QStringLiteral("TEsCalculator"));
    setFocusPolicy(Qt::StrongFocus);
    // The function-local static runs the installation once per program, on the first calculator
    // made, however many follow.
    static const bool accessible = [] {
        QAccessible::installFactory(calculatorAccess);
        return true;
    }();
    Q_UNUSED(accessible);
    m_panel = new TEsCalcPanel(this);
    m_panel->setText(QStringLiteral("0 "));
    applyDisplayColors();
    // Laid out at the construction size; resize, show and font changes lay it out again.
    layoutButtons();
}

void TEsCalculator::setSeparatorSource(std::function<QChar()> source)
{
    m_separatorSource = std::move(source);
    // A new source changes the decimal button's caption, which only layoutButtons reads.
    layoutButtons();
}

// Marking the scheme csCustom keeps colorScheme from naming a scheme whose colours no longer
// apply.
void TEsCalculator::setColors(const TEsCalcColors& colors)
{
    m_colors = colors;
    m_scheme = csCustom;
    applyDisplayColors();
    update();
}

void TEsCalculator::setColorScheme(TEsCalcColorScheme scheme)
{
    m_scheme = scheme;
    if (scheme != csCustom)
        m_colors = TEsCalcColors::forScheme(scheme);
    applyDisplayColors();
    update();
}

void TEsCalculator::setShowMemoryButtons(bool show)
{
    // Layout gives hidden memory buttons empty rects, which takes them out of painting, hit tests
    // and the accessible tree.
    m_showMemoryButtons = show;
    layoutButtons();
    update();
}

void TEsCalculator::applyDisplayColors()
{
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, m_colors.Display);
    palette.setColor(QPalette::WindowText, m_colors.DisplayText);
    m_panel->setPalette(palette);
}

// Example at the size hint 244×163, memory shown, font 16 px high: margin 6, gap 5, display 26
// high; buttons are (244−12−25−10)/6 = 32 wide and (163−37−6−20)/5 = 20 high; the grid starts at x
// 53, and Back, CE and C are each (180−10)/3 = 56 wide.
void TEsCalculator::layoutButtons()
{
    m_decimalCaption = m_separatorSource ? m_separatorSource() : QChar(u'.');
    // Clearing first leaves every button not placed in this pass, such as the hidden memory
    // column, with an empty rect.
    m_rects.fill(QRect());
    const bool wide = width() > 200;
    const int margin = wide ? 6 : 3;
    const int gap = wide ? 5 : 3;
    const int displayHeight = fontMetrics().height() + 10;
    m_panel->setGeometry(margin, margin, width() - 2 * margin, displayHeight);

    const int memoryColumns = m_showMemoryButtons ? 1 : 0;
    const int columns = 5 + memoryColumns;
    // The memory column stands a little apart from the rest.
    const int memoryGap = memoryColumns ? 2 * gap : 0;
    // At least one pixel, so on a tiny control no shown button gets an empty rect and passes for
    // hidden.
    const int buttonWidth = std::max(1, (width() - 2 * margin - (columns - 1) * gap - memoryGap) / columns);
    const int top = margin + displayHeight + gap;
    // Five rows: the edit row plus the four grid rows, with four gaps between them.
    const int buttonHeight = std::max(1, (height() - top - margin - 4 * gap) / 5);
    auto rowTop = [&](int row) { return top + row * (buttonHeight + gap); };

    if (m_showMemoryButtons) {
        for (int row = 0; row < 5; ++row)
            m_rects[kMemoryColumn[row]] = QRect(margin, rowTop(row), buttonWidth, buttonHeight);
    }
    // The grid starts past the memory column and its wider gap, or at the margin when that column
    // is hidden.
    const int left = margin + memoryColumns * (buttonWidth + gap + memoryGap);
    const int gridWidth = 5 * buttonWidth + 4 * gap;
    const int editWidth = (gridWidth - 2 * gap) / 3;
    const TEsCalculatorButton editRow[] = {ccBack, ccClearEntry, ccClear};
    for (int i = 0; i < 3; ++i)
        m_rects[editRow[i]] = QRect(left + i * (editWidth + gap), rowTop(0), editWidth, buttonHeight);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column)
            m_rects[kGrid[row][column]] =
                QRect(left + column * (buttonWidth + gap), rowTop(row + 1), buttonWidth, buttonHeight);
    }
}

QRect TEsCalculator::buttonRect(TEsCalculatorButton button) const
{
    // Kinds outside ccBack..ccMemSub, ccNone among them, give an empty rect instead of indexing
    // past the array.
    return button > ccNone && button <= ccMemSub ? m_rects[button] : QRect();
}

QString TEsCalculator::buttonCaption(TEsCalculatorButton button) const
{
    if (button == ccDecimal)
        return QString(m_decimalCaption);
    for (const ButtonInfo& info : kCaptions) {
        if (info.button == button)
            return QString::fromLatin1(info.caption);
    }
    return {};
}

QColor TEsCalculator::captionColor(TEsCalculatorButton button) const
{
    switch (button) {
    case ccBack:
    case ccClearEntry:
    case ccClear:
        return m_colors.EditButtons;
    case ccAdd:
    case ccSub:
    case ccMul:
    case ccDiv:
    case ccEqual:
        return m_colors.OperatorButtons;
    case ccInvert:
    case ccChangeSign:
    case ccPercent:
    case ccSqrt:
        return m_colors.FunctionButtons;
    case ccMemStore:
    case ccMemAdd:
    case ccMemSub:
        return m_colors.MemoryButtons;
    case ccMemClear:
    case ccMemRecall:
        // Greying follows the same rule as takesClickOn, so a greyed MC or MR never takes a click.
        return memoryHoldsValue() ? m_colors.MemoryButtons : m_colors.DisabledMemoryButtons;
    default:
        // Digits and the decimal button.
        return m_colors.NumberButtons;
    }
}

TEsCalculatorButton TEsCalculator::buttonAt(const QPoint& pos) const
{
    // Empty rects contain no point, so a hidden button is never found.
    for (int b = ccBack; b <= ccMemSub; ++b) {
        if (m_rects[b].contains(pos))
            return static_cast<TEsCalculatorButton>(b);
    }
    return ccNone;
}

void TEsCalculator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont captionFont = font();
    captionFont.setBold(true);
    painter.setFont(captionFont);
    for (int b = ccBack; b <= ccMemSub; ++b) {
        const auto button = static_cast<TEsCalculatorButton>(b);
        const QRect rect = m_rects[b];
        // Hidden buttons are not drawn.
        if (rect.isEmpty())
            continue;
        const bool down = button == m_pressed;
        const QColor face = palette().color(QPalette::Button);
        painter.setPen(palette().color(down ? QPalette::Dark : QPalette::Mid));
        painter.setBrush(down ? face.darker(115) : face);
        // The half-pixel inset puts the one-pixel antialiased outline on pixel centres inside the
        // button's rect.
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setPen(captionColor(button));
        painter.drawText(down ? rect.translated(1, 1) : rect, Qt::AlignCenter, buttonCaption(button));
    }
    // The focus frame goes on '=', the button Return and Enter press.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = m_rects[ccEqual].adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TEsCalculator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TEsCalculator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The display height depends on the font's height, so the whole layout moves with the font.
    if (event->type() == QEvent::FontChange)
        layoutButtons();
}

void TEsCalculator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The separator may have changed while the control was hidden; layout reads it again.
    layoutButtons();
}

void TEsCalculator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so the focus frame on '=' appears or goes.
    update();
}

void TEsCalculator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Only MC and MR change colour when the memory turns zero or non-zero, so only their area is
// repainted.
void TEsCalculator::showOutcome(CalcEngine::Outcome outcome)
{
    m_panel->setText(m_engine.display());
    if (outcome.beep)
        QApplication::beep();
    if (outcome.memoryToggled)
        update(m_rects[ccMemClear].united(m_rects[ccMemRecall]));
}

void TEsCalculator::PressCalcButton(TEsCalculatorButton button)
{
    // A control without its window yet has nothing to show a press on.
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    // A mouse press already marks its button; a key or tool press marks the button here instead.
    if (m_pressed == ccNone) {
        m_pressed = button;
        update(buttonRect(button));
    }
    // The separator is read at every press, so a change in the program applies to the next key.
    m_engine.setSeparator(m_separatorSource ? m_separatorSource() : QChar(u'.'));
    showOutcome(m_engine.PressCalcButton(button));
    // The mark stays only while the left mouse button is still held from a mouse press; any other
    // press clears it at once.
    if (!(m_mouseHeld && (QApplication::mouseButtons() & Qt::LeftButton))) {
        update(buttonRect(m_pressed));
        m_pressed = ccNone;
    }
    // Emitted after the engine has acted and the display shows the result.
    Q_EMIT OnButtonPressed(button);
}

QString TEsCalculator::text() const
{
    return m_panel->text();
}

void TEsCalculator::setText(const QString& text)
{
    m_engine.setSeparator(m_separatorSource ? m_separatorSource() : QChar(u'.'));
    showOutcome(m_engine.setText(text));
}

void TEsCalculator::CopyCalcDisplay() const
{
    QApplication::clipboard()->setText(text());
}

void TEsCalculator::PasteCalcValue()
{
    m_engine.setSeparator(m_separatorSource ? m_separatorSource() : QChar(u'.'));
    // The clipboard text is read with the separator in force, as the keys are.
    showOutcome(m_engine.PasteCalcValue(QApplication::clipboard()->text()));
}

bool TEsCalculator::takesClickOn(TEsCalculatorButton button) const
{
    return !buttonRect(button).isEmpty() && !(isMemoryReader(button) && !memoryHoldsValue());
}

void TEsCalculator::pressAsClicked(TEsCalculatorButton button)
{
    // Checked again because a tool's press arrives later through the event loop, when the control
    // may be disabled or the memory emptied.
    if (isEnabled() && takesClickOn(button))
        PressCalcButton(button);
}

// A press only marks the button; it takes effect on release, as a push button does, and right or
// middle clicks go to the base class.
void TEsCalculator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const TEsCalculatorButton button = buttonAt(event->position().toPoint());
    if (button == ccNone || !takesClickOn(button))
        return;
    m_mouseHeld = true;
    m_pressed = button;
    update(buttonRect(button));
}

void TEsCalculator::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_mouseHeld)
        return QWidget::mouseReleaseEvent(event);
    m_mouseHeld = false;
    const TEsCalculatorButton held = m_pressed;
    update(buttonRect(held));
    m_pressed = ccNone;
    // Releasing away from the held button cancels it. m_pressed is already ccNone here, so
    // PressCalcButton marks the button again and, with the mouse no longer held, clears it.
    if (held != ccNone && buttonAt(event->position().toPoint()) == held)
        PressCalcButton(held);
}

void TEsCalculator::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is dropped so keypad keys act like their main-keyboard twins.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            CopyCalcDisplay();
            return;
        case Qt::Key_V:
            PasteCalcValue();
            return;
        case Qt::Key_L:
            PressCalcButton(ccMemClear);
            return;
        case Qt::Key_R:
            PressCalcButton(ccMemRecall);
            return;
        case Qt::Key_P:
            PressCalcButton(ccMemAdd);
            return;
        case Qt::Key_S:
            PressCalcButton(ccMemSub);
            return;
        case Qt::Key_M:
            PressCalcButton(ccMemStore);
            return;
        default:
            // Other Ctrl combinations go to the base class rather than being read as typed
            // characters below.
            return QWidget::keyPressEvent(event);
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PressCalcButton(ccEqual);
        return;
    case Qt::Key_Delete:
        // With a modifier held, Delete and F9 are still taken and do nothing.
        if (modifiers == Qt::NoModifier)
            PressCalcButton(ccClearEntry);
        return;
    case Qt::Key_F9:
        if (modifiers == Qt::NoModifier)
            PressCalcButton(ccChangeSign);
        return;
    case Qt::Key_Backspace:
        PressCalcButton(ccBack);
        return;
    case Qt::Key_Escape:
        PressCalcButton(ccClear);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // The separator is set before the lookup, so the separator key in force maps to the decimal
    // button.
    m_engine.setSeparator(m_separatorSource ? m_separatorSource() : QChar(u'.'));
    if (typed.size() == 1) {
        if (const auto button = m_engine.buttonForKey(typed.front())) {
            PressCalcButton(*button);
            return;
        }
    }
    // Keys the engine does not map go to the base class, so they can reach the parent widget.
    QWidget::keyPressEvent(event);
}
