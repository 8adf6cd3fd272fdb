// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The datasets the main window's shared record commands work on for the editor in front.

#include "db/Dataset.h"

class QWidget;

namespace nalvor {

// A record editor names the dataset that the shared record commands (add, delete, save, cancel)
// work on, and the one the shared navigation commands move through when that is another.
void setRecordCommandDatasets(QWidget* editor, db::Dataset* edited, db::Dataset* navigated = nullptr);

} // namespace nalvor
