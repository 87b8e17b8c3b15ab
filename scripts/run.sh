#!/usr/bin/env bash
# Installs what is missing, builds, lays the program out as a portable folder
# of the user's own (its executable stripped of debugging information) and
# starts it there; its vault lives beside it.
#   bash scripts/run.sh [FOLDER]     FOLDER: ~/Kaldrino when not given
# The folder lies outside the checkout, where neither `rm -rf build` nor
# `git clean` reaches the vault. A folder the install makes is its owner's
# alone. Run again, it updates the program there and leaves the vault
# (kaldrino.ini) and the secret's picture as they are.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
folder=$(realpath -m -- "${1:-$HOME/Kaldrino}")
case "$folder/" in
"$root"/*)
  echo "run.sh: $folder lies inside the checkout, where cleaning the build would delete the vault;" \
    "give a folder outside $root" >&2
  exit 1
  ;;
esac
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target kaldrino
cmake --install build --prefix "$folder" --component runtime --strip >/dev/null

# Earlier versions of this script laid the folder out in build/portable: a
# vault made there is carried over once, with the files beside it that the
# install does not lay down (the secret's picture among them). The old folder
# is left as it was.
old=build/portable
if [ -f "$old/kaldrino.ini" ] && [ ! -e "$folder/kaldrino.ini" ]; then
  for file in "$old"/* "$old"/.[!.]*; do
    case ${file##*/} in
    kaldrino | kaldrino-guide.html | kaldrino.svg | kaldrino.desktop | add-desktop-entry.sh | kaldrino.ini.lock) ;;
    *)
      if [ -f "$file" ] && [ ! -L "$file" ]; then
        cp -p -n -- "$file" "$folder/"
      fi
      ;;
    esac
  done
  echo "run.sh: the vault of $old is copied into $folder, which Kaldrino now uses."
fi

exec "$folder/kaldrino"
