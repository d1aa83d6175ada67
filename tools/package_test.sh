#!/usr/bin/env bash
# Builds the .deb, holds it to lintian, installs it on this machine, checks what
# it put there (the program, its window module, desktop entry, metainfo, manual,
# icons, changelog and copyright), and removes it again, leaving no trace in
# dpkg's records. The package is removed however the run ends.
# Needs root, or sudo. Ends with "N passed, M failed"; exits 1 if any failed.
# Usage: tools/package_test.sh
set -u
cd "$(dirname "$0")/.."
tools/deps.sh package || exit 1

build=build/package
who="package test"
# Plainly a test's, not an address to write to.
maintainer="Zok Lad package test <package-test@example.org>"
# The game's AppStream id, which names its desktop entry and metainfo.
app_id=org.zoklad.zoklad
. tests/xvfb.sh

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Other jobs on the machine may hold the package lock for a while.
apt=("${as_root[@]}" apt-get -y -qq -o DPkg::Lock::Timeout=120)

passed=0
failed=0
installed=
summarised=

# check DESCRIPTION COMMAND...: runs the command, showing its output only if it fails.
check() {
  local what=$1 output
  shift
  if output=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    [ -n "$output" ] && sed 's/^/    /' <<<"$output"
  fi
  return 0
}

summary() {
  summarised=1
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Whatever stops the run, the package does not stay installed, and the count is told.
on_exit() {
  local status=$?
  if [ -n "$installed" ]; then
    "${apt[@]}" purge zoklad >/dev/null 2>&1
  fi
  cleanup
  if [ -z "$summarised" ]; then
    failed=$((failed + 1))
    echo "FAILED: the run stopped early (status $status)"
    summary
  fi
}
trap on_exit EXIT

cpack_deb() {
  rm -f "$build"/zoklad_*.deb
  cmake -S . -B "$build" -DZOKLAD_MAINTAINER="$1" && (cd "$build" && cpack -G DEB)
}

build_game() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOKLAD_TESTS=OFF && cmake --build "$build" -j "${ZOKLAD_JOBS:-$(nproc)}"
}

# Without a maintainer named, cpack refuses and says how to name one.
refused_without_maintainer() {
  local output
  if output=$(cpack_deb "" 2>&1); then
    echo "cpack made a package with no maintainer named"
    return 1
  fi
  grep -q -- "-DZOKLAD_MAINTAINER=" <<<"$output" && ! ls "$build"/zoklad_*.deb 2>/dev/null
}

build_deb() {
  cpack_deb "$maintainer" && [ -f "$build"/zoklad_*.deb ]
}

lintian_clean() {
  lintian --fail-on error,warning "$build"/zoklad_*.deb
}

# No postinst, postrm or other script: the package has nothing to do when it is
# installed or removed.
no_maintainer_scripts() {
  local control
  control=$(dpkg-deb --ctrl-tarfile "$build"/zoklad_*.deb | tar -t | sort | tr '\n' ' ') || return 1
  echo "control files: $control"
  [ "$control" = "./control ./md5sums " ]
}

depends_on_libraries() {
  local depends
  depends=$(dpkg-deb -f "$build"/zoklad_*.deb Depends) || return 1
  echo "Depends: $depends"
  for library in libc6 libstdc++6 libsdl2-2.0-0; do
    grep -q "\b$library\b" <<<"$depends" || return 1
  done
}

deb_fields() {
  local deb=("$build"/zoklad_*.deb)
  [ "$(dpkg-deb -f "${deb[0]}" Section)" = games ] &&
    [ "$(dpkg-deb -f "${deb[0]}" Maintainer)" = "$maintainer" ] &&
    dpkg-deb -f "${deb[0]}" Description | grep -q .
}

install_deb() {
  # --reinstall, so that a copy left by an earlier run is replaced by this build.
  "${apt[@]}" install --reinstall "./$(ls "$build"/zoklad_*.deb)"
}

is_installed() {
  dpkg-query -W -f='${Status}' zoklad 2>/dev/null | grep -q "install ok installed"
}

in_games() {
  [ -x /usr/games/zoklad ] && [ ! -e /usr/bin/zoklad ]
}

headless_win() {
  /usr/games/zoklad --headless --keys-file /usr/share/doc/zoklad/win.keys --state "$work/state.json" &&
    grep -q '"ended": true' "$work/state.json"
}

version() {
  local upstream
  upstream=$(dpkg-query -W -f='${Version}' zoklad) || return 1
  [ "$(/usr/games/zoklad --version)" = "zoklad ${upstream%-*}" ]
}

# Every issue appstreamcli reports fails the check, warnings and hints too;
# the desktop entry the metainfo names is the one installed.
validate_metainfo() {
  local metainfo=/usr/share/metainfo/$app_id.metainfo.xml
  appstreamcli validate --no-net --strict "$metainfo" &&
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
}

