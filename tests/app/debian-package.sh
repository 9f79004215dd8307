#!/usr/bin/env bash
# The Debian package of the built program (scripts/make-deb, what `make deb` runs): lintian finds
# no error in it, it holds the installed files, its dependencies name the libraries the program
# links and those it opens on first use, the data it reads and the programs it runs, and the
# build's own packages in debian/control are those scripts/install-deps installs for a build.
#   debian-package.sh BUILD_DIR SOURCE_DIR
set -u
build="$1"
source="$2"
failures=0
work="$(mktemp -d)"

check() { # description, then the command that must succeed
  local what="$1"
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

if ! "$source/scripts/make-deb" --no-build --out "$work" "$build" >"$work/make-deb.log" 2>&1; then
  echo "FAIL scripts/make-deb:"
  tail -30 "$work/make-deb.log"
  rm -rf "$work"
  exit 1
fi
deb="$(ls "$work"/pictavo_*.deb)"
echo "ok   scripts/make-deb wrote $(basename "$deb")"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
sed 's/^/     lintian: /' "$work/lintian.log"
check "lintian reports no error" test "$status" -eq 0

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for path in ./usr/bin/pictavo ./usr/lib/pictavo/libpictavo_webengine.so \
            ./usr/share/applications/com.zantrel.Pictavo.desktop \
            ./usr/share/metainfo/com.zantrel.Pictavo.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/com.zantrel.Pictavo.svg \
            ./usr/share/icons/hicolor/48x48/apps/com.zantrel.Pictavo.png \
            ./usr/share/icons/hicolor/symbolic/apps/com.zantrel.Pictavo-symbolic.svg \
            ./usr/share/man/man1/pictavo.1.gz ./usr/share/bash-completion/completions/pictavo \
            ./usr/share/zsh/vendor-completions/_pictavo ./usr/share/doc/pictavo/copyright; do
  check "the package holds $path" grep -qxF "$path" <<<"$contents"
done
check "the package holds nothing under /usr/local" bash -c '! grep -q "^\./usr/local" <<<"$1"' _ "$contents"

depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
# A linked library, the libraries opened on first use (movies, text and speech recognition,
# pixel filters, uploads, sound), and what the program reads or runs.
for package in libqt6widgets6 libavformat59 libavcodec59 libtesseract5 libpocketsphinx3 \
               libopencv-core406 libcurl3-nss libqt6multimedia6 libpulse0 \
               tesseract-ocr-eng pocketsphinx-en-us fonts-noto-cjk qt6-qpa-plugins xdg-utils; do
  check "Depends names $package" grep -qE "(^|[ ,|])$package( |,|$)" <<<"$depends"
done
check "Recommends names the 3D models' library" grep -qE "(^|[ ,])libassimp5( |,|$)" <<<"$recommends"
check "Recommends names the portals" grep -qE "(^|[ ,])xdg-desktop-portal( |,|$)" <<<"$recommends"

# The build's own packages: every package the run set installs is a build dependency.
build_depends="$(sed -n '/^Build-Depends:/,/^$/p' "$source/debian/control" | grep -v '^#' |
                 sed 's/^Build-Depends://; s/([^)]*)//g' | tr ',' '\n' | tr -d ' ' | grep -v '^$')"
missing=""
for package in $(DISPLAY=:0 "$source/scripts/install-deps" --run --list); do
  grep -qxF "$package" <<<"$build_depends" || missing="$missing $package"
done
check "debian/control's Build-Depends hold every package of install-deps --run:${missing:- none missing}" test -z "$missing"

if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "kept $work"; fi
exit $((failures > 0))
