#!/usr/bin/env bash
# Where the started program's control server listens, read with ss, for the environment value
# and the stored settings; each case runs under a fresh HOME and a private session bus.
#   control-port.sh PICTAVO
set -u
program="$1"
failures=0

# The cases expect fixed ports (the default 7777 among them), which another program on the
# machine may hold: the cases run in a network namespace of their own, whose loopback nobody
# else listens on. Unprivileged, the namespace comes with a user namespace of its own.
if [ -z "${CONTROL_PORT_OWN_NETWORK:-}" ]; then
  for how in "-n" "-rn"; do
    if unshare $how true 2>/dev/null; then
      exec env CONTROL_PORT_OWN_NETWORK=1 unshare $how -- \
        bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
    fi
  done
  echo "SKIPPED: no network namespace of its own can be made here (unshare -n and -rn refused)"
  exit 0
fi

# One private session bus for all cases, so that no case hands its start to another instance.
bus_out="$(mktemp)"
dbus-daemon --session --nofork --print-address=1 >"$bus_out" 2>/dev/null &
bus=$!
trap 'kill $bus 2>/dev/null; rm -f "$bus_out"' EXIT
for _ in $(seq 50); do [ -s "$bus_out" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$bus_out")"

# case name | PICTAVO_CONTROL_PORT ("-" for unset) | stored defaults (JSON) | expected port ("none")
cases=(
  "env wins over a disabled server|8080|{\"controlServerEnabled\":false}|8080"
  "env above the range|70000|{}|7777"
  "env not a number|abc|{}|7777"
  "env negative|-5|{}|7777"
  "env empty|||7777"
  "env with a plus|+8081|{}|8081"
  "setting 0|-|{\"controlServerPort\":0}|7777"
  "setting above the range|-|{\"controlServerPort\":70000}|7777"
  "setting in range|-|{\"controlServerPort\":8082}|8082"
  "disabled without env|-|{\"controlServerEnabled\":false}|none"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name env_value stored expected <<<"$c"
  home="$(mktemp -d)"
  mkdir -p "$home/.config/com.zantrel.Pictavo"
  [ -n "$stored" ] && echo "$stored" > "$home/.config/com.zantrel.Pictavo/defaults.json"
  envs=(HOME="$home" QT_QPA_PLATFORM=offscreen)
  [ "$env_value" != "-" ] && envs+=(PICTAVO_CONTROL_PORT="$env_value")
  env -u PICTAVO_CONTROL_PORT -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
      -u XDG_CACHE_HOME "${envs[@]}" "$program" >"$home/out" 2>&1 &
  runner=$!
  # Started once it says where it listens or that the server is off (or it ended); a loaded
  # machine may take many seconds over a first start.
  for _ in $(seq 600); do
    grep -qE 'ControlServer listening on|control server is switched off' "$home/out" && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  # Only this program's sockets: other programs on the machine open ports too.
  opened="$(ss -ltnpH | grep "pid=$runner," | awk '{print $4}' | grep '^127.0.0.1:' | sed 's/.*://' | sort -u | tr '\n' ' ')"
  opened="${opened% }"
  kill "$runner" 2>/dev/null
  wait "$runner" 2>/dev/null
  # A port still taken would hide the next case's.
  for _ in $(seq 30); do
    ss -ltnH | awk '{print $4}' | grep -qx "127.0.0.1:${opened%% *}" || break
    sleep 0.1
  done
  [ -z "$opened" ] && opened=none
  if [ "$opened" != "$expected" ]; then
    echo "FAIL $name: listening on '$opened', expected '$expected'"; cat "$home/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -rf "$home"
done
exit $((failures > 0))
