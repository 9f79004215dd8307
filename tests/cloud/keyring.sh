#!/usr/bin/env bash
# The keyring tests of cloud_tests against gnome-keyring on a private session bus, unlocked
# with a password on standard input; skipped where the daemon or secret-tool is missing.
#   keyring.sh CLOUD_TESTS
set -u
tests="$1"
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
       XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" PICTAVO_TEST_KEYRING=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
  eval "$(printf "test-password" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
  exec "$0" --gtest_filter="KeyringStore.*"' "$tests"
# The daemon leaves with the private bus.
