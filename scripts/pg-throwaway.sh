#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL server on loopback for the tests.
#   pg-throwaway.sh start <dir> <port>   prints the connection URI
#   pg-throwaway.sh stop <dir>
# A test server does not wait for the disk at a commit (fsync and synchronous_commit off);
# ORVANTA_PG_DURABLE=1 starts one that does, as an office's server runs.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
cmd=${1:?start|stop}; ROOT=${2:?folder}
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@" </dev/null; else "$@" </dev/null; fi
}
case "$cmd" in
  start)
    PORT=${3:-55433}
    mkdir -p "$ROOT"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$ROOT"; fi
    chmod 700 "$ROOT"
    as_pg "$PGBIN/initdb" -D "$ROOT/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$ROOT/initdb.log"
    COMMITS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    if [ "${ORVANTA_PG_DURABLE:-0}" = 1 ]; then COMMITS="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"; fi
    as_pg "$PGBIN/pg_ctl" -D "$ROOT/data" -l "$ROOT/server.log" -w -t 60 \
      -o "-p $PORT -c listen_addresses=127.0.0.1 -c unix_socket_directories=$ROOT $COMMITS -c max_connections=200" start >/dev/null
    as_pg "$PGBIN/psql" -h "$ROOT" -p "$PORT" -U postgres -qAt -v ON_ERROR_STOP=1 \
      -c "CREATE ROLE orvanta LOGIN CREATEDB" -c "CREATE DATABASE orvanta OWNER orvanta" >/dev/null
    as_pg "$PGBIN/psql" -h "$ROOT" -p "$PORT" -U postgres -d orvanta -qAt -v ON_ERROR_STOP=1 \
      -c "CREATE EXTENSION IF NOT EXISTS citext" >/dev/null
    echo "postgresql://orvanta@127.0.0.1:$PORT/orvanta"
    ;;
  stop)
    if [ -d "$ROOT/data" ]; then as_pg "$PGBIN/pg_ctl" -D "$ROOT/data" -m fast -w -t 30 stop >/dev/null || true; fi
    rm -rf "$ROOT"
    ;;
  *) echo "usage: $0 start|stop <dir> [port]" >&2; exit 2 ;;
esac
