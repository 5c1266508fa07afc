# 0 "/work/wt/fuzz/platform/rc/tests/data/sample.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/platform/rc/tests/data/sample.rc"

# 1 "/work/wt/fuzz/platform/rc/tests/data/resource.h" 1
# 3 "/work/wt/fuzz/platform/rc/tests/data/sample.rc" 2
# 1 "/work/wt/fuzz/platform/rc/scriptinc/windows.h" 1

# 1 "/work/wt/fuzz/platform/win/include/win/winres.h" 1
# 3 "/work/wt/fuzz/platform/rc/scriptinc/windows.h" 2
# 4 "/work/wt/fuzz/platform/rc/tests/data/sample.rc" 2
# 1 "/work/wt/fuzz/platform/rc/include/afxres.h" 1
# 5 "/work/wt/fuzz/platform/rc/tests/data/sample.rc" 2
# 13 "/work/wt/fuzz/platform/rc/tests/data/sample.rc"
LANGUAGE 0x11, 0x01
#pragma code_page(932)

100 DIALOG DISCARDABLE 0, 0, 200, 120
STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L
CAPTION "すべてのコントロール"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    LTEXT "左寄せ",1100,7,7,40,8
    RTEXT "右",1101,50,7,40,8,0x00000080L
    CTEXT "中央",1102,90,7,40,8
    DEFPUSHBUTTON "OK",1,140,7,50,14
    PUSHBUTTON "キャンセル",2,140,24,50,14,NOT 0x00010000L
    PUSHBUTTON "押す",1103,140,41,50,14,0x08000000L
    CHECKBOX "チェック",1104,7,20,50,10
    AUTOCHECKBOX "自動",1105,7,32,50,10
    STATE3 "三状態",1106,7,44,50,10
    AUTO3STATE "自動三状態",1107,7,56,50,10
    RADIOBUTTON "ラジオ",1108,60,20,50,10,0x00020000L
    AUTORADIOBUTTON "自動ラジオ",1109,60,32,50,10
    GROUPBOX "グループ",1110,5,70,100,40
    LISTBOX 1111,110,60,40,30,0x0002L | 0x00200000L
    COMBOBOX 1112,110,95,40,50,0x0003L | 0x00200000L
    SCROLLBAR 1113,155,60,40,8
    EDITTEXT 1114,7,90,60,12,0x0080L
    ICON 131,1115,170,80,20,20
    CONTROL "List1",1116,"SysListView32",0x0001 | 0x00800000L | 0x00010000L,10,100,60,15
    CONTROL "",1117,"button",0x00000003L | NOT 0x10000000L,70,100,10,10,0x00020000L
    LTEXT "",(-1),0,0,1,1
END

101 DIALOGEX 10, 20, 150, 60, 77
STYLE 0x40L | 0x80L | 0x80000000L
EXSTYLE 0x00000080L
CAPTION "Ex ""quoted"""
MENU 128
CLASS "MyDialogClass"
FONT 10, "MS Shell Dlg", 700, 1, 0x80
BEGIN
    EDITTEXT 1114,5,5,100,12,0x2000L,0x00000200L,555
    CONTROL "",1112,"ComboBox",0x0002L,5,20,100,40
    BEGIN
        0x1234, 0x5678
    END
    LTEXT "",(-1),0,0,1,1
END

100 DLGINIT
BEGIN
    1112, 0x403, 6, 0
0x6c61, 0x6870, 0x0061,
    1112, 0x403, 5, 0
"\202\240\202\242\000"
    0
END

STRINGTABLE
BEGIN
    1000 "こんにちは、世界"
    1001, "C:\\表示\\ソフト"
    1002 "tab\there\nline ""q"" \x41\101 ｶﾅ"
END

LANGUAGE 0x09, 0x01
STRINGTABLE
BEGIN
    1020 "English only"
    1000 "Hello, world"
END
LANGUAGE 0x11, 0x01

128 MENU
BEGIN
    POPUP "ファイル(&F)"
    BEGIN
        MENUITEM "開く(&O)...\tCtrl+O", 40001
        MENUITEM SEPARATOR
        POPUP "保存"
        BEGIN
            MENUITEM "上書き保存", 40002, CHECKED
        END
        MENUITEM "灰色", 40004, GRAYED
        MENUITEM "終了(&X)", 0xE141
    END
    MENUITEM "ヘルプ", 40005, HELP, MENUBARBREAK
END

129 MENUEX
BEGIN
    POPUP "&View", 200, 0x00000000L, 0x00000000L, 99
    BEGIN
        MENUITEM "&Checked", 40003, 0x00000200L, 0x00000008L
        MENUITEM "", , 0x00000800L
        MENUITEM "&Gray", 40004, , 0x00000003L
    END
END

128 ACCELERATORS
BEGIN
    "^O", 40001, ASCII
    "s", 40002, ASCII, ALT
    0x70, 40005, VIRTKEY
    "S", 40002, VIRTKEY, CONTROL, SHIFT, NOINVERT
END

128 TOOLBAR 16, 15
BEGIN
    BUTTON 40001
    SEPARATOR
    BUTTON 40002
END

130 BITMAP "check.bmp"
131 ICON "APP.ICO"
NOTES TEXTFILE "notes.txt"
300 RCDATA
BEGIN
    0x0201, 0x04030201L, "ab", L"c"
END

1 VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 5,6
 FILEFLAGSMASK 0x3fL
 FILEFLAGS 0x00000002L
 FILEOS 0x00040004L
 FILETYPE 0x00000002L
 FILESUBTYPE 0x00000000L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "041104b0"
        BEGIN
            VALUE "Comments", "試験用\0"
            VALUE "FileVersion", "1, 2, 3, 4"
            VALUE "ProductName", "テスト製品"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x411, 1200
    END
END
