#!/bin/sh
# Checks that the committed artwork in resources/ is exactly what the generator makes,
# and that every asset is well-formed (tools/artwork/validate.py).
#     sh tools/artwork/check.sh
# Exits with status 1 and names the files when anything differs or is faulty.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

python3 "$here/generate.py" --out "$tmp/fresh" >/dev/null

status=0
count=0
for fresh in "$tmp/fresh"/*; do
    name=$(basename "$fresh")
    count=$((count + 1))
    if [ ! -f "$repo/resources/$name" ]; then
        echo "artwork check: resources/$name is missing (run python3 tools/artwork/generate.py)"
        status=1
    elif ! cmp -s "$fresh" "$repo/resources/$name"; then
        echo "artwork check: resources/$name differs from a fresh run (run python3 tools/artwork/generate.py)"
        status=1
    fi
done
echo "artwork check: $count generated files compared"

python3 "$here/validate.py" "$repo/resources" || status=1
exit $status
