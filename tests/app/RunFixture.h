// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogDM.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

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

} // namespace nalvor::test
