#!/usr/bin/env bash
# Sets up, builds the Linux program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh linux
exec build/linux/src/clicker "$@"
