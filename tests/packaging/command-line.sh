#!/bin/sh
# The program's command line as a user meets it. It runs with no display and Qt's X11 platform:
# a case that started Qt would fail to connect and abort, so each answer shows Qt never started.
# Usage: command-line.sh PROGRAM VERSION
set -u
program=$1 version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

# check NAME CODE STDOUT-PATTERN STDERR-PATTERN [ARGUMENT...]: the exit code, and what each
# stream holds as a whole (a shell pattern). An error is one line.
check() {
  name=$1 code=$2 want_out=$3 want_err=$4
  shift 4
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@" >"$out/stdout" 2>"$out/stderr"
  got=$?
  got_out=$(cat "$out/stdout")
  got_err=$(cat "$out/stderr")
  ok=1
  [ "$got" -eq "$code" ] || ok=0
  # shellcheck disable=SC2254 # the expected texts are patterns
  case $got_out in $want_out) ;; *) ok=0 ;; esac
  case $got_err in $want_err) ;; *) ok=0 ;; esac
  if [ "$code" -ne 0 ] && [ "$(wc -l <"$out/stderr")" -ne 1 ]; then ok=0; fi
  if [ $ok -eq 0 ]; then
    echo "FAIL $name: exit $got (want $code)"
    echo "--- stdout:"; cat "$out/stdout"
    echo "--- stderr:"; cat "$out/stderr"
    failed=1
  fi
}

check help 0 "Usage: zorvik-reader *" "" --help
check short-help 0 "Usage: zorvik-reader *" "" -h
check version 0 "zorvik-reader (Zorvik Reader) $version" "" --version
check unknown-option 2 "" "zorvik-reader: unknown option '--bogus' (see --help)" --bogus
check argument 2 "" "zorvik-reader: unexpected argument 'book.txt' (see --help)" book.txt
check option-without-value 2 "" "zorvik-reader: option '-platform' needs a value" -platform

# Output that cannot be written is a failure, not a silent success.
if "$program" --version >/dev/full 2>/dev/null; then
  echo "FAIL version into a full device: exit 0"
  failed=1
fi
exit $failed
