#!/bin/sh
# Two clean builds of the Windows program in two different folders give the same bytes, and the
# same bytes as the build under test.
# usage: reproducible_exe.sh SOURCE_DIR REFERENCE_EXE [IMGUI_SOURCE]
set -eu
src=$1
reference=$2
imgui=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sums=""
for dir in "$work/one" "$work/another/folder/further/down"; do
    cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCLICKER_BUILD_TESTS=OFF -DCLICKER_BUILD_BENCH=OFF \
        ${imgui:+"-DIMGUI_SOURCE=$imgui"} >/dev/null
    cmake --build "$dir" --target clicker >/dev/null
    sum=$(sha256sum "$dir/src/clicker.exe" | cut -d' ' -f1)
    echo "$sum  $dir/src/clicker.exe"
    sums="$sums $sum"
done
ref=$(sha256sum "$reference" | cut -d' ' -f1)
echo "$ref  $reference"
set -- $sums
if [ "$1" != "$2" ] || [ "$1" != "$ref" ]; then
    echo "FAIL: the builds differ"
    exit 1
fi
echo "1 passed, 0 failed"
