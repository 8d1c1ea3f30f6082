/*
 * Enters sys_Main with the process arguments unchanged and true as third argument.
 */
#include "foundation/platform/winmain.h"

int main(int argc, char** argv) { return sys_Main(argc, argv, true); }
