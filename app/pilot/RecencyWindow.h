// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recency check: take-offs and landings, by day and night, within the recent-experience period.

#include "Recency.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nalvor::db {
class Table;
}

// What the recency check of one row of the pilot's rating grid is asked.
struct TRecencyInputs
{
    QString caption;                // "Recent Experience data for A/C Type: PA28"
    nalvor::RecencySubject subject; // the row's type, its category, and whether the class was chosen
    QDate irExpiry;                 // the JAR instrument rating
    std::array<QString, 3> ratingHeadings;
    std::array<QDate, 3> ratingDates; // the row's dates in the three rating columns
};

// The recent-experience check: the whole check runs as the form is created, the form shows it.
class TFormRecy : public QDialog
{
    Q_OBJECT

public:
    explicit TFormRecy(const TRecencyInputs& inputs, QWidget* parent = nullptr);
    ~TFormRecy() override;

    void OKBtnClick();

    nalvor::db::Table* nxTable1 = nullptr; // the simulator sessions in date order
    QLabel* Label7 = nullptr;              // the 90-day window
    QLabel* Label5 = nullptr;              // the 12-month window
    // Edit1..Edit14 at [1]..[14].
    std::array<QLineEdit*, 15> Edit{};
    QPushButton* OKBtn = nullptr;

private:
    void buildView();
    void FormCreate(const TRecencyInputs& inputs);
    void showNinetyDays(const nalvor::NinetyDayExperience& x);
    void showRating(const nalvor::RatingExperience& x);
};

extern TFormRecy* FormRecy;
