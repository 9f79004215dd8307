#!/usr/bin/env bash
# The libraries the program opens on first use, not at its start: none of them is among those the
# dynamic loader maps before `main` (each cost the loader tens of milliseconds at every start),
# and the libraries most look-ups end at are named first.
#   startup-libraries.sh PICTAVO [stubs|linked]
# `linked`: a build that links the libraries LazyLibrary would open (another architecture than
# x86-64, or PICTAVO_LAZY_LIBRARIES off); only the modules are checked then.
set -u
program="$1"
link="${2:-stubs}"
failures=0
loaded="$(ldd "$program")" || { echo "FAIL ldd cannot read $program"; exit 1; }

# library soname prefix | what opens it on first use
cases=(
  "libavfilter.so|the sound's speed change (AvFilterLibrary)"
  "libQt6WebEngineCore.so|the first web page (WebEngineModule)"
)
# The program calls these through stubs that open them on the first call (LazyLibrary; the list
# is cmake/LazyLibraries.cmake): one of them here means the program links it again.
[ "$link" = linked ] || for library in libavformat libavcodec libswresample libswscale libavutil libopencv_dnn \
               libopencv_saliency libopencv_objdetect libtesseract libassimp libpocketsphinx \
               libsphinxbase libcurl libarchive libopencv_core libopencv_imgproc libsecret-1 \
               libQt6Multimedia libpulse-simple libgio-2.0 libgobject-2.0 libpipewire-0.3 libgif \
               libimagequant libjpeg libwebp; do
  cases+=("$library|its features' first use (LazyLibrary)")
done
for c in "${cases[@]}"; do
  IFS='|' read -r library user <<<"$c"
  if grep -q "^[[:space:]]*$library[.-]" <<<"$loaded"; then
    echo "FAIL $library is loaded at start; $user opens it when needed"
    failures=$((failures + 1))
  else
    echo "ok   $library is not loaded at start"
  fi
done
# The loader asks the libraries for each symbol in the order the program names them: Qt's and
# the C++ runtime's first (cmake/StartupLink.cmake), where most look-ups end.
first="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | head -4 | tr '\n' ' ')"
if [ "$first" = "libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6 libstdc++.so.6 " ]; then
  echo "ok   the program names Qt and the C++ runtime first"
else
  echo "FAIL the program names $first first, not Qt's Widgets, Gui and Core and the C++ runtime"
  failures=$((failures + 1))
fi
exit $((failures > 0))
