/*
 * Supplies a handler table whose handlers append each dispatched message to one shared list, so
 * tests can see what the packet reader delivered and in which order. The list keeps growing until
 * a test clears it.
 */
#include "net/tests/netmsg_recorder.h"

namespace {
std::vector<RecordedMsg> s_msgs;
const int kContext = 1;

// A handler is not told the message type, so the type is fixed at compile time, one instance per
// row.
template <uint8_t T> void record(ClientSlot*, const uint8_t* p, int32_t n)
{
    // Copies the bytes, as the packet buffer belongs to the caller.
    s_msgs.push_back({T, std::vector<uint8_t>(p, p + n)});
}

// A null context ends the table, so each real row needs a non-null one even though `record`
// ignores it.
const MsgHandlerRow kRows[] = {
    {1, &kContext, record<1>, 0},     {2, &kContext, record<2>, 0}, {3, &kContext, record<3>, 0},
    {4, &kContext, record<4>, 0},     {5, &kContext, record<5>, 0}, {6, &kContext, record<6>, 0},
    {7, &kContext, record<7>, 0},     {8, &kContext, record<8>, 0}, {9, &kContext, record<9>, 0},
    {200, &kContext, record<200>, 0}, {0, nullptr, nullptr, 0},
};
NetHandlerIndex s_index = {};
} // namespace

std::vector<RecordedMsg>& recorder_Messages() { return s_msgs; }

const NetHandlerIndex* recorder_Index()
{
    // Built on first use; later calls return the same index.
    if (!s_index.rows)
        netmsg_BuildHandlerIndex(&s_index, kRows);
    return &s_index;
}
