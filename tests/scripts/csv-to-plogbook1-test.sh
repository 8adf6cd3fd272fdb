#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tools/csv-to-plogbook1.sh on small CSV files: flights without a date or with a date that is
# no date are refused with their line and nothing written; durations a file leaves out, or leaves
# empty, are written without a value.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/tools/csv-to-plogbook1.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
target="$dir/PLogbook1.nx1"
failures=0

# refused <case> <expected text> <csv lines...>: the script fails with the text and leaves the
# target that was there before as it was.
refused() {
  local name=$1 expected=$2 output code
  shift 2
  printf '%s\n' "$@" >"$dir/flights.csv"
  echo "earlier file" >"$target"
  output=$(bash "$script" "$dir/flights.csv" "$target" 2>&1)
  code=$?
  if [ "$code" -ne 1 ] || ! grep -qF -- "$expected" <<<"$output" || [ "$(cat "$target")" != "earlier file" ]; then
    echo "case '$name': exit $code, expected 1 with \"$expected\" and the earlier file kept:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

header="Date,Regist,Capt,From,To,Dep,Arr,DayP1"
good="2026-03-14,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "empty date" "line 3: Date is not a date yyyy-mm-dd" "$header" "$good" ",G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "blank date" "line 2: Date is not a date yyyy-mm-dd" "$header" "  ,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "day past the month's end" "line 2: Date is not a date yyyy-mm-dd" "$header" \
  "2012-02-30,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "month 13" "line 2: Date is not a date yyyy-mm-dd" "$header" "2012-13-01,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "date with a time" "line 2: Date is not a date yyyy-mm-dd" "$header" \
  "2012-02-01 10:00,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "year 0" "line 2: Date is not a date yyyy-mm-dd" "$header" "0000-03-10,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "a year before year 1" "line 2: Date is not a date yyyy-mm-dd" "$header" \
  "-0001-03-10,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30"
refused "no date column" "line 2: Date is not a date yyyy-mm-dd" "Regist,DayP1" "G-ABCD,1:30"

# A leap day is a date; the durations left out and the empty one have no value, the given ones
# their text.
rm -f "$target"
printf '%s\n' "Date,Regist,Capt,From,To,Dep,Arr,DayP1,NightP1" "2024-02-29,G-ABCD,SELF,EGKB,EGTK,09:30,11:00,1:30," \
  >"$dir/flights.csv"
if ! output=$(bash "$script" "$dir/flights.csv" "$target" 2>&1); then
  echo "case 'durations left out': the script failed:"; echo "$output"; failures=$((failures + 1))
else
  values=$(sqlite3 "$target" "SELECT Date, DayP1, quote(NightP1), quote(DayP1S), quote(DayP2), quote(DayDual),
                                     quote(NightDual), quote(Inst) FROM PLogbook1")
  if [ "$values" != "2024-02-29|1:30|NULL|NULL|NULL|NULL|NULL|NULL" ]; then
    echo "case 'durations left out': written $values"; failures=$((failures + 1))
  fi
fi

exit $((failures > 0))
