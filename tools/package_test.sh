#!/usr/bin/env bash
# Builds the .deb, installs it on this machine, checks what it put there (the
# program, its window module, desktop entry, metainfo, manual, icons and
# copyright), and removes it again. The package is removed however the run ends.
# Needs root, or sudo. Ends with "N passed, M failed"; exits 1 if any failed.
# Usage: tools/package_test.sh
set -u
cd "$(dirname "$0")/.."
tools/deps.sh package || exit 1

build=build/package
who="package test"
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

build_deb() {
  rm -f "$build"/zoklad_*.deb
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOKLAD_TESTS=OFF &&
    cmake --build "$build" -j "$(nproc)" &&
    (cd "$build" && cpack -G DEB) &&
    [ -f "$build"/zoklad_*.deb ]
}

depends_on_libraries() {
  local depends
  depends=$(dpkg-deb -f "$build"/zoklad_*.deb Depends) || return 1
  echo "Depends: $depends"
  for library in libc6 libstdc++6 libpng16-16 libacl1 libsdl2-2.0-0; do
    grep -q "\b$library\b" <<<"$depends" || return 1
  done
}

deb_fields() {
  local deb=("$build"/zoklad_*.deb)
  [ "$(dpkg-deb -f "${deb[0]}" Section)" = games ] &&
    dpkg-deb -f "${deb[0]}" Maintainer | grep -q . &&
    dpkg-deb -f "${deb[0]}" Description | grep -q .
}

install_deb() {
  # --reinstall, so that a copy left by an earlier run is replaced by this build.
  "${apt[@]}" install --reinstall "./$(ls "$build"/zoklad_*.deb)"
}

is_installed() {
  dpkg-query -W -f='${Status}' zoklad 2>/dev/null | grep -q "install ok installed"
}

headless_win() {
  /usr/bin/zoklad --headless --keys-file /usr/share/doc/zoklad/win.keys --state "$work/state.json" &&
    grep -q '"ended": true' "$work/state.json"
}

# The metainfo's id is the plain "zoklad", like its file names, until the project
# has a domain of its own to put in reverse-DNS form.
validate_metainfo() {
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info /usr/share/metainfo/zoklad.metainfo.xml
}

# The manual is found as zoklad(6), and renders with no warnings at all.
manual() {
  [ "$(man -w 6 zoklad)" = /usr/share/man/man6/zoklad.6.gz ] || return 1
  man --warnings -l /usr/share/man/man6/zoklad.6.gz >"$work/manual.txt" 2>"$work/manual.warnings" || return 1
  cat "$work/manual.warnings"
  [ ! -s "$work/manual.warnings" ] && grep -q "EXIT STATUS" "$work/manual.txt"
}

icons() {
  for size in 32 64 128 256; do
    file -b "/usr/share/icons/hicolor/${size}x$size/apps/zoklad.png" | tee /dev/stderr |
      grep -q "^PNG image data, $size x $size," || return 1
  done
}

copyright() {
  local file=/usr/share/doc/zoklad/copyright
  grep -q "^MIT License" "$file" && grep -q "Copyright 1989 by Sony Corp." "$file"
}

# A window opens only if the module is found where the program looks for it.
# The title page and the briefing take a key each; Esc then ends the game.
windowed_run() {
  timeout 20 "$1" --windowed --keys "Space Enter Esc"
}

installed_under_prefix() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null && windowed_run "$work/prefix/bin/zoklad"
}

removed() {
  "${apt[@]}" purge zoklad || return 1
  [ ! -e /usr/bin/zoklad ] && [ ! -e /usr/lib/zoklad ] && [ ! -e /usr/share/doc/zoklad ]
}

check "build the .deb in $build" build_deb
[ "$failed" -eq 0 ] || exit 1
check "dependencies read off the binaries" depends_on_libraries
check "section games, a maintainer and a description" deb_fields
check "install the .deb" install_deb
is_installed || exit 1
installed=1
check "the installed zoklad plays win.keys to its end" headless_win
check "the desktop entry validates" desktop-file-validate /usr/share/applications/zoklad.desktop
check "the metainfo validates" validate_metainfo
check "the manual renders without warnings" manual
check "icons at 32, 64, 128 and 256 pixels" icons
check "the copyright file holds both licences" copyright
start_xvfb
check "the installed zoklad opens its window from /usr/lib/zoklad" windowed_run /usr/bin/zoklad
check "installed under another prefix, it finds its own window" installed_under_prefix
check "remove the package" removed
is_installed || installed=
summary
