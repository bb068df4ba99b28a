#!/usr/bin/env bash
# Sets up, builds everything from scratch where needed, and runs every test: natively, under
# AddressSanitizer + UndefinedBehaviorSanitizer, under ThreadSanitizer, the portable Linux
# package's, and the Windows build under Wine. X11 and Wine tests run on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
presets=(linux linux-asan linux-tsan linux-portable windows)
scripts/build.sh "${presets[@]}"

failed=()
for preset in "${presets[@]}"; do
  echo "== test $preset"
  # Wine's first start in a fresh prefix can take a while; the native tests need a display too.
  if ! xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" --timeout 600; then
    failed+=("$preset")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed in: ${presets[*]}"
