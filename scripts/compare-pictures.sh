#!/usr/bin/env bash
# Draws every picture file of a folder as the click-secret screen draws it
# and compares each with its reference rendering, where the folder has one.
#
#   bash scripts/compare-pictures.sh FOLDER OUT [--screen WxH] [--build DIR]
#       builds kaldrino-draw-folder in DIR (default build/), writes
#       OUT/<file>.png beside OUT/<file>.ref.png (the reference, on black,
#       at the same size), OUT/results.tsv, and prints a Markdown table:
#       what loading gave, the size shown, the similarity (SSIM of the
#       luminance, 1 for identical) and the mean difference in levels.
#   bash scripts/compare-pictures.sh --table BEFORE.tsv AFTER.tsv
#       prints a Markdown table of two runs side by side, per file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# A message can hold "|", which would end a Markdown cell.
cell() { sed 's/|/\\|/g' <<<"$1"; }

if [ "${1:-}" = --table ]; then
  [ $# -eq 3 ] || { sed -n '2,14p' "$0"; exit 2; }
  echo "| File | Before | SSIM | Diff. | After | SSIM | Diff. |"
  echo "|---|---|---|---|---|---|---|"
  # The files of the second run, in its order, with the first run's line
  # for the same file.
  awk -F '\t' 'NR == FNR { if (FNR > 1) before[$1] = $0; next }
    FNR > 1 {
      split(before[$1], b, "\t")
      printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", $1, (b[2] == "" ? "-" : b[2]), (b[4] == "" ? "-" : b[4]),
        (b[5] == "" ? "-" : b[5]), $2, $4, $5
    }' "$2" "$3" |
    while IFS=$'\t' read -r file b bs bd a as ad; do
      echo "| $(cell "$file") | $(cell "$b") | $bs | $bd | $(cell "$a") | $as | $ad |"
    done
  exit 0
fi

[ $# -ge 2 ] || { sed -n '2,14p' "$0"; exit 2; }
folder=$1 out=$2
shift 2
screen=() build="$root/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=(--screen "$2"); shift ;;
    --build) build=$2; shift ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
  shift
done

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target kaldrino-draw-folder >/dev/null
mkdir -p "$out"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$build/tests/pictures/kaldrino-draw-folder" "${screen[@]}" "$folder" "$out" >"$out/results.tsv"

echo "| File | Outcome | Shown | SSIM | Diff. |"
echo "|---|---|---|---|---|"
tail -n +2 "$out/results.tsv" | while IFS=$'\t' read -r file outcome shown ssim difference _; do
  echo "| $(cell "$file") | $(cell "$outcome") | $shown | $ssim | $difference |"
done
