// The model program's input files as KRUVASK_V2.EXE reads them: the input is the
// constituent file, then "\n--site--\n" and the site file, which is put under every
// name the constituent file may ask for. A run small enough to be quick goes the whole
// way (reading, limits, cross-checks, the model, the result file); a larger one is read
// and checked only. Refusing the input is an answer; anything else escaping is not.
#include "files.h"
#include "model.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

fs::path folder;

// Realizations times time steps up to which a run is made whole.
constexpr long kSmallRun = 8 * 64;

bool WriteFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (fs::temp_directory_path() / "fuzz_kruvask.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view separator = "\n--site--\n";
    const std::size_t split = input.find(separator);
    const std::string_view constituent = input.substr(0, split);
    const std::string_view site = split == std::string_view::npos ? std::string_view() : input.substr(split + separator.size());

    const fs::path inputPath = folder / "71432_LFNL.in";
    if (!WriteFile(inputPath, constituent))
        return 0;
    for (const char* name : {"LFSITE.DAT", "LFSITE_CL.DAT", "WPSITE.DAT", "WPSITE_CL.DAT", "SISITE.DAT", "LTSITE.DAT"})
        if (!WriteFile(folder / name, site))
            return 0;

    kruvask::ModelInput in;
    try {
        kruvask::parseConstituentFile(kruvask::readLines(inputPath.string()), in);
        if (static_cast<long>(in.realizations) * in.timeSteps > kSmallRun) {
            const std::string siteName = kruvask::siteFileName(in.wmu, in.liner);
            kruvask::parseSiteFile(kruvask::readLines((folder / siteName).string()), in, siteName);
            kruvask::validate(in);
            return 0;
        }
    } catch (const kruvask::InputError&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    bool ran = true;
    try {
        kruvask::runFiles(inputPath.string(), folder.string(), "Benzene");
    } catch (const kruvask::InputError&) {
        ran = false;
    }
    // A run that ends well leaves its result file, a refused one none: the program
    // reads whatever result file it finds.
    const fs::path result = kruvask::resultFilePath(inputPath.string(), in.wmu);
    Require(fs::exists(result) == ran, ran ? "a run left no result file" : "a refused run left a result file");
    return 0;
}
