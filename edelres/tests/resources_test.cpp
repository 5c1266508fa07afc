// The document tools' resource library: every id it must serve, found along
// the resource chain as the frames, views and dialogs ask for it, and the
// refusal of a library whose start-up fails.
#include <afxwin.h>
#include <afxext.h>
#include <rc/resources.h>
#include <win/codepage.h>
#include <win/module.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "edelres/EdelResId.h"
#include "edelres/ResouceDumy.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

// Compares the resource library's contents with tables of expected values, using both the
// framework's loading calls and the rc lookup functions. Most tests loop over a table and trace
// the id or index, so a mismatch names its entry. Menus are flattened to one line of text by
// Render and Joined, bitmaps are read as raw bytes by Facts, and dialogs and tool bars are created
// as real windows, so this environment must start MFC before any test runs. The last tests cover
// loading itself: the handle of the mapped module, refused loads, and the exit codes of programs
// started by RunProgram.
class GuiEnv : public ::testing::Environment {
public:
    // A fatal failure here makes googletest skip the tests, so none of them runs without an
    // initialised framework.
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// The variable exists so that the registration runs during static initialisation, before main
// calls RUN_ALL_TESTS. googletest takes ownership of the environment and deletes it, so it must
// not be deleted here.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// The text is the whole resource, line breaks included. For a command, MFC shows the part before
// the first line break in the status bar and the part after it as the tool tip: 57607 gives
// "作業中のファイルを印刷" and "印刷".
struct StringCase {
    UINT id;
    const char* text;
};
// The whole menu is a single string, so a changed text, a lost separator or two swapped items all
// fail the same comparison. Shortcuts stay in the text behind their tab.
struct MenuCase {
    UINT id;
    const char* items;
};
struct DialogCase {
    UINT id;
    // Null is compared as an empty window text, so a dialog listed without a caption fails if it
    // gains one.
    const char* caption;
};

// Every string of the library, as the frames, views and dialogs show it.
const StringCase kStrings[] = {
    {25004, "図書管理ツール\n\nLandor\n\n\nLandor.Document\nLandor Document"},
    {32773, "標題の追加\n標題の追加"},
    {32774, "標題の削除\n標題の削除"},
    {32775, "ファイルの追加\nファイルの追加"},
    {32776, "ファイルの削除\nファイルの削除"},
    {32777, "エクスプローラ\nエクスプローラ起動"},
    {32779, "図面ファイル名の重複チェック\n図面ファイル名の重複チェック"},
    {32780, "入力チェック\n入力チェック"},
    {32782, "工事完成図書ﾌｧｲﾙ情報ダイアログを開く\n工事完成図書のプロパティ"},
    {32783, "選択されているﾌｧｲﾙを開く\nﾌｧｲﾙを開く"},
    {32784, "選択されているファイルのプロパティ\nファイルのプロパティ"},
    {32785, "メニュー バーの 表示/非表示\nメニュー バーの表示切り替え"},
    {32786, "表示・非表示\n表示・非表示"},
    {32787, "CSVファイル出力\nCSVファイル出力"},
    {32788, "オプション設定\nオプション設定"},
    {32789, "事前協議ガイドラインのPDFファイルを開く"},
    {32790, "電子納品ガイドラインのPDFファイルを開く"},
    {32791, "工事完成図書の電子納品要領(案)のPDFファイルを開く"},
    {32792, "CAD製図基準(案)のPDFファイルを開く"},
    {32793, "デジタル写真管理情報基準(案)のPDFファイルを開く"},
    {32794, "工事完成図書の電子納品要領案手引き書（第３版）のPDFファイルを開く"},
    {32795, "Norvixのホームページを表示\nホームページ"},
    {32796, "選択されているﾌｧｲﾙを開く\nファイルを開く"},
    {32797, "選択されているファイルのプロパティ\nファイルのプロパティ"},
    {32798, "選択されているファイルをメールで送信\nメールの送信"},
    {32799, "EXCEL形式でクリップボードにコピー\nEXCEL形式"},
    {32800, "CSV形式でクリップボードにコピー\nCSV形式"},
    {32801, "順番の確定\n順番の確定"},
    {32802, "ファイルを開く\nファイルを開く"},
    {32803, "ファイルのプロパティ\nファイルのプロパティ"},
    {32804, "メールの送信\nメールの送信"},
    {32805, "ファイル順番の確定\nファイル順番の確定"},
    {32806, "EXCEL形式でクリップボードにコピー\nEXCEL形式"},
    {32807, "CSV形式でクリップボードにコピー\nCSV形式"},
    {32808, "選択中のファイルをコピーしてクリップボードに保存\nファイルのコピー"},
    {32809, "クリップボードの内容を貼り付け\n貼り付け"},
    {32810, "選択中のファイルを削除してごみ箱に入れる\nファイルの削除"},
    {32811, "選択中のファイル名を変更\nファイル名の変更"},
    {32812, "ファイルの追加\nファイルの追加"},
    {32813, "選択されたファイルのプロパティを表示\nプロパティ"},
    {32814, "ファイルをすべて選択\nすべて選択"},
    {32815, "新規にフォルダを作成\nフォルダ作成"},
    {32816, "フォルダを削除\nフォルダ削除"},
    {32817, "フォルダ名を変更\nフォルダ名変更"},
    {32818, "選択されたフォルダのプロパティを表示\nプロパティ"},
    {32819, "新規にフォルダを作成\nフォルダ作成"},
    {32820, "フォルダを削除\nフォルダ削除"},
    {32821, "フォルダ名を変更\nフォルダ名変更"},
    {32822, "選択されたフォルダのプロパティを表示\nプロパティ"},
    {32823, "ここに移動"},
    {32824, "ここにコピー"},
    {32825, "キャンセル"},
    {32826, "帳票様式から新規作成\n帳票様式から新規作成"},
    {32827, "入力候補に追加します\n入力候補に追加"},
    {32828, "選択された項目の削除\n削除"},
    {32838, "選択中の帳票をコピーしてクリップボードﾞに保存\n帳票のコピー"},
    {32839, "クリップボードの内容を貼り付け\n貼り付け"},
    {32840, "選択中の帳票を削除してごみ箱に入れる\n帳票の削除"},
    {32841, "選択中の帳票名を変更\n帳票名の変更"},
    {32842, "帳票の追加\n帳票の追加"},
    {32843, "選択された帳票のプロパティを表示\nプロパティ"},
    {32844, "ファイルの新規作成\nファイルの新規作成"},
    {32845, "日常管理フォルダ・ウィンドウ\n日常管理フォルダ・ウィンドウ"},
    {32863, "新規にファイルを作成します\n新規作成"},
    {32864, "ファイルの新規作成\nファイルの新規作成"},
    {32865, "新規にファイルを作成します\n新規作成"},
    {32866, "ファイルの新規作成\nファイルの新規作成"},
    {32868, "一番上へ移動\n一番上へ移動"},
    {32869, "１つ上へ移動\n１つ上へ移動"},
    {32870, "１つ下へ移動\n１つ下へ移動"},
    {32871, "一番下へ移動\n一番下へ移動"},
    {32875, "大きなツールバー\n大きなツールバー"},
    {32878, "履歴・入力候補\n履歴・入力候補ダイアログの表示"},
    {32879, "履歴・入力候補\n履歴・入力候補ダイアログの表示"},
    {32880, "標題順番の確定\n標題順番の確定"},
    {32881, "ファイル順番の確定\nファイル順番の確定"},
    {32883, "操作マニュアルを開く\n操作マニュアル表示"},
    {32884, "最新情報に更新\n最新情報に更新"},
    {32889, "NorvixPROVer5.0の製品情報の表示"},
    {32890, "工事情報の表示"},
    {32891, "工事情報の表示\n工事情報の表示"},
    {32892, "工事情報の表示\n工事情報の表示"},
    {32893, "データの出力\nデータの出力"},
    {32894, "データの取り込み\nデータの取り込み"},
    {32895, "データの取り込み\nデータの取り込み"},
    {32896, "すべて選択\nすべて選択"},
    {32897, "すべて選択\nすべて選択"},
    {32902, "データの修正\nデータが壊れていれば修正します"},
    {32903, "フォルダ追加\nフォルダ追加"},
    {32904, "フォルダ削除\nフォルダ削除"},
    {32905, "フォルダツリーの作成\nフォルダツリーの作成"},
    {32906, "フォルダ情報の編集\nフォルダ情報の編集"},
    {32907, "OTHRSフォルダの追加\nOTHRSフォルダの追加"},
    {32908, "ORGフォルダの追加\nORGフォルダの追加"},
    {32909, "工事履行報告書の作成\n工事履行報告書の作成"},
    {32910, "段階確認書の作成\n段階確認書の作成"},
    {32913, "港湾用フォルダ作成\n港湾用フォルダ作成"},
    {57344, "図書管理ツール"},
    {57345, "レディ"},
    {57600, "新規にﾌｧｲﾙを作成DocDesk\n新規ファイル"},
    {57601, "工事一覧\n工事一覧"},
    {57602, "作業中のファイルを閉じる\n閉じる"},
    {57603, "作業中のファイルを上書きして保存\n保存"},
    {57604, "作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {57605, "印刷オプションの変更\nページ レイアウトの設定"},
    {57606, "プリンタ/印刷オプションの変更\n印刷設定"},
    {57607, "作業中のファイルを印刷\n印刷"},
    {57609, "印刷イメージﾞを表示\n印刷プレビュー"},
    {57616, "指定のファイルを開く"},
    {57617, "指定のファイルを開く"},
    {57618, "指定のファイルを開く"},
    {57619, "指定のファイルを開く"},
    {57620, "指定のファイルを開く"},
    {57621, "指定のファイルを開く"},
    {57622, "指定のファイルを開く"},
    {57623, "指定のファイルを開く"},
    {57624, "指定のファイルを開く"},
    {57625, "指定のファイルを開く"},
    {57626, "指定のファイルを開く"},
    {57627, "指定のファイルを開く"},
    {57628, "指定のファイルを開く"},
    {57629, "指定のファイルを開く"},
    {57630, "指定のファイルを開く"},
    {57631, "指定のファイルを開く"},
    {57632, "選択範囲を消去\n消去"},
    {57633, "すべて消去\nすべて消去"},
    {57634, "選択範囲をコピーしてクリップボードに保存\nコピー"},
    {57635, "選択範囲を切り取ってクリップボードに保存\n切り取り"},
    {57636, "指定した文字列の検索\n検索"},
    {57637, "クリップボードの内容を貼り付け\n貼り付け"},
    {57640, "直前に行った動作を繰り返す\n繰り返し"},
    {57641, "指定した文字列を他の文字列で置換\n置換"},
    {57642, "ファイル内のすべてを選択\nすべて選択"},
    {57643, "直前に行った動作を元に戻す\n元に戻す"},
    {57644, "直前に行った動作を繰り返す\n繰り返す"},
    {57653, "作業中のウィンドウを分割\n分割"},
    {57664, "プログラムの情報、バージョンそして著作権を表示\nバージョン情報"},
    {57665, "アプリケーションを終了し、ファイルの保存を指示\n終了"},
    {57670, "図書管理ツールのヘルプ\n図書管理ツールのヘルプ"},
    {57680, "次のウィンドウに切り替える\n次のペイン"},
    {57681, "前のウィンドウに切り替える\n前のペイン"},
    {59136, "EXT"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59140, "上書"},
    {59141, "記録"},
    {59142, "ｶﾅ"},
    {59392, "ツール バーの 表示/非表示\nツール バーの表示切り替え"},
    {59393, "ステータス バーの 表示/非表示\nステータス バーの表示切り替え"},
    {61184, "ウィンドウのサイズを変更"},
    {61185, "ウィンドウの位置を変更"},
    {61186, "ウィンドウを最小化する"},
    {61187, "ウィンドウを最大化する"},
    {61188, "次のウィンドウに切り替える"},
    {61189, "前のウィンドウに切り替える"},
    {61190, "作業中のウィンドウを閉じ、変更したファイルの保存を指示"},
    {61202, "ウィンドウを通常のサイズに戻す"},
    {61203, "アプリケーションの切り替え"},
    {61445, "印刷プレビュー モードの終わり\nプレビューのキャンセル"},
    {61446, "適用基準"},
    {61447, "使用データソース"},
    {61448, "\n%s (%s) 図書管理ツール\n%s\n\n"},
    {61449, "データベースが作られていないため図書管理ツールを起動できません。\n写真管理データベースを起動しデータベースを作成してください。"},
    {61450, "データベースユーティリティが起動しているために、Norvixを起動できません。データベースユーティリティを終了して、再起動してください"},
};

// Every menu written as "[popup]; id text; -; ..." in item order, a popup
// inside a popup as "[name; its items]".
const MenuCase kMenus[] = {
    {25004,
     "[ファイル(&F)]; 57601 工事一覧(&O)...\tCtrl+O; 32892 工事情報(&I)...; -; "
     "32782 工事完成図書のプロパティ(&P); -; 57665 アプリケーションの終了(&X); [編集(&E)]; "
     "32826 帳票様式から新規作成(&N)...; 32844 ファイルの新規作成(&F)...; -; 32773 標題の追加(&T); "
     "32774 標題の削除(&K); -; 32783 ファイルを開く(&O); 32775 ファイルの追加(&A)...; "
     "32776 ファイルの削除(&D); 32784 ファイルのプロパティ(&P)...; -; 32879 履歴・入力候補(&I); -; "
     "32880 標題順番の確定(&H); 32805 ファイル順番の確定(&S); [表示(&V)]; 59392 ツール バー(&T); "
     "59393 ステータス バー(&S); 32845 日常管理フォルダ・ウィンドウ(&U); 32875 大きなツールバー(&L); "
     "[ツール(&T)]; 32777 エクスプローラ起動(&E); -; 32787 CSVファイル出力(&S)...; -; "
     "32779 図面ファイル名の重複チェック(&C)...; 32780 入力チェック(&N)...; -; "
     "32788 オプション設定(&O)...; [ヘルプ(&H)]; 32901 図書管理ツールのヘルプ(&H)...\tF1; -; "
     "32883 操作マニュアルを開く(&O)...; -; "
     "[Norvixの Web を表示(&D); 32795 Norvixのホームページ(&W)]; -; "
     "57664 図書管理ツールのバージョン情報(&A)..."},
    {25005,
     "[_POPUP_MENU1_]; 32826 帳票様式から新規作成(&N)...; 32844 ファイルの新規作成(&F)...; -; "
     "32796 ファイルを開く(&O); 32775 ファイルの追加(&A)...; 32776 ファイルの削除(&D)...; "
     "32797 ファイルのプロパティ(&P)...; -; 32868 一番上へ移動(&S); 32869 １つ上へ移動(&U); "
     "32870 １つ下へ移動(&B); 32871 一番下へ移動(&E); -; 32798 メールの送信(&M)...; "
     "[選択された表示データのコピー; 32799 EXCEL形式; 32800 CSV形式]; 32881 ファイル順番の確定(&S); -; "
     "32897 すべて選択(&Q); [_POPUP_MENU2_]; 32826 帳票様式から新規作成(&N)...; "
     "32844 ファイルの新規作成(&F)...; -; 32773 標題の追加(&T); 32774 標題の削除(&K); -; "
     "32868 一番上へ移動(&S); 32869 １つ上へ移動(&U); 32870 １つ下へ移動(&B); "
     "32871 一番下へ移動(&E); -; 32798 メールの送信(&M)...; "
     "[選択された表示データのコピー; 32799 EXCEL形式; 32800 CSV形式]; 32880 標題順番の確定(&H); -; "
     "32897 すべて選択(&Q)"},
    {25006,
     "[_POPUP_MENU_]; 32826 帳票様式から新規作成(&N)...; 32844 ファイルの新規作成(&F)...; -; "
     "32802 ファイルを開く(&O)...; 32775 ファイルの追加(&A)...; 32776 ファイルの削除(&D)...; "
     "32803 ファイルのプロパティ(&P)...; -; 32868 一番上へ移動(&S); 32869 １つ上へ移動(&U); "
     "32870 １つ下へ移動(&B); 32871 一番下へ移動(&E); -; 32804 メールの送信(&M)...; "
     "32805 ファイル順番の確定(&S); [選択された表示データのコピー; 32806 EXCEL形式; 32807 CSV形式]"},
    {25023,
     "[_POPUP_MENU_]; 32865 帳票様式から新規作成(&N)...; 32866 ファイルの新規作成(&F)...; -; "
     "32808 コピー(&C)\tCtrl+C; 32809 貼り付け(&P)\tCtrl+V; 32810 削除(&D)\tDel; -; "
     "32811 ファイル名の変更(&M); -; 32812 ファイルの追加(&F)...; -; 32813 プロパティ(&R); "
     "32814 すべて選択(&A)\tCtrl+A; -; 32884 最新情報に更新(&R)"},
    {25044,
     "[_POPUP_MENU0_]; 32819 フォルダ作成(&N); 32820 フォルダﾞ削除(&D); "
     "32821 フォルダ名変更(&M); -; 32822 プロパティ(&R); [_POPUP_MENU1_]; "
     "32819 フォルダ作成(&N); 32820 フォルダﾞ削除(&D); 32821 フォルダ名変更(&M); -; "
     "32905 フォルダツリーの作成(&C); -; 32822 プロパティ(&R)"},
    {25045,
     "[_POPUP_MENU_]; 32823 ここに移動(&M); 32824 ここにコピー(&C); -; 32825 キャンセル"},
    {25047,
     "[_POPUP_MENU_]; 32827 入力候補に追加; 32828 削除"},
    {25062,
     "[_POPUP_MENU_]; 32819 フォルダ作成(&N); 32820 フォルダ削除(&D); "
     "32821 フォルダ名変更(&M)"},
    {25063,
     "[_POPUP_MENU_]; 32838 コピー(&C)\tCtrl+C; 32839 貼り付け(&P)\tCtrl+V; "
     "32840 削除(&D)\tDel; -; 32841 帳票名の変更(&M); -; 32842 帳票の追加(&F)...; -; "
     "32843 プロパティ(&R)"},
    {25132,
     "[_POPUP_MENU_]; 32893 データの出力(&V)...; 32895 データの取り込み(&X)...; -; "
     "32903 フォルダ追加(&A); 32904 フォルダ削除(&D); 32906 フォルダ情報の編集(&S); -; "
     "32911 工事履行報告書の作成(&P); 32912 段階確認書の作成(&C); 32913 港湾用フォルダ作成(&K)"},
};

// Every dialog template and its caption (null: none).
const DialogCase kDialogs[] = {
    {103, nullptr},
    {14004, "入力チェック"},
    {14009, "打合せ簿名称・作成者・提出先"},
    {14010, "説明文"},
    {14011, "予備"},
    {14012, "施工計画書名・説明文"},
    {14013, "予備"},
    {14014, "資料名・保管場所"},
    {14015, "説明文"},
    {14016, "予備"},
    {14031, "CSVファイル出力"},
    {14039, "メッセージ"},
    {18024, "設備図書名称・説明文"},
    {18025, "予備"},
    {25007, nullptr},
    {25008, nullptr},
    {25009, nullptr},
    {25010, "ダイアログ"},
    {25012, "図書管理ツールのバージョン情報"},
    {25013, "リンク切れファイルの修復"},
    {25024, "解説・履歴・入力候補"},
    {25025, "オリジナルファイル"},
    {25026, "工事完成図書のプロパティ"},
    {25027, "工事情報-工事件名等"},
    {25028, "工事情報-住所・場所情報"},
    {25029, "工事情報-施設名称・予備"},
    {25030, nullptr},
    {25031, "図面ファイル名の重複チェック"},
    {25032, "図面名・出力ファイル名の設定等"},
    {25033, "場所情報(1)"},
    {25034, "場所情報(2)"},
    {25035, "基準点情報"},
    {25036, "説明文・保存場所"},
    {25037, "予備"},
    {25039, "図面種類選択ダイアログ"},
    {25040, "新しい拡張子の登録"},
    {25041, "登録された拡張子の変更"},
    {25042, "日常管理フォルダ"},
    {25043, nullptr},
    {25048, "帳票様式から新規作成"},
    {25064, "ダイアログ"},
    {25065, "ファイルの新規作成"},
    {25067, nullptr},
    {25069, "オリジナルファイル"},
    {25070, "解説"},
    {25076, "履歴・入力候補"},
    {25078, nullptr},
    {25083, "資料情報"},
    {25084, "工事情報・発注者情報・請負者情報"},
    {25085, "施設情報"},
    {25086, "予備"},
    {25087, "受注者説明文"},
    {25088, "予備"},
    {25089, nullptr},
    {25090, "オリジナルファイル"},
    {25091, "図面情報"},
    {25092, "受注者説明文"},
    {25093, "予備"},
    {25095, "オリジナルファイル"},
    {25096, nullptr},
    {25097, "階数"},
    {25098, "工事種別"},
    {25101, "技術情報インデックス項目-1"},
    {25102, "技術情報インデックス項目-2"},
    {25103, "ファイルのプロパティ"},
    {25104, "打合せ簿名称・作成者・提出先"},
    {25105, "説明文"},
    {25106, "予備"},
    {25107, "資料名"},
    {25108, "説明文"},
    {25109, "予備"},
    {25110, "施工計画書名・説明文"},
    {25111, "予備"},
    {25112, "打合せ簿選択"},
    {25113, "図面名・出力ファイル名の設定等"},
    {25116, "基準点情報"},
    {25117, "説明文"},
    {25118, "予備"},
    {25119, "工種選択ダイアログ"},
    {25121, "レイヤ名作成"},
    {25122, "オリジナルファイル"},
    {25123, nullptr},
    {25124, "図面種類選択ダイアログ"},
    {25125, "設備図書名称・説明文"},
    {25126, "予備"},
    {25127, "データの出力"},
    {25128, "データの取り込み"},
    {25130, "レイヤ名"},
    {25137, "サブフォルダ情報の編集"},
    {25139, "オリジナルフォルダ"},
    {25140, "オリジナルファイル"},
    {25141, "資料名・説明文"},
    {25142, "予備"},
    {25143, "図面名・出力ファイル名の設定等"},
    {25144, "場所情報(1)"},
    {25145, "場所情報(2)"},
    {25146, "基準点情報"},
    {25147, nullptr},
    {25148, "予備"},
    {25149, "説明文・保存場所"},
    {25153, nullptr},
    {25154, nullptr},
    {25155, "施設コード"},
    {25156, "機器コード"},
    {25157, "施設コード作成"},
    {25158, "機器コード"},
    {25160, "図面ファイル"},
    {25162, "台帳の選択"},
};

HMODULE EdelResModule()
{
    // Finds the module only if it is already mapped and adds no reference, so the handle must not
    // be freed. The result is null when the library is absent, which is why tests that compare
    // against it need a check for null first.
    return GetModuleHandle("EdelRes.dll");
}

// A menu in the notation of kMenus.
void Render(CMenu* menu, bool top, std::vector<std::string>& out)
{
    // Items are addressed by position because separators and popups have no command id to look up,
    // and because one id can occur twice: 32868 stands in both popups of menu 25005.
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        // The popup test has to come before the separator test. For a popup, GetMenuState returns
        // the number of its items in the high byte, and that can look like MF_SEPARATOR (0x0800):
        // the edit menu's 15 items give 0x0F00, which contains that bit.
        if (CMenu* sub = menu->GetSubMenu(i)) {
            if (top) {
                // A popup of the menu bar adds its name as one entry, and its items follow as
                // entries of the same list. Nothing marks its end; the next bracketed name without
                // items starts the next popup.
                out.push_back("[" + std::string(text) + "]");
                Render(sub, false, out);
            } else {
                // A deeper popup is collected in a list of its own and folded into one entry, so
                // its items cannot be mistaken for those of the surrounding popup. Passing false
                // again makes still deeper levels nest in the same way.
                std::vector<std::string> inner;
                Render(sub, false, inner);
                std::string s = "[" + std::string(text);
                // Each item brings its own separator, so two items give "[選択された表示データのコピー; 32799
                // EXCEL形式; 32800 CSV形式]" and an empty popup gives just "[name]".
                for (const std::string& item : inner) s += "; " + item;
                out.push_back(s + "]");
            }
        } else if (menu->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) {
            out.push_back("-");
        } else {
            // The text is kept raw, with the ampersand of the access key and the tab before the
            // shortcut, so a change to either is noticed.
            out.push_back(std::to_string(menu->GetMenuItemID(i)) + " " + std::string(text));
        }
    }
}

// An empty result so far marks the first part, which gets no separator. This relies on parts not
// being empty, which holds for Render: each entry is at least "-", a bracket pair or an id. No
// parts give an empty string.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : "; ") + p;
    return s;
}

