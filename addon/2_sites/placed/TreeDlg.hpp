// The tree settings dialog, its plan-symbol dialog, and saving and loading a
// tree as a library part of its own.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/2_sites/placed/TreeData.hpp"
#include "framework/core/VF_LibPartSection.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"

#include <cstdint>

class CTreeDlg {
public:
    static constexpr short kWidth = 595;
    static constexpr short kHeight = 663;
    CDlgBase base;
    TreeData* data = nullptr;
    TreeDataChg changes;
    TreeData work;
    std::int64_t trunkIndex = 0;  // the parts the two previews show; 0 or less: none
    std::int64_t leafIndex = 0;

    // True on OK, which has written the changed fields into the record.
    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgUpdate(short item, long long msgData);
    void SetCustomTrunk();
    void SetCustomLeave();

    // Loading and saving (the working copy); both report their own failures.
    bool LoadTree();
    void SaveTree();
    bool SaveTreeName(VF_Location& location);
    bool SaveTreeParams(VF_List<VF_LibPartSection>& sections);

private:
    void ReadControls();
    void ShowValues();
    void SetCycles(std::int64_t value);
    void SetBranches(std::int64_t value);
};

short CTreeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);

class CTreeTypeDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 510;
    CDlgBase base;
    TreeData* data = nullptr;  // the tree dialog's working copy
    TreeDataChg changes;
    TreeData work;

    bool ShowDialog();

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void ReadControls();
};

short CTreeTypeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);

namespace TreeDlgLimits {
// The most cycles a number of branches allows, and the most branches a
// number of cycles allows; 0: no limit.
std::int64_t CyclesFor(std::int64_t branches);
std::int64_t BranchesFor(std::int64_t cycles);
}  // namespace TreeDlgLimits
