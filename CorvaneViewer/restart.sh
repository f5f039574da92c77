#!/bin/sh
# Ends the running viewer and starts it again. Shipped beside the program;
# the program starts it as: restart.sh <program file name> <process-id file>
#
# Only the instance whose process id the program recorded is ended, and only
# while that id still belongs to this user and runs this very executable
# (the id may have been reused by another process since). Nothing is ever
# ended by name. The end is waited for with a bound; then the program is
# started once, with no arguments.
set -u

here=$(cd "$(dirname "$0")" && pwd -P)
name=${1:-}
pidfile=${2:-}
wait_seconds=${CORVANE_RESTART_WAIT_SECONDS:-10}

case "$name" in
    ''|*/*|.|..) echo "restart.sh: no program file name" >&2; exit 2 ;;
esac
program="$here/$name"
[ -x "$program" ] || { echo "restart.sh: $program is not executable" >&2; exit 2; }

# True while process $1 is alive, is this user's and runs $program.
is_our_instance() {
    pid=$1
    [ -d "/proc/$pid" ] || return 1
    owner=$(stat -c %u "/proc/$pid" 2>/dev/null) || return 1
    [ "$owner" = "$(id -u)" ] || return 1
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
    [ "$exe" = "$(readlink -f "$program")" ]
}

pid=""
if [ -n "$pidfile" ] && [ -r "$pidfile" ]; then
    pid=$(head -n 1 "$pidfile" | tr -cd '0-9')
fi

if [ -n "$pid" ] && [ "$pid" != "$$" ] && is_our_instance "$pid"; then
    kill -TERM "$pid" 2>/dev/null
    waited=0
    while is_our_instance "$pid" && [ "$waited" -lt $((wait_seconds * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if is_our_instance "$pid"; then
        kill -KILL "$pid" 2>/dev/null
        waited=0
        while is_our_instance "$pid" && [ "$waited" -lt 50 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
    fi
    if is_our_instance "$pid"; then
        echo "restart.sh: instance $pid did not end" >&2
        exit 1
    fi
fi

# Detached from this script, so the new instance outlives it.
nohup "$program" >/dev/null 2>&1 &
exit 0
