#include "world/objects/objclass.h"

#include "foundation/platform/null.h"
#include "world/classes/classfn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ClassCase {
    const char* tag;
    DcbEventProc event;
};

class ClassTags : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassTags, find_their_event_function)
{
    ItemDef d{};
    objclass_AssignHandlers(GetParam().tag, &d);
    EXPECT_EQ(d.event, GetParam().event);
}

INSTANTIATE_TEST_SUITE_P(Tables, ClassTags,
                         ::testing::Values(ClassCase{"Null", objclass_NullEvent}, ClassCase{"", objclass_NullEvent},
                                           ClassCase{"nonsense", objclass_NullEvent},
                                           ClassCase{"loco", objclass_LocoEvent}, ClassCase{"LOCO", objclass_LocoEvent},
                                           ClassCase{"Bldg", objclass_BuildingEvent},
                                           ClassCase{"target", objclass_TargetEvent},
                                           ClassCase{"rokt", ordnance_Event}, ClassCase{"ARTY", ordnance_Event},
                                           ClassCase{"ele0", elevator_Think}, ClassCase{"nade", nullptr}),
                         [](const auto& info) {
                             return (info.param.tag[0] ? std::string(info.param.tag) : std::string("empty")) + "_" +
                                    std::to_string(info.index);
                         });

TEST(ClassTables, empty_tag_binds_the_null_event_and_nothing_else)
{
    ItemDef d{};
    d.init = objclass_InitPerson;
    objclass_AssignHandlers("Null", &d);
    EXPECT_EQ(d.event, objclass_NullEvent);
    EXPECT_EQ(d.init, nullptr);
    EXPECT_EQ(d.target, nullptr);
    EXPECT_EQ(d.netState, nullptr);
}

TEST(ClassTables, a_tag_in_any_case_finds_the_same_row)
{
    EXPECT_EQ(objclass_Find("CHel"), objclass_Find("chel"));
    EXPECT_EQ(objclass_Find("tlvk"), objclass_Find("TLVK"));
    EXPECT_NE(objclass_Find("tlvk"), objclass_Find("null"));
    EXPECT_EQ(objclass_Find("cveh"), objclass_Find("CVEH"));
}

TEST(ClassTables, a_person_class_binds_all_four_functions)
{
    ItemDef d{};
    objclass_AssignHandlers("org1", &d);
    EXPECT_EQ(d.event, objclass_OrganicEvent);
    EXPECT_EQ(d.init, objclass_InitPerson);
    EXPECT_EQ(d.target, objclass_PersonTarget);
    EXPECT_EQ(d.netState, objclass_NetStateObject);
}

TEST(FunctionTables, loco_function_binds_the_locomotive_update)
{
    ItemDef d{};
    items_ResolveFunctions("loco", &d);
    EXPECT_EQ(d.update, item_LocoUpdate);
    EXPECT_EQ(d.tick, nullptr);
}

TEST(FunctionTables, unknown_name_binds_the_empty_update_and_no_tick)
{
    ItemDef d{};
    d.tick = item_LocoUpdate;
    items_ResolveFunctions("zzzz", &d);
    EXPECT_EQ(d.update, &null_Proc<dcb*>);
    EXPECT_EQ(d.tick, nullptr);
    EXPECT_TRUE(obj_ProcIsEmpty(d.update));
}

TEST(FunctionTables, vehicle_table_is_searched_first)
{
    EXPECT_EQ(itemfunc_Find("ORG2")->update, person_UpdateOrg2);
    EXPECT_EQ(itemfunc_Find("chld")->update, &null_Proc<dcb*>);
    EXPECT_EQ(itemfunc_Find("Gflr")->update, flare_UpdateGround);
}

} // namespace
