// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The calculator control: a display on top and the 28 buttons, which the control draws itself (no
// child widget per button; its accessible interface shows each as a button), over the arithmetic of
// CalcEngine. The decimal separator comes from the
// program through a source function, read at every press, so the control works in hours and minutes
// exactly while the program's separator is ':'.

#include "CalcEngine.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <array>
#include <functional>

class TEsCalcPanel : public QLabel
{
    Q_OBJECT

public:
    explicit TEsCalcPanel(QWidget* parent = nullptr);
};

enum TEsCalcColorScheme
{
    csCustom,
    csWindows,
    csDark,
    csOcean,
    csPlain
};

struct TEsCalcColors
{
    QColor DisabledMemoryButtons;
    QColor Display;
    QColor DisplayText;
    QColor EditButtons;
    QColor FunctionButtons;
    QColor MemoryButtons;
    QColor NumberButtons;
    QColor OperatorButtons;

    static TEsCalcColors forScheme(TEsCalcColorScheme scheme);
};

class TEsCalculator : public QWidget
{
    Q_OBJECT

public:
    explicit TEsCalculator(QWidget* parent = nullptr);

    // Where the control reads the decimal separator in force; '.' until one is set.
    void setSeparatorSource(std::function<QChar()> source);

    // What a click on a button or its key does.
    void PressCalcButton(TEsCalculatorButton button);
    // Whether a click on button presses it: it is shown, and MC and MR only while the memory holds a
    // value. A press of an assistive tool clicks as the mouse does.
    bool takesClickOn(TEsCalculatorButton button) const;
    void pressAsClicked(TEsCalculatorButton button);
    // The display text; setting it clears the calculator and feeds each character as a key.
    QString text() const;
    void setText(const QString& text);
    void CopyCalcDisplay() const;
    void PasteCalcValue();

    const TEsCalcColors& colors() const { return m_colors; }
    void setColors(const TEsCalcColors& colors); // makes the scheme csCustom
    TEsCalcColorScheme colorScheme() const { return m_scheme; }
    void setColorScheme(TEsCalcColorScheme scheme);
    bool ShowMemoryButtons() const { return m_showMemoryButtons; }
    void setShowMemoryButtons(bool show);

    // Where a button is drawn; empty for a button not shown.
    QRect buttonRect(TEsCalculatorButton button) const;
    QString buttonCaption(TEsCalculatorButton button) const;
    // The colour a button's caption is drawn in.
    QColor captionColor(TEsCalculatorButton button) const;
    TEsCalculatorButton pressedButton() const { return m_pressed; }
    TEsCalcPanel* displayPanel() const { return m_panel; }
    const nalvor::ui::CalcEngine& engine() const { return m_engine; }

    QSize sizeHint() const override { return {244, 163}; }
    // Lays the buttons out again; the separator button takes the separator in force.
    void layoutButtons();

Q_SIGNALS:
    void OnButtonPressed(TEsCalculatorButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyDisplayColors();
    void showOutcome(nalvor::ui::CalcEngine::Outcome outcome);
    TEsCalculatorButton buttonAt(const QPoint& pos) const;
    bool memoryHoldsValue() const { return m_engine.memory() != 0; }

    nalvor::ui::CalcEngine m_engine;
    std::function<QChar()> m_separatorSource;
    TEsCalcPanel* m_panel = nullptr;
    TEsCalcColors m_colors;
    TEsCalcColorScheme m_scheme = csWindows;
    bool m_showMemoryButtons = true;
    std::array<QRect, ccMemSub + 1> m_rects{};
    QChar m_decimalCaption = u'.';
    TEsCalculatorButton m_pressed = ccNone;
    bool m_mouseHeld = false;
};
