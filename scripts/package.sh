#!/usr/bin/env bash
# Sets up, builds the programs and packages them into out/: the Windows .zip and the Linux .deb and
# .rpm with CPack, and the portable Linux .tar.gz that the portable build makes, each with its
# SHA-256 in a .sha256 file beside it. Prints each package's SHA-256.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh linux linux-portable windows
mkdir -p out
for preset in windows linux; do
  echo "== package $preset"
  cpack --config "build/$preset/CPackConfig.cmake" -B out >/dev/null
done
rm -rf out/_CPack_Packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/linux/CMakeCache.txt)
tarball="clicker-$version-linux-x86_64.tar.gz"
cp "build/linux-portable/$tarball" out/
# Its SHA-256 beside it, as CPack writes one for each of its packages.
(cd out && sha256sum "$tarball" > "$tarball.sha256")
echo
echo "SHA-256:"
(cd out && sha256sum "clicker-$version-win64.zip" "clicker_${version}_amd64.deb" "clicker-$version.x86_64.rpm" \
  "$tarball")
