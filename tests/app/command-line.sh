#!/usr/bin/env bash
# The program's own options on the built program: help and the version on standard output with
# status 0 and no display needed, an unknown option named on standard error with status 2 before
# anything starts. Each case runs under a fresh HOME. The version line names the build's version.
#   command-line.sh PICTAVO VERSION
set -u
program="$1"
version="$2"
failures=0

# case name | environment | arguments | expected status | stream | expected first line
cases=(
  "help without a display|-u DISPLAY -u QT_QPA_PLATFORM|--help|0|out|Usage: pictavo [FILE...]"
  "short help|-u DISPLAY -u QT_QPA_PLATFORM|-h|0|out|Usage: pictavo [FILE...]"
  "version without a display|-u DISPLAY -u QT_QPA_PLATFORM|--version|0|out|Pictavo $version"
  "help after a file|-u DISPLAY -u QT_QPA_PLATFORM|shot.png --help|0|out|Usage: pictavo [FILE...]"
  "unknown long option|QT_QPA_PLATFORM=offscreen|--bogus|2|err|pictavo: unknown option '--bogus'"
  "unknown short option after Qt's own|QT_QPA_PLATFORM=offscreen|-platform offscreen -z shot.png|2|err|pictavo: unknown option '-z'"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name environment arguments status stream expected <<<"$c"
  home="$(mktemp -d)"
  # shellcheck disable=SC2086
  timeout 20 env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
      $environment HOME="$home" PICTAVO_CONTROL_PORT=0 "$program" $arguments \
      >"$home/out" 2>"$home/err"
  got=$?
  # Qt may warn on standard error about the environment; the program's own line starts with
  # its name.
  if [ "$stream" = out ]; then first="$(head -1 "$home/out")"
  else first="$(grep -m1 '^pictavo:' "$home/err")"; fi
  other=out; [ "$stream" = out ] && other=err
  if [ "$got" != "$status" ]; then
    echo "FAIL $name: status $got, expected $status"; cat "$home/out" "$home/err"
    failures=$((failures + 1))
  elif [[ "$first" != "$expected"* ]]; then
    echo "FAIL $name: line '$first', expected '$expected'"; failures=$((failures + 1))
  elif [ "$stream" = out ] && [ -s "$home/err" ]; then
    echo "FAIL $name: wrote on standard error:"; cat "$home/err"; failures=$((failures + 1))
  elif [ "$stream" = err ] && grep -q '^Pictavo:' "$home/out"; then
    echo "FAIL $name: the program started:"; cat "$home/out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -rf "$home"
done
exit $((failures > 0))
