// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalcEngine.h"

#include <cmath>
#include <limits>

namespace nalvor::ui {

namespace {

// An arithmetic or conversion error of one press; never leaves the engine.
struct CalcError
{
};

// Turns an infinite or NaN result into a CalcError; every throw is caught inside PressCalcButton,
// EvaluatePending or show, which all end in fail().
long double checked(long double value)
{
    if (!std::isfinite(value))
        throw CalcError{};
    return value;
}

bool isDigitButton(TEsCalculatorButton button)
{
    return button >= cc0 && button <= cc9;
}

} // namespace

CalcEngine::CalcEngine() = default;

void CalcEngine::fail()
{
    // m_error stays set until C clears it and refuses every other press meanwhile; m_failed only
    // marks this press so that it beeps.
    m_display = QStringLiteral("****** ");
    m_error = true;
    m_failed = true;
}

// Formatting can throw when a value is too large for whole minutes, so a result that cannot be
// shown also puts the engine into error.
void CalcEngine::show(long double value)
{
    try {
        m_display = FormatCalcDisplay(value);
    } catch (const CalcError&) {
        fail();
    }
}

// Shows the entry as typed rather than reformatted, so a trailing separator or trailing zeros
// ("1.50") stay visible while typing.
void CalcEngine::showEntry()
{
    m_display = (m_entryNegative ? QStringLiteral("-") : QString()) + m_entry + QLatin1Char(' ');
}

QString CalcEngine::FormatCalcDisplay(long double value) const
{
    checked(value);
    if (hoursAndMinutes()) {
        // The bound keeps both the cast to qint64 and the negation of the minutes from
        // overflowing.
        if (std::fabs(value) >= static_cast<long double>(std::numeric_limits<qint64>::max() / 2))
            throw CalcError{};
        const auto minutes = static_cast<qint64>(value); // truncated toward zero
        // Negative zero keeps its minus, so +/- on an empty entry shows "-0:00"; -0.5 truncates to
        // 0 minutes and shows "0:00".
        const bool negative = minutes < 0 || (value == 0 && std::signbit(value));
        const qint64 magnitude = minutes < 0 ? -minutes : minutes;
        // With -135: magnitude 135, 135 / 60 = 2 and 135 % 60 = 15 padded to two digits, giving
        // "-2:15".
        return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 60) +
               QLatin1Char(':') + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    }
    // Goes through double, so a long double is shown with at most 15 significant digits.
    QString text = QString::number(static_cast<double>(value), 'g', 15);
    text.replace(u'.', m_separator);
    return text + QLatin1Char(' ');
}

long double CalcEngine::HMToMinutes(long double typed)
{
    const bool negative = typed < 0;
    // Writing the number with two decimals rounds it, which is why a third typed digit changes the
    // minutes; e.g. 2.5 writes "2.50", so 2 * 60 + 50 = 170.
    const QString written = QString::number(static_cast<double>(std::fabs(typed)), 'f', 2);
    const qsizetype point = written.indexOf(u'.');
    const long double hours = written.left(point).toDouble();
    const long double minutes = written.mid(point + 1).toInt();
    const long double result = hours * 60 + minutes;
    return negative ? -result : result;
}

void CalcEngine::convertTypedOperand()
{
    // Runs at most once per typed number, because m_operandTyped is cleared after it; a factor of
    // * or / stays as typed.
    if (!m_operandTyped || !hoursAndMinutes() || operandIsFactor())
        return;
    m_operand = HMToMinutes(m_operand);
    m_operandTyped = false;
}

void CalcEngine::readEntry()
{
    QString text = m_entry;
    text.replace(m_separator, u'.');
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool ok = false;
    const long double value = text.toDouble(&ok);
    if (!ok)
        throw CalcError{};
    m_operand = m_entryNegative ? -value : value;
    m_operandTyped = true;
}

// Memory survives C. m_newNumber makes the next digit replace the "0" instead of appending to it.
void CalcEngine::clear()
{
    m_total = 0;
    m_operand = 0;
    m_operandTyped = false;
    m_pending = ccEqual;
    m_entry = QStringLiteral("0");
    m_entryNegative = false;
    m_error = false;
    show(0);
    m_newNumber = true;
}

