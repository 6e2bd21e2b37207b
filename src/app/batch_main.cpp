#include "batch/RunBatch.h"

#include <clocale>
#include <iostream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The first character of the locale's decimal point, or '.' when the locale gives none.
char LocaleDecimalSeparator() {
    const std::lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        conventions->decimal_point[0] == '\0') {
        return '.';
    }
    return conventions->decimal_point[0];
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const zeltrovan::batch::TBatchConsole console{&std::cin, ::isatty(STDERR_FILENO) == 1};
    return zeltrovan::batch::RunBatch(args, LocaleDecimalSeparator(), std::cout, std::cerr, console);
}
