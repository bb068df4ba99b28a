#!/usr/bin/env bash
# Configures and builds the named presets (default: all). IMGUI_SOURCE, when set, names a local
# Dear ImGui directory or source archive; without it the pinned upstream commit is fetched.
# SDL2_SOURCE, when set, names the local SDL2 source archive of the portable build; without it
# Debian's is fetched.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux linux-asan linux-tsan linux-portable windows)

args=()
if [ -n "${IMGUI_SOURCE:-}" ]; then
  args+=("-DIMGUI_SOURCE=$(realpath "$IMGUI_SOURCE")")
fi
if [ -n "${SDL2_SOURCE:-}" ]; then
  args+=("-DSDL2_SOURCE=$(realpath "$SDL2_SOURCE")")
fi

for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" "${args[@]}" >/dev/null
  cmake --build --preset "$preset"
done
