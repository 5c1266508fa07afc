#!/bin/sh
# Starts the photo XML viewer from the folder this script lies in, also from
# a copy whose file names were all upper-cased (as a delivery disk holds it):
# the program's libraries are offered under the names the program asks for,
# through a private folder of links that is removed when the viewer ends.
here=$(cd "$(dirname "$0")" && pwd -P) || exit 1

# This folder's files and the names the list asks for are matched without
# regard to case in one pass ("name<TAB>file" lines, in the list's order;
# the first line is the program, the others its libraries).
tab=$(printf '\t')
list=$(ls -A "$here" | awk 'tolower($0) == "photoscope.lst" { print; exit }')
[ -n "$list" ] || { echo "photoscope.lst is missing beside $0" >&2; exit 1; }
links=$(mktemp -d "${TMPDIR:-/tmp}/photoscope.XXXXXX") || exit 1
trap 'rm -rf "$links"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

program=
matches=$(ls -A "$here" | awk '
  NR == FNR { file[tolower($0)] = $0; next }
  { sub(/\r$/, "") }
  $0 != "" && (tolower($0) in file) { print $0 "\t" file[tolower($0)] }
' - "$here/$list")
while IFS="$tab" read -r name file; do
  [ -n "$name" ] || continue
  if [ -z "$program" ]; then
    program=$here/$file
  else
    ln -s "$here/$file" "$links/$name"
  fi
done <<EOF_MATCHES
$matches
EOF_MATCHES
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
