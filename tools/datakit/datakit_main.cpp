// datakit: writes our own data files (fixtures, the sample data set).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help")) {
        std::printf("usage: datakit <command> [args]\n");
        return argc < 2 ? 1 : 0;
    }
    std::fprintf(stderr, "datakit: unknown command '%s'\n", argv[1]);
    return 1;
}
