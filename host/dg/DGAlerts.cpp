// Alerts and the colour picker answered by the scripted user; the mouse position with the held keys.
#include "host/dg/DG.hpp"

#include <optional>

#include "host/answers/Answers.hpp"
#include "host/dg/DGCalls.hpp"
#include "host/os/ModifierKeys.hpp"

using namespace HostDGCalls;

// ---- alerts, colours, mouse ---------------------------------------------------

short DGAlert(short kind, const GS::UniString& title, const GS::UniString& large, const GS::UniString& small,
              const GS::UniString& button1, const GS::UniString& button2, const GS::UniString& button3)
{
    HostCalls::Enter("DGAlert", std::to_string(kind));
    // The answer slot starts at 0 and is filled in only once the pressed button is known.
    HostScript::AlertRecord record{kind,          UTF8(title),   UTF8(large),   UTF8(small),
                                   UTF8(button1), UTF8(button2), UTF8(button3), 0};
    const std::string question = "alert \"" + record.large + "\" / \"" + record.small + "\"";
    // The question text carries the large and small texts, so a violation recorded below shows
    // which alert it concerns.
    std::optional<HostScript::Answer> answer = HostScript::Take({HostScript::Answer::Kind::Alert}, question);
    const GS::UniString* buttons[] = {&button1, &button2, &button3};
    short pressed = 0;
    if (answer) {
        // A wrong kind or text is only recorded as a violation; the scripted button is still
        // applied afterwards. An expectation that the answer leaves unset is not compared.
        if (answer->alertKind && *answer->alertKind != kind)
            HostLog::RecordViolation("scripted user", question + " has kind " + std::to_string(kind) +
                                                          ", expected " + std::to_string(*answer->alertKind));
        if (answer->largeText && *answer->largeText != record.large)
            HostLog::RecordViolation("scripted user", question + ": expected the text \"" + *answer->largeText + "\"");
        // An empty caption is no button: the first one is always there.
        const short b = answer->button;
        // The range test must come before the array access, since b - 1 is used as the index. With
        // an empty button2, a scripted 2 is a violation and leaves pressed at 0, so the fallback
        // below picks the button.
        if (b == 1 || (b >= 2 && b <= 3 && !buttons[b - 1]->IsEmpty()))
            pressed = b;
        else
            HostLog::RecordViolation("scripted user", question + " has no button " + std::to_string(b));
    }
    // With captions "OK", "Cancel" and an empty third one this gives 2; with only the first
    // caption it gives 1. The result is therefore never 0.
    if (pressed == 0)  // unanswered: cancel, the last button shown
        pressed = !button3.IsEmpty() ? 3 : !button2.IsEmpty() ? 2 : 1;
    record.answer = pressed;
    HostScript::MutableAlerts().push_back(record);
    return pressed;
}

short DGGetColor(const GS::UniString& title, DGColor16* colour)
{
    // The starting colour is part of the log: tests read what the add-on handed over.
    HostCalls::Enter("DGGetColor", colour ? std::to_string(colour->red) + " " + std::to_string(colour->green) + " " +
                                                std::to_string(colour->blue)
                                          : std::string("no colour"));
    // Both kinds are requested, so a scripted cancel is a proper answer to the picker.
    std::optional<HostScript::Answer> answer = HostScript::Take(
        {HostScript::Answer::Kind::Colour, HostScript::Answer::Kind::ColourCancel}, "colour picker \"" + UTF8(title) + "\"");
    // The null test comes after the answer is taken, so a call without a colour still goes through
    // the script, then returns 0.
    if (!answer || answer->kind != HostScript::Answer::Kind::Colour || colour == nullptr)
        return 0;
    colour->red = answer->red;
    colour->green = answer->green;
    colour->blue = answer->blue;
    return 1;
}

void DGGetMousePosition(short dialId, DGMousePosData* pos)
{
    HostCalls::Enter("DGGetMousePosition", std::to_string(dialId));
    if (pos == nullptr)
        return;
    *pos = DGMousePosData{dialId, 0, 0, 0, 0};
    // The flags add up: Control and Shift held together give 1 | 4 = 5. Position and item stay 0.
    const unsigned keys = OS::ModifierKeys();
    if (keys & OS::Key_Control) pos->modifiers |= DGMod_Control;
    if (keys & OS::Key_Option) pos->modifiers |= DGMod_Alternate;
    if (keys & OS::Key_Shift) pos->modifiers |= DGMod_Shift;
}
