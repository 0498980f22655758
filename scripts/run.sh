#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments go to the program (a document to open).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BUILD_TESTS=OFF
exec "$root/build/release/bin/kestrin" "$@"