// Width and height of a packed DIB, and the colour of its top-left pixel
// (24-bit images only, else 0).
struct DibFacts {
    // The zeros double as the answer for a bitmap that is missing or too short, so a caller's size
    // comparison fails instead of reading bad memory.
    LONG width = 0, height = 0;
    DWORD topLeft = 0;
};
// Reads the stored bytes rather than a loaded bitmap, so the result shows what the library holds
// before GDI converts anything.
DibFacts Facts(UINT id)
{
    DibFacts f;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The size is checked before the header is read; a resource shorter than the header counts as
    // not found.
    if (!rc::FindBitmapBytes(nullptr, MAKEINTRESOURCE(id), &data, &size) || size < sizeof(BITMAPINFOHEADER))
        return f;
    const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(data);
    f.width = h->biWidth;
    f.height = h->biHeight;
    // A 24-bit image has three bytes per pixel and needs no palette, so its pixels are taken to
    // start right after the header. A positive height means the rows are stored bottom-up. Other
    // formats keep a corner colour of 0.
    if (h->biBitCount == 24 && h->biHeight > 0) {
        // DIB rows are padded to a multiple of four bytes. A width of 230 needs 690 bytes and
        // takes 692; a width of 16 needs 48 and takes exactly 48.
        size_t stride = (size_t(h->biWidth) * 3 + 3) & ~size_t(3);
        // In a bottom-up image the top row is stored last, so height - 1 rows are skipped: 26 rows
        // of 1020 bytes for an image of 340 x 27.
        const BYTE* top = data + h->biSize + stride * size_t(h->biHeight - 1);
        // The pixel is read only if its three bytes lie inside the resource. They are stored as
        // blue, green, red, hence the reversed order for RGB.
        if (top + 3 <= data + size) f.topLeft = RGB(top[2], top[1], top[0]);
    }
    return f;
}

}  // namespace

