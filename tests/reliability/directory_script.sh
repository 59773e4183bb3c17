#!/usr/bin/env bash
# A directory is no script: named on the command line it gives the message of
# a file that cannot be opened, with the path as given, and status 1. Given as
# standard input it reads as an empty script.
#
# Usage: directory_script.sh VORN
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir "$WORK/scripts.d"
expected=$WORK/expected

expect_lines "$expected" "Error: Can't open file '$WORK/scripts.d'."
check_run "directory by absolute path" 10 1 "$expected" -- "$WORK/scripts.d"

cd "$WORK" || exit 2
expect_lines "$expected" "Error: Can't open file 'scripts.d/'."
check_run "directory by relative path with a slash" 10 1 "$expected" -- scripts.d/
expect_lines "$expected" "Error: Can't open file '.'."
check_run "the current directory" 10 1 "$expected" -- .

: >"$expected"
INPUT=$WORK/scripts.d check_run "directory as standard input" 10 0 "$expected" --

finish
