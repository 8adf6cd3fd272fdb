#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a handheld synchronisation file PLogbook1.nx1 from a CSV file, so flights kept anywhere
# (a spreadsheet, another logbook's export) can come in through Nalvor's handheld import.
#
#   tools/csv-to-plogbook1.sh flights.csv /path/to/data/folder/PLogbook1.nx1
#
# The CSV file has a header line naming its columns with the field names of the table (README.md,
# "The handheld synchronisation file"), in any order and any case; fields it leaves out stay empty.
# Cells are trimmed. An empty cell is an empty text for texts and no value for durations (no time)
# and numbers. Every flight needs its date, a real date yyyy-mm-dd; durations are "H:MM" or decimal
# hours ("1:30", "1.5"), S_CREW is 1 for a single-pilot flight and 0 for a multi-pilot one, counts
# are whole numbers from 0 to 32767.
# A value that does not fit its field stops the script with its line number and writes nothing. An
# existing file is replaced only by a file written whole. Needs the sqlite3 command-line program.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  sed -n '3,14p' "$0" >&2
  exit 2
fi
csv=$1
target=$2

# The table's fields in physical order: name, declared type, text width.
fields=(
  "Date DATETEXT 0" "Regist TEXT 7" "Capt TEXT 15" "From TEXT 15" "To TEXT 15" "Dep TEXT 5"
  "Arr TEXT 5" "Remarks TEXT 50" "DayP1 TEXT 8" "DayP1S TEXT 8" "DayP2 TEXT 8" "DayDual TEXT 8"
  "NightP1 TEXT 8" "NightP1S TEXT 8" "NightP2 TEXT 8" "NightDual TEXT 8" "Inst TEXT 8" "Cost FLOAT 0"
  "S_CREW BOOLEAN 0" "Type TEXT 10" "ILS SMALLINT 0" "VOR SMALLINT 0" "NDB SMALLINT 0"
  "SRA SMALLINT 0" "PAR SMALLINT 0" "GPS SMALLINT 0" "Autolands SMALLINT 0" "NTO SMALLINT 0"
  "NLDG SMALLINT 0" "Copilot TEXT 15" "DTO SMALLINT 0" "DLDG SMALLINT 0"
)

header=$(head -n 1 "$csv" | tr -d '\r' | tr '[:upper:]' '[:lower:]')
IFS=, read -r -a given <<<"$header"
known=" "
for f in "${fields[@]}"; do
  read -r name _ _ <<<"$f"
  known+="${name,,} "
done
for i in "${!given[@]}"; do
  given[i]=${given[i]//[\" ]/}
done
for c in "${given[@]}"; do
  if [[ "$known" != *" $c "* ]]; then
    echo "$csv: unknown column: $c" >&2
    exit 1
  fi
done

columns=() checks=() values=()
for f in "${fields[@]}"; do
  read -r name type width <<<"$f"
  present=no
  for c in "${given[@]}"; do
    [ "$c" = "${name,,}" ] && present=yes
  done
  v="trim(coalesce(\"$name\", ''))"
  [ "$present" = no ] && v="''"
  case $type in
    TEXT)
      columns+=("\"$name\" TEXT($width) CONSTRAINT \"width:$name:$width\" CHECK (length(\"$name\") <= $width)")
      checks+=("SELECT 'line ' || (rowid + 1) || ': $name is longer than $width characters' FROM csv WHERE length($v) > $width")
      case $name in
        Day* | Night* | Inst)
          checks+=("SELECT 'line ' || (rowid + 1) || ': $name is a negative duration' FROM csv WHERE $v LIKE '%-%'")
          values+=("nullif($v, '')") ;;
        *) values+=("$v") ;;
      esac ;;
    DATETEXT)
      columns+=("\"$name\" DATETEXT")
      # date() keeps a day past the month's end ("2012-02-30"); a day added and taken away does not.
      # It also takes the years 0000 and before, which the calendar of the import has not.
      checks+=("SELECT 'line ' || (rowid + 1) || ': $name is not a date yyyy-mm-dd' FROM csv WHERE date($v, '+0 days') IS NOT $v OR $v NOT GLOB '[0-9][0-9][0-9][0-9]-*' OR $v < '0001'")
      values+=("nullif($v, '')") ;;
    FLOAT)
      columns+=("\"$name\" FLOAT")
      checks+=("SELECT 'line ' || (rowid + 1) || ': $name is not an amount' FROM csv WHERE $v <> '' AND ($v GLOB '*[^0-9.]*' OR $v GLOB '*.*.*' OR $v = '.' OR CAST($v AS REAL) > 1e9)")
      values+=("CASE WHEN $v = '' THEN NULL ELSE CAST($v AS REAL) END") ;;
    BOOLEAN)
      columns+=("\"$name\" BOOLEAN")
      checks+=("SELECT 'line ' || (rowid + 1) || ': $name is not 0 or 1' FROM csv WHERE $v NOT IN ('', '0', '1')")
      values+=("CASE WHEN $v = '' THEN NULL ELSE CAST($v AS INTEGER) END") ;;
    SMALLINT)
      columns+=("\"$name\" SMALLINT CONSTRAINT \"range:$name:-32768:32767\" CHECK (\"$name\" IS NULL OR (typeof(\"$name\") = 'integer' AND \"$name\" BETWEEN -32768 AND 32767))")
      checks+=("SELECT 'line ' || (rowid + 1) || ': $name is not a count from 0 to 32767' FROM csv WHERE $v <> '' AND ($v GLOB '*[^0-9]*' OR length($v) > 5 OR CAST($v AS INTEGER) > 32767)")
      values+=("CASE WHEN $v = '' THEN NULL ELSE CAST($v AS INTEGER) END") ;;
  esac
done

join() {
  local separator=$1
  shift
  local out=$1
  shift
  for part in "$@"; do out+="$separator$part"; done
  printf '%s' "$out"
}

names=()
for f in "${fields[@]}"; do
  read -r name _ _ <<<"$f"
  names+=("\"$name\"")
done

folder=$(dirname -- "$target")
temporary=$(mktemp "$folder/.PLogbook1-XXXXXX")
trap 'rm -f -- "$temporary"' EXIT
rm -f -- "$temporary"

problems=$(sqlite3 -bail "$temporary" <<SQL
CREATE TABLE "PLogbook1" ($(join ', ' "${columns[@]}"), RECID INTEGER PRIMARY KEY);
.import --csv --schema temp '$csv' csv
$(join $'\nUNION ALL\n' "${checks[@]}");
SQL
)
if [ -n "$problems" ]; then
  echo "$csv:" >&2
  echo "$problems" >&2
  exit 1
fi
sqlite3 -bail "$temporary" <<SQL
.import --csv --schema temp '$csv' csv
BEGIN;
INSERT INTO "PLogbook1" ($(join ', ' "${names[@]}")) SELECT $(join ', ' "${values[@]}") FROM temp.csv ORDER BY rowid;
COMMIT;
SQL
chmod 600 "$temporary"
mv -f -- "$temporary" "$target"
trap - EXIT
echo "$(sqlite3 "$target" 'SELECT count(*) FROM "PLogbook1"') flights written to $target"
