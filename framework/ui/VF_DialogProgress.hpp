// Windows that tell the user work is going on: a wait window whose title is
// the message, a wait window with a bar and a line of text, a modeless
// window of named phases each with its bar, and a modal window that runs
// named phases step by step through a callback and can be cancelled.
#pragma once

#include <cstdint>

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/dg/DG.hpp"

constexpr short kVF_DlgWaitText = 32731;
constexpr short kVF_DlgWaitBar = 32732;
constexpr short kVF_DlgPrgCncl = 32738;     // modal, first layout
constexpr short kVF_DlgPrg = 32739;         // modeless, first layout
constexpr short kVF_DlgPrgCncl2 = 32740;    // modal, second layout
constexpr short kVF_DlgPrg2 = 32741;        // modeless, second layout

struct VF_Dialog_WaitText {
    short dialId = 0;
    unsigned int windowFlags = 0;
    short listId = 0;
    short strIndex = 0;

    void Open(short list, short index, unsigned int flags);
    void Close();
};

struct VF_Dialog_WaitBar {
    short dialId = 0;
    unsigned int windowFlags = 0;
    short listId = 0;
    short strIndex = 0;
    VF_String title;
    long value = 0;
    VF_String text;

    void Open(long max, short list, short index, unsigned int flags);
    void Open(long max, VF_String const& title, unsigned int flags);
    void Open(VF_String const& title, unsigned int flags);
    void Open(short list, short index, unsigned int flags);
    void Close();

private:
    void DoOpen(long max, unsigned int flags);
};

struct VF_Dialog_Prg {
    bool layout = true;
    short dialId = 0;
    int windowFlags = 0;
    VF_String title;
    short frames[4] = {32734, 32735, 32736, 32735};
    VF_List<VF_String> phaseNames;
    VF_List<long> phaseSteps;
    long phase = 0;
    long stepsDone = 0;
    long frame = 0;
    bool animate = true;
    std::uint32_t lastTick = 0;
    std::uint32_t interval;

    VF_Dialog_Prg();
    void Open(bool animate, bool layout);
    void Open(VF_List<VF_String> const& names, VF_List<long> const& steps, bool animate, bool layout);
    void Open(VF_String const& name, long steps, bool animate, bool layout);
    void Close();
    // Moves to the next phase and shows it.
    void PhaseUpd();
};

struct VF_Dialog_PrgCncl;
using VF_Dialog_PrgCncl_Proc = int (*)(void* userData, void* dialog);

// Outcomes of the modal phases window.
enum VF_Dialog_PrgCncl_Status : short {
    VF_PrgCncl_Cancelled = 0,
    VF_PrgCncl_Finished = 1,
    VF_PrgCncl_NoCallBack = 2,
    VF_PrgCncl_Failed = 3,    // the callback's result is in `error`
    VF_PrgCncl_Stopped = 4,   // the callback left goOn false between phases
};

struct VF_Dialog_PrgCncl {
    bool layout = true;
    short status = 0;
    int error = 0;
    short dialId = 0;
    VF_String title;
    short frames[4] = {32734, 32735, 32736, 32735};
    VF_List<VF_String> phaseNames;
    VF_List<long> phaseSteps;
    long phase = 0;
    long barPos = 0;
    long stepsDone = 0;
    long frame = 0;
    bool betweenPhases = false;
    bool goOn = false;
    VF_Dialog_PrgCncl_Proc callBack = nullptr;
    void* userData = nullptr;
    bool animate = true;
    std::uint32_t lastTick = 0;
    std::uint32_t interval;

    VF_Dialog_PrgCncl();
    short ShowDialog(bool animate, bool layout);
    short ShowDialog(VF_List<VF_String> const& names, VF_List<long> const& steps, VF_Dialog_PrgCncl_Proc callBack,
                     void* userData, bool animate, bool layout);
    short ShowDialog(VF_String const& name, long steps, VF_Dialog_PrgCncl_Proc callBack, void* userData,
                     bool animate, bool layout);
    // Shows the current phase (the modal window does not advance it here).
    void PhaseUpd();
};

extern VF_Dialog_WaitText* sDlgWaitText;
extern VF_Dialog_WaitBar* sDlgWaitBar;
extern VF_Dialog_Prg* sDlgPrg;

short VF_Dialog_WaitText_CallBack(short message, short dialId, short item, DGUserData, DGMessageData);
short VF_Dialog_WaitBar_CallBack(short message, short dialId, short item, DGUserData, DGMessageData);
short VF_Dialog_Prg_CallBack(short message, short dialId, short item, DGUserData, DGMessageData);
short VF_Dialog_PrgCncl_CallBack(short message, short dialId, short item, DGUserData, DGMessageData);
