#!/bin/sh
# Starts the photo XML viewer from the folder this script lies in, also from
# a copy whose file names were all upper-cased (as a delivery disk holds it):
# the program's libraries are offered under the names the program asks for,
# through a private folder of links that is removed when the viewer ends.
here=$(cd "$(dirname "$0")" && pwd -P) || exit 1

# A file of this folder by its name, compared without regard to case.
find_file() {
  want=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')
  for f in "$here"/*; do
    name=${f##*/}
    if [ "$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]')" = "$want" ]; then
      printf '%s' "$f"
      return 0
    fi
  done
  return 1
}

list=$(find_file photoscope.lst) || { echo "photoscope.lst is missing beside $0" >&2; exit 1; }
links=$(mktemp -d "${TMPDIR:-/tmp}/photoscope.XXXXXX") || exit 1
trap 'rm -rf "$links"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The first name of the list is the program, the others its libraries.
program=
while IFS= read -r name || [ -n "$name" ]; do
  name=$(printf '%s' "$name" | tr -d '\r')
  [ -n "$name" ] || continue
  file=$(find_file "$name") || continue
  if [ -z "$program" ]; then
    program=$file
  else
    ln -s "$file" "$links/$name"
  fi
done < "$list"
[ -n "$program" ] || { echo "the viewer's program is missing in $here" >&2; exit 1; }

LD_LIBRARY_PATH="$links${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
SUITE_BIN_DIR="$here"
export LD_LIBRARY_PATH SUITE_BIN_DIR
if [ -x "$program" ]; then
  "$program" "$@"
else
  # A medium that keeps no execute bits: the system's program loader runs it.
  loader=
  for l in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux-aarch64.so.1 /lib/ld-linux.so.2; do
    [ -x "$l" ] && { loader=$l; break; }
  done
  [ -n "$loader" ] || { echo "cannot run $program" >&2; exit 126; }
  "$loader" "$program" "$@"
fi
