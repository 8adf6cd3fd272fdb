// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one date entry of the program: a line edit that takes free text, with a drop-down button that
// opens a calendar.
//
// Nothing corrects the text while the pilot types it. When the pilot leaves the edit (focus moves
// on, or Return) the typed text goes to the program's typed-text reader, installed once for the whole
// program: it sets the date, or tells the pilot why the text is no date and throws, and the edit then
// shows its old date again (or keeps the refused text, where set so). Where "no date" is allowed, an emptied
// edit holds no date and shows blank. The date is shown in the edit's display format; a date picked from the
// calendar is taken as it is.
//
// When the pilot finished the editing, the reader's exception goes to the program's error reporter
// (ui/Guard.h) and never into Qt's event code; commitTypedText() called from code throws to that
// code.

#include <QDate>
#include <QLineEdit>
#include <QString>

#include <functional>

class QCalendarWidget;
class QFrame;

namespace nalvor::ui {

class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    // Reads the typed text: sets the edit's date, or throws to refuse the text.
    using TypedTextReader = std::function<void(DateEdit& edit, const QString& text)>;
    // Installs the reader of every date edit; returns the one it replaces.
    static TypedTextReader setTypedTextReader(TypedTextReader reader);

    explicit DateEdit(QWidget* parent = nullptr);

    QDate date() const { return m_date; } // invalid: no date
    // Shows the date in the display format (an invalid date: blank) and drops any typed text.
    void setDate(const QDate& date);

    // A Qt date pattern; yyyy-MM-dd until one is set.
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& qtPattern);

    // Whether emptying the edit stands for "no date"; otherwise empty text is read like any other.
    bool isNoDateAllowed() const { return m_noDateAllowed; }
    void setNoDateAllowed(bool allowed) { m_noDateAllowed = allowed; }

    // Whether a refused text stays in the edit for the pilot to correct, rather than the old date
    // coming back.
    void setRefusedTextKept(bool kept) { m_refusedTextKept = kept; }

    // Whether the text differs from the date as shown: the pilot typed something not yet read.
    bool hasTypedText() const;
    // Reads typed text through the reader; nothing to do when there is none.
    void commitTypedText();

    QCalendarWidget* calendarWidget();
    void showCalendar();

Q_SIGNALS:
    void dateChanged(const QDate& date);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString shownText() const;
    void pickDate(const QDate& date);

    QDate m_date;
    QString m_displayFormat = QStringLiteral("yyyy-MM-dd");
    bool m_noDateAllowed = false;
    bool m_refusedTextKept = false;
    bool m_committing = false;
    QAction* m_dropDown = nullptr;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace nalvor::ui
