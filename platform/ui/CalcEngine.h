// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arithmetic of the flight hours calculator, without a widget: buttons go in, the display text
// comes out. The engine works in plain decimal numbers, or in hours and minutes while the decimal
// separator it is given is ':'. In that format every value it holds is whole minutes, and a number
// the pilot types (1:30 reads as 1.3) is converted to minutes once, where it is first used as a time:
// by the pending operation, a function key or a memory key. A computed value, a result or the
// memory is minutes already. The number after "*" or "/" is a factor, never a time: 1:30 * 2 is
// 3:00.
//
// The sign of the number being typed is kept apart from its digits, so "+/-" before or between the
// digits makes the whole entry negative and the display shows the minus.

#include <QChar>
#include <QString>

#include <optional>

// The calculator's buttons; ccNone stands for no button.
enum TEsCalculatorButton
{
    ccNone,
    ccBack,
    ccClearEntry,
    ccClear,
    ccAdd,
    ccSub,
    ccMul,
    ccDiv,
    cc0,
    cc1,
    cc2,
    cc3,
    cc4,
    cc5,
    cc6,
    cc7,
    cc8,
    cc9,
    ccDecimal,
    ccEqual,
    ccInvert,
    ccChangeSign,
    ccPercent,
    ccSqrt,
    ccMemClear,
    ccMemRecall,
    ccMemStore,
    ccMemAdd,
    ccMemSub
};

namespace nalvor::ui {

class CalcEngine
{
public:
    // What a press did beyond the display: a refused press (or an error) beeps; a memory that
    // turned from 0 to another value or back repaints MC and MR.
    struct Outcome
    {
        bool beep = false;
        bool memoryToggled = false;
    };

    CalcEngine();

    // ':' puts the engine into the hours-and-minutes format; any other character is the decimal
    // separator of the decimal format. Takes effect from the next press.
    void setSeparator(QChar separator) { m_separator = separator; }
    QChar separator() const { return m_separator; }
    bool hoursAndMinutes() const { return m_separator == u':'; }

    Outcome PressCalcButton(TEsCalculatorButton button);

    // The text the display shows: "0 " at the start, "****** " after an error.
    const QString& display() const { return m_display; }
    long double memory() const { return m_memory; }
    bool inError() const { return m_error; }
    TEsCalculatorButton lastButton() const { return m_lastButton; }

    // The button a typed character presses: digits, '.' and the separator, the four operators, '=',
    // '%', '@' (square root), 'r' (1/x), Backspace and Esc. Nothing for any other character.
    std::optional<TEsCalculatorButton> buttonForKey(QChar key) const;

    // Clears the calculator (as C) and feeds each character of text as a key press.
    Outcome setText(const QString& text);
    // Clipboard text into the calculator: nothing for empty text; otherwise cleared (as C), then each
    // of "%*+-./0123456789=" and the separator is fed as a key press and every other character is
    // ignored.
    Outcome PasteCalcValue(const QString& text);

    // A typed hours-and-minutes number (1:30 read as 1.3) in minutes: the number with exactly two
    // decimals, hours times 60 plus the two digits after the point, so 1:3 and 1:30 are 90, 1:75 is
    // 135 and 1:059 is 66. The sign applies to the whole: -1:30 is -90.
    static long double HMToMinutes(long double typed);
    // A value as the display shows it: hours-and-minutes "H:MM" of the whole minutes (-90 shows
    // -1:30), or "%g" with 15 significant digits, the separator and a blank.
    QString FormatCalcDisplay(long double value) const;

private:
    void clear();
    void EvaluatePending();
    void convertTypedOperand();
    bool operandIsFactor() const { return m_pending == ccMul || m_pending == ccDiv; }
    void readEntry(); // operand := the entry with its sign; throws when it is no number
    void showEntry();
    void show(long double value);
    void fail();

    QChar m_separator = u'.';
    long double m_total = 0;
    long double m_operand = 0;
    long double m_memory = 0;
    QString m_entry = QStringLiteral("0");
    bool m_entryNegative = false;
    bool m_operandTyped = false; // the operand is the typed entry, not yet converted to minutes
    TEsCalculatorButton m_pending = ccEqual;
    TEsCalculatorButton m_lastButton = ccNone;
    bool m_newNumber = false;
    bool m_error = false;
    bool m_failed = false; // this press met an error
    QString m_display = QStringLiteral("0 ");
};

} // namespace nalvor::ui
