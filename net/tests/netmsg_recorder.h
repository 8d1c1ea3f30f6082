#pragma once
// A handler table that records what the packet reader dispatched.
#include <cstdint>
#include <vector>

#include "net/netmsg.h"

struct RecordedMsg {
    uint8_t type;
    std::vector<uint8_t> payload;
};

std::vector<RecordedMsg>& recorder_Messages();
// An index over types 1..9 and 200, all recording.
const NetHandlerIndex* recorder_Index();
