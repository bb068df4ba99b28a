#!/bin/sh
# Adds Clicker to your desktop's menu, for you alone, from this folder: one file,
# ~/.local/share/applications/clicker.desktop (or under $XDG_DATA_HOME). Nothing else is written;
# the program runs from this folder. Moved the folder? Run it again.
#   ./install.sh            adds (or updates) the menu entry
#   ./install.sh --remove   removes it
set -eu

here=$(cd "$(dirname "$0")" && pwd -P)
menu="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$menu/clicker.desktop"

case "${1:-}" in
    --remove)
        rm -f "$entry"
        echo "Removed $entry"
        exit 0
        ;;
    "") ;;
    *)
        echo "usage: $0 [--remove]" >&2
        exit 2
        ;;
esac

# The program's path as the Exec key's one argument, quoted by freedesktop.org's desktop entry rules:
# in double quotes, with ", `, $ and \ escaped by a backslash; then each backslash doubled, since the
# key's value is an escaped string itself; a % doubled, which would begin a field code.
program=$(printf '%s/clicker' "$here" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
mkdir -p "$menu"
# The entry in this folder, with that Exec; the path escaped once more for sed's replacement.
sed -e "s|^Exec=.*|Exec=\"$(printf '%s' "$program" | sed -e 's/[|&\\]/\\&/g')\"|" "$here/clicker.desktop" > "$entry.part"
mv "$entry.part" "$entry"
echo "Added $entry"
