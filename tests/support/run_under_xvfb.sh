#!/usr/bin/env bash
# Runs one command under an X server of its own: run_under_xvfb.sh [-s "server arguments"] command...
#
# Tests run many of these at once. "xvfb-run -a" picks its display number by looking for lock
# files before the server starts, so two runs can pick the same number, and a run can pick the
# number of a server that is still shutting down; its client then meets the other server and is
# refused ("Authorization required"). Here the server picks a free display itself (-displayfd)
# and is waited for at the end, so its sockets are gone before the next run looks.
set -u

server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ] && [ $# -ge 2 ]; then
  server_args=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s \"server arguments\"] command [arguments...]" >&2
  exit 2
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/ovra-xvfb.XXXXXX") || exit 1
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=
  fi
  rm -rf "$workdir"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server accepts every cookie of its authority file whatever display the entry names; the
# client's file gets the entry for the display the server picked.
cookie=$(mcookie)
touch "$workdir/server" "$workdir/client"
xauth -q -f "$workdir/server" add :0 MIT-MAGIC-COOKIE-1 "$cookie" || exit 1

# The server writes its display number to a pipe once it listens; a blocking read waits for it
# (or for the end of the pipe if the server dies first) without polling, which would fork a few
# hundred processes per run while the server starts.
mkfifo "$workdir/display" || exit 1
# shellcheck disable=SC2086 # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp -auth "$workdir/server" $server_args 3>"$workdir/display" \
  2>"$workdir/server.log" &
server_pid=$!

display=
read -r display <"$workdir/display"
display=${display//[^0-9]/}
if [ -z "$display" ]; then
  echo "$0: Xvfb did not start" >&2
  cat "$workdir/server.log" >&2
  exit 1
fi
xauth -q -f "$workdir/client" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie" || exit 1

DISPLAY=":$display" XAUTHORITY="$workdir/client" "$@"
status=$?
exit $status
