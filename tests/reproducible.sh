#!/bin/sh
# Two clean builds of a release file in two different folders give the same bytes, and the same
# bytes as the build under test's.
# usage: reproducible.sh SOURCE_DIR REFERENCE TARGET FILE [CMAKE_ARGUMENT...]
#   TARGET is built in each folder; FILE is where it leaves the release file, in the build folder.
set -eu
src=$1
reference=$2
target=$3
file=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sums=""
for dir in "$work/one" "$work/another/folder/further/down"; do
    cmake -S "$src" -B "$dir" -G Ninja -DCLICKER_BUILD_TESTS=OFF -DCLICKER_BUILD_BENCH=OFF "$@" >/dev/null
    cmake --build "$dir" --target "$target" >/dev/null
    sum=$(sha256sum "$dir/$file" | cut -d' ' -f1)
    echo "$sum  $dir/$file"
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
