# 0 "/work/wt/fuzz/platform/rc/tests/data/libb.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/platform/rc/tests/data/libb.rc"
STRINGTABLE
BEGIN
    2001 "from B"
    2002 "B only"
END
500 DIALOG 0, 0, 50, 20
CAPTION "B"
BEGIN
END
