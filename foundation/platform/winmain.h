#pragma once
// Program entry shared by both game variants. `lanOnly` forces mp_service 2
// (the LAN-only variant); the result is the process exit code.
int sys_Main(int argc, char** argv, bool lanOnly);
