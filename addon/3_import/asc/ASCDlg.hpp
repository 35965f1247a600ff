// The ASCII grid import dialog: swap, unit, decimal mark, separator, near
// distance and the survey points' settings, with a preview of the first data
// rows as points. It edits the importer in place.
#pragma once

#include "addon/3_import/base/ImportDlgCommon.hpp"

namespace ASCFile {
class ASCFileCls;
}

class CASCDlg : public PointFileDlg<CASCDlg, ASCFile::ASCFileCls> {
public:
    static constexpr short kWidth = 480;
    static constexpr short kHeight = 582;

    CASCDlg();
    void SetItems();
    void UpdPreview(bool init, bool rawText);
};
