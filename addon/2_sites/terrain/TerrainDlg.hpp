// The terrain settings dialog: the mesh's line type, pens, triangle display,
// materials, layer and ID, with the depth levels of the contour display
// between the terrain's lowest and highest level.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/1_vocabulary/records/TerrainData.hpp"

class CTerrainDlg {
public:
    static constexpr short kWidth = 430;
    static constexpr short kHeight = 698;

    CDlgBase base;
    TerrainData* data = nullptr;
    ChangeFlags<19> changes;
    short mode = 0;
    TerrainData work;
    ContourLineData* contour = nullptr;
    ChangeFlags<27> contourChanges;
    // The depth colours as the swatches edit them: highest level, second and
    // first intermediate level, lowest level.
    API_RGBColor colours[4]{};
    double lowest = 0, highest = 0;
    short gradiente = 0;
    ContourLineData contourWork{};

    bool ShowDialog(void* terrain, void* contourRecord, short openerMode, long locator, double* low, double* high,
                    short* gradienteFlag);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
    void MsgUpdate(short item, long long msgData);
    bool DepthCorrectLevels();
    void FillChgItems();

private:
    void ReadTerrain();
    void ReadDepth();
    // The colour a swatch item shows, or null for any other item.
    API_RGBColor* SwatchColour(short item);
};

short CTerrainDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
