# 0 "/work/wt/fuzz/retouch/src/retouch.rc"
# 0 "<built-in>"
# 0 "<command-line>"
# 1 "/work/wt/fuzz/retouch/src/retouch.rc"
# 1 "/work/wt/fuzz/retouch/src/resource.h" 1

       
# 2 "/work/wt/fuzz/retouch/src/retouch.rc" 2
# 1 "/work/wt/fuzz/platform/rc/scriptinc/winres.h" 1

# 1 "/work/wt/fuzz/platform/win/include/win/winres.h" 1
# 3 "/work/wt/fuzz/platform/rc/scriptinc/winres.h" 2
# 3 "/work/wt/fuzz/retouch/src/retouch.rc" 2

STRINGTABLE
BEGIN
    12 "画像ファイル (*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.rle;*.gif;*.tif;*.pcd;*.fpx)|*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.rle;*.gif;*.tif;*.pcd;*.fpx|すべてのファイル (*.*)|*.*||"
    128 "画像編集\n\nretouch\n\n\nretouch.Document\nretouch Document"
    57344 "画像編集"
    32868 "100%"
    32869 "SIZE 0000X0000"
END

128 BITMAP "../res/toolbar.bmp"
147 BITMAP "../res/toolbar24.bmp"

128 TOOLBAR 40, 36
BEGIN
    BUTTON 32771
    BUTTON 57604
    SEPARATOR
    BUTTON 32867
    BUTTON 32866
    SEPARATOR
    BUTTON 32889
    BUTTON 32890
    BUTTON 32891
    BUTTON 32892
    BUTTON 32893
    BUTTON 32894
    BUTTON 32896
    BUTTON 32895
END

128 MENU
BEGIN
    POPUP "ファイル(&F)"
    BEGIN
        MENUITEM "再読み込み(&R)\tCtrl+R", 32771
        MENUITEM "保存＆終了", 57604
        MENUITEM SEPARATOR
        MENUITEM "画像情報(&I)...\tCtrl+I", 32871
        MENUITEM SEPARATOR
        MENUITEM "終了(&X)", 57665
    END
    POPUP "編集(&E)"
    BEGIN
        MENUITEM "切り取り(&T)\tCtrl+X", 57635
        MENUITEM "コピー(&C)\tCtrl+C", 57634
        MENUITEM "貼り付け(&V)\tCtrl+V", 57637
        MENUITEM "削除(&D)\tDel", 57632
        MENUITEM SEPARATOR
        MENUITEM "プロパティ(&P)...\tAlt+Enter", 32785
    END
    POPUP "表示(&V)"
    BEGIN
        MENUITEM "ツール バー(&T)", 59392
        MENUITEM "ステータス バー(&S)", 59393
        MENUITEM SEPARATOR
        MENUITEM "大きなツールバー(&L)", 32897
    END
    POPUP "ズーム(&Z)"
    BEGIN
        MENUITEM "拡大(&+)", 32867
        MENUITEM "縮小(&-)", 32866
        MENUITEM "ウインドウサイズに合わせる(&W)", 32875
        MENUITEM SEPARATOR
        MENUITEM "25%(&3)", 32877
        MENUITEM "50%(&5)", 32878
        MENUITEM "75%(&7)", 32879
        MENUITEM "100%(&1)", 32880
        MENUITEM "200%(&2)", 32881
        MENUITEM "400%(&4)", 32883
        MENUITEM "任意倍率(&C)...", 32884
    END
    POPUP "描画(&D)"
    BEGIN
        MENUITEM "選択(&C)", 32889
        MENUITEM "直線を描く(&L)", 32890
        MENUITEM "矢印を描く(&A)", 32891
        MENUITEM "四角を描く(&S)", 32892
        MENUITEM "角が丸い四角を描く(&R)", 32893
        MENUITEM "楕円を描く(&E)", 32894
        MENUITEM "多角形を描く(&P)", 32896
        MENUITEM "文字を描く(&T)", 32895
    END
    POPUP "ウインドウ(&W)"
    BEGIN
        MENUITEM "ウインドウサイズ自動調整(&S)", 32874
        MENUITEM "ウインドウ設定(&E)...", 32872
    END
    POPUP "オブジェクト(&O)"
    BEGIN
        MENUITEM "線の色(&L)...", 32775
        MENUITEM "内部の色(&I)...", 32776
        MENUITEM SEPARATOR
        MENUITEM "先頭に移動(&T)\tCtrl + +", 32777
        MENUITEM "最後に移動(&E)\tCtrl + －", 32778
        MENUITEM "前に移動(&F)\t＋", 32779
        MENUITEM "後に移動(&B)\t－", 32780
    END
END

128 ACCELERATORS
BEGIN
    "+", 32777, ASCII
    0x6B, 32777, VIRTKEY, CONTROL
    "=", 32779, ASCII
    0x6B, 32779, VIRTKEY
    "-", 32780, ASCII
    0x6D, 32780, VIRTKEY
    "_", 32778, ASCII
    0x6D, 32778, VIRTKEY, CONTROL
    "C", 57634, VIRTKEY, CONTROL
    0x2D, 57634, VIRTKEY, CONTROL
    "X", 57635, VIRTKEY, CONTROL
    0x2E, 57635, VIRTKEY, SHIFT
    "V", 57637, VIRTKEY, CONTROL
    0x2D, 57637, VIRTKEY, SHIFT
    0x2E, 57632, VIRTKEY
    0x0D, 32785, VIRTKEY, ALT
    "O", 57601, VIRTKEY, CONTROL
    "P", 57607, VIRTKEY, CONTROL
    "N", 57600, VIRTKEY, CONTROL
    "S", 57603, VIRTKEY, CONTROL
END

