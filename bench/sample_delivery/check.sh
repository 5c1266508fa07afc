#!/bin/bash
# Runs nx-sample-delivery for every standard and checks what it wrote:
#  - every standard of the list has its folder, and the program succeeded;
#  - every XML file validates with xmllint --valid against the DTD beside it,
#    and that DTD is byte for byte the one the program folder ships under
#    DTDFiles/<code>/ (or the library's own), so nothing validates against
#    a copy made to fit;
#  - every date element of PHOTO.XML and of the index reads YYYY-MM-DD;
#  - a PHOTO.XML under PHOTO05.DTD carries 撮影情報 with 撮影年月日,
#    代表写真 and 提出頻度写真 for every photo, as the sample marks them, and
#    no MIME, software or construction element.
# usage: check.sh PROGRAM OUTDIR PROGRAM_FOLDER
set -u
program=$1 out=$2 bin=$3
fail=0
say() { echo "FAIL: $*"; fail=1; }
command -v xmllint >/dev/null || { echo "FAIL: xmllint is missing (libxml2-utils)"; exit 1; }
rm -rf "$out"
QT_QPA_PLATFORM=offscreen "$program" "$out" || say "nx-sample-delivery exited with $?"
standards=$(grep -c '<項目情報>' "$bin/MastSet/kijyun.xml")
folders=$(find "$out" -mindepth 1 -maxdepth 1 -type d | wc -l)
[ "$standards" -gt 0 ] && [ "$folders" -eq "$standards" ] || say "$folders delivery folders for $standards standards"
xmls=0
while IFS= read -r -d '' xml; do
  xmls=$((xmls + 1))
  dir=$(dirname "$xml")
  dtd=$(grep -a -o 'SYSTEM "[^"]*"' "$xml" | head -1 | sed 's/SYSTEM "\(.*\)"/\1/')
  [ -n "$dtd" ] || { say "$xml names no DTD"; continue; }
  [ -f "$dir/$dtd" ] || { say "$xml: $dtd is not beside it"; continue; }
  code=$(basename "$(dirname "$dir")")
  [ "$(basename "$dir")" = PHOTO ] || code=$(basename "$dir")
  code=${code#*_}
  shipped=""
  for cand in "$bin/DTDFiles/$code/$dtd" "$bin/DTDFiles/$code/$(echo "$dtd" | tr a-z A-Z)"; do
    [ -f "$cand" ] && shipped=$cand && break
  done
  if [ -n "$shipped" ]; then
    cmp -s "$shipped" "$dir/$dtd" || say "$dir/$dtd differs from the shipped $shipped"
  fi
  msg=$(cd "$dir" && xmllint --valid --noout "$(basename "$xml")" 2>&1) || say "$xml does not validate: $msg"
  text=$(iconv -f CP932 -t UTF-8 "$xml") || { say "$xml is not Shift_JIS"; continue; }
  bad=$(echo "$text" | grep -o '<\(撮影年月日\|工期開始日\|工期終了日\)>[^<]*<' | grep -v '>[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}<')
  [ -z "$bad" ] || say "$xml has dates not in YYYY-MM-DD: $bad"
  if [ "$dtd" = PHOTO05.DTD ]; then
    photos=$(echo "$text" | grep -c '<写真情報>')
    for e in 撮影情報 撮影年月日 代表写真 提出頻度写真; do
      n=$(echo "$text" | grep -c "<$e>")
      [ "$n" -eq "$photos" ] || say "$xml: $n <$e> for $photos photos"
    done
    echo "$text" | grep -q 'MIME\|<ソフトウェア情報>\|<工事情報>\|<媒体情報予備>' && say "$xml holds elements PHOTO05 does not declare"
    echo "$text" | grep -q '<撮影年月日>2024-06-13<' || say "$xml lost the padded date 2024-06-13"
    # The sample marks two photos for the submission frequency, two as key
    # photos; the others are written "0" (stored "0", empty or NULL).
    for e in 代表写真 提出頻度写真; do
      n=$(echo "$text" | grep -c "<$e>1</$e>")
      [ "$n" -eq 2 ] || say "$xml: $n photos with <$e>1 where the sample has 2"
    done
  fi
done < <(find "$out" -name '*.XML' -print0)
[ "$xmls" -gt 0 ] || say "no XML file was written"
echo "$folders deliveries, $xmls XML files checked"
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
