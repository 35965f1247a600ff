#!/usr/bin/env bash
# Checks the layers of host/, framework/ and addon/: a folder includes only
# folders below it (lowest first in the orders below). Prints every include
# that points upwards; exits 1 when there is one.
#
# Also checks that the framework's tests reach the host through its interface
# only: the test facade host/script/SimHost.hpp and the API headers (host/api,
# host/types), never a component's Hooks.hpp, another internal header or a
# host-internal namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
order="gsroot types os io geometry library model model3d answers dg api script app"
status=0

# One pass over every include; the layer of a path is its folder under host/.
grep -rnE '^#include "host/' host --include='*.cpp' --include='*.hpp' | awk -v order="$order" '
function layer(p) { sub(/^host\//, "", p); sub(/\/.*/, "", p); return p }
BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) rank[o[i]] = i }
{
    file = substr($0, 1, index($0, ":") - 1)
    match($0, /"host\/[^"]*"/)
    inc = substr($0, RSTART + 1, RLENGTH - 2)
    from = layer(file); to = layer(inc)
    if (!(from in rank) || !(to in rank) || rank[to] > rank[from]) {
        print file " includes host/" to " (above host/" from ")"
        bad = 1
    }
}
END { exit bad }' || status=1

# The framework and the add-on stand in layers of their own above the host,
# lowest first; inside addon/2_sites and addon/3_import the shared base/ sits
# below the kinds and formats beside it. A call that must go up goes through a
# slot the upper layer fills at load, never through an include.
grep -rnE '^#include "(host|framework|addon)/' framework addon --include='*.cpp' --include='*.hpp' | awk '
function rank(p) {
    if (p ~ /^host\//) return 0
    if (p ~ /^framework\/core\//) return 1
    if (p ~ /^framework\/geometry\//) return 2
    if (p ~ /^framework\/ui\//) return 3
    if (p ~ /^addon\/1_vocabulary\//) return 4
    if (p ~ /^addon\/2_sites\/base\//) return 5
    if (p ~ /^addon\/2_sites\/[^\/]+\//) return 6
    if (p ~ /^addon\/3_import\/base\//) return 7
    if (p ~ /^addon\/3_import\/[^\/]+\//) return 8
    if (p ~ /^addon\/4_front\//) return 9
    return -1
}
{
    file = substr($0, 1, index($0, ":") - 1)
    match($0, /"(host|framework|addon)\/[^"]*"/)
    inc = substr($0, RSTART + 1, RLENGTH - 2)
    from = rank(file); to = rank(inc)
    if (from < 0 || to < 0 || to > from) {
        print file " includes " inc " (a layer above its own)"
        bad = 1
    }
}
END { exit bad }' || status=1

# The host headers a framework test may include: the test facade
# host/script/SimHost.hpp and the API headers (host/api, host/types; their
# Hooks.hpp is a component's test hooks, not interface). A host test's fixture
# (tests/host/...) is the host's own business too.
allowed=$( {
  ls host/api/*.hpp host/types/*.hpp
  echo host/script/SimHost.hpp
} | grep -v '/Hooks\.hpp$' | sort -u )
while IFS=: read -r file _ inc; do
  header=$(echo "$inc" | sed -E 's/.*"((host|tests\/host)\/[^"]+)".*/\1/')
  if ! grep -qxF "$header" <<<"$allowed"; then
    echo "$file includes $header (tests of the framework use host/script/SimHost.hpp and the API headers)"
    status=1
  fi
done < <(grep -rnE '^#include "(host|tests/host)/' tests/framework --include='*.cpp' --include='*.hpp' || true)

# A framework test names the host's hooks, recorders and records through
# SimHost, never through the namespace of the component that owns them
# (HostModel::, HostDialogs::, Host3DWindow::, Model3D:: ...).
if grep -rnE '\b(Host[A-Z0-9][A-Za-z0-9]*|Model3D)::|using namespace (Host[A-Z0-9][A-Za-z0-9]*|Model3D)\b' \
     tests/framework --include='*.cpp' --include='*.hpp' | sed -E 's/^([^:]+:[0-9]+):.*/\1 names a host-internal namespace (reach it through SimHost)/' | grep .; then
  status=1
fi
exit $status
