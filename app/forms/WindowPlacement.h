// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where every window opens and how it keeps its place: positions saved in the settings file,
// brought back on the screen, and the scaling of forms that place their controls themselves.

#include "db/Dataset.h"

#include <QString>
#include <Qt>

class QWidget;

struct TWindowPos
{
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 State = 0; // 0 normal, 1 minimized, 2 maximized
};
QString FormatPosition(const TWindowPos& pos);
// Reads "2" or "<state> <top> <left>"; false (and pos untouched) for any other text.
bool ParsePosition(const QString& text, TWindowPos& pos);
quint8 WindowStateMask(quint8 state);
Qt::WindowStates ToWindowState(int state);
void SaveFormPosition(QWidget* form, const QString& key);
// What a record editor does as it is destroyed: its controls and tables outlive that part of the
// object, so the dataset's events, the controls' signals and the application's focus changes no
// longer reach its handlers; then its position is kept under key.
void ReleaseRecordForm(QWidget* form, nalvor::db::Dataset& dataset, const QString& key);
// A missing, "Default" or unreadable position leaves the form where it is; a position off the screen
// brings the whole form back onto the screen, its size kept when it fits there and shrunk otherwise.
// A form not shown yet is fitted again as it is first shown, at the size its layout then gives it.
void RestoreFormPosition(QWidget* form, const QString& key);

// Scales the child widgets of a form that places them itself (no layout) after a resize from the
// previous size; only while the form is the active window. Toolbars, tool buttons and navigators
// keep their size.
void ScaleForm(QWidget* form, int prevHeight, int prevWidth);
