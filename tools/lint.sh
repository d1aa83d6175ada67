#!/usr/bin/env bash
# The checks that need no test run: formatting, the layers' include rules,
# clang-tidy and cppcheck on the game's own code. Any finding fails.
# Usage: tools/lint.sh [BUILD_DIR]   (a configured native build, for its
#   compile_commands.json; default build/release, the release preset's). The
#   browser build's own sources are read through the web preset's, in build/web.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
web_build=build/web
jobs=${ZOKLAD_JOBS:-$(nproc)}

mapfile -t sources < <(git ls-files -co --exclude-standard '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
mapfile -t own < <(printf '%s\n' "${sources[@]}" | grep -E '^(screen|pictures|actions|game|messages|window|files|formats|runs|runner|backends|app)/.*\.cpp$')
web_only='^(backends/web/|app/Web\w*\.cpp$)'
mapfile -t web < <(printf '%s\n' "${own[@]}" | grep -E "$web_only")
mapfile -t own < <(printf '%s\n' "${own[@]}" | grep -vE "$web_only")

echo "lint: clang-format"
clang-format --dry-run --Werror "${sources[@]}"

echo "lint: layers"
tools/check_layers.py "${sources[@]}"

echo "lint: clang-tidy"
# The build's flags are GCC's; Clang reads -Wconversion more widely (see CMakeLists.txt).
printf '%s\n' "${own[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-sign-conversion 2>/dev/null
if [ -f "$web_build/compile_commands.json" ]; then
  # The compile commands name Emscripten's compiler, which adds the target and
  # Emscripten's headers itself: clang-tidy is given them as it gives them to clang.
  compiler=$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p;T;q' "$web_build/compile_commands.json")
  read -ra web_flags < <("$compiler" --cflags)
  printf '%s\n' "${web[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$web_build" --quiet \
    "${web_flags[@]/#/--extra-arg-before=}" 2>/dev/null
else
  echo "lint: clang-tidy skips the browser build's sources until the web preset is configured (tools/web.sh)"
fi

echo "lint: cppcheck"
# useStlAlgorithm: a plain loop over a small constant table reads better than find_if.
cppcheck --enable=warning,style,performance,portability --std=c++20 --language=c++ -q --inline-suppr \
  --error-exitcode=1 -I . --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  screen pictures actions game messages window files formats runs runner backends app
