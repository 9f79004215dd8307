#!/usr/bin/env bash
# A first launch under a fresh HOME, the onboarding clicked through to its end and an editor
# opened and shot, opens no connection but to loopback, the X server and the session bus: no report,
# download or other service is reached before the user sets one up. Every connect(2) of the
# program and its threads is traced with strace.
#   no-outside-connections.sh PICTAVO
set -u
program="$1"
if [ -z "${DISPLAY:-}" ]; then echo "SKIPPED: no X display"; exit 0; fi
for tool in strace xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done

home="$(mktemp -d)"
bus_out="$home/bus"
dbus-daemon --session --nofork --print-address=1 >"$bus_out" 2>/dev/null &
bus=$!
runner=""
cleanup() {
  [ -n "$runner" ] && kill "$runner" 2>/dev/null && wait "$runner" 2>/dev/null
  kill "$bus" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$bus_out" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$bus_out")"

# A crash report left by an earlier run: a launch that sent reports unasked would send it now
# (with reporting off it is removed unsent).
crashes="$home/.local/share/com.zantrel.Pictavo/crashes"
mkdir -p "$crashes"
printf 'pictavo-crash 1\nsignal 11\nos test\narch x86_64\n--\nframe 0\n' \
  >"$crashes/crash-00000000000000000001-1.report"

port=$((20000 + $$ % 20000))
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
    HOME="$home" QT_QPA_PLATFORM=xcb PICTAVO_CONTROL_PORT="$port" \
    strace -f -qq -e trace=connect -o "$home/connect.log" "$program" >"$home/out" 2>&1 &
runner=$!
for _ in $(seq 150); do
  grep -q 'ControlServer listening on' "$home/out" && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
grep -q 'ControlServer listening on' "$home/out" || { echo "FAIL: the program did not start"; cat "$home/out"; exit 1; }

# The onboarding: its primary button sits at the right of the footer; clicking it until the
# window goes walks every page, the consent page included (left as it is: off).
sleep 1
for _ in $(seq 12); do
  win="$(xdotool search --sync --onlyvisible --pid "$(pgrep -P "$runner" -n || echo "$runner")" 2>/dev/null | tail -1)"
  [ -z "$win" ] && break
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 28)) click 1
  sleep 0.6
done

# An editor on a test picture, and a shot of it written to disk (this build takes interactive
# captures only through the capture overlay, which the control port cannot drive).
send() { printf '%s\n' "$1" | timeout 5 nc -q 2 127.0.0.1 "$port" 2>/dev/null; }
send '{"cmd":"openTest","w":640,"h":400}' >/dev/null
sleep 1
shot="$(send "{\"cmd\":\"screenshot\",\"path\":\"$home/shot.png\"}")"
[ -s "$home/shot.png" ] || echo "note: no editor shot was written ($shot)"

kill -INT "$(pgrep -P "$runner" -n || echo "$runner")" 2>/dev/null
for _ in $(seq 50); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
kill "$runner" 2>/dev/null
runner=""

# Allowed: UNIX sockets (X, D-Bus, the desktop's services), loopback addresses, and connects
# that never left the machine (an unspecified address used to probe routing does not).
outside="$(grep -E 'connect\(' "$home/connect.log" |
  grep -v 'sa_family=AF_UNIX' |
  grep -vE 'inet_addr\("127\.|inet_pton\(AF_INET6, "::1"|sa_family=AF_UNSPEC|sa_family=AF_NETLINK' || true)"
if [ -n "$outside" ]; then
  echo "FAIL: connections beyond loopback, X and D-Bus:"
  echo "$outside"
  exit 1
fi
echo "connects traced: $(grep -c 'connect(' "$home/connect.log"), none beyond loopback, X and D-Bus"
exit 0
