// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The questions a record editor asks before it saves, amends or deletes a record.

#include "db/Dataset.h"

// Asked when an editor closes with a record being inserted (mode 1) or edited (mode 2): Yes (or no
// answer) posts, No cancels.
void ConfirmSaveRecord(quint8 mode, nalvor::db::Dataset& dataset);
// Asked before an amended record is posted (unless ConfirmSaveRecord asked already): No cancels the
// edit and abandons the post silently.
void ConfirmAmendment(nalvor::db::Dataset& dataset);
// Asked before the current record is deleted: No says "Delete Cancelled." and abandons the delete
// silently.
void ConfirmDeleteCurrentRecord();