TEST(EdelRes, ServesEveryStringAlongTheChain)
{
    HMODULE module = EdelResModule();
    // Without this check a null module would equal a null result of the resource search below, and
    // the comparison would pass with no library at all.
    ASSERT_NE(nullptr, module);
    for (const StringCase& c : kStrings) {
        SCOPED_TRACE(c.id);
        CString s;
        ASSERT_TRUE(s.LoadString(c.id));
        EXPECT_STREQ(c.text, (LPCTSTR)s);
        // Strings are stored in blocks of 16, numbered from 1, so string 25004 lies in block 25004
        // / 16 + 1 = 1563. Equal text alone would not show where it came from: ids from 57344 up
        // belong to the framework's range, and another module could answer for them.
        EXPECT_EQ(module, AfxFindResourceHandle(MAKEINTRESOURCE(c.id / 16 + 1), RT_STRING));
    }
    // The document string splits as the document template reads it.
    CString doc, name;
    doc.LoadString(IDR_EDEL_MAINFRAME);
    // Fields count from 0 and empty ones count too: 0 is the title, 1 is empty, 2 is "Landor", 3
    // and 4 are empty, and 5 is the registered file type. Dropping an empty field from the string
    // would shift the later ones.
    AfxExtractSubString(name, doc, 5, '\n');
    EXPECT_STREQ("Landor.Document", (LPCTSTR)name);
}

