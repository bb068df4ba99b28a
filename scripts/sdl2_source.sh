#!/usr/bin/env bash
# Prints the path of Debian 12's SDL2 2.26.5 source archive (libsdl2_2.26.5+dfsg.orig.tar.gz), which
# the portable build compiles in: SDL2_SOURCE where it names one, else the copy in build/deps/,
# fetched with apt-get source from the Debian archive the system's own apt sources name (their
# deb lines read as deb-src, in a state of this script's own: the system's apt is left as it is).
# Prints nothing where it cannot be had; the build then says how to get it.
set -euo pipefail
cd "$(dirname "$0")/.."

archive=libsdl2_2.26.5+dfsg.orig.tar.gz
if [ -n "${SDL2_SOURCE:-}" ]; then
  realpath "$SDL2_SOURCE"
  exit 0
fi
deps="$PWD/build/deps"
if [ -f "$deps/$archive" ]; then
  echo "$deps/$archive"
  exit 0
fi
command -v apt-get >/dev/null || exit 0

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/parts" "$state/lists/partial" "$deps"
: >"$state/empty.list"
# The system's Debian entries, one-line and deb822 alike, as source entries.
shopt -s nullglob
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$state/parts/system.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
  awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb([ \n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
    "$sources" >>"$state/parts/system.sources"
done
apt=(apt-get -q -o "Dir::Etc::SourceList=$state/empty.list" -o "Dir::Etc::SourceParts=$state/parts"
     -o "Dir::State::Lists=$state/lists")
if "${apt[@]}" update >/dev/null 2>&1 &&
   (cd "$deps" && "${apt[@]}" source --download-only libsdl2=2.26.5+dfsg-1 >/dev/null 2>&1) &&
   [ -f "$deps/$archive" ]; then
  echo "$deps/$archive"
fi
