#!/usr/bin/env bash
# scripts/test's closing lines, read from a ctest JUnit report that holds one test of each
# outcome: skips that the test reports itself are counted as skips, those that run again on an X
# server (inside their own, or as the ".xcb" twin that ran) apart, while a test ctest could not
# start counts as failed; then a report of GoogleTest suites, each one entry whose tests are
# counted one by one from the suite's own XML report.
#   test-summary.sh SCRIPTS_TEST
set -u
script="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
report="$dir/single.xml"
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
test: failed Card.Fails
test: failed Gone.Binary
Tests: 2 passed, 2 failed, 2 skipped on purpose (they run again on an X server), 3 skipped for the reasons above, 1 disabled"
actual="$("$script" --summary "$report")"
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: the summary reads\n%s\nexpected\n%s\n' "$actual" "$expected"
  exit 1
fi

# Suites: a passing suite with a skip whose twin ran, a skip for another reason and a disabled
# test; a suite with one failed test; a suite that crashed before writing its report; one whose
# tests passed but whose process failed on the way out; a parameterised suite (a "/" in its name)
# whose test runs inside its own X server.
mkdir -p "$dir/suites/gtest"
cat >"$dir/suites/junit.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="6" failures="3" disabled="0" skipped="0" hostname="" time="0">
	<testcase name="canvas/CanvasView" classname="canvas/CanvasView" time="1" status="run">
		<system-out>[  PASSED  ] 1 test.</system-out>
	</testcase>
	<testcase name="CanvasView.WidgetShows.xcb" classname="CanvasView.WidgetShows.xcb" time="0.3" status="run">
		<system-out>[       OK ] CanvasView.WidgetShows (250 ms)</system-out>
	</testcase>
	<testcase name="canvas/Card" classname="canvas/Card" time="0.1" status="fail">
		<failure message=""/>
		<system-out>[  FAILED  ] Card.Tilted (3 ms)</system-out>
	</testcase>
	<testcase name="canvas/Crash" classname="canvas/Crash" time="0.1" status="fail">
		<failure message=""/>
		<system-out>[ RUN      ] Crash.Now</system-out>
	</testcase>
	<testcase name="kit/Exit" classname="kit/Exit" time="0.1" status="fail">
		<failure message=""/>
		<system-out>[  PASSED  ] 2 tests.</system-out>
	</testcase>
	<testcase name="capture/Params/Grab" classname="capture/Params/Grab" time="0.1" status="run">
		<system-out>[  SKIPPED ] 1 test</system-out>
	</testcase>
</testsuite>
XML
cat >"$dir/suites/gtest/canvas_CanvasView.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="4" failures="0" disabled="1" errors="0" time="1" name="AllTests">
  <testsuite name="CanvasView" tests="4" failures="0" disabled="1" skipped="2" errors="0" time="1">
    <testcase name="Draws" file="/src/tests/canvas/CanvasViewTest.cpp" line="20" status="run" result="completed" time="0.5" classname="CanvasView" />
    <testcase name="WidgetShows" file="/src/tests/canvas/CanvasViewTest.cpp" line="50" status="run" result="skipped" time="0" classname="CanvasView">
      <skipped message="/src/tests/canvas/CanvasViewTest.cpp:58&#x0A;needs the xcb platform"><![CDATA[/src/tests/canvas/CanvasViewTest.cpp:58
needs the xcb platform]]></skipped>
    </testcase>
    <testcase name="Moves" file="/src/tests/canvas/CanvasViewTest.cpp" line="70" status="run" result="skipped" time="0" classname="CanvasView">
      <skipped message="/src/tests/canvas/CanvasViewTest.cpp:72&#x0A;no &quot;Noto&quot; fonts"><![CDATA[/src/tests/canvas/CanvasViewTest.cpp:72
no "Noto" fonts]]></skipped>
    </testcase>
    <testcase name="DISABLED_Old" file="/src/tests/canvas/CanvasViewTest.cpp" line="90" status="notrun" result="suppressed" time="0" classname="CanvasView" />
  </testsuite>
</testsuites>
XML
cat >"$dir/suites/gtest/canvas_Card.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="2" failures="1" disabled="0" errors="0" time="0.1" name="AllTests">
  <testsuite name="Card" tests="2" failures="1" disabled="0" skipped="0" errors="0" time="0.1">
    <testcase name="Flat" file="/src/tests/canvas/CardTest.cpp" line="10" status="run" result="completed" time="0" classname="Card" />
    <testcase name="Tilted" file="/src/tests/canvas/CardTest.cpp" line="30" status="run" result="completed" time="0" classname="Card">
      <failure message="/src/tests/canvas/CardTest.cpp:33&#x0A;Expected equality" type=""><![CDATA[/src/tests/canvas/CardTest.cpp:33
Expected equality]]></failure>
    </testcase>
  </testsuite>
</testsuites>
XML
cat >"$dir/suites/gtest/kit_Exit.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="2" failures="0" disabled="0" errors="0" time="0.1" name="AllTests">
  <testsuite name="Exit" tests="2" failures="0" disabled="0" skipped="0" errors="0" time="0.1">
    <testcase name="One" file="/src/tests/kit/ExitTest.cpp" line="10" status="run" result="completed" time="0" classname="Exit" />
    <testcase name="Two" file="/src/tests/kit/ExitTest.cpp" line="20" status="run" result="completed" time="0" classname="Exit" />
  </testsuite>
</testsuites>
XML
cat >"$dir/suites/gtest/capture_Params_Grab.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="0" disabled="0" errors="0" time="0.1" name="AllTests">
  <testsuite name="Params/Grab" tests="1" failures="0" disabled="0" skipped="1" errors="0" time="0.1">
    <testcase name="Shot/0" value_param="2" file="/src/tests/capture/GrabTest.cpp" line="10" status="run" result="skipped" time="0" classname="Params/Grab">
      <skipped message="/src/tests/capture/GrabTest.cpp:12&#x0A;runs inside its own X server only"><![CDATA[/src/tests/capture/GrabTest.cpp:12
runs inside its own X server only]]></skipped>
    </testcase>
  </testsuite>
</testsuites>
XML
expected='test: skipped CanvasView.Moves: no "Noto" fonts
test: failed Card.Tilted
test: failed canvas/Crash
test: failed kit/Exit
Tests: 5 passed, 3 failed, 2 skipped on purpose (they run again on an X server), 1 skipped for the reasons above, 1 disabled'
actual="$("$script" --summary "$dir/suites/junit.xml")"
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: the suites summary reads\n%s\nexpected\n%s\n' "$actual" "$expected"
  exit 1
fi

# No report at all (ctest did not get to write one) is a failure, not "0 failed".
if "$script" --summary /nonexistent/junit.xml >/dev/null; then
  echo "FAIL: a missing report passes"
  exit 1
fi
echo ok
