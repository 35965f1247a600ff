// The SOSI import dialogs: the choice of what the file becomes, the object-type
// lists (objects, drawing, terrain input), the results with the origin, clip
// window, worksheet locators and contour filter, and the settings of a
// coordinate locator. They edit the importer (or the locator's record) in place.
#pragma once

#include "addon/3_import/base/ChooseDlg.hpp"
#include "addon/3_import/sosi/SOSIRead.hpp"
#include "framework/core/VF_String.hpp"

#include <cstddef>
#include <vector>

class SOSIFileCls;

// The choice of 1 terrain input, 2 objects or 3 drawing.
class SOSIChooseDlg : public ImportChooseDlg {
public:
    SOSIChooseDlg();
};

// The object-type list dialogs. One list row per object type with its
// include, own-pen and filter choices; the terrain variant adds break lines
// and line types, and lists either every type or only the terrain types
// (the rows then show those types of the one list, so a change made on
// either view is the same record).
class SOSIDlg {
public:
    // Where a variant keeps its items and columns (0: it has none).
    struct Layout {
        short resource, width, height;
        short list;
        short penCtl, penEdit, ltCtl, distEdit;   // the editors placed on the selected row
        short heading, headingText;
        short allTypes[2], allPens[2], allFilters[2], allBreaks[2], allLTypes[2];
        short generalHeading, pointDist, lineDist, defPenEdit, defPenCtl, defLType;
        short groupBox, groupButton, allTypesBox, checkPrimsBox, note;
        // columns
        short colInclude, colBreak, colName, colOwnPen, colPenColour, colPenNum, colPenPlace, colOwnLType,
            colLTSample, colLTPlace, colFilter, colDist;
        short columnCount;
    };

    explicit SOSIDlg(const Layout& layout);
    virtual ~SOSIDlg() = default;
    SOSIDlg(const SOSIDlg&) = delete;
    SOSIDlg& operator=(const SOSIDlg&) = delete;

    bool ShowDialog(void* importer);

    virtual void SetItems();
    virtual void GetItems();
    virtual short MsgClick(short item, long long msgData);
    void MsgChange(short item);
    void MsgTrack(short item);
    void MsgUpdate(short item, long long msgData);
    virtual void MsgResize(long long msgData);

    void InitList();
    void UpdateCB(std::size_t shownIndex, short row);
    void InstallEditors(short row);
    void UpdatePen();
    // A pen typed in the edit or picked in the control goes to its partner and,
    // for a type's pen, to the selected row.
    void PenChanged(short from, short to);
    void DefaultPenChanged(short from, short to);
    void UpdateLType();
    void Reset();

    // The rows: indices into `types` of the types shown.
    std::vector<std::size_t> shown;
    std::vector<SOSIOType> types;
    SOSIFileCls* importer = nullptr;
    short dialId = 0;
    bool toggles[5] = {};  // all types, pens, filters, break lines, line types

protected:
    const Layout& lay;
    bool Mesh() const { return lay.colBreak != 0; }
    SOSIOType* Selected();
    void AllOf(int which);
    void ListClick(short row, short x);
    void ResizeList(short column, short dBeg, short dEnd);
};

class SOSIGDLDlg : public SOSIDlg {
public:
    SOSIGDLDlg();
};

class SOSI2DDlg : public SOSIDlg {
public:
    SOSI2DDlg();
    void SetItems() override;
    void GetItems() override;
    short MsgClick(short item, long long msgData) override;
    void MsgResize(long long msgData) override;
};

class SOSIMeshDlg : public SOSIDlg {
public:
    SOSIMeshDlg();
    void GetItems() override;
};

// The results of a SOSI import: counts, extent relative to an origin that
// can be typed, taken from the project or from a worksheet's locator, and the
// clip window. The terrain variant numbers its items one higher and adds the
// contour filter.
class SOSIResultDlg {
public:
    SOSIResultDlg() = default;
    virtual ~SOSIResultDlg() = default;

    bool ShowDialog(void* importer);
    void SetItems();
    virtual void GetItems();
    virtual void MsgChange(short item);
    short MsgClick(short item);
    void SetBoxes();
    void FinishItems();

    short dialId = 0;
    SOSIFileCls* importer = nullptr;
    double savedX = 0.0, savedY = 0.0;

protected:
    explicit SOSIResultDlg(short shift, short resource, short height) : shift_(shift), resource_(resource), height_(height) {}
    short I(short item) const { return short(item + shift_); }
    virtual void SetLevels() {}
    void OriginFromSheet(short entry);

private:
    short shift_ = 0;
    short resource_ = 32540;

protected:
    short height_ = 533;
};

class SOSIMeshResultDlg : public SOSIResultDlg {
public:
    SOSIMeshResultDlg() : SOSIResultDlg(1, 32544, 613) {}
    void GetItems() override;
    void MsgChange(short item) override;

private:
    void SetLevels() override;
    void EnableLevels();
};

// The settings of one coordinate locator.
struct SOSICoLPData {
    double worldX = 0.0, worldY = 0.0, worldZ = 0.0, markerSize = 0.0;
    VF_String font;
    short markerPen = 0;
    double textSize = 0.0;
    short textPen = 0;
    VF_String style;
};

class SOSILocSettsDlg {
public:
    static constexpr short kWidth = 420, kHeight = 363;

    bool ShowDialog(void* record);
    void SetItems();
    void GetItems();
    void MsgChange(short item);
    void MsgTrack(short item);

    short dialId = 0;
    SOSICoLPData* data = nullptr;
};

// The text styles of the locator's labels from the two check boxes and back.
VF_String SOSIStyleOf(bool bold, bool italic);
void SOSIStyleBoxes(const VF_String& style, bool& bold, bool& italic);
