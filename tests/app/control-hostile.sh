#!/usr/bin/env bash
# A hostile local client against the started program: without the control token nothing runs
# (also for another account, where runuser can switch to one), with the token from the private
# file it works, idle connections do not lock a new client out, and bursts of large replies or
# deeply nested lines keep the program small and its pings fast.
#   control-hostile.sh PICTAVO HOSTILE_CLIENT
set -u
program="$1"
client="$2"

home="$(mktemp -d)"
bus_out="$(mktemp)"
dbus-daemon --session --nofork --print-address=1 >"$bus_out" 2>/dev/null &
bus=$!
runner=""
cleanup() {
  [ -n "$runner" ] && kill "$runner" 2>/dev/null && wait "$runner" 2>/dev/null
  kill "$bus" 2>/dev/null
  rm -rf "$home" "$bus_out"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$bus_out" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$bus_out")"

# Offscreen even where a display is set: the suite's shared X server belongs to the tests that
# hold its lock, and an editor window opened here would take their keyboard focus.
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
    -u PICTAVO_CONTROL_AUTH HOME="$home" PICTAVO_CONTROL_PORT=0 QT_QPA_PLATFORM=offscreen \
    "$program" >"$home/out" 2>&1 &
runner=$!
port=""
for _ in $(seq 200); do
  port="$(sed -n 's/.*ControlServer listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$home/out" | head -1)"
  [ -n "$port" ] && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "FAIL: the program did not start listening"; cat "$home/out"; exit 1
fi
token_file="$home/.local/share/Pictavo/control.token"
status=0
python3 "$client" "$port" "$runner" "$token_file" "$home/Desktop" || status=1

# Another account on the same machine: refused, and unable to read the token file.
if runuser -u nobody -- true 2>/dev/null; then
  chmod 755 "$home"   # let it reach the folder, so only the file's own mode keeps it out
  # A copy it can read: the checkout may sit in a folder only its owner enters (/root).
  cp "$client" "$home/hostile_client.py" && chmod 644 "$home/hostile_client.py"
  runuser -u nobody -- python3 "$home/hostile_client.py" "$port" "$runner" "$token_file" \
      other-user || status=1
else
  echo "SKIPPED part: runuser cannot switch to another account here"
fi
kill -0 "$runner" 2>/dev/null || { echo "FAIL: the program ended during the attacks"; status=1; }
[ $status -ne 0 ] && tail -20 "$home/out"
exit $status
