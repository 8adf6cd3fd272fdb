#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the include graph between source folders: scripts/include-graph.sh [source root]
# Every quoted include is resolved as the compiler resolves it (beside the including file, then in
# the include roots) and the two folders it joins must keep the layer order below: a folder may
# include folders of its own layer and of lower ones, never of a higher one, and no folders may
# include each other round a cycle. A folder counts, for cycles, as the layer entry it lies in: the
# feature folders of app/ open one another's windows, so they are one unit above app/forms.
# Prints each offending include and exits 1 otherwise.
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 1

# The layers, lowest first, separated by ";". A folder belongs to the longest entry it lies in.
layers="platform; app/data; reports; app/forms; app converter; tests bench"
# Where quoted includes are looked up after the including file's own folder: the targets' roots.
include_roots="platform app/data reports app tests tests/app"

folders=$(echo "$layers" | tr ';' ' ')
# shellcheck disable=SC2086 # the folder list splits into words on purpose
files=$(find $folders -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) 2>/dev/null | sort -u)
[ -n "$files" ] || { echo "include-graph: no sources under $root"; exit 1; }

# shellcheck disable=SC2086
awk -v layers="$layers" -v roots="$include_roots" '
function normalize(path,   n, parts, out, i, k, s) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".")
            continue
        if (parts[i] == "..") {
            if (k > 0)
                k--
            continue
        }
        out[++k] = parts[i]
    }
    s = ""
    for (i = 1; i <= k; i++)
        s = s (i > 1 ? "/" : "") out[i]
    return s
}
function exists(path,   line, r) {
    r = (getline line < path)
    close(path)
    return r >= 0
}
function folder_of(path,   d) {
    d = path
    if (sub(/\/[^\/]*$/, "", d) == 0)
        return ""
    return d
}
function entry_of(folder,   i, j, n, entries, best, best_len) {
    best = folder
    best_len = -1
    for (i = 1; i <= layer_count; i++) {
        n = split(layer_entries[i], entries, " ")
        for (j = 1; j <= n; j++)
            if ((folder == entries[j] || index(folder, entries[j] "/") == 1) && length(entries[j]) > best_len) {
                best = entries[j]
                best_len = length(entries[j])
            }
    }
    return best
}
function layer_of(folder,   i, j, n, entries, best, best_len) {
    best = -1
    best_len = -1
    for (i = 1; i <= layer_count; i++) {
        n = split(layer_entries[i], entries, " ")
        for (j = 1; j <= n; j++)
            if ((folder == entries[j] || index(folder, entries[j] "/") == 1) && length(entries[j]) > best_len) {
                best = i
                best_len = length(entries[j])
            }
    }
    return best
}
BEGIN {
    layer_count = split(layers, layer_entries, ";")
    for (i = 1; i <= layer_count; i++) {
        gsub(/^ +| +$/, "", layer_entries[i])
        order = order (i > 1 ? " < " : "") layer_entries[i]
    }
    root_count = split(roots, root_list, " ")
    problems = 0
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    spelled = $0
    sub(/^[^"]*"/, "", spelled)
    sub(/".*$/, "", spelled)
    src = folder_of(FILENAME)
    target = ""
    candidate = normalize((src == "" ? "" : src "/") spelled)
    if (exists(candidate))
        target = candidate
    for (i = 1; target == "" && i <= root_count; i++) {
        candidate = normalize(root_list[i] "/" spelled)
        if (exists(candidate))
            target = candidate
    }
    if (target == "")
        next # a system, Qt or generated header
    dst = folder_of(target)
    if (dst == src)
        next
    from = entry_of(src)
    to = entry_of(dst)
    if (from != to) {
        seen[from] = 1
        seen[to] = 1
        edge[from, to] = 1
    }
    if (layer_of(dst) > layer_of(src) && layer_of(src) > 0) {
        problem[++problems] = FILENAME ": #include \"" spelled "\" reaches up from " src " to " dst
    }
}
END {
    # Which folders reach which, through any chain of includes.
    for (a in seen)
        for (b in seen)
            reach[a, b] = ((a, b) in edge)
    for (k in seen)
        for (a in seen)
            if (reach[a, k])
                for (b in seen)
                    if (reach[k, b])
                        reach[a, b] = 1
    for (a in seen)
        for (b in seen)
            if (a < b && reach[a, b] && reach[b, a])
                problem[++problems] = "folders on an include cycle: " a " <-> " b
    if (problems == 0)
        exit 0
    print "The include graph breaks the layer order (" order "):"
    for (i = 1; i <= problems; i++)
        print problem[i]
    exit 1
}
' $files
