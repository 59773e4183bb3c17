#!/bin/sh
# Renders the manual page with all groff warnings on, and through man-db's
# man when it is there; any warning fails. Exits 77, which ctest counts as
# skipped, when groff is not installed.
page=$1

if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed"
  exit 77
fi

failed=0
warnings=$(groff -mandoc -ww -z "$page" 2>&1) || failed=1
if [ -n "$warnings" ] || [ "$failed" -ne 0 ]; then
  echo "groff -mandoc -ww -z $page:"
  echo "$warnings"
  exit 1
fi

# Only man-db's man knows --warnings; other implementations are not checked.
if command -v man >/dev/null 2>&1 && man --help 2>&1 | grep -q -e '--warnings'; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || failed=1
  if [ -n "$warnings" ] || [ "$failed" -ne 0 ]; then
    echo "man --warnings -l $page:"
    echo "$warnings"
    exit 1
  fi
fi
echo "$page renders without warnings"
