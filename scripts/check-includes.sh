#!/usr/bin/env bash
# Refuses an include that goes against the libraries' graph (README,
# Architecture): every project include names its folder ("vault/inifile.h"),
# a library includes only its own headers and those of the libraries below
# it, and outside pictures/ only the pictures library's public headers are
# included. Tests, fuzzers and benchmarks may include anything.
#   bash scripts/check-includes.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# What each library may include besides itself, the libraries below
# included.
allowed_for() {
  case "$1" in
    base) echo "" ;;
    vault) echo "base" ;;
    pictures) echo "base" ;;
    grid) echo "" ;;
    shell) echo "base" ;;
    secret) echo "base vault pictures shell" ;;
    ui) echo "base vault grid shell" ;;
    app) echo "base vault pictures grid shell secret ui" ;;
  esac
}
libraries="base vault pictures grid shell secret ui app"
pictures_public="pictures/picture.h pictures/fitpicture.h pictures/previewrect.h"

status=0
refuse() {
  echo "check-includes: $1: $2" >&2
  status=1
}

for library in $libraries; do
  allowed=" $library $(allowed_for "$library") "
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
      folder=${included%%/*}
      if [ "$folder" = "$included" ]; then
        refuse "$file" "\"$included\" does not name its folder"
        continue
      fi
      case " $libraries " in
        *" $folder "*) ;;
        *) refuse "$file" "\"$included\" is in no library"; continue ;;
      esac
      case "$allowed" in
        *" $folder "*) ;;
        *) refuse "$file" "$library may not include \"$included\"" ; continue ;;
      esac
      if [ "$folder" = pictures ] && [ "$library" != pictures ]; then
        case " $pictures_public " in
          *" $included "*) ;;
          *) refuse "$file" "\"$included\" is private to pictures/" ;;
        esac
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$library" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

[ "$status" -eq 0 ] && echo "check-includes: every include follows the graph"
exit "$status"
