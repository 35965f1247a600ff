// The shapefile import dialogs: the choice between terrain data and objects,
// the terrain options with their window page (counts, origin, clip window).
// The options dialog edits the importer's settings in place.
#pragma once

#include "dialogs/DlgBase.hpp"
#include "framework/core/VF_String.hpp"

#include <string>
#include <vector>

struct SHPLoadData;
struct DBFFieldData;

class SHAPEChooseDlg {
public:
    // True when a choice button closed it; `choice` then holds 1 (terrain
    // data) or 2 (objects).
    bool ShowDialog();

    short dialId = 0;
    short choice = 1;
};

// The window page of the option dialogs.
class CSHPPage {
public:
    void SetItems(short pageId);
    void GetItems(short pageId);
    void SetBoxes(short pageId);
    short CallBack(short pageId, short message, short item);
    void MsgChange(short pageId, short item);

    SHPLoadData* data = nullptr;
};

class CSHPMeshDlg {
public:
    // `record`: the importer's SHPLoadData; `fields`: the table's fields.
    bool ShowDialog(void* record, const std::vector<DBFFieldData>* fields);

    CDlgBase base;
    short pageId = 0;
    SHPLoadData* data = nullptr;
    CSHPPage page;
    std::vector<std::string> heightNames;
    const std::vector<DBFFieldData>* fields = nullptr;
};

// The numbers with decimals of the table, or "----" when there is none.
void HeightFieldNames(const std::vector<DBFFieldData>* fields, std::vector<std::string>& names);
// A pop-up (font code 4) with the entries, the first selected.
void FillPopUp(short dialId, short item, const std::vector<std::string>& entries);
// The height field pop-up shows while its check box is on.
void ShowHeightField(short dialId, short box, short popUp);
// The heights flag and, while it is set, the height field from the pop-up.
void ReadHeightField(short dialId, short box, short popUp, const std::vector<DBFFieldData>* fields, SHPLoadData& r);

short SHAPEChooseDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
short CSHPMeshDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
