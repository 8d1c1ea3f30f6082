#pragma once
// The data packets of a connection: what each carries, acknowledgements, duplicates and
// delivery; and the library's own messages (ping and job data).
//
// Sending: every data packet carries again every message still waiting (oldest first,
// as many as fit), since an acknowledgement of a sequence removes every message whose
// last carrying packet is at or below it; so the other side has seen every message it
// acknowledges, and a message arrives once and in order however many packets are lost.
// An unreliable message goes in one packet only, untagged.
#include <cstdint>
#include <span>

#include "tools/faultcast/session/netnode.h"

// The library's message table (PINGREQUEST, PINGREPLY, JOBDATA), indexed by type.
const QjMsgRow* const* netmsg_SystemTable(int32_t* count);
// The send function of a node's job context: a JOBDATA message on the connection.
int32_t netmsg_JobSend(QjConnection* connection, const uint8_t* bytes, int32_t length);
// A data packet from the peer of a connected connection: dropped unless it carries the
// connection's own cookie and a sequence above the highest received; then what it
// acknowledges leaves the outgoing list and its messages are delivered, each tagged one
// once. A handler may close or destroy the connection; the rest of the packet is then
// dropped.
void netmsg_Receive(QjNode* node, QjConnection* connection, std::span<const uint8_t> packet);
// Sends a data packet when one is due: a message not yet sent, an acknowledgement owed,
// or messages waiting for longer than the resend interval. 1 sent, 0 not due, -1 failed.
int32_t netmsg_Send(QjNode* node, QjConnection* connection, uint32_t now);
