#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, on the loopback interface only.
#
#   scripts/pg-cluster.sh start   # create (first time) and start it; prints the URI
#   scripts/pg-cluster.sh stop    # stop it (nothing to do when it is not running)
#   scripts/pg-cluster.sh uri     # print the URI
#   scripts/pg-cluster.sh status  # exit 0 when it answers
#
# Settings (environment): NRW_PG_PORT (55432), NRW_PG_BASE (/tmp/nrw-pg-<port>),
# NRW_PG_BIN (the newest /usr/lib/postgresql/*/bin), NRW_PG_DB (nrw).
# The server runs as the user "postgres" (it refuses to run as root) with
# trust authentication, listening on 127.0.0.1 and a socket in the base folder.
# Use: export NRW_TEST_PG="$(scripts/pg-cluster.sh start)"
set -euo pipefail

PORT="${NRW_PG_PORT:-55432}"
BASE="${NRW_PG_BASE:-/tmp/nrw-pg-$PORT}"
DATA="$BASE/data"
SOCK="$BASE/sock"
LOG="$BASE/server.log"
DB="${NRW_PG_DB:-nrw}"
RUN_USER=postgres

say() { echo "pg-cluster: $*" >&2; }

find_bin() {
  if [[ -n "${NRW_PG_BIN:-}" ]]; then echo "$NRW_PG_BIN"; return; fi
  # The highest version number among the installed servers.
  local best
  best=$(for d in /usr/lib/postgresql/*/bin; do if [[ -x "$d/pg_ctl" ]]; then echo "$d"; fi; done |
         sort -t/ -k5,5n | tail -n1 || true)
  echo "$best"
}

BIN="$(find_bin)"
if [[ -z "$BIN" && "${1:-}" == start && "$(id -u)" == 0 ]] && command -v apt-get >/dev/null; then
  say "PostgreSQL server not found; installing it (apt-get install postgresql)"
  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      postgresql >/dev/null) >&2
  BIN="$(find_bin)"
fi

uri() { echo "postgresql://postgres@127.0.0.1:$PORT/$DB"; }

# Runs a command as the server's user (directly when we already are that user).
as_pg() {
  if [[ "$(id -un)" == "$RUN_USER" ]]; then
    "$@"
  elif [[ "$(id -u)" == 0 ]]; then
    if command -v runuser >/dev/null; then runuser -u "$RUN_USER" -- "$@"
    else su "$RUN_USER" -s /bin/sh -c "$(printf '%q ' "$@")"; fi
  else
    say "run as root or as $RUN_USER"; exit 1
  fi
}

need_bin() {
  if [[ -z "$BIN" || ! -x "$BIN/pg_ctl" ]]; then
    say "PostgreSQL server binaries not found (install the Debian package postgresql)"
    exit 1
  fi
  if ! id "$RUN_USER" >/dev/null 2>&1; then say "no user $RUN_USER"; exit 1; fi
}

running() { [[ -f "$DATA/PG_VERSION" ]] && as_pg "$BIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; }

ready() { as_pg "$BIN/pg_isready" -q -h 127.0.0.1 -p "$PORT" -d postgres >/dev/null 2>&1; }

start() {
  need_bin
  mkdir -p "$BASE"
  chown "$RUN_USER" "$BASE" 2>/dev/null || true
  chmod 700 "$BASE" 2>/dev/null || true
  if [[ ! -f "$DATA/PG_VERSION" ]]; then
    # A folder left by an interrupted initdb is not a cluster: start over.
    rm -rf "$DATA"
    as_pg mkdir -p "$DATA" "$SOCK"
    as_pg "$BIN/initdb" -D "$DATA" -A trust -U postgres -E UTF8 --locale=C >"$BASE/initdb.log" 2>&1 ||
      { cat "$BASE/initdb.log" >&2; say "initdb failed"; exit 1; }
  fi
  as_pg mkdir -p "$SOCK"
  if ! running; then
    as_pg "$BIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 60 \
      -o "-p $PORT -k $SOCK -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" \
      start >/dev/null || { tail -n 30 "$LOG" >&2 || true; say "server did not start"; exit 1; }
  fi
  local i
  for i in $(seq 1 120); do
    ready && break
    sleep 0.5
  done
  if ! ready; then tail -n 30 "$LOG" >&2 || true; say "server is not answering on port $PORT"; exit 1; fi
  if [[ "$(as_pg "$BIN/psql" -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -Atqc \
        "select 1 from pg_database where datname = '$DB'")" != 1 ]]; then
    as_pg "$BIN/psql" -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -qc "create database \"$DB\"" >/dev/null
  fi
  uri
}

stop() {
  if [[ -z "$BIN" || ! -f "$DATA/PG_VERSION" ]]; then return 0; fi
  if running; then as_pg "$BIN/pg_ctl" -D "$DATA" -w -t 60 -m fast stop >/dev/null; fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  uri) uri ;;
  status) need_bin; ready ;;
  *) echo "usage: $0 start|stop|uri|status" >&2; exit 2 ;;
esac