TEST(EdelRes, MenusHoldTheirItemsInOrder)
{
    for (const MenuCase& c : kMenus) {
        SCOPED_TRACE(c.id);
        // Declared inside the loop so that each menu is destroyed before the next one is loaded.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(c.id));
        std::vector<std::string> parts;
        Render(&menu, true, parts);
        EXPECT_EQ(std::string(c.items), Joined(parts));
    }
    // The shortcut is part of the item text, behind a tab.
    CMenu main;
    ASSERT_TRUE(main.LoadMenu(IDR_EDEL_MAINFRAME));
    CString open;
    // A search by command also goes into the popups, so the item is found from the menu bar
    // although it sits in the first popup.
    main.GetMenuString(ID_FILE_OPEN, open, MF_BYCOMMAND);
    EXPECT_STREQ("工事一覧(&O)...\tCtrl+O", (LPCTSTR)open);
}

TEST(EdelRes, AcceleratorsOfTheMainFrame)
{
    // Holds only the modifier keys; the virtual key flag is common to all entries and is added in
    // the comparison.
    struct Key {
        BYTE mods;
        WORD key;
        WORD cmd;
    };
    // The order matters, because entry i of the table is compared with entry i here. Letters are
    // written as capitals since those equal their virtual key codes.
    const Key expected[] = {
        {FCONTROL, 'A', 32900}, {FCONTROL, 'C', 32886}, {FCONTROL, 'N', 57600}, {FCONTROL, 'O', 57601},
        {FCONTROL, 'P', 57607}, {FCONTROL, 'S', 57603}, {FCONTROL, 'V', 32887}, {FALT, VK_BACK, 57643},
        {0, VK_DELETE, 32872}, {FSHIFT, VK_DELETE, 57635}, {0, VK_F1, 32901}, {0, VK_F2, 32902},
        {0, VK_F6, 57680}, {FSHIFT, VK_F6, 57681}, {FCONTROL, VK_INSERT, 57634}, {FSHIFT, VK_INSERT, 57637},
        {FCONTROL, 'X', 57635}, {FCONTROL, 'Z', 57643},
    };
    // A handle proves only that the table loads through the Windows call; its contents are
    // compared through the library's own table below.
    EXPECT_NE(nullptr, LoadAccelerators(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_EDEL_MAINFRAME), RT_ACCELERATOR),
                                         MAKEINTRESOURCE(IDR_EDEL_MAINFRAME)));
    const rc::AccelTable* table = rc::FindAccel(nullptr, MAKEINTRESOURCE(IDR_EDEL_MAINFRAME));
    ASSERT_NE(nullptr, table);
    // This stops the test on a different count, which also keeps the loop below from indexing past
    // the 18 expected entries.
    ASSERT_EQ(int(sizeof expected / sizeof expected[0]), table->count);
    for (int i = 0; i < table->count; ++i) {
        SCOPED_TRACE(i);
        const rc::AccelEntry& e = table->entries[i];
        // The mask leaves just the virtual key and modifier bits, so other flags such as FNOINVERT
        // do not matter. Ctrl+A must give FVIRTKEY | FCONTROL, 1 + 8 = 9, and an extra Shift would
        // fail.
        EXPECT_EQ(FVIRTKEY | expected[i].mods, e.fVirt & (FVIRTKEY | FSHIFT | FCONTROL | FALT));
        EXPECT_EQ(expected[i].key, e.key);
        EXPECT_EQ(expected[i].cmd, e.cmd);
    }
}

