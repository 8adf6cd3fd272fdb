// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pilot data: the pilot's name and addresses, licences, ratings and medicals with their expiry dates.

#include "RecencyWindow.h"
#include "db/Query.h"
#include "db/Table.h"
#include "forms/RecordEditor.h"

#include <QColor>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace nalvor::ui {
class DateEdit;
class FieldBinder;
} // namespace nalvor::ui

// State of the pilot form and its recency check (one instance at a time: the form is modal).
extern quint8 PilotRecordMode;             // 0 browsing, 2 editing (the form never inserts)
extern QString RecyCaption;                // the recency form's caption
extern nalvor::RecencySubject RecySubject; // the type or class the recency check reads
extern quint8 RecyTag;                     // the number of the first date picker of the checked row

// The pilot's one record: addresses, and a JAR and a non-JAR set of licence, medical, pilot-rating
// and aircraft-rating expiry dates, each coloured by how near it is. Controls carry the names the
// pilot-data page finds them by: the non-JAR page's are those of the JAR page plus 50.
class TFormPilot : public nalvor::RecordEditor
{
    Q_OBJECT

public:
    explicit TFormPilot(QWidget* parent = nullptr);

    void PageControl1Change();
    void MFLic1Click(int tag);
    void Button1Click(int tag);
    void RadioGroup1Click(int item);
    void prClick();

    // The controls by number: DBEdit<n> (line edits or aircraft-type lists), the rating-name boxes
    // Label<n>, wwDate<n>.
    QLineEdit* edit(int number) const;
    QLineEdit* ratingName(int number) const;
    QComboBox* typeList(int number) const;
    nalvor::ui::DateEdit* picker(int number) const;

    // The colour an expiry date is shown in today, with warnDays days of warning.
    static QColor expiryColor(const QDate& date, const QDate& today, int warnDays);

    nalvor::db::Table* nxTable1 = nullptr; // the pilot record
    nalvor::db::Query* nxQuery1 = nullptr; // the aircraft types with their categories
    nalvor::ui::FieldBinder* Binder = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    std::array<QRadioButton*, 2> RadioItems{};
    QPushButton *pr = nullptr, *cl = nullptr;
    QAction *MSave = nullptr, *MCancel = nullptr;
    std::array<QAction*, 3> MPages{}; // the File menu's pages, by Tag

    QString ACType;
    QString ACClass;

private:
    QWidget* buildAddressPage();
    QWidget* buildLicencePage(int offset);
    void buildMenus();
    void FormCreate();
    void fillTypeLists();
    void colourExpiry(nalvor::ui::DateEdit* picker);
    void paintUnfocused(QWidget* w);
    void focusMoved(QWidget* old, QWidget* now);
    void DBEdit11NotInList(const QString& field, const QString& text);

    void DataSource1StateChange() override;
    void nxTable1BeforeInsert(nalvor::db::Dataset& ds) override;
    void nxTable1FieldValidate(nalvor::db::Dataset& ds, const QString& field, const QVariant& value) override;
    void nxTable1FieldChange(nalvor::db::Dataset& ds, const QString& field) override;
    void nxTable1AfterPost(nalvor::db::Dataset& ds) override;
    void commitPendingEntry() override;
    void discardPendingEntry() override;

    QString m_browseCaption;
    QStringList m_types; // the aircraft types of the lists
};

extern TFormPilot* FormPilot;
