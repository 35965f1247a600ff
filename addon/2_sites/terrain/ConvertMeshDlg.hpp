// The question whether a mesh of the user's is to become the terrain.
#pragma once

class ConvertMeshDlg {
public:
    static constexpr short kWidth = 450;
    static constexpr short kHeight = 230;

    short dialId = 0;
    bool variant = false;  // the other wording of items 5 and 6

    // True when the user confirms.
    bool ShowDialog();
};

short ConvertMeshDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
