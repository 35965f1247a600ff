// The camera dialog: the spacing between the cameras of a path, at least
// kMinSpacing and at most the path's length.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

class CCameraDlg {
public:
    static constexpr short kWidth = 275;
    static constexpr short kHeight = 148;
    // The smallest spacing the dialog takes, and the most intervals a path
    // may have: the lower bound is the larger of kMinSpacing and the path's
    // length over kMaxIntervals (never above the length itself).
    static constexpr double kMinSpacing = 0.01;
    static constexpr long kMaxIntervals = 32767;
    static double MinSpacing(double length);

    CDlgBase base;
    double value = 0;    // the spacing; filled by the opener
    double maximum = 0;  // the path length

    // True on OK; the value then holds the spacing entered.
    bool ShowDialog(double* maximumIn);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
};

short CCameraDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
