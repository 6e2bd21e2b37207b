// The whole process-file action on arbitrary file bytes with arbitrary box texts. The input is
// split at the first five 0xFF bytes into the texts of Edit3..Edit7, then one byte for the
// decimal separator, then the file's bytes; missing pieces keep the boxes' defaults.
// Expected outcomes are messages or a TFailure; anything else, or a series out of x order,
// is a fault.
#include "import/ProcessFile.h"
#include "model/Failure.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

class TNullSink : public zeltrovan::TMessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};

const std::filesystem::path& ScratchFile() {
    static const std::filesystem::path file = [] {
        char folder[] = "/tmp/zeltrovan-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(folder) / "data.txt";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    zeltrovan::TImportBoxes boxes;
    std::string* const texts[] = {&boxes.Edit3, &boxes.Edit4, &boxes.Edit5, &boxes.Edit6, &boxes.Edit7};
    for (std::string* text : texts) {
        const auto cut = rest.find('\xFF');
        if (cut == std::string_view::npos) {
            break;
        }
        *text = std::string(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    char separator = '.';
    if (!rest.empty()) {
        separator = rest.front();
        rest.remove_prefix(1);
    }
    {
        std::ofstream file(ScratchFile(), std::ios::binary | std::ios::trunc);
        file.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    }

    // The action moves the current directory to the file's folder; libFuzzer reads its corpus
    // and writes its artifacts by relative paths, so the directory comes back afterwards.
    static const std::filesystem::path startDirectory = std::filesystem::current_path();
    zeltrovan::TWorkData work;
    TNullSink messages;
    try {
        (void)zeltrovan::Button1Click(work, boxes, ScratchFile(), separator, messages);
    } catch (const zeltrovan::TFailure&) {
    }
    std::filesystem::current_path(startDirectory);
    const auto x = work.Series1.XValues();
    if (!std::is_sorted(x.begin(), x.end())) {
        std::abort();
    }
    return 0;
}
