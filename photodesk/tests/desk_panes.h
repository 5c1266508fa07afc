// Tests of the photo view: a construction of their own, and the program's
// box tree and photo view over one document in a plain frame.
#pragma once
#include <afxwin.h>
#include <gtest/gtest.h>

#include <Construction.h>
#include <DBSystem.h>
#include <Enterprise.h>

#include "LeftView.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

namespace desk_testing {

// An enterprise and a construction of that name in the database system
// of the test (standard 0): their numbers.
inline ::testing::AssertionResult AddConstruction(const char* name, long& ent, long& con)
{
    ent = 0;
    if (!g_pDBSystem->CreateEnt("事業", &ent)) return ::testing::AssertionFailure() << "no enterprise";
    CEnterprise* e = g_pDBSystem->FindByID((int)ent);
    if (!e) return ::testing::AssertionFailure() << "enterprise " << ent << " not found";
    e->Init(0);
    CConstruction* c = e->CreateItem(name, nullptr, 1);
    if (!c) return ::testing::AssertionFailure() << "no construction";
    c->Init(0, 1);
    c->SetTekiyoKijyun(0);
    con = c->ID();
    c->Exit();
    e->Exit();
    return ::testing::AssertionSuccess();
}

// The frame, the document (left for the test to delete after its panes),
// the box tree and the photo view, with the construction open.
inline ::testing::AssertionResult OpenPanes(long ent, long con, CFrameWnd& frame, CQvDBMainDoc*& doc, CLeftView*& tree,
                                            CQvDBMainView*& view)
{
    if (!frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr))
        return ::testing::AssertionFailure() << "no frame";
    doc = new CQvDBMainDoc;
    doc->m_bAutoDelete = FALSE;
    tree = static_cast<CLeftView*>(RUNTIME_CLASS(CLeftView)->CreateObject());
    if (!tree->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 500), &frame, 1, nullptr))
        return ::testing::AssertionFailure() << "no box tree";
    view = static_cast<CQvDBMainView*>(RUNTIME_CLASS(CQvDBMainView)->CreateObject());
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 0, 700, 500), &frame, 2, nullptr))
        return ::testing::AssertionFailure() << "no photo view";
    doc->AddView(tree);
    doc->AddView(view);
    tree->OnInitialUpdate();
    view->OnInitialUpdate();
    doc->OpenConstruction((int)ent, (int)con);
    if (!doc->m_pCon) return ::testing::AssertionFailure() << "construction " << con << " not opened";
    return ::testing::AssertionSuccess();
}

}  // namespace desk_testing
