// datakit: writes our own data files (fixtures, the sample data set).
#include "tools/datakit/sample.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 3 && !std::strcmp(argv[1], "sample"))
        return sample_Build(argv[2]) == 0 ? 0 : 1;
    std::printf("usage: datakit sample <dir>   build the sample data set into dir\n");
    return argc < 2 ? 1 : (std::strcmp(argv[1], "--help") ? 1 : 0);
}
