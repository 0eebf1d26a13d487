#!/usr/bin/env bash
# One command from a fresh Debian machine to a printed report: installs the
# packages, builds nrw and the report modules into build/ (not the test suite
# nor the benchmarks: scripts/test.sh builds and runs those), creates the
# demo database build/demo.sqlite and prints the cost-centre listing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DNRW_TESTS=OFF -DNRW_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
# build/demo.sqlite is this script's own file (an older one may lack the demo mark).
build/bin/nrw demo-db build/demo.sqlite --force
build/bin/nrw print nRptCostCenters --db build/demo.sqlite -p pCodigoEmpresa=1 -o build/centros.pdf
build/bin/nrw print nRptCostCenters --db build/demo.sqlite -p pCodigoEmpresa=1
echo "PDF: build/centros.pdf"
