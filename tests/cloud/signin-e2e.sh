#!/usr/bin/env bash
# The browser sign-in end to end: the started program, gnome-keyring on a private session bus,
# fake_cloud.py as the service and a BROWSER script that fetches the sign-in page and hands its
# redirect (pictavo://auth?…) to `pictavo`, as a desktop's browser does. Then: the token is in
# the keyring where secret-tool finds it, the pictavo:// handler is registered and valid, the
# Account tab shows the account, and the token is in no log or output. Last, the keyring stops
# answering (its daemon stopped) and Sign Out is clicked: the window still answers, before any
# call to the keyring has given up, and the token leaves the keyring once it answers again.
#   signin-e2e.sh PICTAVO FAKE_CLOUD [GRAB.png]
set -u
program="$1"
fake="$2"
grab="${3:-}"
if [ -z "${DISPLAY:-}" ]; then echo "SKIPPED: no X display"; exit 0; fi
for tool in dbus-run-session gnome-keyring-daemon secret-tool xdotool curl desktop-file-validate \
            xdg-mime import nc; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
       XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
       QT_QPA_PLATFORM=xcb PROGRAM="$program" FAKE="$fake" GRAB="$grab" E2E="$home"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/com.zantrel.Pictavo" && chmod 700 "$XDG_RUNTIME_DIR"
# Onboarding done, so the first window is the one this test opens.
printf '{"onboardingCompleted":true}\n' >"$XDG_CONFIG_HOME/com.zantrel.Pictavo/defaults.json"

exec dbus-run-session -- bash -c '
set -u
eval "$(printf test-password | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
python3 "$FAKE" --tls "$E2E/tls" --state "$E2E/cloud" >"$E2E/port" 2>"$E2E/fake.err" &
fakepid=$!
runner=""
cleanup() {
  if [ -n "$runner" ]; then
    kill -INT "$runner" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$runner" 2>/dev/null
  fi
  kill "$fakepid" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$E2E/port" ] && break; sleep 0.1; done
port="$(head -1 "$E2E/port")"
[ -n "$port" ] || { echo "FAIL: the fake cloud did not start"; cat "$E2E/fake.err"; exit 1; }
export PICTAVO_CLOUD_ORIGIN="https://127.0.0.1:$port" PICTAVO_CLOUD_CA_FILE="$E2E/tls/ca.pem"
cat >"$E2E/browser" <<EOS
#!/bin/sh
location="\$(curl -s -o /dev/null -w "%{redirect_url}" --cacert "$E2E/tls/ca.pem" "\$1")"
echo "\$location" >"$E2E/browser.log"
exec "$PROGRAM" "\$location"
EOS
chmod +x "$E2E/browser"
export BROWSER="$E2E/browser"
# Where a browser is installed the desktop opens web pages with it, not with BROWSER: the script
# is made the https handler of this home, as a desktop would have its browser.
mkdir -p "$XDG_DATA_HOME/applications"
printf "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=%s %%u\nMimeType=x-scheme-handler/https;\n" \
  "$E2E/browser" >"$XDG_DATA_HOME/applications/test-browser.desktop"
xdg-mime default test-browser.desktop x-scheme-handler/https
control=$((20000 + $$ % 20000))
PICTAVO_CONTROL_PORT="$control" "$PROGRAM" >"$E2E/out" 2>&1 &
runner=$!
for _ in $(seq 150); do grep -q "ControlServer listening on" "$E2E/out" && break; sleep 0.1; done
send() { printf "%s\n" "$1" | timeout 5 nc -q 2 127.0.0.1 "$control" 2>/dev/null; }
token="$(cat "$(find "$E2E/data" -name control.token | head -1)" 2>/dev/null)"
send "{\"cmd\":\"openSettings\",\"tab\":8,\"token\":\"$token\"}" >/dev/null
sleep 1.5
win="$(xdotool search --onlyvisible --pid "$runner" 2>/dev/null | tail -1)"
[ -n "$win" ] || { echo "FAIL: no settings window"; cat "$E2E/out"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
# "Sign In…" sits at the right end of the first card of the page.
# The stored token, once the test TEST (-n: one is there, -z: none is) holds for it (15 s at most).
tokenOnce() {
  for _ in $(seq 150); do
    found="$(secret-tool lookup service com.zantrel.Pictavo.cloud.v2 account cloudToken 2>/dev/null)"
    [ "$1" "$found" ] && break
    sleep 0.1
  done
}
xdotool mousemove $((X + WIDTH - 92)) $((Y + 133)) click 1
found=""
tokenOnce -n
sleep 1
shot="${GRAB:-$E2E/account.png}"
import -window "$win" "$shot" 2>/dev/null
status=0
# The Account tab shows the account the service answered with (read off the window).
if command -v tesseract >/dev/null; then
  tesseract "$shot" - 2>/dev/null | grep -q "ada@example.com" ||
    { echo "FAIL: the Account tab does not show ada@example.com"; status=1; }
fi
case "$found" in tok-*) echo "keyring: cloudToken stored";; *) echo "FAIL: no token in the keyring"; status=1;; esac
handler="$(xdg-mime query default x-scheme-handler/pictavo)"
[ "$handler" = "com.zantrel.Pictavo.SignIn.desktop" ] || { echo "FAIL: handler is \"$handler\""; status=1; }
desktop-file-validate "$XDG_DATA_HOME/applications/$handler" || { echo "FAIL: the entry is not valid"; status=1; }
grep -qE "^pictavo://auth/?[?]code=" "$E2E/browser.log" 2>/dev/null || { echo "FAIL: the browser got no callback"; status=1; }
if [ -n "$found" ] && grep -rlF "$found" "$E2E/out" "$E2E/state" "$E2E/config" "$E2E/data" \
     --exclude-dir=keyrings 2>/dev/null | grep -q .; then
  echo "FAIL: the token is written outside the keyring:"
  grep -rlF "$found" "$E2E/out" "$E2E/state" "$E2E/config" "$E2E/data" --exclude-dir=keyrings
  status=1
fi
# The keyring sits on every call: its daemon (the one of this session bus) is stopped.
kpid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets |
        awk "/uint32/ {print \$2}")"
log="$XDG_DATA_HOME/com.zantrel.Pictavo/tester.log"
if [ -n "$kpid" ] && kill -STOP "$kpid"; then
  xdotool mousemove $((X + WIDTH - 92)) $((Y + 133)) click 1
  # A command the main thread answers (it shows the General tab).
  reply="$(printf "%s\n" "{\"cmd\":\"openSettings\",\"tab\":0,\"token\":\"$token\"}" |
           timeout 60 nc -q 1 127.0.0.1 "$control" 2>/dev/null)"
  gaveUp="$(grep -c "keychain: .*NoReply" "$log" 2>/dev/null)"
  kill -CONT "$kpid"
  case "$reply" in *\"ok\":true*) ;; *) echo "FAIL: the window did not answer: $reply"; status=1;; esac
  [ "${gaveUp:-0}" = 0 ] ||
    { echo "FAIL: the window answered only after a keyring call gave up"; status=1; }
  tokenOnce -z
  [ -z "$found" ] && echo "keyring: cloudToken removed once the keyring answered again" ||
    { echo "FAIL: the signed-out token is still in the keyring"; status=1; }
else
  echo "FAIL: the keyring daemon of this session was not found"; status=1
fi
exit $status
'
