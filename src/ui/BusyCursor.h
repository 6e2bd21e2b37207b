#pragma once

namespace zeltrovan::ui {

// The busy cursor over the whole application while an action works. Pause() gives the normal
// cursor back while the action waits for the user (a dialog or message box); Resume() takes
// it again. The destructor restores the cursor whatever state it is in.
class TBusyCursor {
  public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    void Pause();
    void Resume();

  private:
    bool FShown = false;
};

// Pauses a busy cursor, if there is one, for its own lifetime.
class TBusyPause {
  public:
    explicit TBusyPause(TBusyCursor* busy);
    ~TBusyPause();
    TBusyPause(const TBusyPause&) = delete;
    TBusyPause& operator=(const TBusyPause&) = delete;

  private:
    TBusyCursor* FBusy;
};

} // namespace zeltrovan::ui