// While in error this does nothing, so a failed evaluation is not repeated by the next operator.
void CalcEngine::EvaluatePending()
{
    if (m_error)
        return;
    try {
        convertTypedOperand();
        switch (m_pending) {
        case ccAdd:
            m_total = checked(m_total + m_operand);
            break;
        case ccSub:
            m_total = checked(m_total - m_operand);
            break;
        case ccMul:
            m_total = checked(m_total * m_operand);
            break;
        case ccDiv:
            if (m_operand == 0)
                throw CalcError{};
            m_total = checked(m_total / m_operand);
            break;
        default:
            // With = pending, the operand simply becomes the total; this is how the first number
            // of a calculation enters m_total.
            m_total = m_operand;
            break;
        }
        show(m_total);
        m_entry = QStringLiteral("0");
        m_entryNegative = false;
        // Zeroing the operand means a second operator in a row adds or multiplies by 0: 5 + +
        // leaves 5.
        m_operand = 0;
        m_operandTyped = false;
    } catch (const CalcError&) {
        fail();
    }
}

CalcEngine::Outcome CalcEngine::PressCalcButton(TEsCalculatorButton button)
{
    Outcome outcome;
    // The zero state before the press is kept so memoryToggled can report a change of MC/MR
    // availability.
    const bool memoryWasZero = m_memory == 0;
    m_failed = false;
    // C runs before the error check, so it is the one press that leaves the error state.
    if (button == ccClear)
        clear();
    if (m_error) {
        outcome.beep = true;
        return outcome;
    }
    try {
        switch (button) {
        case ccInvert:
        case ccSqrt:
        case ccPercent:
        case ccMemStore:
        case ccMemAdd:
        case ccMemSub:
            // These keys use the operand as a time, so a typed hours-and-minutes number becomes
            // minutes before they act on it.
            convertTypedOperand();
            break;
        default:
            break;
        }

        if (isDigitButton(button)) {
            // A digit right after = starts a new calculation rather than extending the result.
            if (m_lastButton == ccEqual)
                clear();
            if (m_newNumber)
                m_entry.clear();
            if (m_entry == QLatin1String("0"))
                m_entry.clear();
            // The entry takes the operand's sign, so +/- pressed on 0 before any digit yields a
            // negative entry: +/- then 5 shows "-5".
            m_entryNegative = std::signbit(m_operand);
            m_entry += QChar(u'0' + (button - cc0));
            readEntry();
            // A value of 0 with no separator keeps one "0": pressing 0 repeatedly leaves "0 " and
            // still waits for a new number.
            if (m_operand == 0 && !m_entry.contains(m_separator)) {
                m_entry = QStringLiteral("0");
                show(0);
                m_newNumber = true;
            } else {
                showEntry();
                m_newNumber = false;
            }
        } else {
            switch (button) {
            case ccDecimal:
                // A separator at the start of a number begins "0."; a second separator in the same
                // number is ignored.
                if (m_newNumber || m_entry.isEmpty())
                    m_entry = QStringLiteral("0");
                if (!m_entry.contains(m_separator)) {
                    m_entryNegative = std::signbit(m_operand);
                    m_entry += m_separator;
                    readEntry();
                    showEntry();
                    m_newNumber = false;
                }
                break;
            case ccBack:
                // Back removes one character; on the last one the value returns to 0 and the next
                // digit starts afresh.
                if (m_entry.size() > 1) {
                    m_entry.chop(1);
                    m_entryNegative = std::signbit(m_operand);
                    readEntry();
                    showEntry();
                } else {
                    m_operand = 0;
                    m_operandTyped = false;
                    show(0);
                    m_newNumber = true;
                }
                break;
            case ccClearEntry:
                m_entry.clear();
                m_entryNegative = false;
                m_operand = 0;
                m_operandTyped = false;
                show(0);
                break;
            case ccAdd:
            case ccSub:
            case ccMul:
            case ccDiv:
                EvaluatePending();
                m_newNumber = true;
                m_error = false;
                m_pending = button;
                break;
            case ccEqual:
                EvaluatePending();
                // The result becomes the operand, so a function key or memory key after = works on
                // it.
                m_operand = m_total;
                m_operandTyped = false;
                m_newNumber = false;
                m_error = false;
                m_pending = ccEqual;
                break;
            case ccPercent:
                // With + or - the percentage is of the running total, otherwise a plain hundredth:
                // 200 + 10 % gives 220, 200 * 10 % gives 20.
                m_operand =
                    (m_pending == ccAdd || m_pending == ccSub) ? m_operand / 100 * m_total : m_operand / 100;
                m_operandTyped = false;
                EvaluatePending();
                m_operand = m_total;
                m_newNumber = true;
                m_error = false;
                m_pending = ccEqual;
                break;
            case ccInvert:
                m_entry.clear();
                if (m_operand == 0)
                    throw CalcError{};
                m_operand = checked(1 / m_operand);
                m_operandTyped = false;
                show(m_operand);
                break;
            case ccChangeSign:
                // A typed number keeps its digits and only flips its sign flag; a computed value
                // is reformatted.
                m_operand = -m_operand;
                if (m_operandTyped) {
                    m_entryNegative = std::signbit(m_operand);
                    showEntry();
                } else {
                    show(m_operand);
                }
                break;
            case ccSqrt:
                // Negative roots are refused; in hours-and-minutes format the root is taken of
                // minutes, converted above.
                if (m_operand < 0)
                    throw CalcError{};
                m_operand = std::sqrt(m_operand);
                m_operandTyped = false;
                show(m_operand);
                break;
            case ccMemStore:
                m_memory = m_operand;
                m_newNumber = true;
                break;
            case ccMemRecall:
                m_operand = m_memory;
                m_operandTyped = false;
                show(m_operand);
                m_newNumber = true;
                break;
            case ccMemClear:
                m_memory = 0;
                break;
            case ccMemAdd:
            case ccMemSub: {
                // An infinite sum clears the memory before the error, so M+ and M- never leave an
                // infinite memory.
                const long double sum = button == ccMemAdd ? m_memory + m_operand : m_memory - m_operand;
                if (!std::isfinite(sum)) {
                    m_memory = 0;
                    throw CalcError{};
                }
                m_memory = sum;
                m_newNumber = true;
                break;
            }
            default:
                break;
            }
        }
    } catch (const CalcError&) {
        fail();
    }
    // An error of the evaluation behind =, % or an operator shows its asterisks and beeps, but those
    // buttons have already left the error state.
    outcome.beep = m_failed;
    // True only when memory crosses zero: MS of 5 into an empty memory toggles, M+ 3 onto 5 does
    // not.
    outcome.memoryToggled = memoryWasZero != (m_memory == 0);
    // A press refused in the error state returns before this, so m_lastButton keeps the last
    // accepted button.
    m_lastButton = button;
    return outcome;
}

