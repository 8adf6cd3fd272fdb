// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The preferences dialog: the user settings of section "settings", on two pages. It shows the values
// in force, each key read on its own through the one accessor every reader of that key uses, so an
// OK that changes nothing leaves every setting as it was. OK stores the choices and applies what can
// change at once to the open windows: the flight hours format, the currency, the notices, the grid
// colours and banding, and the flight editor's lookups.

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace nalvor::ui {
class DateEdit;
}

// A titled group of radio buttons, one of which (or none) is chosen.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRadioGroup(const QString& title, const QStringList& items, QWidget* parent);
    int ItemIndex() const; // -1: none chosen
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    int count() const;

private:
    QButtonGroup* m_buttons = nullptr;
};

// A list of colours stored as Windows colour numbers: the system colours, the standard colours and
// the named custom colours. A stored number that is none of them is offered as an entry of its own,
// so it is kept as it is.
class TfcColorCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit TfcColorCombo(QWidget* parent);
    qint32 SelectedColor() const;
    void setSelectedColor(qint32 color);
};

// The named custom colours with their Windows colour numbers ($00BBGGRR).
struct NamedColor
{
    const char* name;
    qint32 value;
};
const std::vector<NamedColor>& customColors();

class TFormPrefs : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPrefs(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // expiry warnings
    QLabel* Label1 = nullptr;       // "Warn"
    QLineEdit* Edit1 = nullptr;     // days in advance
    QLineEdit* Edit2 = nullptr;     // registration prefix
    QCheckBox* CheckBox2 = nullptr; // confirm new records saved
    QCheckBox* CheckBox3 = nullptr; // table colour banding
    TfcColorCombo* fcColorCombo1 = nullptr;
    TfcColorCombo* fcColorCombo2 = nullptr;
    nalvor::ui::DateEdit* FDate = nullptr;
    TRadioGroup* RadioGroup4 = nullptr; // departure/arrival lookup
    TRadioGroup* RadioGroup2 = nullptr; // date format
    TRadioGroup* RadioGroup3 = nullptr; // currency
    TRadioGroup* RadioGroup1 = nullptr; // flight hours
    QPushButton* OKBtn = nullptr;

    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildFlightRecordsPage();
    void FormCreate();
    void FormActivate();
    void CheckBox1Click();
    bool Edit1KeyPress(const QString& typed);
    void applyToFlightEditor(bool lookupChanged, bool lookupDateChanged);

    bool m_daysChanged = false;
    bool m_regnChanged = false;
    bool m_activated = false;
};
