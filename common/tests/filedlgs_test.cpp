// The mail size dialog (choices, result and the fit rule) and the overwrite
// question (its answers and its description of the existing file).
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileDlgs.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

TEST(MailSizeDialog, ChoiceAndFitRule)
{
    // DoModal blocks until the dialog closes, so each answer has to be set up before the call that
    // shows the dialog.
    AfxTestHook hook;
    // Untouched: no conversion, every picture kept.
    hook.AnswerDialog(4124, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    CDlgMailSize plain;
    ASSERT_EQ(plain.DoModal(), IDOK);
    EXPECT_EQ(plain.GetIndex(), 0);
    EXPECT_EQ(plain.m_bNoEnlarge, 0);
    EXPECT_TRUE(plain.KeepsSize(4000, 3000));
    EXPECT_EQ(hook.Last()->caption, "メール送信");

    // 640x480 without enlarging: pictures that fit either way round stay.
    hook.AnswerDialog(4124, [](CDialog* dlg) {
        dlg->CheckDlgButton(1377, BST_UNCHECKED);
        dlg->CheckDlgButton(1020, BST_CHECKED);
        dlg->CheckDlgButton(1277, BST_CHECKED);
        return AfxTestHook::Click(dlg, IDOK);
    });
    CDlgMailSize dlg;
    dlg.SetHeader("ｻｲｽﾞ変換の確認", "指定された参考図をメール送信します。", NULL);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetIndex(), 2);
    EXPECT_EQ(dlg.GetWidth(), 640);
    // 480x640 stays because it fits when turned, and 320x200 because enlarging is off. 641x100
    // does not: its long side exceeds 640 by one, and neither way round fits.
    const struct {
        long w, h;
        BOOL kept;
    } cases[] = {{640, 480, TRUE}, {480, 640, TRUE}, {320, 200, TRUE}, {1600, 1200, FALSE}, {641, 100, FALSE}};
    for (auto& c : cases) EXPECT_EQ(dlg.KeepsSize(c.w, c.h), c.kept) << c.w << "x" << c.h;
    // With enlarging allowed, a picture smaller than the target is no longer kept at its size.
    dlg.m_bNoEnlarge = 0;
    EXPECT_FALSE(dlg.KeepsSize(320, 200));

    hook.AnswerDialog(4124, IDCANCEL);
    CDlgMailSize cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Cancelling gives -1, which keeps it distinct from 0, the result for no conversion.
    EXPECT_EQ(cancelled.GetIndex(), -1);
}

TEST(FileOverwriteDialog, AnswersAndDescription)
{
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("nxover_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "plan.jpg";
    // One byte over 1 KB, so the expected "2 KB" shows that the size is rounded up.
    std::ofstream(file) << std::string(1025, 'x');
    std::string path = win::ToWindowsPath(file.string());

    CString text = CDlgFileOverwrite::DescribeFile(path.c_str());
    CString head = "ファイル: plan.jpg\r\nサイズ　: 2 KB\r\n更新日時: ";
    // Only the start is compared, because the modification time that follows differs from run to
    // run.
    EXPECT_EQ(text.Left(head.GetLength()), head);

    AfxTestHook hook;
    const struct {
        UINT button;
        int result;
    } answers[] = {{IDYES, IDYES}, {IDNO, IDNO}, {1182, CDlgFileOverwrite::IDOVERWRITEALL}, {IDCANCEL, IDCANCEL}};
    // The first number is the button pressed, the second what DoModal must return. They differ
    // only for the overwrite-all button, 1182, which has its own result code.
    for (auto& a : answers) {
        UINT button = a.button;
        hook.AnswerDialog(208, [button](CDialog* dlg) { return AfxTestHook::Click(dlg, button); });
        CDlgFileOverwrite dlg;
        dlg.SetFilePath(path.c_str());
        EXPECT_EQ(dlg.DoModal(), a.result) << a.button;
        EXPECT_EQ(hook.Last()->caption, "ﾌｧｲﾙの上書きの確認");
    }
    fs::remove_all(dir);
}
