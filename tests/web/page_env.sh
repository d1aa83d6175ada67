# Sourced by the browser tests and the benchmark: builds build/web, installs the
# pinned puppeteer-core, serves build/web on 127.0.0.1 (and more folders with
# `serve`) and sets
#   ZOKLAD_URL  the page's address    CHROMIUM  Debian's Chromium
#   PROFILE     a fresh folder for the browser's profile (each test makes its own
#               in it), removed again on exit with the servers
# and points the XDG folders into the same scratch folder, out of the user's
# own and any other run's.
# The caller sets `who` for messages and cds to the repository first.

fail() {
    echo "$who: $*" >&2
    exit 1
}

tools/deps.sh browser
tools/web.sh >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || fail "npm ci failed"

web_work=$(mktemp -d)
export XDG_CONFIG_HOME="$web_work/config" XDG_DATA_HOME="$web_work/data" XDG_STATE_HOME="$web_work/state" \
    XDG_CACHE_HOME="$web_work/cache"
server_pids=()
cleanup() {
    for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$web_work"
}
trap cleanup EXIT

# Serves FOLDER on 127.0.0.1 and sets the variable named VAR to its address,
# on port 0: the system picks a free port, and the server says which.
# Usage: serve FOLDER VAR
serve() {
    local log
    log=$(mktemp "$web_work/server.XXXXXX")
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$log" 2>&1 &
    server_pids+=($!)
    local port='' give_up=$((SECONDS + 30))
    while [ -z "$port" ] && ((SECONDS < give_up)); do
        sleep 0.1
        port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$log" | head -1)
    done
    [ -n "$port" ] || fail "the web server did not start: $(cat "$log")"
    printf -v "$2" 'http://127.0.0.1:%s/' "$port"
}

serve build/web ZOKLAD_URL
export ZOKLAD_URL
export CHROMIUM=/usr/bin/chromium
export PROFILE="$web_work/profile"
