#!/usr/bin/env bash
# The reader starts on an X server against the demo site and writes nothing to its standard
# error while it starts: no warning of Qt's or of its own. Run it through with-xvfb.
# Usage: starts-quietly.sh <zorvik-reader> <zorvik-demo-site>
set -euo pipefail
reader=$1
site=$2
dir=$(mktemp -d)
sitePid=
readerPid=
cleanup() {
  for pid in $readerPid $sitePid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "starts-quietly: $*" >&2
  exit 1
}

"$site" --site-port 0 --service-port 0 >"$dir/site.out" 2>&1 &
sitePid=$!
until grep -q "novel site" "$dir/site.out"; do
  kill -0 "$sitePid" 2>/dev/null || fail "the demo site did not start: $(cat "$dir/site.out")"
  sleep 0.02
done
siteBase=$(sed -n 's/.*novel site \([^ ,]*\), service host \([^ ,;]*\).*/\1/p' "$dir/site.out")
serviceBase=$(sed -n 's/.*novel site \([^ ,]*\), service host \([^ ,;]*\).*/\2/p' "$dir/site.out")
[ -n "$siteBase" ] && [ -n "$serviceBase" ] || fail "no addresses in: $(cat "$dir/site.out")"

mkdir -m 700 "$dir/run"
XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache \
  XDG_RUNTIME_DIR=$dir/run ZORVIK_SITE_BASE=$siteBase ZORVIK_SERVICE_BASE=$serviceBase \
  "$reader" >"$dir/out" 2>"$dir/err" &
readerPid=$!

# The main window maps; then the start goes on (the first list, the tickers, the update
# check) for a while, which is watched too.
until xwininfo -root -tree | grep -q '"Zorvik'; do
  kill -0 "$readerPid" 2>/dev/null || fail "the reader ended: $(cat "$dir/err")"
  sleep 0.02
done
for _ in $(seq 40); do
  [ -s "$dir/err" ] && break
  sleep 0.05
done
kill -0 "$readerPid" 2>/dev/null || fail "the reader ended while it started: $(cat "$dir/err")"
if [ -s "$dir/err" ]; then
  echo "starts-quietly: the reader wrote to its standard error as it started:" >&2
  cat "$dir/err" >&2
  exit 1
fi
echo "starts-quietly: the main window showed and nothing was written to standard error"
