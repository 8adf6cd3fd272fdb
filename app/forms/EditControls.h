// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the editors' controls look and behave: edit colours, capitals as they are typed, and the
// buttons of a record editor's or window's toolbar.

#include <QColor>
#include <QString>

class QAction;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

// A button of a record editor's toolbar: named for the code that finds it, with its hint, and never
// the dialog's default button.
QPushButton* AddToolButton(QWidget* form, QBoxLayout* toolbar, const char* name, const QString& caption,
                           const QString& hint);

// A button of a window's toolbar that runs action, named for the code that finds it.
QToolButton* AddActionButton(QToolBar* bar, QAction* action, const char* name);

// Letters typed into an edit become capitals as they are typed.
void typeInUpperCase(QLineEdit* edit);

// A colour stored as a Windows colour number: $00BBGGRR, or a system colour ($80000000 + index).
QColor windowsColor(qint32 value);
// Edit controls whose "tag" property is 0 get EditColor, the others NoEditColor.
void SetEditColors(QWidget* form);
