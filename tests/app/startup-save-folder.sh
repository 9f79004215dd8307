#!/usr/bin/env bash
# The start-up line about the save folder names a folder that exists after the start, or says
# plainly that captures cannot be saved; each case runs the program under a fresh HOME.
#   startup-save-folder.sh PICTAVO
set -u
program="$1"
failures=0

# case name | how the fresh HOME is prepared | the line expected (@HOME@ is the fresh HOME)
cases=(
  "desktop exists|mkdir -p Desktop|Pictavo: captures are saved in @HOME@/Desktop"
  "desktop missing|:|Pictavo: captures are saved in @HOME@/Desktop (created now: it did not exist)"
  "xdg desktop folder missing|mkdir -p .config && echo 'XDG_DESKTOP_DIR=\"\$HOME/Bureau\"' > .config/user-dirs.dirs|Pictavo: captures are saved in @HOME@/Bureau (created now: it did not exist)"
  "a file in the way|echo x > Desktop|Pictavo: captures cannot be saved: @HOME@/Desktop does not exist and cannot be created"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name prepare expected <<<"$c"
  home="$(mktemp -d)"
  (cd "$home" && HOME="$home" eval "$prepare")
  expected="${expected//@HOME@/$home}"
  # The program keeps serving until it is ended: end it once it has printed the line (or after
  # 15 s). Ended before its handlers are in place, it dies of the signal (143): not a fault.
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
      HOME="$home" PICTAVO_CONTROL_PORT=0 "$program" >"$home.out" 2>&1 &
  runner=$!
  for _ in $(seq 150); do
    grep -q '^Pictavo: captures' "$home.out" && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  kill "$runner" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$runner" 2>/dev/null; then
    kill -KILL "$runner" 2>/dev/null; wait "$runner" 2>/dev/null
    status=-1
    echo "FAIL $name: the program did not end on SIGTERM"
  else
    wait "$runner"
    status=$?
    [ $status -eq 143 ] && status=0
  fi
  out="$(cat "$home.out")"
  rm -f "$home.out"
  line="$(grep '^Pictavo: captures' <<<"$out")"
  folder="$(sed -n 's/^Pictavo: captures are saved in \(.*\)$/\1/p' <<<"$line")"
  folder="${folder% (created now: it did not exist)}"
  if [ $status -ne 0 ]; then
    echo "FAIL $name: status $status"$'\n'"$out"; failures=$((failures + 1))
  elif [[ "$line" != "$expected"* ]]; then
    echo "FAIL $name: printed '$line', expected '$expected'"; failures=$((failures + 1))
  elif [ -n "$folder" ] && [ ! -d "$folder" ]; then
    echo "FAIL $name: '$folder' does not exist after the start"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -rf "$home"
done
exit $((failures > 0))
