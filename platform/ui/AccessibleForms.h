// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader and the keyboard meet in every window: each control named by its label, Tab
// in reading order, grids that let the focus go, and buttons that an assistive tool presses as the
// mouse does.

class QWidget;

namespace nalvor::ui {

// Installs the rules below for every window of the application; call once the QApplication exists.
// As a window shows:
// - a control without a name of its own (any control that takes the focus, by Tab or by a click)
//   takes the caption of its label: its buddy, the label of its form row, the label just before it in
//   its row, or with another control there the title above it in its column; a
//   control with no label takes the title of the group it fills alone (a grid or chart: the window's
//   title), else its tip. Names that two controls shown together would share are told apart by their
//   group's title, then by their line's caption. The text part of an editable combo box carries the
//   combo's name, and the combo box says its name rather than its value.
// - Tab runs through the controls in reading order: top to bottom, parts side by side left to right,
//   each part (a group, a page, a column of parts) read whole before the next.
// - A grid that edits in its cells keeps Tab for them, and Ctrl+Tab and Ctrl+Shift+Tab move to the
//   next and previous control, as in Qt's own text editors; a read-only grid lets Tab go. Each cell
//   editor says its column's caption. Tab in an open drop-down list closes it and goes on as it would
//   from the closed combo box.
// - A tab widget leaves the focus to its tab bar.
// - One Alt key opens one thing: menu titles keep theirs; a tab, button or label whose key is taken
//   already moves its mark to the first free letter of its caption, or has none.
// An assistive tool's press or toggle of a button clicks it, as the mouse does, from the event loop
// once the tool's call has returned. A checkable button is a check box to it (a radio button when
// exclusive), and a read-only line edit says it is read-only, not editable.
void installAccessibleForms();

// The controls inside container keep the tab order that its builder set among them; the container
// takes its place in the window's reading order as one part.
void keepTabOrder(QWidget* container);
bool keepsTabOrder(const QWidget* container);

// The two rules that run as a window shows: every control of window without a name of its own takes
// the one its label gives it, and Tab follows the reading order.
void nameControlsByLabels(QWidget* window);
void orderTabsByReading(QWidget* window);

} // namespace nalvor::ui
