#pragma once
// Session library nodes: one endpoint each, on the library's list of nodes.
#include <cstdint>

struct QjNode {
    QjNode* prev;
    QjNode* next;
};

// Unlinks the node from the library's list and frees it.
// STANDIN(sessionlib): unlinks and frees only; the node's own teardown comes with the nodes
void netnode_Destroy(QjNode* node);
// The first node of the library's list and their number.
QjNode* netnode_First();
int32_t netnode_Count();
