# 0 "/work/wt/fuzz/platform/rc/tests/data/libc.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/platform/rc/tests/data/libc.rc"
STRINGTABLE
BEGIN
    2003 "C copy"
    2004 "C only"
END
1 VERSIONINFO
 FILEVERSION 3,1,4,1
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "041104b0"
        BEGIN
            VALUE "FileVersion", "3.1.4.1"
        END
    END
END
