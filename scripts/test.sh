#!/usr/bin/env bash
# Runs every test: a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build, each with the whole suite, on SQLite and
# on a throwaway PostgreSQL cluster that this script starts and stops; with
# the normal build, every module printed on both engines and compared
# (scripts/compare-prints.sh --engines).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

pg_uri=""
if pg_uri=$(scripts/pg-cluster.sh start 2>/tmp/nrw-pg-start.log); then
  trap 'scripts/pg-cluster.sh stop >/dev/null 2>&1 || true' EXIT
  export NRW_TEST_PG="$pg_uri"
  echo "PostgreSQL de teste: $pg_uri"
else
  echo "PostgreSQL indisponível; testes de PostgreSQL serão pulados:" >&2
  cat /tmp/nrw-pg-start.log >&2 || true
fi

status=0
rm -f build-test-release/failed-again.log build-test-asan/failed-again.log

# Configures and builds one variant in build-test-<variant>.
build_variant() {
  local variant=$1 dir=build-test-$1
  # The release variant without debug information: the same code as
  # RelWithDebInfo, compiled and linked in less time (no run reads it).
  local flags=(-DCMAKE_BUILD_TYPE=Release)
  # The sanitizer build at -O1: the checks are the same, the suite runs about
  # a quarter faster than at -O0. -Og compiles a source in about two thirds
  # of the time of -O1, but the suite's long batches ran about a quarter
  # slower (two cores: 810 s against 643 s for the same 19 batches), which
  # takes back what the build saves. Line tables only (-g1): a sanitizer
  # report still names the file and line of every frame, and the build
  # writes a fraction of the debug information.
  # The headers most host library sources read are precompiled (NRW_PCH):
  # a host source then compiles in about three quarters of the CPU time
  # (dataset.cpp 35.5 s -> 24.9 s, calculosaldoctb.cpp 22.0 s -> 18.1 s;
  # the library's 71 sources 605 -> 459 job-seconds on two cores). The
  # modules got nothing from one (their time is in optimising their own
  # code, not in reading headers), so they have none. Not in the release
  # variant: g++ 12 at -O2 then reports false array-bounds overflows, which
  # -Werror makes errors.
  [ "$variant" = asan ] && flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DNRW_SANITIZE=ON -DNRW_PCH=ON)
  # The benchmarks are not built: nothing in the suite runs them, and on a
  # two-core machine they cost minutes of each build.
  # The test program's own sources at -O0: they are mostly the test
  # framework's and the JSON library's headers and test bodies run once; at
  # -O0 they compile in about two thirds of the time of -O2 and in half the
  # time of the sanitizer build's -O1. The host library and the modules the
  # tests exercise keep their variant's level.
  flags+=(-DNRW_BENCH=OFF -DNRW_TESTS_OPT=-O0 -DNRW_TESTS_PCH=ON)
  # In the sanitizer variant the test program's own sources are not
  # instrumented: the host library, the modules and nrw, which the tests run,
  # are. Instrumented, the harness compiled to 120 MB of the sanitizers'
  # static data, which every one of the suite's 1,400 starts of the program
  # set up and scanned for leaks (1.4 s a start against 0.6 s), and its
  # sources took twice as long to compile.
  [ "$variant" = asan ] && flags+=("-DNRW_TESTS_OPT=-O0;-fno-sanitize=all")
  # Compiled alike, the test sources are compiled once: the sanitizer variant
  # links the release variant's (built first) with its own host library and
  # modules.
  [ "$variant" = asan ] && flags+=("-DNRW_TESTS_OBJECTS_FROM=$PWD/build-test-release")
  # A faster linker when there is one: the test program and ninety modules
  # are linked in each variant.
  if command -v ld.lld >/dev/null; then
    flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
  elif command -v ld.gold >/dev/null; then
    flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=gold -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=gold)
  fi
  # Ninja when there is one: it starts the next compile as soon as a slot is
  # free across all targets, where make waits at each directory's end.
  if command -v ninja >/dev/null; then
    flags+=(-G Ninja)
    # A folder configured earlier for make cannot change its generator.
    [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" && rm -rf "$dir"
  fi
  echo "== $variant: build ($(date +%T)) =="
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

# Runs one variant's suite; on failures, the failed tests once more, alone,
# with their output kept for the end of the log, where a reader of a long run
# looks first.
# Each check runs once. The hostile-input runs that the definition's checks
# refuse before any of a module's code runs (about nine in ten of the 1,433)
# run in the release suite only: the test asks SanitizedBuild() and, under
# the sanitizers, runs only those whose values reach a module; each of the
# others cost a sanitized start of nrw (0.38 s against 0.022 s) in host
# checks the release runs cover. The two engines' export files are compared
# by compare_engines below, not again by a test of either suite.
test_variant() {
  local dir=build-test-$1
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" || {
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir "$dir" --rerun-failed --output-on-failure >"$dir/failed-again.log" 2>&1 || true
    return 1
  }
}

# Every module and definition printed from the same demo ledger on SQLite
# and on PostgreSQL, with two variants each, gives the same print log and
# export table (each file compared byte for byte), or the run fails. JSON only: the text and PDF outputs are
# drawn from the print log by the same renderers on either engine. A small
# ledger (4,000 entries) reaches every module's code at a fraction of the
# default demo's time. Release build only: the sanitizers find nothing here
# that the suite's own prints do not reach.
compare_engines() {
  local dir=build-test-release
  if [ -z "$pg_uri" ]; then
    echo "PostgreSQL indisponível: a comparação dos motores não foi feita."
    return 0
  fi
  local sqlite=$dir/compare-prints.sqlite pg=${pg_uri%/*}/nrw_compare_prints
  psql -q -X "$pg_uri" -c "drop database if exists nrw_compare_prints" -c "create database nrw_compare_prints" &&
    "$dir/bin/nrw" demo-db "$sqlite" --entries 4000 --force >/dev/null &&
    "$dir/bin/nrw" demo-db "$pg" --entries 4000 >/dev/null &&
    scripts/compare-prints.sh --engines "$dir" "$sqlite" "$pg" --variants padrao,modelos --formats json \
      --jobs "$jobs" --out "$dir/compare-prints"
}

# The release suite, and then the comparison of the engines, run while the
# sanitizer variant builds: a compile waits on the disk and a test on its
# child processes, so on two cores either alone leaves about a third of the
# processor idle. Their output is shown whole when they end.
build_variant release
echo "== release: tests and the engines' prints, while the sanitizer variant builds ($(date +%T)) =="
(
  s=0
  test_variant release >build-test-release/ctest.log 2>&1 || s=1
  echo "(início $(date +%T))" >build-test-release/compare-prints.log
  compare_engines >>build-test-release/compare-prints.log 2>&1 || s=1
  echo "(fim $(date +%T))" >>build-test-release/compare-prints.log
  exit $s
) &
release_tests=$!
asan_built=0
build_variant asan && asan_built=1 || status=1
wait "$release_tests" || status=1
echo "== release: tests ($(date +%T)) =="
cat build-test-release/ctest.log
echo "== release: the prints of every module on SQLite and PostgreSQL =="
cat build-test-release/compare-prints.log
if [ $asan_built = 1 ]; then
  echo "== asan: tests ($(date +%T)) =="
  test_variant asan || status=1
fi
echo "== end ($(date +%T)) =="
for variant in release asan; do
  log=build-test-$variant/failed-again.log
  [ -f "$log" ] || continue
  echo "== $variant: the failed tests run again alone (their output) =="
  tail -c 6000 "$log"
done
exit $status
