#!/bin/bash
# Runs nx-sample-delivery for every standard and checks what it wrote:
#  - every standard of the list has its folder, and the program succeeded;
#  - every XML file validates with xmllint --valid against the DTD beside it,
#    and that DTD is byte for byte the one the program folder ships under
#    DTDFiles/<code>/ (or the library's own), so nothing validates against
#    a copy made to fit;
#  - every date element reads YYYY-MM-DD (the photos', the index's and the
#    documents' dates: 撮影年月日, 工期開始日, 工期終了日, every *日付,
#    *年月日 and 資料作成日), but those of the water works' technical index
#    (below);
#  - no element the DTD requires is empty (empty_required.py reads each
#    file with its DTD), but the four retention categories of the technical
#    index, which its documents no longer hold (the layout conversion took
#    them out of the data) and its writer writes empty, as its DTD declares
#    them;
#  - every XML file of one delivery names the same 適用要領基準;
#  - the sample construction, which holds every item, has no item of the
#    construction information named; without its field, industry and the
#    other items its index requires, every standard names them, the
#    building works their owner's name and amount as well;
#  - every PHOTO.XML marks the sample's two key photos (代表写真 1);
#  - a PHOTO.XML under PHOTO05.DTD carries 撮影情報 with 撮影年月日,
#    代表写真 and 提出頻度写真 for every photo, as the sample marks them, and
#    no MIME, software or construction element;
#  - the water works' technical index AQUOR_K.XML dates itself YYYY.MM.DD
#    and times itself HH:MM:SS, the form of its basic information;
#  - photos without a title, which every photo layout requires, stop each
#    standard's photo delivery with the message naming the photo, and no
#    PHOTO.XML is written;
#  - one text per DTD name: a DTD file name the program folder ships for
#    several standards, or that several deliveries carry, has the same bytes
#    everywhere.
# usage: check.sh PROGRAM OUTDIR PROGRAM_FOLDER
set -u
program=$1 out=$2 bin=$3
fail=0
say() { echo "FAIL: $*"; fail=1; }
command -v xmllint >/dev/null || { echo "FAIL: xmllint is missing (libxml2-utils)"; exit 1; }
command -v python3 >/dev/null || { echo "FAIL: python3 is missing"; exit 1; }
rm -f "$out.applied"
rm -rf "$out"
log=$(QT_QPA_PLATFORM=offscreen "$program" "$out") || say "nx-sample-delivery exited with $?"
echo "$log"
# The sample construction holds every item its index requires.
echo "$log" | grep -q '^    construction: ' && say "items of the construction information named although it holds them"
standards=$(grep -c '<項目情報>' "$bin/MastSet/kijyun.xml")
folders=$(find "$out" -mindepth 1 -maxdepth 1 -type d | wc -l)
[ "$standards" -gt 0 ] && [ "$folders" -eq "$standards" ] || say "$folders delivery folders for $standards standards"
# Every standard delivers a PHOTO.XML but building works, whose delivery
# with documents holds the documents and their index only (its photos go
# out on their own, in the construction's folders); their XML is checked
# below with the others.
for d in "$out"/*/; do
  case "$(basename "$d")" in
    *_REPRA) [ -f "$d/INDEX_C.XML" ] || say "$d has no INDEX_C.XML" ;;
    *) [ -f "$d/PHOTO/PHOTO.XML" ] || say "$d has no PHOTO/PHOTO.XML" ;;
  esac
done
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
  if [ "$(basename "$xml")" != AQUOR_K.XML ]; then
    bad=$(echo "$text" | grep -o '<[^<>/]*\(年月日\|工期開始日\|工期終了日\|日付\|資料作成日\)>[^<]*<' |
      grep -v '>[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}<')
    [ -z "$bad" ] || say "$xml has dates not in YYYY-MM-DD: $bad"
  fi
  applied=$(echo "$text" | grep -o '<適用要領基準>[^<]*<' | sed 's/<適用要領基準>//; s/<$//')
  [ -z "$applied" ] || echo "$applied" | sed "s|^|$(echo "$xml" | sed "s|^$out/||; s|/.*||")\t|" >>"$out.applied"
  if [ "$(basename "$xml")" = PHOTO.XML ]; then
    n=$(echo "$text" | grep -c "<代表写真>1</代表写真>")
    [ "$n" -eq 2 ] || say "$xml: $n key photos (<代表写真>1) where the sample has 2"
  fi
  if [ "$(basename "$xml")" = AQUOR_K.XML ]; then
    echo "$text" | grep -q '<作成日付>[0-9]\{4\}\.[0-9]\{2\}\.[0-9]\{2\}</作成日付>' ||
      say "$xml: 作成日付 is not YYYY.MM.DD: $(echo "$text" | grep -o '<作成日付>[^<]*<')"
    echo "$text" | grep -q '<作成時間>[0-9]\{2\}:[0-9]\{2\}:[0-9]\{2\}</作成時間>' ||
      say "$xml: 作成時間 is not HH:MM:SS"
    echo "$text" | grep -q '<工期>[0-9]\{4\}\.[0-9]\{2\}\.[0-9]\{2\}-[0-9]\{4\}\.[0-9]\{2\}\.[0-9]\{2\}</工期>' ||
      say "$xml: 工期 is not YYYY.MM.DD-YYYY.MM.DD: $(echo "$text" | grep -o '<工期>[^<]*<')"
    aquor=$((${aquor:-0} + 1))
  fi
  if [ "$dtd" = PHOTO05.DTD ]; then
    photos=$(echo "$text" | grep -c '<写真情報>')
    for e in 撮影情報 撮影年月日 代表写真 提出頻度写真; do
      n=$(echo "$text" | grep -c "<$e>")
      [ "$n" -eq "$photos" ] || say "$xml: $n <$e> for $photos photos"
    done
    echo "$text" | grep -q 'MIME\|<ソフトウェア情報>\|<工事情報>\|<媒体情報予備>' && say "$xml holds elements PHOTO05 does not declare"
    echo "$text" | grep -q '<撮影年月日>2024-06-13<' || say "$xml lost the padded date 2024-06-13"
    # The sample marks two photos for the submission frequency; the others
    # are written "0" (stored "0", empty or NULL).
    n=$(echo "$text" | grep -c "<提出頻度写真>1</提出頻度写真>")
    [ "$n" -eq 2 ] || say "$xml: $n photos with <提出頻度写真>1 where the sample has 2"
  fi
done < <(find "$out" -name '*.XML' -print0)
[ "$xmls" -gt 0 ] || say "no XML file was written"
# One applied standard per delivery.
while read -r folder n; do
  [ "$n" -eq 1 ] || say "$folder names $n applied standards: $(grep "^$folder	" "$out.applied" | cut -f2 | sort -u | tr '\n' ' ')"
done < <(sort -u "$out.applied" 2>/dev/null | cut -f1 | uniq -c | awk '{print $2, $1}')
[ -s "$out.applied" ] || say "no file names its 適用要領基準"
rm -f "$out.applied"
# Required elements left empty, which only the retention categories of the
# technical index may be.
find "$out" -name '*.XML' -print0 | xargs -0 python3 "$(dirname "$0")/empty_required.py" >"$out.empty" || say "empty_required.py failed"
grep -v 'AQUOR_K\.XML	indexdata/インデックス情報/保存[大中]区分\(コード\|名称\)$' "$out.empty" |
  while IFS= read -r line; do echo "FAIL: required element left empty: $line"; done | grep . && fail=1
rm -f "$out.empty"
[ "${aquor:-0}" -gt 0 ] || say "no AQUOR_K.XML was written"
# Photos without a title: every standard that delivers photos stops.
untitled="$out.untitled"
rm -rf "$untitled"
log=$(QT_QPA_PLATFORM=offscreen "$program" --no-photo-title "$untitled" 2>&1) && say "photos without a title were delivered"
photoStandards=$(find "$out" -mindepth 1 -maxdepth 1 -type d -not -name '*_REPRA' | wc -l)
n=$(echo "$log" | grep -c 'shown: 下記の写真の写真タイトルが入力されていません')
[ "$n" -eq "$photoStandards" ] || say "$n messages of a missing photo title for $photoStandards standards: $log"
echo "$log" | grep -q '元写真ﾌｧｲﾙ名：.*\.JPG' || say "the missing title's message does not name the photo"
[ -z "$(find "$untitled" -name PHOTO.XML 2>/dev/null)" ] || say "a PHOTO.XML was written for photos without a title"
rm -rf "$untitled"
# A construction without its field, industry, work types, address code,
# contents, contractor code, owner's name and amount: every standard names
# what its index requires of them (the building works the owner's name and
# the amount too), each once. A delivery's lines come before its folder's.
bare="$out.bare"
rm -rf "$bare"
log=$(QT_QPA_PLATFORM=offscreen "$program" --bare-construction "$bare" 2>&1) || say "the bare construction was not delivered"
n=$(echo "$log" | grep -c '^    construction: 工事情報: 工事分野が入力されていません$')
[ "$n" -eq "$standards" ] || say "$n of $standards standards name the missing 工事分野"
repra=$(echo "$log" | awk '/^[0-9][0-9]_REPRA /{printf "%s", block; exit} /^[0-9][0-9]_/{block=""; next} {block = block $0 "\n"}')
for item in 工事分野 発注者名称 契約金額; do
  printf "%s\n" "$repra" | grep -q "^    construction: 工事情報: ${item}が入力されていません$" ||
    say "the building works do not name the missing $item"
done
dups=$(echo "$log" | awk '/^[0-9][0-9]_/{delete seen; next} /^    construction: /{if (seen[$0]++) print}')
[ -z "$dups" ] || say "items named twice for one standard: $dups"
rm -rf "$bare"
# One text per DTD name, over the shipped DTDs of every standard and every
# DTD a delivery carries. The asset ledgers' work-type DTDs (Innn_01 in the
# ledger folder D_LDR) are numbered by each owner in its own work-type list
# and stay out.
dtds=0
while read -r name sums; do
  dtds=$((dtds + 1))
  [ "$(echo "$sums" | tr ' ' '\n' | sort -u | wc -l)" -eq 1 ] || say "$name ships with different texts"
done < <(find "$bin/DTDFiles" -mindepth 2 -maxdepth 2 -iname '*.DTD' -print0 |
  cat - <(find "$out" -iname '*.DTD' -not -path '*/D_LDR/*' -print0) | xargs -0 md5sum |
  awk '{n = substr($0, 35); sub(/.*\//, "", n); n = toupper(n); s[n] = s[n] " " $1} END {for (n in s) print n, s[n]}')
[ "$dtds" -gt 0 ] || say "no DTD found under $bin/DTDFiles"
echo "$folders deliveries, $xmls XML files checked, $dtds DTD names with one text each"
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
