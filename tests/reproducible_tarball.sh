#!/bin/sh
# Two clean builds of the portable Linux package in two different folders give the same bytes, and
# the same bytes as the package under test.
# usage: reproducible_tarball.sh SOURCE_DIR REFERENCE_TARBALL [IMGUI_SOURCE [SDL2_SOURCE]]
set -eu
src=$1
reference=$2
imgui=${3:-}
sdl2=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$reference")
sums=""
for dir in "$work/one" "$work/another/folder/further/down"; do
    cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLICKER_PORTABLE=ON \
        -DCLICKER_BUILD_TESTS=OFF -DCLICKER_BUILD_BENCH=OFF \
        ${imgui:+"-DIMGUI_SOURCE=$imgui"} ${sdl2:+"-DSDL2_SOURCE=$sdl2"} >/dev/null
    cmake --build "$dir" --target portable_tarball >/dev/null
    sum=$(sha256sum "$dir/$name" | cut -d' ' -f1)
    echo "$sum  $dir/$name"
    sums="$sums $sum"
done
ref=$(sha256sum "$reference" | cut -d' ' -f1)
echo "$ref  $reference"
set -- $sums
if [ "$1" != "$2" ] || [ "$1" != "$ref" ]; then
    echo "FAIL: the packages differ"
    exit 1
fi
echo "1 passed, 0 failed"
