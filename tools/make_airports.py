#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds data/airports.tsv, the airport table a new data folder starts with, from the OpenFlights
airports list (JSON: one object per airport with name, icao, iata, latitude, longitude in decimal
degrees). The airport data is OpenFlights' (https://openflights.org/data), under the Open Database
License (ODbL); see README.md.

    python3 tools/make_airports.py airports-openflights.json data/airports.tsv

Each row is made as the airport editor would accept it:
- NAME: blanks collapsed, letters outside the single-byte Windows-1252 set spelled without their
  accents (a character that still does not fit becomes "?"), then cut to the field's 15 characters
  and stripped of trailing blanks.
- ICAO: upper case, exactly four letters; an airport without such a code (local identifiers with
  digits, three-character codes) is left out, and so is a second airport with a code already used
  or one the source marks "[Duplicate]".
- IATA: upper case, three letters; anything else is left empty.
- LAT: "N" or "S", then degrees (2 digits), minutes (2) and seconds (2): N512814 is 51 deg 28' 14"
  north. LONG: "E" or "W", then degrees (3 digits), minutes (2) and seconds (2): W0002743 is
  0 deg 27' 43" west. Decimal degrees are rounded to the nearest second; 0 counts as N and E.
  A position outside -90..90 or -180..180 leaves the airport out.

The output is UTF-8 text, one airport a line, fields separated by tabs, with a header line
NAME ICAO IATA LAT LONG. The counts of what was left out or changed go to standard error.
"""

import json
import re
import sys
import unicodedata

NAME_WIDTH = 15

# Letters that have no accent-free decomposition of their own.
PLAIN_LETTERS = {"ł": "l", "Ł": "L", "ı": "i", "đ": "d", "Đ": "D", "ħ": "h", "Ħ": "H"}


def single_byte(text):
    """The text with every character Windows-1252 cannot hold replaced."""
    out = []
    for ch in text:
        try:
            ch.encode("cp1252")
            out.append(ch)
            continue
        except UnicodeEncodeError:
            pass
        plain = PLAIN_LETTERS.get(ch) or "".join(
            c for c in unicodedata.normalize("NFKD", ch) if not unicodedata.combining(c))
        try:
            plain.encode("cp1252")
            out.append(plain)
        except UnicodeEncodeError:
            out.append("?")
    return "".join(out)


def airport_name(name):
    name = " ".join(name.split())
    return single_byte(name)[:NAME_WIDTH].rstrip()


def dms(value, positive, negative, degree_digits):
    seconds = round(abs(value) * 3600)
    d, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    hemisphere = positive if value >= 0 else negative
    return f"{hemisphere}{d:0{degree_digits}d}{m:02d}{s:02d}"


def main(source, target):
    with open(source, encoding="utf-8") as f:
        airports = json.load(f)
    counts = {"read": len(airports), "written": 0, "no four-letter ICAO code": 0,
              "ICAO code used twice": 0, "no name": 0, "marked as a duplicate in the source": 0, "position out of range": 0,
              "IATA code not three letters, left empty": 0, "name changed to fit": 0}
    rows = []
    seen = set()
    for a in airports:
        icao = (a.get("icao") or "").strip().upper()
        if not re.fullmatch(r"[A-Z]{4}", icao):
            counts["no four-letter ICAO code"] += 1
            continue
        if icao in seen:
            counts["ICAO code used twice"] += 1
            continue
        raw_name = a.get("name") or ""
        if raw_name.startswith("[Duplicate]"):
            counts["marked as a duplicate in the source"] += 1
            continue
        name = airport_name(raw_name)
        if not name:
            counts["no name"] += 1
            continue
        lat, lon = a.get("latitude"), a.get("longitude")
        if not isinstance(lat, (int, float)) or not isinstance(lon, (int, float)) \
                or abs(lat) > 90 or abs(lon) > 180:
            counts["position out of range"] += 1
            continue
        if name != " ".join(raw_name.split())[:NAME_WIDTH].rstrip():
            counts["name changed to fit"] += 1
        iata = (a.get("iata") or "").strip().upper()
        if iata and not re.fullmatch(r"[A-Z]{3}", iata):
            counts["IATA code not three letters, left empty"] += 1
            iata = ""
        seen.add(icao)
        rows.append((name, icao, iata, dms(lat, "N", "S", 2), dms(lon, "E", "W", 3)))
    rows.sort(key=lambda r: r[1])
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("NAME\tICAO\tIATA\tLAT\tLONG\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    counts["written"] = len(rows)
    for key, value in counts.items():
        print(f"{key}: {value}", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_airports.py airports.json airports.tsv")
    main(sys.argv[1], sys.argv[2])
