#!/usr/bin/env bash
# Checks the Debian package that `cpack -G DEB` made in a build folder: the programs, the game's
# package, the server's content tree, the (not enabled) service and the docs are in it, and its
# library dependencies are declared. Usage: .ci/check-deb.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
shopt -s nullglob
debs=("$build"/kelvane_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "check-deb: expected one kelvane_*.deb in $build, found ${#debs[@]}"; exit 1; }
deb="${debs[0]}"

files="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
missing=0
for f in /usr/bin/kelvane /usr/bin/kelvane-server \
         /usr/share/kelvane/package/RES_INFO /usr/share/kelvane/package/RES_DATA \
         /usr/share/kelvane/package/data/game.plist /usr/share/kelvane/package/zhaocha/zc_0_0.jpg \
         /usr/share/kelvane/server/kelvane/file.txt /usr/share/kelvane/server/quillbrook/png_120_140.zip \
         /usr/lib/systemd/system/kelvane-server.service /usr/lib/systemd/system/kelvane-server@.service \
         /usr/share/kelvane/nginx/kelvane.conf \
         /usr/share/doc/kelvane/README.md /usr/share/doc/kelvane/copyright /usr/share/doc/kelvane/docs/server.md; do
  if ! grep -qxF "$f" <<< "$files"; then
    echo "check-deb: $deb has no $f"
    missing=1
  fi
done
# Nothing of the build tree or of the developer programs belongs in it.
if grep -E '/(tests?|bench|CMakeFiles)/|kelvane-(soak|load|demo)|uishowcase|levelgen|levelcheck|uigen' <<< "$files"; then
  echo "check-deb: $deb carries files of the build or of the developer programs (above)"
  missing=1
fi

depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libsdl2-2.0-0 libcurl4 libsqlite3-0 libpq5; do
  grep -q "\b$lib\b" <<< "$depends" || { echo "check-deb: Depends lacks $lib: $depends"; missing=1; }
done

# The unit starts the packaged program and is not enabled by the package (no maintainer scripts).
unit="$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/lib/systemd/system/kelvane-server.service)"
grep -q '^ExecStart=/usr/bin/kelvane-server ' <<< "$unit" || { echo "check-deb: the unit does not start /usr/bin/kelvane-server"; missing=1; }
if dpkg-deb -I "$deb" | grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(postinst|preinst)'; then
  echo "check-deb: the package has maintainer scripts; the service must not be enabled on install"
  missing=1
fi
[ "$missing" -eq 0 ] || exit 1
echo "check-deb: $deb ($(du -h "$deb" | cut -f1), $(wc -l <<< "$files") entries) holds the programs, package, content tree, service and docs"
