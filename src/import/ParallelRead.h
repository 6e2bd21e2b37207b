#pragma once

#include "import/DataFile.h"
#include "import/ReadOptions.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <cstdint>

namespace zeltrovan {

// Threads for reading bytesLeft bytes of data lines under options: 1 for a serial reading.
unsigned ReadingThreads(std::uint64_t bytesLeft, const TReadOptions& options) noexcept;

// Reads the data lines from offset start to the file's snapshot size on threads: the file in
// windows of blocks, each block's lines converted on a thread, then one ordered pass over the
// blocks that applies the order rule and the messages. Series1, the messages, PrevTime and
// the positions come out as the serial reading gives them. TRule is TFixedColumns,
// TFixedColumnsAnyBreak or TDelimitedColumns.
template <class TRule>
TReadSummary ReadParallel(TWorkData& data, const TDataFile& file, std::uint64_t start, unsigned threads,
                          const TRule& rule, char decimalSeparator, TMessageSink& messages,
                          const TReadOptions& options);

} // namespace zeltrovan
