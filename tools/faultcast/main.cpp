#include "tools/faultcast/report.h"

int main(int argc, char** argv) { return report_Main(argc, argv); }
