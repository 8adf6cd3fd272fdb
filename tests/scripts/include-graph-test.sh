#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/include-graph.sh on small source trees: one that keeps the layer order, one where a
# lower folder includes a higher one, one where two folders of a layer include each other.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/include-graph.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

# check <case> <expected exit code> <expected text>: the current tree gives both.
check() {
  local output code
  output=$(bash "$script" "$tree" 2>&1)
  code=$?
  if [ "$code" -ne "$2" ] || ! grep -qF -- "$3" <<<"$output"; then
    echo "case '$1': exit $code, expected $2 with \"$3\":"; echo "$output"; failures=$((failures + 1))
  fi
}

mkdir -p "$tree"/platform/db "$tree"/app/data "$tree"/app/forms "$tree"/app/main "$tree"/app/flights \
  "$tree"/reports "$tree"/converter
echo '#pragma once' >"$tree/platform/db/Table.h"
printf '#include "db/Table.h"\n#include <QString>\n' >"$tree/app/data/Totals.h"
printf '#include "Totals.h"\n#include "moc_Generated.cpp"\n' >"$tree/reports/LogbookPages.h"
printf '#include "Totals.h"\n' >"$tree/app/forms/SharedState.h"
printf '#include "LogbookPages.h"\n#include "forms/SharedState.h"\n#include "flights/FlightEditor.h"\n' \
  >"$tree/app/main/MainWindow.h"
# Feature folders open one another's windows: they count as one folder for cycles.
printf '#include "../forms/SharedState.h"\n#include "main/MainWindow.h"\n' >"$tree/app/flights/FlightEditor.h"
check "layered" 0 ""

echo '#include "../main/MainWindow.h"' >>"$tree/app/data/Totals.h"
check "a form header from the data folder" 1 \
  'app/data/Totals.h: #include "../main/MainWindow.h" reaches up from app/data to app/main'
sed -i '/MainWindow/d' "$tree/app/data/Totals.h"

echo '#include "flights/FlightEditor.h"' >>"$tree/app/forms/SharedState.h"
check "a window's header from the forms every window uses" 1 \
  'app/forms/SharedState.h: #include "flights/FlightEditor.h" reaches up from app/forms to app/flights'
sed -i '/FlightEditor/d' "$tree/app/forms/SharedState.h"

echo '#include "main/MainWindow.h"' >"$tree/converter/main.h"
echo '#include "../../converter/main.h"' >"$tree/app/main/UnitsDialog.h"
check "a cycle within a layer" 1 "folders on an include cycle: app <-> converter"

exit $((failures > 0))
