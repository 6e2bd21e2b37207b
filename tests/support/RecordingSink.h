#pragma once

#include "model/MessageSink.h"

#include <string>
#include <vector>

namespace zeltrovan::testing {

// Keeps every message box text an action shows, in order.
class TRecordingSink : public TMessageSink {
  public:
    void ShowMessage(const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

} // namespace zeltrovan::testing
