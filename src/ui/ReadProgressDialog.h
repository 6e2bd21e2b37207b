#pragma once

#include "import/ReadOptions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

namespace zeltrovan::ui {

class TBusyCursor;
class TBusyPause;

// The progress of a long reading: once the reading has run for ShowAfter, a window-modal
// dialog over window shows the share of the file read, and from then on every Advance lets the
// window repaint (at most every RepaintEvery) and takes a press of the dialog's cancel button,
// after which Advance says to stop. A short reading shows nothing and costs a clock read a call.
class TReadProgressDialog final : public TReadProgress {
  public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds ShowAfter{500};
    static constexpr std::chrono::milliseconds RepaintEvery{40};
    // The dialog's bar runs over this many steps from an empty to a whole file.
    static constexpr int Steps = 1000;

    // busy, if given, is paused while the dialog shows, so that its button looks pressable.
    TReadProgressDialog(QWidget* window, TBusyCursor* busy, TClock clock = &std::chrono::steady_clock::now);
    ~TReadProgressDialog() override;
    TReadProgressDialog(const TReadProgressDialog&) = delete;
    TReadProgressDialog& operator=(const TReadProgressDialog&) = delete;

    bool Advance(std::uint64_t bytesRead, std::uint64_t bytesTotal) override;
    // The reading has ended: the dialog goes before any message about how it ended.
    void Close();
    // The dialog while it shows, else nullptr.
    QProgressDialog* Dialog() const noexcept;
    // Its cancel button was pressed, and the reading told to stop.
    bool Cancelled() const noexcept { return FCancelled; }

  private:
    void Show();

    QWidget* FWindow;
    TBusyCursor* FBusy;
    TClock FClock;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastRepaint;
    std::unique_ptr<QProgressDialog> FDialog;
    std::unique_ptr<TBusyPause> FPause;
    bool FCancelled = false;
};

} // namespace zeltrovan::ui
