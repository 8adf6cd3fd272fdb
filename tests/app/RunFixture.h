// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/DataModule.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

class QDialog;

class TFormMain;

namespace nalvor::test {

// A data folder as an installation leaves it, opened by the data module of a run, with the shared
// state of the run reset to how a start finds it. The settings file is not open yet: tests that
// need it call InitUserSettings() as the start does.
class RunFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TempDataFolder folder;
    std::unique_ptr<TFormDM> dataModule;
};

// A run with its settings loaded and its main window open, as after an orderly end of the run
// before: no index rebuild and no update question at the window's creation.
class MainWindowFixture : public RunFixture
{
protected:
    ~MainWindowFixture() override;
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TFormMain> window;
};

// A printed PDF file's pages as pdftotext reads them (layout kept), one text per page.
QStringList pdfPages(const QString& path);
// The output dialog (the form "FormPrintSetup") as the pilot fills it to write a PDF file to path.
std::function<void(QDialog&)> pdfOutputTo(const QString& path);

// The named indexes of a table as its file holds them, and as its definition lists them, sorted.
QStringList indexNames(const QString& table);
QStringList catalogueIndexNames(const QString& table);

} // namespace nalvor::test
