// The photo database library's drawing choice for its open photo, which
// binds the drawing sheet's photo form by name from the program folder:
// with this library there, the sheet opens and its pick comes back.
#include <afxtesthook.h>

#include "PlanSheet.h"
#include "Thumbnail.h"
#include "apitest.h"

class PlanSheetApiTest : public ApiTest {};

TEST_P(PlanSheetApiTest, PhotoDatabaseDrawingChoiceRunsTheSheet)
{
    if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
    AddConstruction(5, "工事", "国土交通省(一般土木)", 50, 51);
    AddPicture(1, 5, 50, "写真");
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID]) VALUES (1, 5, '平面図', 'dra-1')");
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (1, 5, 'guid-1', 'dra-1')");
    AfxTestHook hook;
    int pages = 0, shown = -1;
    hook.AnswerPropertySheet([&](CWnd* w) {
        auto* sheet = static_cast<CDraftSheet*>(w);
        pages = sheet->GetPageCount();
        CThumbnail* thumbs = sheet->m_pagePicture.GetThumbnail();
        shown = thumbs->GetCount();
        if (shown > 0) thumbs->SetIsItemSelected(0, 1);
        return AfxTestHook::Click(sheet, IDOK);
    });
    DB3Init();
    ASSERT_EQ(OpenPic(1, 5), 1);
    CDWordArray positions;
    CStringArray titles, guids;
    EXPECT_EQ(GetDraNamePic(positions, titles, guids), 1);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(titles.GetSize(), 1);
    EXPECT_STREQ(titles[0], "平面図");
    EXPECT_STREQ(guids[0], "dra-1");
    EXPECT_EQ(positions[0], 0u);
    ClosePic();
}

INSTANTIATE_ON_BOTH_ENGINES(PlanSheetApiTest);