# The Debian changelog's newest entry is this package's, signed by its maintainer.
changelog() {
  zcat /usr/share/doc/zoklad/changelog.Debian.gz >"$work/changelog" || return 1
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-query -W -f='${Version}' zoklad)" ] &&
    [ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$maintainer" ] &&
    zcat /usr/share/doc/zoklad/changelog.gz | grep -q "^## "
}

# Every link of the installed README that is not to the web leads to a file the
# package installed.
readme_links() {
  local doc=/usr/share/doc/zoklad link missing=0
  while read -r link; do
    [ -e "$doc/$link" ] || { echo "README.md links $link, which is not installed"; missing=1; }
  done < <(grep -o '](\([^)]*\))' "$doc/README.md" | sed 's/^](//; s/)$//; s/#.*//' | grep -v '^[a-z]*://' | sort -u)
  [ "$missing" -eq 0 ]
}

# The manual is found as zoklad(6), and renders with no warnings at all.
manual() {
  [ "$(man -w 6 zoklad)" = /usr/share/man/man6/zoklad.6.gz ] || return 1
  man --warnings -l /usr/share/man/man6/zoklad.6.gz >"$work/manual.txt" 2>"$work/manual.warnings" || return 1
  cat "$work/manual.warnings"
  [ ! -s "$work/manual.warnings" ] && grep -q "EXIT STATUS" "$work/manual.txt"
}

icons() {
  for size in 16 32 64 128 256; do
    file -b "/usr/share/icons/hicolor/${size}x$size/apps/zoklad.png" | tee /dev/stderr |
      grep -q "^PNG image data, $size x $size," || return 1
  done
}

copyright() {
  local file=/usr/share/doc/zoklad/copyright
  grep -q "^MIT License" "$file" && grep -q "Copyright 1989 by Sony Corp." "$file"
}

# A window opens only if the module is found where the program looks for it.
# The title page and the briefing take a key each; Esc then ends the game, and
# the window, watching the keys given it, stays at the run's end until an Esc
# of the viewer's own.
windowed_run() {
  "$1" --windowed --keys "Space Enter Esc" &
  local pid=$!
  at_end() { xprop -id "$window" _NET_WM_NAME 2>/dev/null | grep -qF " - the end - "; }
  if ! window=$(game_window) || ! eventually at_end; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    return 1
  fi
  xdotool key Escape
  wait "$pid"
}

installed_under_prefix() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null &&
    [ -x "$work/prefix/bin/zoklad" ] && windowed_run "$work/prefix/bin/zoklad"
}

# Removed, not purged: with nothing left to purge, dpkg keeps no record of it
# (a package with maintainer scripts stays in state "config-files").
removed() {
  "${apt[@]}" remove zoklad || return 1
  local status
  status=$(dpkg-query -W -f='${Status}' zoklad 2>/dev/null)
  echo "status after remove: ${status:-none}"
  { [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ]; } &&
    [ ! -e /usr/games/zoklad ] && [ ! -e /usr/lib/games/zoklad ] && [ ! -e /usr/share/doc/zoklad ]
}

check "build zoklad in $build" build_game
[ "$failed" -eq 0 ] || exit 1
check "cpack refuses a .deb with no maintainer named" refused_without_maintainer
check "build the .deb" build_deb
[ "$failed" -eq 0 ] || exit 1
check "lintian finds no errors and no warnings" lintian_clean
check "no maintainer scripts" no_maintainer_scripts
check "dependencies read off the binaries" depends_on_libraries
check "section games, the maintainer named and a description" deb_fields
check "install the .deb" install_deb
is_installed || exit 1
installed=1
check "the program is in /usr/games, not /usr/bin" in_games
check "the installed zoklad plays win.keys to its end" headless_win
check "the installed zoklad tells the package's version" version
check "the desktop entry validates" desktop-file-validate "/usr/share/applications/$app_id.desktop"
check "the metainfo validates with no warnings or hints" validate_metainfo
check "the Debian changelog is this package's, and the game's own is beside it" changelog
check "the manual renders without warnings" manual
check "every link of the installed README leads to an installed file" readme_links
check "icons at 32, 64, 128 and 256 pixels" icons
check "the copyright file holds both licences" copyright
start_xvfb
check "in the build tree, zoklad opens its window from beside it" windowed_run "$build/zoklad"
check "the installed zoklad opens its window from /usr/lib/games/zoklad" windowed_run /usr/games/zoklad
check "installed under another prefix, it finds its own window" installed_under_prefix
check "removed, it leaves nothing, not even dpkg's record" removed
is_installed || installed=
summary
