#!/bin/sh
# Runs the end-to-end program inside private network and IPC namespaces, with
# a loopback of its own: the program, the device emulators and the RTSP
# servers all live on loopback, and the discovery that the Add Device window
# starts never reaches the host's network; the program's single-instance
# segment lives in the run's own IPC namespace. Without the privilege to make a
# namespace the test is skipped (exit 77), never run on the host network.
if unshare -rni true 2>/dev/null; then
  exec unshare -rni sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "SKIPPED: cannot create a private network namespace (no privileges);" \
     "the program's device discovery would broadcast on the host network" >&2
exit 77
