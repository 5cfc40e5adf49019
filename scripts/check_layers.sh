#!/usr/bin/env bash
# Checks that every include of the program's sources points down the layer
# order of ARCHITECTURE.md: the table under "## Layers" lists the folders of
# src/ lowest first, and a file may include headers of its own folder or of
# a folder listed before it. A file belongs to the longest folder of the
# table its path begins with; a folder missing from the table is an error,
# so a new folder is placed in the order before it is used.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t layers < <(awk '/^## Layers/{on=1; next} /^## /{on=0} on && /^\| `src\//{
  match($0, /`src\/[^`]*`/); print substr($0, RSTART+1, RLENGTH-2)}' ARCHITECTURE.md)
if [ ${#layers[@]} -eq 0 ]; then
  echo "check_layers: ARCHITECTURE.md lists no layers under '## Layers'" >&2
  exit 2
fi

# rank_of PATH: the position of the longest listed folder PATH lies in; -1 if none.
rank_of() {
  local path="$1" best=-1 bestlen=0 i
  for i in "${!layers[@]}"; do
    local l="${layers[$i]}"
    if [[ "$path" == "$l/"* ]] && [ ${#l} -gt $bestlen ]; then
      best=$i; bestlen=${#l}
    fi
  done
  echo "$best"
}

declare -A rank_cache
cached_rank() {
  local dir; dir="$(dirname "$1")"
  if [ -z "${rank_cache[$dir]+x}" ]; then rank_cache[$dir]="$(rank_of "$1")"; fi
  echo "${rank_cache[$dir]}"
}

status=0
while IFS= read -r file; do
  own="$(cached_rank "$file")"
  if [ "$own" -lt 0 ]; then
    echo "check_layers: $file lies in a folder that ARCHITECTURE.md does not list"
    status=1; continue
  fi
  while IFS= read -r inc; do
    [ -f "src/$inc" ] || continue   # system and Qt headers, or a file of the same folder named alone
    target="$(cached_rank "src/$inc")"
    if [ "$target" -gt "$own" ]; then
      echo "check_layers: $file (${layers[$own]}) includes $inc (${layers[$target]}), a layer above it"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ $status -eq 0 ]; then
  echo "check_layers: every include of src/ points down the ${#layers[@]} layers of ARCHITECTURE.md"
fi
exit $status
