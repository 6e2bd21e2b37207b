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

// Keeps the last message shown: the one a stopped step leaves. Passes every one on to `next`
// when given one.
class TLastMessage : public TMessageSink {
  public:
    TLastMessage() = default;
    explicit TLastMessage(TMessageSink& next) : FNext(&next) {}
    void ShowMessage(const std::string& text) override {
        Last = text;
        if (FNext != nullptr) {
            FNext->ShowMessage(text);
        }
    }
    std::string Last;

  private:
    TMessageSink* FNext = nullptr;
};

} // namespace zeltrovan
