/*
 * Checks how short text tags are turned into behaviour functions. objclass_AssignHandlers fills
 * the event, init, target and netState pointers of an ItemDef, and items_ResolveFunctions fills
 * update and tick; the two Find functions return the table rows themselves. The tests compare
 * function pointers and row addresses and never run a handler, so they need no loaded items or
 * world. Hand-kept lists of tags and names drive the sweeps over the rows near the end.
 */
#include "world/objects/objclass.h"

#include "foundation/platform/null.h"
#include "world/classes/classfn.h"

#include <gtest/gtest.h>

#include <cstring>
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

// An empty or unknown tag ends at the same event as "Null", while "nade" ends with a null pointer,
// so a null event does not mean that the tag was unknown.
INSTANTIATE_TEST_SUITE_P(Tables, ClassTags,
                         ::testing::Values(ClassCase{"Null", objclass_NullEvent}, ClassCase{"", objclass_NullEvent},
                                           ClassCase{"nonsense", objclass_NullEvent},
                                           ClassCase{"loco", objclass_LocoEvent}, ClassCase{"LOCO", objclass_LocoEvent},
                                           ClassCase{"Bldg", objclass_BuildingEvent},
                                           ClassCase{"target", objclass_TargetEvent}, ClassCase{"rokt", ordnance_Event},
                                           ClassCase{"ARTY", ordnance_Event}, ClassCase{"ele0", elevator_Think},
                                           ClassCase{"nade", nullptr}),
                         [](const auto& info) {
                             // gtest needs a non-empty, unique name for each case, so "" becomes
                             // "empty_1"; the index keeps names apart even if a tag is listed
                             // twice.
                             return (info.param.tag[0] ? std::string(info.param.tag) : std::string("empty")) + "_" +
                                 std::to_string(info.index);
                         });

TEST(ClassTables, empty_tag_binds_the_null_event_and_nothing_else)
{
    ItemDef d{};
    // Set beforehand so that the null check below proves the binding overwrites an old handler
    // instead of leaving it in place.
    d.init = objclass_InitPerson;
    objclass_AssignHandlers("Null", &d);
    EXPECT_EQ(d.event, objclass_NullEvent);
    EXPECT_EQ(d.init, nullptr);
    EXPECT_EQ(d.target, nullptr);
    EXPECT_EQ(d.netState, nullptr);
}

TEST(ClassTables, a_tag_in_any_case_finds_the_same_row)
{
    // Equal pointers mean the very same row, not just rows with equal contents.
    EXPECT_EQ(objclass_Find("CHel"), objclass_Find("chel"));
    EXPECT_EQ(objclass_Find("tlvk"), objclass_Find("TLVK"));
    // Guards against a lookup that passes the other checks by returning one row for everything.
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
    // A stale tick, which resolving an unknown name has to clear.
    d.tick = item_LocoUpdate;
    items_ResolveFunctions("zzzz", &d);
    // The fallback differs by field: update gets a do-nothing function that can be called, tick
    // gets a null pointer.
    EXPECT_EQ(d.update, &null_Proc<dcb*>);
    EXPECT_EQ(d.tick, nullptr);
    EXPECT_TRUE(obj_ProcIsEmpty(d.update));
}

TEST(FunctionTables, vehicle_table_is_searched_first)
{
    EXPECT_EQ(itemfunc_Find("ORG2")->update, person_UpdateOrg2);
    // "chld" is a listed name, yet its update is the empty one, so an empty update alone does not
    // show that a name is unknown.
    EXPECT_EQ(itemfunc_Find("chld")->update, &null_Proc<dcb*>);
    EXPECT_EQ(itemfunc_Find("Gflr")->update, flare_UpdateGround);
}

} // namespace

namespace {

// The tags and names of the tables, vehicle tables first.
const char* const kClassTags[] = {"tlvk", "CHel", "tgrp", "rokt", "stng", "hlfr",   "arty", "cveh", "cbot",
                                  "cpln", "ctrn", "aflr", "gflr", "null", "bld2",   "cran", "loco", "org0",
                                  "org1", "plyr", "brrl", "clay", "cly2", "schg",   "ibom", "smok", "envs",
                                  "ewep", "slgt", "tree", "ele0", "sgul", "prnh",   "gnrc", "gnrl", "gnl2",
                                  "bldg", "peng", "flag", "door", "towr", "target", "nade"};
// Kept apart from the class tags because the sets differ: "org2" and "chld" are only here, "tgrp"
// and "tree" only there. A new row is swept only once its name is added by hand.
const char* const kFunctionNames[] = {"tlvk", "CHel", "rokt", "stng", "hlfr", "arty", "cveh", "cbot", "cbbt",
                                      "cjbt", "cpln", "ctrn", "aflr", "gflr", "chld", "null", "envs", "ewep",
                                      "carg", "loco", "slgt", "ele0", "sgul", "prnh", "para", "peng", "door",
                                      "towr", "genx", "org0", "org1", "org2", "upfx", "nade"};

std::string upper(const char* s)
{
    std::string u(s);
    // Shifts only a to z, independent of locale: "ele0" becomes "ELE0", with the digit unchanged.
    for (char& c : u)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return u;
}

} // namespace

TEST(ClassTables, every_tag_of_the_tables_finds_its_own_row_in_any_case)
{
    for (const char* tag : kClassTags) {
        const ObjClass* row = objclass_Find(tag);
        // Comparing the row's own tag catches a lookup that fell back to another row. strnlen
        // stops at 8 characters, so the read stays bounded even without a terminator.
        EXPECT_EQ(upper(std::string(row->tag, strnlen(row->tag, 8)).c_str()), upper(tag)) << tag;
        EXPECT_EQ(objclass_Find(upper(tag).c_str()), row) << tag;
    }
    for (const char* name : kFunctionNames) {
        const ItemFunc* row = itemfunc_Find(name);
        EXPECT_EQ(upper(std::string(row->name, strnlen(row->name, 8)).c_str()), upper(name)) << name;
        EXPECT_EQ(itemfunc_Find(upper(name).c_str()), row) << name;
    }
}

TEST(ClassTables, rows_of_one_kind_share_their_functions)
{
    EXPECT_EQ(objclass_Find("rokt")->init, objclass_Find("hlfr")->init);
    for (const char* tag : {"stng", "hlfr", "arty"}) {
        EXPECT_EQ(objclass_Find(tag)->event, objclass_Find("rokt")->event) << tag;
        EXPECT_EQ(objclass_Find(tag)->netState, objclass_Find("rokt")->netState) << tag;
    }
    for (const char* tag : {"org1", "ewep", "ele0", "flag"})
        EXPECT_EQ(objclass_Find(tag)->netState, objclass_Find("org0")->netState) << tag;
    // The outer parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(objclass_Find("ewep")->target, (&null_Proc<dcb*, int32_t, Placement*, dcb**>));
    EXPECT_EQ(objclass_Find("aflr")->event, (&null_Proc<dcb*, int32_t, int32_t>));
}

TEST(FunctionTables, no_row_has_a_tick_but_the_helicopter)
{
    for (const char* name : kFunctionNames) {
        // Made into a string to compare the text, not the pointers; the match is case-sensitive
        // and relies on the list's lower-case spelling.
        if (std::string(name) != "tlvk") {
            EXPECT_EQ(itemfunc_Find(name)->tick, nullptr) << name;
        }
    }
}
