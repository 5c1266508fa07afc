# 0 "/work/wt/fuzz/platform/mfc/gui/tests/test.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/platform/mfc/gui/tests/test.rc"
# 1 "/work/wt/fuzz/platform/mfc/gui/tests/resource.h" 1
# 2 "/work/wt/fuzz/platform/mfc/gui/tests/test.rc" 2
# 1 "/work/wt/fuzz/platform/rc/scriptinc/windows.h" 1

# 1 "/work/wt/fuzz/platform/win/include/win/winres.h" 1
# 3 "/work/wt/fuzz/platform/rc/scriptinc/windows.h" 2
# 3 "/work/wt/fuzz/platform/mfc/gui/tests/test.rc" 2

1000 DIALOG 0, 0, 200, 100
STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L
CAPTION "入力フォーム"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    LTEXT "名前",(-1),7,9,40,8
    EDITTEXT 1010,50,7,100,12,0x0080L
    EDITTEXT 1011,50,24,40,12,0x0080L
    EDITTEXT 1014,50,40,40,12,0x0080L | 0x08000000L
    EDITTEXT 1012,50,56,100,12,0x0004L | 0x1000L
    CONTROL "",1015,"TestPanel",0x00010000L,155,7,40,30
    DEFPUSHBUTTON "OK",1,90,80,50,14
    PUSHBUTTON "キャンセル",2,143,80,50,14
    COMBOBOX 1016,7,40,40,50,0x0003L | NOT 0x00010000L
END

1000 DLGINIT
BEGIN
    1016, 0x403, 4, 0
0x6261, 0x0063,
    1016, 0x403, 4, 0
0x7978, 0x007a,
    0
END

1001 DIALOG 10, 10, 120, 50
STYLE 0x80L | 0x80000000L | 0x00C00000L
CAPTION "Bare"
FONT 9, "ＭＳ ゴシック"
BEGIN
    PUSHBUTTON "閉じる",2,35,30,50,14
END

STRINGTABLE
BEGIN
    2000 "保存しますか？"
    3101 "新しい台帳を作ります\n新規作成"
    3102 "台帳を開きます"
END

2100 BITMAP "toolbar24.bmp"
2100 TOOLBAR 16, 15
BEGIN
    BUTTON 3101
    SEPARATOR
    BUTTON 3102
END
