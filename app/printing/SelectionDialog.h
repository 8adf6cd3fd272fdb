// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The print selection: which logbook or simulator pages to print, by dates, times or pages.

#include "Totals.h"

#include <QDialog>

#include <optional>

// What the selection dialog is opened for; it decides the dialog's layout and what its OK does.
enum TSelCaller : quint8
{
    scTotalHours = 1,
    scPrintFlightRecords = 2,
    scPrintSignatureRecords = 3,
    scFindFlightRecords = 4,
    scFindCheckFlights = 5,
    scPrintSimulatorRecords = 6,
    scFindHandheldRecords = 7
};

extern TSelCaller SelCaller; // the current mode, set only by TFormSel::Caller

// Print options of the logbook pages that the dialog sets.
extern int PrintFontSize;  // body font size of the printed pages: 6, 7 or 8
extern quint8 PrintRecsNo; // flight records per logbook page
// The printer's non-printable left margin, inches: measured when first needed after the dialog is
// made, since asking the print system loads it and can wait on its server.
extern std::optional<double> PrinterLeftWaste;
double printerLeftWaste();
extern bool MarginEdited;      // the pilot typed in the left-margin edit
extern bool RecsPerPageEdited; // the pilot typed in the records-per-page edit

// The left margin, in inches, of the logbook (or simulator) pages before the pilot chose one: the
// standard margin, or just inside the printer's non-printable edge when that is wider.
double DefaultLeftMargin(bool simulator);

// The criteria of the last find or print selection of flight records, with the category group of
// the print: what the logbook pages filter by, and what their brought-forward totals count.
extern nalvor::FlightFilter SelectionFilter;

class TPFormFlRec;

namespace nalvor::db {
class Query;
class Table;
} // namespace nalvor::db
namespace nalvor::ui {
class DateEdit;
}

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The find and print selection dialog; created at start-up and kept for the run. Every opener sets
// its mode with Caller, then shows it with ShowModal. Its OK does the mode's work: the total hours,
// the range and filter of a find on the editor's table, or a print through the main window.
class TFormSel : public QDialog
{
    Q_OBJECT

public:
    // When the dialog builds its controls: at once, or when first needed. The program's start
    // leaves them for their first use, so that they do not delay the main window.
    enum class Building
    {
        AtCreation,
        OnFirstUse
    };
    explicit TFormSel(QWidget* parent = nullptr, Building building = Building::AtCreation);
    ~TFormSel() override;

    // Builds the controls the first time; afterwards does nothing. Showing the dialog and FormShow
    // call it; other code that reads or sets a control of a dialog not yet shown calls it first.
    void ensureBuilt();
    void setVisible(bool visible) override;

    static void Caller(TSelCaller mode);
    // QDialog::Accepted when the pilot confirmed a selection.
    int ShowModal();

    QChar PrintFormat = QLatin1Char('J'); // 'J' the JAR layout, 'C' the international one
    QChar Category = QLatin1Char('T');    // 'T' total, 'F' fixed-wing, 'R' rotary
    float LeftMargin = 0.0f; // left margin of the printed pages, inches; 0 until shown for printing

    // Handlers, public for the openers and the tests.
    void FormShow();
    void OKBtnClick();
    void ClearBtnClick();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void wwDBComboBox2Change();

    // Lookup data of the selection entries.
    nalvor::db::Query* nxQuery1 = nullptr; // departure places
    nalvor::db::Query* nxQuery2 = nullptr; // aircraft types
    nalvor::db::Query* nxQuery3 = nullptr; // pilots in command
    nalvor::db::Query* nxQuery4 = nullptr; // arrival places
    nalvor::db::Table* nxTable1 = nullptr; // aircraft, by registration

    // The controls; null until ensureBuilt().
    // "Selection"
    QGroupBox* GroupBox1 = nullptr;
    nalvor::ui::DateEdit *FDate = nullptr, *TDate = nullptr;
    QComboBox* wwDBLookupCombo1 = nullptr; // departure
    QComboBox* wwDBLookupCombo2 = nullptr; // arrival
    QComboBox* wwDBLookupCombo3 = nullptr; // registration
    QComboBox* wwDBLookupCombo4 = nullptr; // aircraft type
    QComboBox* wwDBLookupCombo5 = nullptr; // pilot in command
    QComboBox* wwDBComboBox1 = nullptr;    // pilot function
    QLineEdit* Edit1 = nullptr;            // remarks and endorsements
    QCheckBox* CheckBox4 = nullptr;        // partial match of registration and type
    // "Date/Time Range"
    QGroupBox* DateGroup = nullptr;
    nalvor::ui::DateEdit *FPDate = nullptr, *TPDate = nullptr;
    QLineEdit *StartTime = nullptr, *EndTime = nullptr; // departure-time window, "hh:mm"
    // "Category" and "Print Format Options"
    QGroupBox *RadioGroup1 = nullptr, *RadioGroup2 = nullptr;
    QButtonGroup *CategoryButtons = nullptr, *FormatButtons = nullptr;
    // "Print Options"
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* wwDBComboBox2 = nullptr; // font size; the print job reads it by name
    QCheckBox* CheckBox1 = nullptr;     // print date and page details
    QLabel* FirstPageLabel = nullptr;
    QLineEdit* wwDBEdit1 = nullptr; // first page number
    QCheckBox* CheckBox2 = nullptr; // print the date range in the title
    QLineEdit* wwDBEdit2 = nullptr; // left margin, cm
    QLabel* RecsPerPageLabel = nullptr;
    QLineEdit* wwDBEdit3 = nullptr;  // records per page
    QCheckBox* CheckBox3 = nullptr;  // airport names instead of codes
    QComboBox* PrintPages = nullptr; // all, odd or even pages; the print job reads it by name
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr, *ClearBtn = nullptr;

private:
    void buildSelectionGroup();
    void buildDateGroup();
    void buildChoiceGroups();
    void buildPrintOptions();
    void fillLookupLists();
    void loadLeftMargin();
    // The margin (cm) and records per page as typed; false (after telling the pilot) when one is
    // refused.
    bool readPrintOptions(double& marginCm, int& recsPerPage);
    nalvor::FlightFilter typedCriteria(int& capacity);
    // The totals of the selection in the total-hours window, shown until the pilot closes it.
    void showTotalHours(int capacity, const QString& fromText, const QString& toText);
    void findHandheldRecords(TPFormFlRec& review);
    void findRecords(const QString& fromText, const QString& toText);
    void printFlightRecords(const QString& fromText, const QString& toText);

    double m_marginCm = 0; // the left margin as the pilot typed it, for the settings
    bool m_built = false;
};

extern TFormSel* FormSel;

// The OK, Cancel and Help buttons of a report dialog, in a row added to its layout: OK is the default
// button, Cancel rejects, Help shows the topic of the current report kind.
QBoxLayout* AddReportDialogButtons(QDialog* form, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);

// Finds the date of the earliest flight (or earlier simulator session), stores it in FirstDate and
// the settings, and shows it in the selection form's From dates.
void UpdateFirstDate();
