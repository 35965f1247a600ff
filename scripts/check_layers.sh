#!/usr/bin/env bash
# Checks the layers of host/: a folder includes only folders below it in this
# order (lowest first). Prints every include that points upwards; exits 1 when
# there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(gsroot api/types os io geometry library model model3d answers dg api script app)
rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
status=0
while IFS=: read -r file _ inc; do
  from=$(echo "$file" | sed -E 's#^host/(api/types|[a-z0-9]+)/.*#\1#')
  to=$(echo "$inc" | sed -E 's#.*"host/(api/types|[a-z0-9]+)/.*#\1#')
  rf=$(rank "$from"); rt=$(rank "$to")
  if [ "$rf" -lt 0 ] || [ "$rt" -lt 0 ] || [ "$rt" -gt "$rf" ]; then
    echo "$file includes host/$to (above host/$from)"
    status=1
  fi
done < <(grep -rnE '^#include "host/' host --include='*.cpp' --include='*.hpp')
exit $status
