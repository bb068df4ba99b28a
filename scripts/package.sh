#!/usr/bin/env bash
# Sets up, builds both programs and packages them with CPack into out/: the Windows .zip and the
# Linux .deb. Prints each package's SHA-256.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh linux windows
mkdir -p out
for preset in windows linux; do
  echo "== package $preset"
  cpack --config "build/$preset/CPackConfig.cmake" -B out >/dev/null
done
rm -rf out/_CPack_Packages
echo
echo "SHA-256:"
(cd out && sha256sum clicker-*-win64.zip clicker_*_amd64.deb)
