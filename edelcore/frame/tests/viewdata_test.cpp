// A view's data kind found in the data tree.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>

#include "NodeOb.h"
#include "ViewData.h"

TEST(ViewData, FindsTheFirstNodeOfItsDataKindInPreOrder) {
  // dlvdata
  //   binder (no data_name)
  //     folder data_name=draw        <- first met
  //   binder data_name=meet
  //   binder data_name=draw          <- second
  auto root = std::make_unique<CNodeOb>(CString("dlvdata"), nullptr);
  CNodeOb* plain = root->AddChild("binder");
  CNodeOb* nested = plain->AddChild("folder");
  nested->AddAtt("data_name", "draw");
  CNodeOb* meet = root->AddChild("binder");
  meet->AddAtt("data_name", "meet");
  root->AddChild("binder")->AddAtt("data_name", "draw");

  struct Case {
    const char* name;
    CNodeOb* found;
  };
  const Case cases[] = {{"draw", nested}, {"meet", meet}, {"plan", nullptr}};
  for (const Case& c : cases) {
    CViewData data;
    data.SetDataName(c.name);
    EXPECT_EQ(c.found ? 1 : 0, data.SetDataNode(root.get())) << c.name;
    EXPECT_EQ(c.found, data.GetDataNode()) << c.name;
  }
  // A root that carries the name is itself the node; a null root clears.
  CViewData data;
  data.SetDataName("meet");
  EXPECT_EQ(1, data.SetDataNode(meet));
  EXPECT_EQ(0, data.SetDataNode(nullptr));
  EXPECT_EQ(nullptr, data.GetDataNode());
}
