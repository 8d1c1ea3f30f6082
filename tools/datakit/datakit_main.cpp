// datakit: writes our own data files (fixtures, the sample data set).
#include "foundation/text/def.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "tools/datakit/mapfile.h"
#include "tools/datakit/pff.h"
#include "tools/datakit/sample.h"
#include "tools/datakit/scr.h"
#include "tools/datakit/strtab.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed for --help and for command lines that fit no verb, so a change to the verbs or argument
// counts in main needs a change here too.
const char kUsage[] =
    "usage: datakit sample <dir>                 build the sample data set into dir\n"
    "       datakit pff <out> [-s] <file>...     pack files into an archive (-s scrambles the next file)\n"
    "       datakit strtab <source> <out>        compile a string-table source into a .bin table\n"
    "       datakit def [-s] <source> <out>      write a definition file (CR LF; -s scrambles it)\n"
    "       datakit model <source> <out>         write a 3DI model from its description (see dkmodel.h)\n"
    "       datakit scr <source> <out>           assemble a music script into a .BIN program\n"
    "       datakit mapfile <nm> <ld map> <out>  write a program's map file from its symbol listings\n";

// Turns a library result, where 0 is success, into the exit code 0 or 1. The error is taken by
// reference, so callers can pass the same string that the call in the first argument fills: it is
// read only after that call has returned.
int report(int result, const std::string& error)
{
    if (result != 0)
        std::fprintf(stderr, "datakit: %s\n", error.c_str());
    return result == 0 ? 0 : 1;
}

int packArchive(int argc, char** argv)
{
    std::vector<DkPffSource> sources;
    bool scrambleNext = false;
    for (int i = 3; i < argc; ++i) {
        // The flag holds for one file only: "pff out a -s b c" scrambles b and leaves a and c
        // plain. A second -s in a row changes nothing, and one at the end has no file to act on.
        if (!std::strcmp(argv[i], "-s")) {
            scrambleNext = true;
            continue;
        }
        sources.push_back(DkPffSource{argv[i], scrambleNext});
        scrambleNext = false;
    }
    std::string error;
    return report(dkpff_Pack(argv[2], sources, &error), error);
}

int writeDefFile(int argc, char** argv)
{
    // main calls this with at least four arguments, so argv[2] exists. The option moves both paths
    // up by one, which makes the exact count 5 with it and 4 without.
    bool scramble = !std::strcmp(argv[2], "-s");
    if (argc != (scramble ? 5 : 4)) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const char* src = argv[scramble ? 3 : 2];
    const char* out = argv[scramble ? 4 : 3];
    std::string error;
    // Seed 0 asks dkdef_WriteFile for plain text.
    return report(dkdef_WriteFile(src, out, scramble ? DEF_PROGRAM_SEED : 0, &error), error);
}

int writeModelFile(const char* src, const char* out)
{
    std::string text, error;
    // sample_ReadSource and dkmodel_Parse return true on success, unlike the calls whose result
    // goes straight to report, where 0 is success.
    if (!sample_ReadSource(src, text))
        return report(-1, std::string("cannot read ") + src);
    Dk3diModel model;
    if (!dkmodel_Parse(text, &model, nullptr, &error))
        return report(-1, std::string(src) + ": " + error);
    // The message is built before the outcome is known; report prints it only if the write failed.
    return report(dk_WriteFile(out, dk3di_Build(model)), std::string("cannot write ") + out);
}

int assembleScript(const char* source, const char* out)
{
    std::string text, error;
    if (!sample_ReadSource(source, text))
        return report(-1, std::string("cannot read ") + source);
    std::vector<uint8_t> program = dkscr_Assemble(text, &error);
    // An empty program is the sign of failure here, so no output file is written in that case.
    if (program.empty())
        return report(-1, std::string(source) + ": " + error);
    return report(dk_WriteFile(out, program), std::string("cannot write ") + out);
}

} // namespace

int main(int argc, char** argv)
{
    // The empty string lets the comparisons below run without a null check when no verb was given.
    const char* verb = argc >= 2 ? argv[1] : "";
    if (argc >= 3 && !std::strcmp(verb, "sample"))
        return sample_Build(argv[2]) == 0 ? 0 : 1;
    if (argc >= 3 && !std::strcmp(verb, "pff"))
        return packArchive(argc, argv);
    if (argc == 4 && !std::strcmp(verb, "strtab")) {
        std::string error;
        return report(dkstr_CompileFile(argv[2], argv[3], &error), error);
    }
    if (argc == 4 && !std::strcmp(verb, "scr"))
        return assembleScript(argv[2], argv[3]);
    if (argc == 5 && !std::strcmp(verb, "mapfile")) {
        std::string error;
        return report(dkmap_WriteFile(argv[2], argv[3], argv[4], &error), error);
    }
    // The count is only a lower bound here because writeDefFile checks it exactly. For verbs
    // tested with ==, a wrong count falls through to the usage text.
    if (argc >= 4 && !std::strcmp(verb, "def"))
        return writeDefFile(argc, argv);
    if (argc == 4 && !std::strcmp(verb, "model"))
        return writeModelFile(argv[2], argv[3]);
    // Help that was asked for goes to stdout with exit code 0; a bad command line gets the same
    // text on stderr and exit code 1.
    std::fputs(kUsage, !std::strcmp(verb, "--help") ? stdout : stderr);
    return !std::strcmp(verb, "--help") ? 0 : 1;
}
