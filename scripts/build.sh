#!/usr/bin/env bash
# Configures and builds the named presets (default: all). IMGUI_SOURCE, when set, names a local
# Dear ImGui directory or source archive; without it the pinned upstream commit is fetched.
# SDL2_SOURCE, when set, names the local SDL2 source archive of the portable build; without it
# scripts/sdl2_source.sh fetches Debian's with apt-get source.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux linux-asan linux-tsan linux-portable windows)

args=()
if [ -n "${IMGUI_SOURCE:-}" ]; then
  args+=("-DIMGUI_SOURCE=$(realpath "$IMGUI_SOURCE")")
fi

for preset in "${presets[@]}"; do
  echo "== build $preset"
  preset_args=("${args[@]}")
  # The portable build's SDL2, from source: the only preset that takes it.
  if [ "$preset" = linux-portable ]; then
    preset_args+=("-DSDL2_SOURCE=$(scripts/sdl2_source.sh)")
  fi
  cmake --preset "$preset" "${preset_args[@]}" >/dev/null
  cmake --build --preset "$preset"
done
