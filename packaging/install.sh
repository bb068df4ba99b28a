#!/bin/sh
# Adds Clicker to your desktop's menu, for you alone, from this folder: its menu entry,
# ~/.local/share/applications/clicker.desktop, and its icon in your icon theme,
# ~/.local/share/icons/hicolor/*/apps/clicker.* (under $XDG_DATA_HOME where that is set). Nothing
# else is written; the program runs from this folder. Moved the folder? Run it again.
#   ./install.sh            adds (or updates) the menu entry and the icon
#   ./install.sh --remove   removes them
# Any shell and any way of starting it will do: sh FOLDER/install.sh, bash FOLDER/install.sh, with
# CDPATH set. Where it fails, it leaves no file half written.
set -eu

# This folder, as the kernel names it: cd prints nothing (CDPATH unset for it), and the folder's
# name may hold spaces, quotes or a leading dash.
here=$(CDPATH='' cd -P -- "$(dirname -- "$0")" && pwd -P)
data="${XDG_DATA_HOME:-$HOME/.local/share}"
menu="$data/applications"
entry="$menu/clicker.desktop"
icons="$data/icons/hicolor"
sizes="16x16 24x24 32x32 48x48 64x64 128x128 256x256"

case "${1:-}" in
    --remove)
        rm -f "$entry"
        for size in $sizes; do rm -f "$icons/$size/apps/clicker.png"; done
        rm -f "$icons/scalable/apps/clicker.svg"
        echo "Removed $entry and the icon"
        exit 0
        ;;
    "") ;;
    *)
        echo "usage: $0 [--remove]" >&2
        exit 2
        ;;
esac

# Each file is written beside its place and moved there whole; a failure takes the part away.
part=""
trap 'if [ -n "$part" ]; then rm -f "$part"; fi' EXIT
place() {  # place SOURCE TARGET: a copy of SOURCE at TARGET
    mkdir -p "$(dirname -- "$2")"
    part="$2.part"
    cp -- "$1" "$part"
    mv -f -- "$part" "$2"
    part=""
}

for size in $sizes; do place "$here/icons/hicolor/$size/apps/clicker.png" "$icons/$size/apps/clicker.png"; done
place "$here/icons/hicolor/scalable/apps/clicker.svg" "$icons/scalable/apps/clicker.svg"

# The program's path as the Exec key's one argument, quoted by freedesktop.org's desktop entry rules:
# in double quotes, with ", `, $ and \ escaped by a backslash; then each backslash doubled, since the
# key's value is an escaped string itself; a % doubled, which would begin a field code.
program=$(printf '%s/clicker' "$here" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
mkdir -p "$menu"
# The entry in this folder, with that Exec; the path escaped once more for sed's replacement.
part="$entry.part"
sed -e "s|^Exec=.*|Exec=\"$(printf '%s' "$program" | sed -e 's/[|&\\]/\\&/g')\"|" "$here/clicker.desktop" > "$part"
mv -f -- "$part" "$entry"
part=""
echo "Added $entry and the icon"
