# 0 "/work/wt/fuzz/platform/rc/tests/data/chain.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/platform/rc/tests/data/chain.rc"

STRINGTABLE
BEGIN
    2001 "from exe"
END
