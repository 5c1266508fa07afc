# 0 "/work/wt/fuzz/platform/rc/tests/data/liba.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/platform/rc/tests/data/liba.rc"
# 1 "/work/wt/fuzz/platform/rc/scriptinc/windows.h" 1

# 1 "/work/wt/fuzz/platform/win/include/win/winres.h" 1
# 3 "/work/wt/fuzz/platform/rc/scriptinc/windows.h" 2
# 2 "/work/wt/fuzz/platform/rc/tests/data/liba.rc" 2
STRINGTABLE
BEGIN
    2040 "A only"
    2001 "from A"
    2003 "A and C"
END
500 DIALOG 0, 0, 50, 20
CAPTION "A"
BEGIN
END
1 VERSIONINFO
 FILEVERSION 7,0,0,1
 PRODUCTVERSION 7,0
 FILETYPE 0x00000002L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "041104b0"
        BEGIN
            VALUE "FileVersion", "7, 0, 0, 1"
            VALUE "ProductName", "ライブラリＡ"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x411, 1200
    END
END
