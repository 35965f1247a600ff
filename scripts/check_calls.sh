#!/usr/bin/env bash
# Checks that calls between the add-on's layers go down: no object of a layer
# uses a function or variable defined in a layer above it (a call that must
# go up goes through a slot the upper layer fills at load). The include check
# (check_layers.sh) cannot see a member declared low and defined high; the
# symbols of the built library can. Usage: check_calls.sh <liblantova_addon.a>
set -euo pipefail
lib=$1
cd "$(dirname "$0")/.."
# The layer of each source file, by its object's name (source names are unique).
ranks=$(find addon -name '*.cpp' | awk '{
    r = -1
    if ($0 ~ /^addon\/1_vocabulary\//) r = 1
    else if ($0 ~ /^addon\/2_sites\/base\//) r = 2
    else if ($0 ~ /^addon\/2_sites\//) r = 3
    else if ($0 ~ /^addon\/3_import\/base\//) r = 4
    else if ($0 ~ /^addon\/3_import\//) r = 5
    else if ($0 ~ /^addon\/4_front\//) r = 6
    n = split($0, parts, "/"); print parts[n] ".o", r, $0
}')
nm -A -C "$lib" 2>/dev/null | awk -v ranks="$ranks" '
BEGIN {
    n = split(ranks, lines, "\n")
    for (i = 1; i <= n; i++) { split(lines[i], f, " "); rank[f[1]] = f[2]; path[f[1]] = f[3] }
}
{
    # "lib.a:Member.cpp.o: 0000000000000000 T symbol" or "lib.a:Member.cpp.o:                  U symbol"
    split($0, head, ":"); member = head[2]
    rest = substr($0, length(head[1]) + length(head[2]) + 3)
    if (match(rest, /^[0-9a-f]+ [TDBR] /)) { def[substr(rest, RLENGTH + 1)] = member; next }
    if (match(rest, /^ +U /)) { uses[++u] = member; used[u] = substr(rest, RLENGTH + 1) }
}
END {
    for (i = 1; i <= u; i++) {
        d = def[used[i]]
        if (d != "" && (d in rank) && (uses[i] in rank) && rank[d] > rank[uses[i]]) {
            print path[uses[i]] " uses " used[i] " of " path[d] " (a layer above its own)"
            bad = 1
        }
    }
    exit bad
}'
