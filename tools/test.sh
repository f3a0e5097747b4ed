#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (ctest starts and stops
# a throwaway PostgreSQL cluster for the server-database tests).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
cd build
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --label-exclude fuzz "$@"
