// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Duration.h"

#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

// Helpers that the flight editor's files share.
namespace nalvor::flightEditor {

// The duration form of the settings: hours and minutes, or decimal hours.
DurationForm durationForm();
// A duration as an edit or the table shows it; a zero shows blank when blankZero.
QString durationText(const QVariant& value, bool blankZero);
// An emptied masked edit still holds the mask's separators: it is empty when no digit is left.
bool holdsNoDigit(const QString& text);
// A short right-aligned edit of a fixed width.
QLineEdit* smallEdit(QWidget* parent, const QString& name, int width);

} // namespace nalvor::flightEditor