TEST(EdelRes, ToolBarsMatchTheirImages)
{
    struct Bar {
        UINT id;
        WORD width, height;
        // Command ids in button order, with 0 for a separator.
        std::vector<WORD> items;
    };
    const Bar bars[] = {
        {IDR_EDEL_LARGETOOLBAR, 40, 36, {57601, 0, 32773, 32774, 32775, 32776, 0, 32777, 0, 32780, 32779}},
        {IDR_EDEL_MAINFRAME, 34, 27, {57601, 0, 32773, 32774, 32775, 32776, 0, 32777, 0, 32780, 32779, 0, 32845, 32844}},
        {IDR_EDEL_MENUIMAGES, 16, 15, {57601, 32773, 32774, 32775, 32776, 32777, 32780, 32779, 32844}},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.id);
        const rc::ToolbarTemplate* t = rc::FindToolbar(nullptr, MAKEINTRESOURCE(b.id));
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(b.width, t->width);
        EXPECT_EQ(b.height, t->height);
        EXPECT_EQ(b.items, std::vector<WORD>(t->items, t->items + t->count));
        // one image per button, side by side
        LONG buttons = 0;
        // Separators have no picture, so only non-zero ids count. The main frame's bar has 14
        // entries, 4 of them separators, which leaves 10 buttons and an image 10 * 34 = 340 pixels
        // wide.
        for (WORD id : b.items) buttons += id != 0;
        CBitmap image;
        // The image is loaded under the tool bar's own id. MFC's LoadToolBar looks for both under
        // one id, so the two have to stay paired.
        ASSERT_TRUE(image.LoadBitmap(b.id));
        BITMAP bm = {};
        image.GetBitmap(&bm);
        EXPECT_EQ(buttons * b.width, bm.bmWidth);
        EXPECT_EQ(b.height, bm.bmHeight);
    }

    // The frame's tool bar loads from the chain with its buttons.
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame"));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(bar.LoadToolBar(IDR_EDEL_MAINFRAME));
    // The count includes the separators: 14 entries, so index 13 is the last one, the command for
    // creating a file.
    EXPECT_EQ(14, bar.GetCount());
    EXPECT_EQ(UINT(ID_EDEL_FILE_CREATE), bar.GetItemID(13));
    frame->DestroyWindow();
}

