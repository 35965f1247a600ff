// The modifier keys held down, a standing condition the scripted user sets.
// The dialog manager's mouse state and the event services read it.
#pragma once

#include <cstdint>

namespace OS {

enum ModifierKey : unsigned {
    Key_Shift = 1,
    Key_Control = 2,
    Key_Option = 4,  // the alternate key
    Key_Command = 8,
    Key_CapsLock = 16,
};

void SetModifierKeys(unsigned keys);
unsigned ModifierKeys();

}  // namespace OS

// Event services of the platform, as far as the add-on reads them: the flags
// of an event made from the current state. The host owns the event; it needs
// no release.
using CGEventRef = const struct HostEvent*;
using CGEventFlags = std::uint64_t;

constexpr CGEventFlags kCGEventFlagMaskAlphaShift = 1ull << 16;
constexpr CGEventFlags kCGEventFlagMaskShift = 1ull << 17;
constexpr CGEventFlags kCGEventFlagMaskControl = 1ull << 18;
constexpr CGEventFlags kCGEventFlagMaskAlternate = 1ull << 19;
constexpr CGEventFlags kCGEventFlagMaskCommand = 1ull << 20;

CGEventRef CGEventCreate(const void* source);
CGEventFlags CGEventGetFlags(CGEventRef event);
