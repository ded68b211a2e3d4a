#include "TableGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
 #include <unistd.h>
#endif

namespace
{
// The C library chooses its math routines (exp, log, pow, sin, tan, ...) by processor features, and
// the FMA and AVX2 variants differ from the baseline ones in their last bits; the fit would follow
// them to other tables. The generator therefore runs itself again with the baseline routines, so
// that every x86-64 machine with this C library writes the same bytes.
void useBaselineMathRoutines (char** argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (std::getenv ("BRIMSOLT_TABLEGEN_BASELINE") != nullptr)
        return;
    std::string tunables = "glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA,-FMA4";
    if (const auto* existing = std::getenv ("GLIBC_TUNABLES"))
        tunables = std::string (existing) + ":" + tunables;
    setenv ("GLIBC_TUNABLES", tunables.c_str(), 1);
    setenv ("BRIMSOLT_TABLEGEN_BASELINE", "1", 1);
    execv ("/proc/self/exe", argv);
#else
    (void) argv;
#endif
}

std::vector<double> ratesOf (const std::string& list)
{
    std::vector<double> rates;
    std::stringstream stream (list);
    for (std::string item; std::getline (stream, item, ',');)
        rates.push_back (std::stod (item));
    return rates;
}
} // namespace

// Writes filter.bin, volume.bin and latency.bin fitted to the measured set.
// Usage: BrimsoltTableGen [--sofa PATH] [--threads N] [--rates R1,R2,...] [--quiet] OUTPUT_FOLDER
// The tables are the same for every number of threads. --rates fits other rates than the supported
// ones, for comparisons; the committed tables use the default.
int main (int argc, char** argv)
{
    useBaselineMathRoutines (argv);

    std::string sofaPath = brimsolt::tables::MeasuredSet::defaultPath();
    std::string output;
    bool quiet = false;
    brimsolt::tables::GeneratorSettings settings;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--sofa") == 0 && i + 1 < argc)
            sofaPath = argv[++i];
        else if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc)
            settings.threads = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--rates") == 0 && i + 1 < argc)
            settings.rates = ratesOf (argv[++i]);
        else if (std::strcmp (argv[i], "--quiet") == 0)
            quiet = true;
        else
            output = argv[i];
    }
    if (output.empty())
    {
        std::cerr << "usage: BrimsoltTableGen [--sofa PATH] [--threads N] [--rates R1,R2,...] [--quiet] OUTPUT_FOLDER\n";
        return 2;
    }

    try
    {
        brimsolt::tables::MeasuredSet measured (sofaPath);
        brimsolt::tables::TableGenerator generator (measured, settings);
        const auto tables = generator.generate (quiet ? nullptr : &std::cout);
        std::filesystem::create_directories (output);
        if (! tables.writeTo (output))
        {
            std::cerr << "cannot write the tables into " << output << "\n";
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