TEST(EdelRes, BitmapsHaveTheirSizes)
{
    const COLORREF magenta = RGB(255, 0, 255);
    struct Image {
        UINT id;
        LONG width, height;
        // True requires a magenta top-left pixel; false means the corner is not examined, not that
        // it has another colour.
        bool magentaCorner;
    };
    // Strips of several pictures are written as count times picture width, so 10 * 32 stands for
    // ten pictures of 32 pixels side by side.
    const Image images[] = {
        {IDB_EDEL_LOCALSOURCE, 16, 16, false}, {IDB_EDEL_SERVERSOURCE, 16, 16, false},
        {IDB_EDEL_BITMAP_25011, 64, 64, false}, {IDB_EDEL_BINDERTREE, 10 * 32, 32, true},
        {IDB_EDEL_FOLDER16, 2 * 16, 16, true}, {IDB_EDEL_FOLDER32, 2 * 32, 32, true},
        {IDB_EDEL_BITMAP_25073, 16, 16, false}, {IDB_EDEL_LISTTITLE, 4 * 16, 16, true},
        {IDB_EDEL_TOOLBARCOLOR, 10 * 34, 27, true},
        // The wait animation draws every frame at 230 x 46: a smaller picture
        // leaves the rest of the frame black.
        {IDB_EDEL_READ1, 230, 46, false}, {IDB_EDEL_READ2, 230, 46, false}, {IDB_EDEL_READ3, 230, 46, false},
        {IDB_EDEL_READ4, 230, 46, false}, {IDB_EDEL_READ5, 230, 46, false},
        {IDB_EDEL_SAVE1, 230, 46, false}, {IDB_EDEL_SAVE2, 230, 46, false}, {IDB_EDEL_SAVE3, 230, 46, false},
        {IDB_EDEL_SAVE4, 230, 46, false}, {IDB_EDEL_SAVE5, 230, 46, false},
    };
    for (const Image& i : images) {
        SCOPED_TRACE(i.id);
        DibFacts f = Facts(i.id);
        EXPECT_EQ(i.width, f.width);
        EXPECT_EQ(i.height, f.height);
        if (i.magentaCorner) {
            // Facts reports a corner colour just for 24-bit bottom-up images, so an image listed
            // with a magenta corner must keep that format too. In any other format the colour
            // would be 0 and this would fail.
            EXPECT_EQ(magenta, f.topLeft);
        }
        CBitmap bitmap;
        // The header can be right while the bitmap still cannot be loaded, so the GDI route is
        // tried separately.
        EXPECT_TRUE(bitmap.LoadBitmap(i.id));
    }
}