136 DIALOG 0, 0, 220, 118
STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L
CAPTION "画像情報"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    LTEXT "ファイル名", (-1), 7, 9, 56, 8
    LTEXT "FileName", 1003, 66, 9, 147, 8
    LTEXT "形式", (-1), 7, 23, 56, 8
    LTEXT "Format", 1006, 66, 23, 147, 8
    LTEXT "画像サイズ", (-1), 7, 37, 56, 8
    LTEXT "PictureSize", 1005, 66, 37, 147, 8
    LTEXT "ファイルサイズ", (-1), 7, 51, 56, 8
    LTEXT "FileSize", 1004, 66, 51, 147, 8
    LTEXT "作成日時", (-1), 7, 65, 56, 8
    LTEXT "00/00/00 00:00:00", 1007, 66, 65, 147, 8
    LTEXT "更新日時", (-1), 7, 79, 56, 8
    LTEXT "00/00/00 00:00:00", 1008, 66, 79, 147, 8
    DEFPUSHBUTTON "閉じる", 1, 163, 97, 50, 14
END

137 DIALOG 0, 0, 200, 80
STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L
CAPTION "ｳｲﾝﾄﾞｳ設定"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    AUTORADIOBUTTON "画像サイズに合わせて画面中央に開く", 1000, 10, 8, 180, 10, 0x00020000L
    AUTORADIOBUTTON "画像サイズに合わせて開く", 1001, 10, 22, 180, 10
    AUTORADIOBUTTON "位置とサイズを変えずに開く", 1002, 10, 36, 180, 10
    DEFPUSHBUTTON "OK", 1, 88, 58, 50, 14
    PUSHBUTTON "キャンセル", 2, 142, 58, 50, 14
END

141 DIALOG 0, 0, 150, 60
STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L
CAPTION "倍率指定"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    LTEXT "倍率(%):", (-1), 8, 10, 40, 8
    EDITTEXT 1001, 50, 8, 50, 12, 0x0080L | 0x2000L
    CONTROL "", 1002, "msctls_updown32", 0x0002 | 0x0004 | 0x0010 | 0x0020, 100, 8, 10, 12
    DEFPUSHBUTTON "OK", 1, 38, 38, 50, 14
    PUSHBUTTON "キャンセル", 2, 92, 38, 50, 14
END

182 DIALOG 0, 0, 240, 170
STYLE 0x80L | 0x40000000L | 0x00C00000L
CAPTION "色と線"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    GROUPBOX "塗りつぶし", (-1), 6, 4, 110, 40
    LTEXT "色(&O):", (-1), 12, 16, 30, 8
    PUSHBUTTON "", 1000, 44, 14, 60, 12
    AUTOCHECKBOX "塗りつぶしなし(&T)", 1002, 12, 30, 100, 10
    GROUPBOX "線", (-1), 122, 4, 112, 72
    LTEXT "色(&C):", (-1), 128, 16, 30, 8
    PUSHBUTTON "", 1001, 164, 14, 60, 12
    LTEXT "実線/点線(&D):", (-1), 128, 30, 40, 8
    PUSHBUTTON "", 1017, 164, 28, 64, 12
    LTEXT "太さ(&W):", (-1), 128, 46, 30, 8
    EDITTEXT 1020, 164, 44, 40, 12, 0x2000L
    CONTROL "", 104, "msctls_updown32", 0x0002 | 0x0004 | 0x0010 | 0x0020, 204, 44, 10, 12
    AUTOCHECKBOX "丸いペン(&R)", 1024, 128, 60, 90, 10
    LTEXT "始点のスタイル(&B):", (-1), 6, 82, 60, 8
    PUSHBUTTON "", 1010, 70, 80, 64, 12
    LTEXT "終了のスタイル(&E):", (-1), 6, 98, 60, 8
    PUSHBUTTON "", 1011, 70, 96, 64, 12
    LTEXT "始点のサイズ(&I):", (-1), 140, 82, 56, 8
    EDITTEXT 1018, 196, 80, 30, 12, 0x2000L
    CONTROL "", 1005, "msctls_updown32", 0x0002 | 0x0004 | 0x0010 | 0x0020, 226, 80, 10, 12
    LTEXT "終点のサイズ(&Z):", (-1), 140, 98, 56, 8
    EDITTEXT 1019, 196, 96, 30, 12, 0x2000L
    CONTROL "", 1009, "msctls_updown32", 0x0002 | 0x0004 | 0x0010 | 0x0020, 226, 96, 10, 12
    GROUPBOX "透明度", (-1), 6, 116, 228, 48
    LTEXT "小", (-1), 12, 132, 10, 8
    CONTROL "", 1185, "msctls_trackbar32", 0x0000 | 0x00010000L, 24, 128, 180, 16
    LTEXT "大", (-1), 208, 132, 10, 8
    LTEXT "", 1015, 24, 148, 180, 8
END

187 DIALOG 0, 0, 240, 170
STYLE 0x80L | 0x40000000L | 0x00C00000L
CAPTION "文字"
FONT 9, "ＭＳ Ｐゴシック"
BEGIN
    EDITTEXT 1022, 6, 6, 228, 80, 0x0004L | 0x0040L | 0x1000L | 0x00200000L
    LTEXT "背景の形(&B):", (-1), 6, 94, 50, 8
    COMBOBOX 1023, 60, 92, 70, 80, 0x0003L | 0x00200000L | 0x00010000L
    LTEXT "配置(&A):", (-1), 140, 94, 30, 8
    COMBOBOX 1020, 172, 92, 62, 80, 0x0003L | 0x00200000L | 0x00010000L
    LTEXT "", 1013, 6, 116, 120, 8
    LTEXT "", 1014, 130, 116, 50, 8
    PUSHBUTTON "フォント", 1136, 184, 112, 50, 14
END
