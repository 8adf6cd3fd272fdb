// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DateEdit.h"

#include "ui/Guard.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace nalvor::ui {

namespace {

// One reader shared by every DateEdit, made on first use.
DateEdit::TypedTextReader& typedTextReader()
{
    static DateEdit::TypedTextReader reader;
    return reader;
}

// The arrow a combo box shows, drawn by the current style.
QIcon dropDownArrow(const QWidget* widget)
{
    // Drawn once into a 16x16 transparent pixmap by this widget's style.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(widget);
    option.rect = QRect(3, 4, 10, 8);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, widget);
    return QIcon(pixmap);
}

} // namespace

DateEdit::TypedTextReader DateEdit::setTypedTextReader(TypedTextReader reader)
{
    // Returns the previous reader so a caller can put it back.
    return std::exchange(typedTextReader(), std::move(reader));
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // The trailing action is the calendar button; taking the focus first lets the later focus
    // changes follow the same rules as for a click.
    m_dropDown = addAction(dropDownArrow(this), QLineEdit::TrailingPosition);
    m_dropDown->setToolTip(QStringLiteral("Calendar"));
    connect(m_dropDown, &QAction::triggered, this, [this] {
        setFocus(Qt::MouseFocusReason); // as a click into the edit would
        showCalendar();
    });
}

QString DateEdit::shownText() const
{
    return m_date.isValid() ? m_date.toString(m_displayFormat) : QString();
}

void DateEdit::setDate(const QDate& date)
{
    // Any invalid date is held as a null QDate. The text is always rewritten, discarding typed
    // text, but the signal fires only on a real change.
    const QDate held = date.isValid() ? date : QDate();
    const bool changed = held != m_date;
    m_date = held;
    setText(shownText());
    if (changed)
        Q_EMIT dateChanged(m_date);
}

void DateEdit::setDisplayFormat(const QString& qtPattern)
{
    // Text the user typed is kept through a format change; only the formatted date is redrawn.
    const bool typed = hasTypedText();
    m_displayFormat = qtPattern;
    if (!typed)
        setText(shownText());
}

bool DateEdit::hasTypedText() const
{
    return text() != shownText();
}

void DateEdit::commitTypedText()
{
    if (m_committing || !hasTypedText())
        return;
    // The reader may show a message, which takes the focus from this edit: that is no second end of
    // the editing.
    const QScopedValueRollback<bool> committing(m_committing, true);
    const QString typed = text();
    // An empty text with m_noDateAllowed clears the date without calling the reader.
    if (m_noDateAllowed && typed.trimmed().isEmpty()) {
        setDate(QDate());
        return;
    }
    if (!typedTextReader())
        throw std::logic_error("no reader for typed dates is installed");
    // If the reader throws, the guard puts back the text of the held date unless m_refusedTextKept
    // asks to leave the refused text; on success it is dismissed.
    auto showOldDate = qScopeGuard([this] {
        if (!m_refusedTextKept)
            setText(shownText());
    });
    typedTextReader()(*this, typed);
    showOldDate.dismiss();
}

QCalendarWidget* DateEdit::calendarWidget()
{
    if (m_calendar)
        return m_calendar;
    // The popup is made once, on first use, as a child of this edit and is reused after that.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    layout->addWidget(m_calendar);
    // Clicked and activated both pick, so the mouse and the keyboard close the calendar the same
    // way.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pickDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pickDate);
    return m_calendar;
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget* calendar = calendarWidget();
    // Without a date the calendar stays on the page it shows, which its owner may have chosen.
    if (m_date.isValid()) {
        calendar->setSelectedDate(m_date);
        calendar->setCurrentPage(m_date.year(), m_date.month());
    }
    m_popup->adjustSize();
    QPoint at = mapToGlobal(rect().bottomLeft());
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // A popup that would pass the screen's bottom opens above the edit instead.
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(rect().topLeft()).y() - m_popup->height());
        // std::max keeps the upper bound at or above the lower one when the popup is wider than
        // the screen, as std::clamp needs.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // PopupFocusReason makes focusOutEvent skip the commit of typed text.
    calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::pickDate(const QDate& date)
{
    // Hidden first and the focus given back with the popup reason, so no commit runs; setDate then
    // replaces any typed text.
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
    setDate(date);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A calendar opening or another window coming to the front is no end of the editing.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        runGuarded(this, [this] { commitTypedText(); });
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!runGuarded(this, [this] { commitTypedText(); }))
            return; // a refused text stops the key here, before a default button sees it
    } else if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        // Alt+Down opens the calendar and is not passed on to QLineEdit.
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::changeEvent(QEvent* event)
{
    // The calendar button follows the edit: disabled while the edit is read-only or disabled.
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::EnabledChange)
        m_dropDown->setEnabled(isEnabled() && !isReadOnly());
    QLineEdit::changeEvent(event);
}

} // namespace nalvor::ui
