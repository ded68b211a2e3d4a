#include "TableGenerator.h"

#include <cstring>
#include <filesystem>
#include <iostream>

// Writes filter.bin, volume.bin and latency.bin fitted to the measured set.
// Usage: BrimsoltTableGen [--sofa PATH] [--quiet] OUTPUT_FOLDER
int main (int argc, char** argv)
{
    std::string sofaPath = brimsolt::tables::MeasuredSet::defaultPath();
    std::string output;
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--sofa") == 0 && i + 1 < argc)
            sofaPath = argv[++i];
        else if (std::strcmp (argv[i], "--quiet") == 0)
            quiet = true;
        else
            output = argv[i];
    }
    if (output.empty())
    {
        std::cerr << "usage: BrimsoltTableGen [--sofa PATH] [--quiet] OUTPUT_FOLDER\n";
        return 2;
    }

    try
    {
        brimsolt::tables::MeasuredSet measured (sofaPath);
        brimsolt::tables::TableGenerator generator (measured);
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
