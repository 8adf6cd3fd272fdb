// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveQuestions.h"
#include "SharedState.h"
#include "ui/Messages.h"

using nalvor::ui::MsgButtons;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;

void ConfirmSaveRecord(quint8 mode, nalvor::db::Dataset& dataset)
{
    // InConfirm stays set during the question and the post or cancel. ConfirmAmendment sees it and
    // does not ask a second time for the post made here.
    InConfirm = true;
    struct Reset
    {
        // The destructor clears the flag even when post or cancel throws, so it never stays set.
        ~Reset() { InConfirm = false; }
    } reset;
    const QString question = mode == 1 ? QStringLiteral("Save this new Record?")
                                       : QStringLiteral("Record amended. Do you want to save the changes?");
    // Only an explicit No cancels; any other answer, including closing the dialog, posts.
    if (nalvor::ui::messageDlg(question, MsgKind::Confirmation, MsgButtons::YesNo) == MsgResult::No)
        dataset.cancel();
    else
        dataset.post();
}

void ConfirmAmendment(nalvor::db::Dataset& dataset)
{
    if (InConfirm)
        return;
    if (!nalvor::ui::askYesNo(
            QStringLiteral("Record amended. Are you sure you want to save these changes?"))) {
        dataset.cancel();
        // The edit is cancelled before the silent abort, so the record leaves edit mode and the
        // post in progress stops without a second message.
        throw nalvor::ui::SilentAbort();
    }
}

void ConfirmDeleteCurrentRecord()
{
    if (!nalvor::ui::askYesNo(QStringLiteral("Delete the current record?"))) {
        nalvor::ui::showInformation(QStringLiteral("Delete Cancelled."));
        throw nalvor::ui::SilentAbort();
    }
}