TEST(EdelRes, IconsAndCursorsLoad)
{
    const UINT icons[] = {25014, 25020, 25021, 25022, 25049, 25077, 25081, 25100,
                          25113, 25120, 25122, 25128, 25129, 25134, 25135, 25138};
    for (UINT id : icons) {
        SCOPED_TRACE(id);
        HINSTANCE from = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_ICON);
        // Checks the source as well as the icon, since another module in the chain could hold an
        // icon with the same id.
        EXPECT_EQ(EdelResModule(), from);
        HICON icon = LoadIcon(from, MAKEINTRESOURCE(id));
        ASSERT_NE(nullptr, icon);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        // Starting from zeros makes an icon without a colour bitmap fail the size checks instead
        // of comparing leftover values.
        BITMAP bm = {};
        GetObject(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(32, bm.bmWidth);
        EXPECT_EQ(32, bm.bmHeight);
    }
    for (UINT id : {IDC_EDEL_DRAGCOPY, IDC_EDEL_DRAGMOVE}) {
        SCOPED_TRACE(id);
        HINSTANCE from = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_CURSOR);
        EXPECT_EQ(EdelResModule(), from);
        EXPECT_NE(nullptr, LoadCursor(from, MAKEINTRESOURCE(id)));
    }
}

TEST(EdelRes, EveryTemplateOpensWithItsCaption)
{
    // Pages and forms are children: they open inside a host window.
    CWnd host;
    // The host has to be visible: IsWindowVisible is true for a child only when its parents are
    // visible too, so a hidden host would fail every page below.
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, NULL, NULL));
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.id);
        const rc::DialogTemplate* t = rc::FindDialog(nullptr, MAKEINTRESOURCE(c.id));
        ASSERT_NE(nullptr, t);
        // The template's own style decides how it is opened. A child template needs a parent
        // window to be created in, while the others open without one.
        bool child = (t->style & WS_CHILD) != 0;
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(c.id, child ? &host : nullptr));
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_STREQ(c.caption ? c.caption : "", (LPCTSTR)caption);
        // Checks both directions: a child must have the host as its parent, and a popup must not.
        // Comparing pointers works because MFC returns the same CWnd object for a window that was
        // created through one.
        EXPECT_EQ(child, dlg.GetParent() == &host);
        dlg.ShowWindow(SW_SHOW);
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.DestroyWindow();
    }
    host.DestroyWindow();
}

TEST(EdelRes, WaitDialogsHaveTheirLayout)
{
    // The animation window: 174 x 52 dialog units, no controls, no caption
    // text (the animation sets it).
    CDialog anime;
    ASSERT_TRUE(anime.Create(IDD_EDEL_ANIME));
    // The template is measured in dialog units, whose pixel size depends on the dialog's font. The
    // dialog must therefore exist before MapDialogRect can convert them.
    CRect units(0, 0, 174, 52), client;
    anime.MapDialogRect(&units);
    anime.GetClientRect(&client);
    // The client area is compared because the template's size leaves out borders and caption.
    EXPECT_EQ(units.Size(), client.Size());
    EXPECT_EQ(nullptr, anime.GetWindow(GW_CHILD));
    anime.DestroyWindow();

    // The tree-building message: its text line lies at the bottom.
    CDialog tree;
    ASSERT_TRUE(tree.Create(IDD_EDEL_TREEBUILD));
    CWnd* text = tree.GetDlgItem(IDC_EDEL_TREEBUILD_TEXT);
    ASSERT_NE(nullptr, text);
    // CRect takes edges, not sizes, so width and height are added to the left and top. The line
    // ends at 180 across and 82 down in a box of 187 x 89, leaving 7 units to the right and below.
    CRect line(7, 74, 7 + 173, 74 + 8), placed, box(0, 0, 187, 89);
    tree.MapDialogRect(&line);
    tree.MapDialogRect(&box);
    text->GetWindowRect(&placed);
    // GetWindowRect answers in screen coordinates, while the mapped rectangle is relative to the
    // dialog, so the two are comparable only after this conversion.
    tree.ScreenToClient(&placed);
    EXPECT_EQ(line, placed);
    tree.GetClientRect(&client);
    EXPECT_EQ(box.Size(), client.Size());
    tree.DestroyWindow();
}

