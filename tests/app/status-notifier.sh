#!/usr/bin/env bash
# Beside a StatusNotifierWatcher (a python3 fake) the tray icon registers as a
# StatusNotifierItem, and its exported menu (com.canonical.dbusmenu) lists the status menu's
# labels. Runs on a private session bus and a virtual display.
#   status-notifier.sh PICTAVO FAKE_WATCHER
set -u
program="$1"
fake="$2"
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
if ! "$py" -c 'import dbus, gi' 2>/dev/null; then
  echo "SKIPPED: needs python3-dbus and python3-gi"; exit 0
fi
work="$(mktemp -d)"
trap 'kill $app $watcher $bus 2>/dev/null; rm -rf "$work"' EXIT
dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
bus=$!
for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"
"$py" "$fake" "$work/items" >"$work/watcher.out" 2>&1 &
watcher=$!
for _ in $(seq 50); do grep -q ready "$work/watcher.out" 2>/dev/null && break; sleep 0.1; done

mkdir -p "$work/home/.config/com.zantrel.Pictavo"
echo '{"languageCode":"en","onboardingCompleted":true}' > "$work/home/.config/com.zantrel.Pictavo/defaults.json"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$work/home" \
    PICTAVO_CONTROL_PORT=0 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}" "$program" >"$work/app.out" 2>&1 &
app=$!
for _ in $(seq 100); do [ -s "$work/items" ] && break; sleep 0.1; done
if [ ! -s "$work/items" ]; then
  echo "FAIL the item did not register"; cat "$work/app.out"; exit 1
fi
read -r service path <"$work/items"
echo "ok   registered as $service $path"
layout="$(gdbus call --session --dest "$service" --object-path /MenuBar \
          --method com.canonical.dbusmenu.GetLayout -- 0 -1 '@as []' 2>&1)"
failures=0
for label in "Open Editor" "Capture Area" "Record Screen" "Record GIF" "New Blank Canvas" \
             "Capture History" "Hide Desktop Icons" "Settings…" "About Pictavo" "Quit"; do
  if grep -qF "'label': <'$label'>" <<<"$layout"; then
    echo "ok   $label"
  else
    echo "FAIL $label is not in the exported menu"; failures=$((failures + 1))
  fi
done
count="$(grep -o "'label': <'[^']*'>" <<<"$layout" | wc -l)"
echo "labels: $count"
[ "$failures" -eq 0 ] || { echo "$layout" | head -c 3000; exit 1; }
# The keys are given apart from the label: Ctrl+comma on the settings item.
if grep -qF "'label': <'Settings…'>, 'shortcut': <[['Control', ',']]>" <<<"$layout"; then
  echo "ok   the settings item's keys are exported apart"
else
  echo "FAIL the settings item's keys"; echo "$layout" | head -c 3000; exit 1
fi
