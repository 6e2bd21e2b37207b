#pragma once

#include <string>

namespace zeltrovan {

// Where an action shows its message boxes. ShowMessage returns when the user has closed the box;
// the texts are UTF-8 and separate their lines by the pair "\n\r".
class TMessageSink {
  public:
    virtual ~TMessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

} // namespace zeltrovan