std::optional<TEsCalculatorButton> CalcEngine::buttonForKey(QChar key) const
{
    if (key >= u'0' && key <= u'9')
        return static_cast<TEsCalculatorButton>(cc0 + (key.unicode() - u'0'));
    // '.' is accepted beside the separator, so "1.30" typed in hours-and-minutes format reads as
    // 1:30.
    if (key == u'.' || key == m_separator)
        return ccDecimal;
    switch (key.unicode()) {
    case u'+':
        return ccAdd;
    case u'-':
        return ccSub;
    case u'*':
        return ccMul;
    case u'/':
        return ccDiv;
    case u'=':
        return ccEqual;
    case u'%':
        return ccPercent;
    case u'@':
        return ccSqrt;
    case u'r':
        return ccInvert;
    // ASCII backspace and escape, as a key event's text carries them.
    case 0x08:
        return ccBack;
    case 0x1B:
        return ccClear;
    default:
        return std::nullopt;
    }
}

CalcEngine::Outcome CalcEngine::setText(const QString& text)
{
    // Starts from C; a beep or memory change from any character is kept by OR-ing each press into
    // the result.
    Outcome outcome = PressCalcButton(ccClear);
    for (const QChar c : text) {
        if (const auto button = buttonForKey(c)) {
            const Outcome one = PressCalcButton(*button);
            outcome.beep = outcome.beep || one.beep;
            outcome.memoryToggled = outcome.memoryToggled || one.memoryToggled;
        }
    }
    return outcome;
}

CalcEngine::Outcome CalcEngine::PasteCalcValue(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString fed;
    for (const QChar c : text) {
        // '-' here is the subtract button: pasting "-5" leaves 0 - 5 pending with 5 on the
        // display.
        if (QStringLiteral("%*+-./0123456789=").contains(c) || c == m_separator)
            fed += c;
    }
    return setText(fed);
}

} // namespace nalvor::ui
