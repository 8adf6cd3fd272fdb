// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every record editor shares: its record table, toolbar, navigator, grid and save questions.

#include "db/Table.h"

#include <QDialog>
#include <QKeySequence>

#include <array>
#include <functional>

class QAbstractItemModel;
class QBoxLayout;
class QCloseEvent;
class QMenu;
class QPushButton;
class QTableView;

namespace nalvor {

namespace ui {
class FieldBinder;
}

// What every record editor shares: one record table whose events reach the handlers below, a
// record-mode byte of the form's own (0 browsing, 1 inserting, 2 editing) that follows the table's
// state, the window position kept under the form's name, one guarded runner for its commands, the
// navigator buttons and the close questions. An editor builds its tables and controls, hands its
// record table to setRecordTable() and overrides the handlers it needs; the defaults are the
// delete and cancel notices of the record-editor pattern.
class RecordEditor : public QDialog
{
    Q_OBJECT

public:
    ~RecordEditor() override;

    // Runs a command of the form: the typing pending in its controls goes in first; a declined
    // question ends the command quietly, any other error reaches the program's exception handler.
    // True when the command ran to its end.
    bool runRecordCommand(const std::function<void()>& command);

    // The buttons of a navigator, in this order; the commands run on the record table.
    enum NavigatorButton
    {
        NavFirst,
        NavPrior,
        NavNext,
        NavLast,
        NavInsert,
        NavDelete,
        NavPost,
        NavCancel
    };
    struct NavigatorText
    {
        QString caption;
        QString hint;
    };
    using NavigatorTexts = std::array<NavigatorText, 8>;
    static NavigatorTexts standardNavigatorTexts();

protected:
    // name: the form's object name, also the key its window position is kept under.
    RecordEditor(QWidget* parent, const QString& name, int helpContext, quint8& recordMode);

    // The form is the program's instance (its form variable) until it is destroyed.
    template <class Form> void setInstance(Form*& instance)
    {
        instance = static_cast<Form*>(this);
        m_forgetInstance = [this, &instance] {
            if (instance == this)
                instance = nullptr;
        };
    }

    // A table of the form on the program's database, named for the code that finds it.
    db::Table* addTable(const char* name, const QString& tableName, const QString& indexName);

    // The table the form edits: its events go to the handlers below, its state sets the record mode
    // and then calls DataSource1StateChange, and the main window's shared dataset actions act on it.
    void setRecordTable(db::Table* table);
    db::Table& recordTable() const { return *m_records; }
    quint8& recordMode() const { return m_recordMode; }

    // The part of FormCreate every editor shares: the window goes where it was last left, the caption
    // while browsing is the data title followed by title, and no record is being inserted or edited.
    void restoreRecordForm(QString& browseCaption, const QString& title);

    // The navigator's buttons on owner, added to row in the order of NavigatorButton; each runs its
    // command through runRecordCommand (Cancel drops the pending typing first).
    std::array<QPushButton*, 8> addNavigator(QWidget* owner, QBoxLayout* row,
                                             const NavigatorTexts& texts = standardNavigatorTexts());
    // A menu command named name that runs work through runRecordCommand.
    QAction* addRecordAction(QMenu* menu, const char* name, const QString& caption,
                             const std::function<void()>& work, const QKeySequence& key = {});
    // The record commands of a record menu, with their keys: first, last, next, previous, add, copy
    // (which runs copy), delete, save and cancel (which drops the pending typing first). Without copy
    // the form adds no records: add and copy are left out (and null).
    struct RecordMenu
    {
        QAction *insert, *copy, *remove, *post, *cancel;
    };
    RecordMenu addRecordMenu(QMenu* menu, const std::function<void()>& copy);

    // A grid on page that only shows the record table through model (one row per record, in the
    // table's order): a row picked in it becomes the current record, and its current row follows the
    // record shown.
    QTableView* addRecordGrid(QWidget* page, QAbstractItemModel* model);

    // Handlers of the record table's events. The defaults do nothing, write and delete as asked, or
    // follow the record-editor pattern as their comments say.
    virtual void nxTable1BeforeInsert(db::Dataset&) {}
    virtual void nxTable1NewRecord(db::Dataset&) {}
    virtual void nxTable1BeforeEdit(db::Dataset&) {}
    virtual void nxTable1FieldValidate(db::Dataset&, const QString&, const QVariant&) {}
    virtual void nxTable1FieldChange(db::Dataset&, const QString&) {}
    virtual void nxTable1CalcFields(db::Dataset&) {}
    virtual void nxTable1BeforePost(db::Dataset&) {}
    virtual void nxTable1Write(db::Dataset&, const std::function<void()>& write) { write(); }
    virtual void nxTable1AfterPost(db::Dataset&) {}
    // "Delete the current record?"; No says "Delete Cancelled." and abandons the delete.
    virtual void nxTable1BeforeDelete(db::Dataset&);
    virtual void nxTable1Delete(db::Dataset&, const std::function<void()>& remove) { remove(); }
    // Browsing again, and "Record deleted.".
    virtual void nxTable1AfterDelete(db::Dataset&);
    virtual void nxTable1BeforeCancel(db::Dataset&) {}
    // For an editor's nxTable1BeforeCancel: a new record being cancelled asks "Delete the current
    // record?" (unless the close question asked already); No keeps it.
    void confirmNewRecordCancel();
    // "New record deleted." or "Amendments cancelled.", and browsing again.
    virtual void nxTable1AfterCancel(db::Dataset&);
    // After the record mode has followed a change of the table's state.
    virtual void DataSource1StateChange() {}

    // The binder of the record table's controls, whose pending typing the two handlers below take
    // or drop by default. Its dates show in the pilot's date format, as the grids show them.
    void setRecordBinder(ui::FieldBinder* binder);
    // Writes what the pilot typed into a control and has not left yet; runs before every command.
    virtual void commitPendingEntry();
    // Drops that typing instead; runs before the navigator's Cancel.
    virtual void discardPendingEntry();
    // Turns a Boolean field of the record over (a double click on its box), editing the record.
    void toggleRecordFlag(const QString& field);
    // Runs after every command, however it ended.
    virtual void recordCommandDone() {}

    // The close question: a record being inserted or edited is saved or dropped as the pilot
    // answers. Throwing (a post refused) keeps the form open with the record.
    virtual void FormCloseQuery();
    // After the form agreed to close.
    virtual void FormClose() {}

    void closeEvent(QCloseEvent* event) override;

private:
    void recordStateChanged();

    quint8& m_recordMode;
    db::Table* m_records = nullptr;
    ui::FieldBinder* m_binder = nullptr;
    std::function<void()> m_forgetInstance;
};

} // namespace nalvor