TEST(EdelRes, CombosStartWithTheirLists)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, NULL, NULL));
    // Returns the entries in list order. A missing control gives an empty list, so the comparison
    // fails without a null pointer being used. The cast is the usual MFC idiom: the combo box
    // members merely send messages to the window.
    auto items = [](CWnd& dlg, int id) {
        std::vector<std::string> out;
        CComboBox* box = static_cast<CComboBox*>(dlg.GetDlgItem(id));
        if (!box) return out;
        for (int i = 0; i < box->GetCount(); ++i) {
            CString s;
            box->GetLBText(i, s);
            out.push_back(std::string(s));
        }
        return out;
    };
    CDialog csv;
    ASSERT_TRUE(csv.Create(IDD_EDEL_CSVOUTPUT));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料"}),
              items(csv, IDC_EDEL_CSV_DATAKIND));
    csv.DestroyWindow();

    // Builds the 36 entries "0" to "9" and then "A" to "Z", one character each. Both number boxes
    // of all four pages must offer exactly this list in this order.
    std::vector<std::string> serial;
    for (char ch = '0'; ch <= '9'; ++ch) serial.push_back(std::string(1, ch));
    for (char ch = 'A'; ch <= 'Z'; ++ch) serial.push_back(std::string(1, ch));
    for (UINT id : {IDD_EDEL_DRAW02_NAME, IDD_EDEL_DRAW03_NAME, IDD_EDEL_DRAW04_NAME, IDD_EDEL_DRAWINGFILE}) {
        SCOPED_TRACE(id);
        CDialog page;
        ASSERT_TRUE(page.Create(id, &host));
        EXPECT_EQ(serial, items(page, IDC_EDEL_DRAW_NUMBER1));
        EXPECT_EQ(serial, items(page, IDC_EDEL_DRAW_NUMBER2));
        page.DestroyWindow();
    }
    host.DestroyWindow();
}

TEST(EdelResLoad, TheLinkedLibraryIsFoundByName)
{
    // The importers' reference keeps the library mapped from the start.
    CResouceDumy keep;
    CResouceDumy copy(keep);
    // Copy construction and assignment have to compile and link for code outside the library as
    // well.
    copy = keep;
    HMODULE linked = EdelResModule();
    ASSERT_NE(nullptr, linked);
    // The string found must lie inside the mapped library itself, so its address leads back to the
    // same module that the name gives.
    EXPECT_EQ(linked, win::ModuleFromAddress(rc::FindString(nullptr, IDR_EDEL_MAINFRAME)));
    // Loading a mapped module again returns the same handle and adds a reference, which
    // FreeLibrary below gives back.
    HMODULE again = LoadLibrary("EdelRes.dll");
    EXPECT_EQ(linked, again);
    if (again) FreeLibrary(again);
    CString doc;
    // The string must still load after that release, which shows that the balancing call did not
    // unmap the library.
    EXPECT_TRUE(doc.LoadString(IDR_EDEL_MAINFRAME));
}

namespace {
// Runs a program and gives its exit code (-1 when it did not exit) and what
// it wrote to standard error.
int RunProgram(const std::string& program, std::string& err)
{
    // The order of the redirections matters: standard error goes to the pipe first, and only then
    // is standard output discarded. The other way round both would be discarded. The quotes let
    // the path contain spaces, but it must not contain a single quote.
    std::string cmd = "'" + program + "' 2>&1 1>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) err.append(buf, n);
    // The output is read to its end before this call, so the child cannot block on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(EdelResLoad, ALibraryWhoseStartFailsIsRefused)
{
    // The same start-up over tables that lack the document tools' resources.
    SetLastError(0);
    // The error is cleared before the attempt, so the code read afterwards cannot be left over
    // from an earlier call.
    EXPECT_EQ(nullptr, LoadLibrary(win::FromUtf8(TestPath("EDELRES_BROKEN_LIB")).c_str()));
    EXPECT_EQ(DWORD(ERROR_DLL_INIT_FAILED), GetLastError());
    // Its start-up is not tried again to let a second load through.
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadLibrary(win::FromUtf8(TestPath("EDELRES_BROKEN_LIB")).c_str()));
    EXPECT_EQ(DWORD(ERROR_DLL_INIT_FAILED), GetLastError());
    // A refused library must not stay mapped under its name, or later lookups would find a module
    // that never started.
    EXPECT_EQ(nullptr, GetModuleHandle(win::FromUtf8(TestPath("EDELRES_BROKEN_LIB")).c_str()));

    // Nor is a module that links it.
    SetLastError(0);
    // The failure has to pass through a dependency: this module has no fault of its own but cannot
    // load without the library it links.
    EXPECT_EQ(nullptr, LoadLibrary(win::FromUtf8(TestPath("EDELRES_BROKEN_USER")).c_str()));
    EXPECT_EQ(DWORD(ERROR_DLL_INIT_FAILED), GetLastError());

    // A program that links it does not start; one that links the real
    // library does.
    std::string err;
    // The shell also answers 127 for a program it cannot find, so the message is checked as well
    // to show that the library's start-up was the reason.
    EXPECT_EQ(127, RunProgram(TestPath("EDELRES_BROKEN_HOST"), err));
    EXPECT_NE(std::string::npos, err.find("does not hold the document tools' resources")) << err;
    // RunProgram appends to the text, so the earlier message has to be removed before the next
    // run.
    err.clear();
    // The host exits with 0 only when it finds the main frame's menu, so this shows that the
    // library serves its resources, not merely that the program starts.
    EXPECT_EQ(0, RunProgram(TestPath("EDELRES_HOST"), err)) << err;
}
