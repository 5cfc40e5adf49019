// The desktop forms of the message presenter, the beep and the mouse cursor,
// and the object that puts them into platform::services() for a whole run.
#pragma once

#include "platform/services.h"

namespace platform::qt {

// Modal message boxes, always on top, owned by the application as a whole.
// Class 1: "??" with Yes and No, No the default button; class 2: "info" with OK and the exclamation
// icon; class 3: "error" with Abort, Retry and Ignore; higher classes: "error"
// with OK. Closing a box without a button gives No for a question, Cancel for
// an error box and OK for a box with OK only.
class QtMessagePresenter final : public MessagePresenter {
public:
    int show(int boxClass, const std::string& captionUtf8, const std::string& textUtf8) override;
};

// The desktop's beep.
class QtBeeper final : public Beeper {
public:
    void beep() override;
};

// The application's override cursor: CursorArrow removes it, CursorBusy
// shows the wait cursor.
class QtCursorService final : public CursorService {
public:
    ~QtCursorService() override;
    int current() const override { return current_; }
    void set(int cursor) override;
private:
    int current_ = CursorArrow;
    bool installed_ = false;
};

// Puts the presenter, the beeper and the cursor service in place while it
// lives; the clock and the memory figures stay the system's.
class QtServices {
public:
    QtServices();
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;
private:
    QtMessagePresenter presenter_;
    QtBeeper beeper_;
    QtCursorService cursor_;
    ScopedService<MessagePresenter> presenterSlot_{services().presenter, &presenter_};
    ScopedService<Beeper> beeperSlot_{services().beeper, &beeper_};
    ScopedService<CursorService> cursorSlot_{services().cursor, &cursor_};
};

}  // namespace platform::qt
