// The dialogs of the shapefile import as GIS objects: the options with their
// window page, the association of the table's fields with a part's
// parameters, and the name of a new part.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/3_import/shape/ShapeDlg.hpp"

#include <string>
#include <vector>

struct SHPLoadData;

class CSHPLoadDlg {
public:
    // `record`: the importer's SHPLoadData, edited in place.
    bool ShowDialog(void* record);

    CDlgBase base;
    short pageId = 0;
    SHPLoadData* data = nullptr;
    CSHPPage page;
    std::vector<std::string> heightNames;
};

class ShapeAssociateDlg {
public:
    static constexpr short kWidth = 1020, kHeight = 477;

    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item, long long msgData);
    void MsgChange(short item);
    void FillNewList();
    void FillExistList();
    void FillAssociateList();
    void OrderData(short code);

    short dialId = 0;
    SHPLoadData* data = nullptr;
    short attached = 0;  // the field pop-up shown in the association list's third column
};

class ShapeNameDlg {
public:
    // True when OK closed it with a name no loaded part bears.
    bool ShowDialog();

    short dialId = 0;
    std::string name;  // UTF-8, as typed
};

short CSHPLoadDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
short ShapeAssociateDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
short ShapeNameDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
