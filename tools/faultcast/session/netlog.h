#pragma once
// The net log of a node (flag QJNODE_NETLOG, file named by parameter 23): every packet
// the node sends or receives, field by field with byte offsets, each message with a hex
// dump, and the fate of messages, as lines appended to the file; each line opens and
// closes the file. The session password is never written.
#include <cstdint>
#include <span>

struct QjNode;

// One line (no line end) and the sink's own value.
using NetLogSink = void (*)(void* user, const char* line);

// 1 when the node writes its net log (the flag and a file name).
int32_t netlog_On(const QjNode* node);
// A packet sent (sent non-zero) to or received from a peer.
void netlog_Packet(const QjNode* node, int32_t sent, uint32_t address, uint32_t port, const uint8_t* packet,
                   int32_t length);
// One line of text, printf-style.
void netlog_Line(const QjNode* node, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The closing block written when the node is destroyed.
void netlog_Stopped(const QjNode* node);
// The lines of one packet: the node (may be none) names its messages, peer is the
// peer's name and stamp the time stamp of the first line.
void netlog_Format(const QjNode* node, int32_t sent, const char* peer, const char* stamp,
                   std::span<const uint8_t> packet, NetLogSink sink, void* user);
