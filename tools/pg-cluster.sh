#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL cluster that the server-database
# tests share during one test run.
#   pg-cluster.sh start STATE_DIR   initdb + start on a free loopback port;
#                                   writes STATE_DIR/port and STATE_DIR/data
#   pg-cluster.sh stop STATE_DIR    stops the cluster and removes its files
set -euo pipefail
cmd=${1:?start or stop}
state=${2:?state folder}

bindir=$(pg_config --bindir 2>/dev/null || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
fi

as_pg() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
    "$0" stop "$state" >/dev/null 2>&1 || true
    mkdir -p "$state"
    data=$(mktemp -d /tmp/qvpg.XXXXXX)
    if [ "$(id -u)" = 0 ]; then chown postgres: "$data"; fi
    chmod 700 "$data"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null \
        || echo $((20000 + RANDOM % 20000)))
    as_pg "$bindir/initdb" -D "$data/db" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1 \
        || as_pg "$bindir/initdb" -D "$data/db" -U postgres --auth=trust -E UTF8 --locale=C >"$state/initdb.log" 2>&1
    as_pg "$bindir/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 \
        -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
    echo "$port" >"$state/port"
    echo "$data" >"$state/data"
    echo "PostgreSQL test cluster on 127.0.0.1:$port"
    ;;
stop)
    [ -f "$state/data" ] || exit 0
    data=$(cat "$state/data")
    as_pg "$bindir/pg_ctl" -D "$data/db" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$data" "$state/port" "$state/data"
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
