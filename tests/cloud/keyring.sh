#!/usr/bin/env bash
# The keyring tests of cloud_tests on a private session bus, each suite in a process of its own
# (the session bus and the keychain's choice of store are the process's):
#   keyring.sh CLOUD_TESTS [SUITE]
#   KeyringStore, KeyringLocked (default KeyringStore): against gnome-keyring, unlocked with a
#                  password on standard input;
#   KeyringSilent: against no keyring (the test itself plays a service that never answers);
#   KeyringSlow: against no keyring (the test plays one that sits on calls, refuses them, or
#                  forgets its sessions);
#   KeyringAbsent: on a bus that has no keyring and cannot start one.
# Skipped where the daemon or secret-tool is missing.
set -u
tests="$1"
suite="${2:-KeyringStore}"
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
       XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" PICTAVO_TEST_KEYRING="$suite"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ "$suite" = KeyringSilent ] || [ "$suite" = KeyringSlow ]; then
  exec dbus-run-session -- "$tests" --gtest_filter="$suite.*"
fi
if [ "$suite" = KeyringAbsent ]; then
  # No service folders: nothing on this bus can be started by name.
  cat >"$home/bus.conf" <<EOS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
EOS
  exec dbus-run-session --config-file="$home/bus.conf" -- "$tests" --gtest_filter="$suite.*"
fi
dbus-run-session -- bash -c '
  eval "$(printf "test-password" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
  exec "$0" --gtest_filter="$1.*"' "$tests" "$suite"
# The daemon leaves with the private bus.
