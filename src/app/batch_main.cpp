#include "batch/DescriptorStream.h"
#include "batch/RunBatch.h"

#include <cerrno>
#include <clocale>
#include <fcntl.h>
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

// A closed standard descriptor would be taken by the next file opened, and a message or the
// result would land in it: it gets /dev/null instead. True when it was closed.
bool ReopenIfClosed(int descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1) {
        return false;
    }
    const int null = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != descriptor) {
        ::dup2(null, descriptor);
        ::close(null);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const bool inClosed = ReopenIfClosed(STDIN_FILENO);
    // Every write to a closed standard output fails as writing to it would have.
    const bool outClosed = ReopenIfClosed(STDOUT_FILENO);
    ReopenIfClosed(STDERR_FILENO);
    zeltrovan::batch::TDescriptorStream out(STDOUT_FILENO, outClosed ? EBADF : 0);
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const zeltrovan::batch::TBatchConsole console{inClosed ? -1 : STDIN_FILENO, ::isatty(STDERR_FILENO) == 1};
    return zeltrovan::batch::RunBatch(args, LocaleDecimalSeparator(), out, std::cerr, console);
}
