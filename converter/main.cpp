// SPDX-License-Identifier: GPL-3.0-or-later
// nalconv32: converts a logbook of the previous version into this version's tables, one step per
// run. The steps arrive with the converter itself; until then every step number does nothing.

int main()
{
    return 0;
}
