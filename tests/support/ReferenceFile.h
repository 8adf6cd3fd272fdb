// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reference files under tests/data: a test compares a rendered text with the file kept there and
// fails, saying how to regenerate it, when the file is missing or differs. With
// NALVOR_WRITE_REFERENCES=1 in the environment the texts are written over the files instead (the
// test still fails, so a regenerated file is never taken unseen): check the figures by hand, then
// commit them.

#include <QString>

namespace nalvor::test {

// The path of a reference file, relative to tests/data.
QString referencePath(const QString& name);
// Adds a test failure unless text equals the reference file's content.
void expectMatchesReference(const QString& name, const QString& text);

} // namespace nalvor::test
