// The server's table of client message handlers: 40 rows, types 2 to 42 but 18.
#include "foundation/platform/null.h"
#include "foundation/platform/standin.h"
#include "net/objdata.h"
#include "net/server.h"

namespace {

const int kContext = 1;

// STANDIN(server2): the client messages are read and dropped until their handlers land; each is noted with its type
template <int Type> void later(ClientSlot*, const uint8_t*, int32_t) { standin_Note("server_ClientMessage", Type); }

// Read and dropped on purpose.
constexpr NetMsgHandler kEmpty = null_Proc<ClientSlot*, const uint8_t*, int32_t>;

} // namespace

const MsgHandlerRow server_HandlerTable[] = {
    {2, &kContext, later<2>, 0},
    {3, &kContext, later<3>, 0},
    {4, &kContext, kEmpty, 0},
    {5, &kContext, later<5>, 0},
    {6, &kContext, later<6>, 0},
    {7, &kContext, later<7>, 0},
    {8, &kContext, later<8>, 0},
    {9, &kContext, later<9>, 0},
    {10, &kContext, objdata_UnpackFromClient, 0},
    {11, &kContext, later<11>, 0},
    {31, &kContext, later<31>, 0},
    {12, &kContext, later<12>, 0},
    {13, &kContext, later<13>, 0},
    {14, &kContext, later<14>, 0},
    {16, &kContext, later<16>, 0},
    {15, &kContext, later<15>, 0},
    {24, &kContext, later<24>, 0},
    {29, &kContext, later<29>, 0},
    {28, &kContext, later<28>, 0},
    {27, &kContext, kEmpty, 0},
    {25, &kContext, later<25>, 0},
    {17, &kContext, later<17>, 0},
    {19, &kContext, later<19>, 0},
    {20, &kContext, later<20>, 0},
    {32, &kContext, later<32>, 0},
    {33, &kContext, later<33>, 0},
    {21, &kContext, later<21>, 0},
    {23, &kContext, later<23>, 0},
    {22, &kContext, later<22>, 0},
    {26, &kContext, later<26>, 0},
    {30, &kContext, kEmpty, 0},
    {34, &kContext, later<34>, 0},
    {35, &kContext, later<35>, 0},
    {36, &kContext, later<36>, 0},
    {37, &kContext, later<37>, 0},
    {38, &kContext, later<38>, 0}, // the mount code's handlers, when they land
    {39, &kContext, later<39>, 0},
    {40, &kContext, later<40>, 0},
    {41, &kContext, later<41>, 0},
    {42, &kContext, later<42>, 0},
    {0, nullptr, nullptr, 0},
};
