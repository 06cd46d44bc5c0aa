// The simulated adapter's entry files: any bytes as a stored list. Loading either refuses the
// file with a message or gives entries that survive a save and a second load unchanged, and a
// save leaves no temporary file behind.
#include "ScratchDirectory.h"
#include "tools/sim/EntryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "entry_file: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string dir = scratchDirectory("entry_file");
    const std::string path = dir + "/namen.txt";
    const std::string copy = dir + "/kopie.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (!out)
            std::abort();
    }

    std::optional<EntryList> loaded;
    try {
        loaded = EntryFile::load(path);
    } catch (const std::runtime_error &e) {
        if (!*e.what())
            fault("a refused file gave no message");
        return 0;
    }
    if (!loaded)
        fault("an existing file was taken for a missing one");

    try {
        EntryFile::save(copy, *loaded);
    } catch (const std::runtime_error &) {
        fault("saving loaded entries failed");
    }
    std::optional<EntryList> again;
    try {
        again = EntryFile::load(copy);
    } catch (const std::runtime_error &) {
        fault("a saved file is refused");
    }
    if (!again || *again != *loaded)
        fault("entries changed on their way through a save and a load");
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "namen.txt" && name != "kopie.txt")
            fault("a save left a temporary file behind");
    }
    return 0;
}
