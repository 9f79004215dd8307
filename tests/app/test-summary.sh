#!/usr/bin/env bash
# scripts/test's closing lines, read from a ctest JUnit report that holds one test of each
# outcome: skips that the test reports itself are counted as skips, those that run again on an X
# server (inside their own, or as the ".xcb" twin that ran) apart, while a test ctest could not
# start counts as failed.
#   test-summary.sh SCRIPTS_TEST
set -u
script="$1"
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
cat >"$report" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="11" failures="1" disabled="0" skipped="7" hostname="" time="0">
	<testcase name="PVColor.Parses" classname="PVColor.Parses" time="0.01" status="run">
		<system-out>[ RUN      ] PVColor.Parses
[       OK ] PVColor.Parses (0 ms)
</system-out>
	</testcase>
	<testcase name="InsideOwnServer.SecondMonitor" classname="InsideOwnServer.SecondMonitor" time="0.02" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] InsideOwnServer.SecondMonitor
/src/tests/capture/OwnXServerTest.cpp:70: Skipped
runs inside its own X server only

[  SKIPPED ] InsideOwnServer.SecondMonitor (0 ms)
</system-out>
	</testcase>
	<testcase name="VimSession.Records" classname="VimSession.Records" time="0.02" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] VimSession.Records
/src/tests/terminal/VimSessionTest.cpp:32: Skipped
vim &amp; its runtime are not installed
[  SKIPPED ] VimSession.Records (0 ms)
</system-out>
	</testcase>
	<testcase name="CanvasView.WidgetShows" classname="CanvasView.WidgetShows" time="0" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>/src/tests/canvas/CanvasViewTest.cpp:58: Skipped
needs the xcb platform
[  SKIPPED ] CanvasView.WidgetShows (0 ms)
</system-out>
	</testcase>
	<testcase name="CanvasView.WidgetShows.xcb" classname="CanvasView.WidgetShows.xcb" time="0.3" status="run">
		<system-out>[       OK ] CanvasView.WidgetShows (250 ms)
</system-out>
	</testcase>
	<testcase name="Toast.ScreenshotUnderXShowsTheText" classname="Toast.ScreenshotUnderXShowsTheText" time="0" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>/src/tests/foundation/ToastTest.cpp:80: Skipped
needs the xcb platform
[  SKIPPED ] Toast.ScreenshotUnderXShowsTheText (0 ms)
</system-out>
	</testcase>
	<testcase name="Toast.ScreenshotUnderXShowsTheText.xcb" classname="Toast.ScreenshotUnderXShowsTheText.xcb" time="0" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>SKIPPED: no X display
</system-out>
	</testcase>
	<testcase name="Card.Fails" classname="Card.Fails" time="0.1" status="fail">
		<failure message=""/>
		<system-out>[  FAILED  ] Card.Fails (3 ms)
</system-out>
	</testcase>
	<testcase name="Gone.Binary" classname="Gone.Binary" time="0" status="notrun">
		<skipped message="Unable to find executable"/>
		<system-out>Unable to find executable: /build/tests/gone_tests</system-out>
	</testcase>
	<testcase name="Old.Disabled" classname="Old.Disabled" time="0" status="disabled">
		<skipped message="Disabled"/>
	</testcase>
</testsuite>
XML

# The toast's twin did not run either (no display), so neither of them counts as on purpose.
expected="test: skipped VimSession.Records: vim & its runtime are not installed
test: skipped Toast.ScreenshotUnderXShowsTheText: needs the xcb platform
test: skipped Toast.ScreenshotUnderXShowsTheText.xcb: no X display
Tests: 2 passed, 2 failed, 2 skipped on purpose (they run again on an X server), 3 skipped for the reasons above, 1 disabled"
actual="$("$script" --summary "$report")"
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: the summary reads\n%s\nexpected\n%s\n' "$actual" "$expected"
  exit 1
fi

# No report at all (ctest did not get to write one) is a failure, not "0 failed".
if "$script" --summary /nonexistent/junit.xml >/dev/null; then
  echo "FAIL: a missing report passes"
  exit 1
fi
echo ok
