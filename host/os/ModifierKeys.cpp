/*
 * Holds one set of modifier key bits and translates it into the platform's event flags whenever an
 * event is created.
 */
#include "host/os/ModifierKeys.hpp"

struct HostEvent {
    CGEventFlags flags;
};

namespace OS {

namespace {
unsigned gKeys = 0;
}

void SetModifierKeys(unsigned keys) { gKeys = keys; }
unsigned ModifierKeys() { return gKeys; }

}  // namespace OS

CGEventRef CGEventCreate(const void*)
{
    // One event serves all calls, so a new call rewrites the flags seen through earlier pointers.
    // Keys 9 (Shift and Command) give bits 17 and 20.
    static HostEvent event;
    const unsigned keys = OS::ModifierKeys();
    event.flags = 0;
    if (keys & OS::Key_CapsLock) event.flags |= kCGEventFlagMaskAlphaShift;
    if (keys & OS::Key_Shift) event.flags |= kCGEventFlagMaskShift;
    if (keys & OS::Key_Control) event.flags |= kCGEventFlagMaskControl;
    if (keys & OS::Key_Option) event.flags |= kCGEventFlagMaskAlternate;
    if (keys & OS::Key_Command) event.flags |= kCGEventFlagMaskCommand;
    return &event;
}

CGEventFlags CGEventGetFlags(CGEventRef event) { return event ? event->flags : 0; }
