// Rendering the 3D view into a picture handle: every setting the caller gives is
// applied for the render and put back afterwards, and the current window too,
// whichever step fails.
#include <cstring>

#include "framework/core/VF_File.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/ui/VF_Image.hpp"
#include "host/api/Api3DWindow.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/api/Selectors.hpp"
#include "host/io/FileSystem.hpp"

namespace {

// Gives each supported type a fixed temporary file name; null for the rest is how the caller
// learns that a type cannot be rendered.
const char* ImageFileName(API_FTypeID type)
{
    switch (type) {
    case APIFType_PNGFile: return "ImageTmp.png";
    case APIFType_BMPFile: return "ImageTmp.bmp";
    case APIFType_TIFFFile: return "ImageTmp.tiff";
    case APIFType_JPEGFile: return "ImageTmp.jpg";
    case APIFType_GIFFile: return "ImageTmp.gif";
    default: return nullptr;
    }
}

// One optional setting: how to read and write it, the caller's value and the
// value kept to put back.
struct Setting {
    std::uint32_t get;
    std::uint32_t set;
    std::int32_t rendKind;  // -1: no settings kind argument
    void* given;
    std::size_t size;
    // Raw storage for whichever record `get` fills; it must be at least as large as the largest
    // record in the settings table.
    unsigned char kept[512];

    GSErrCode Call(std::uint32_t code, void* record)
    {
        // A kind of 0 or more is passed on by address as a third argument; the settings without a
        // kind use the two-argument call.
        return rendKind < 0 ? ACAPI_Environment(code, record) : ACAPI_Environment(code, record, &rendKind);
    }
    // Keep must have succeeded before Apply, or PutBack would write back a record that was never
    // read.
    GSErrCode Keep() { return Call(get, kept); }
    GSErrCode Apply() { return Call(set, given); }
    GSErrCode PutBack() { return Call(set, kept); }
};

bool ChangeWindow(API_WindowTypeID type, API_WindowInfo const* exact = nullptr)
{
    API_WindowInfo w{};
    // The exact record is copied whole and `type` is then ignored, which is how the remembered
    // window is brought back.
    if (exact != nullptr)
        w = *exact;
    else
        w.typeID = type;
    return ACAPI_Automate('CHWD', &w) == NoError;
}

// Puts back the settings with index below `applied`, the last applied first.
bool PutBack(Setting* settings, int applied)
{
    bool ok = true;
    // A failure is noted but does not stop the loop, so the remaining settings are still put back.
    for (int i = applied - 1; i >= 0; --i)
        if (settings[i].given != nullptr && settings[i].PutBack() != NoError)
            ok = false;
    return ok;
}

}  // namespace

// Returns true when the render, the reading and every restoring step succeeded; the handle in
// `picture` is then the caller's to release. On a failure before the render completes `picture` is
// untouched; after that its handle is null.
bool VF_Selection::GetPhotorenderingImage(API_PictureHandle& picture, API_FTypeID type, API_3DWindowInfo* window,
                                          API_3DProjectionInfo* projection, API_RendEffects* effects,
                                          API_RendImage* image, API_3DStyle* style, bool addMime)
{
    const char* fileName = ImageFileName(type);
    if (fileName == nullptr)
        return false;
    IO::Location special;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::WorkFolderId, &special) != NoError)
        return false;
    VF_Location folder;
    folder.Set(special);
    folder.SetLastName("LantovaRender");
    if (!folder.IsFolder() && VF_Location::MakeFolder(folder) != NoError)
        return false;
    VF_Location file = folder;
    file.SetLastName(fileName);

    // Taken before any window change, since this record is what the function returns to at the
    // end.
    API_WindowInfo remembered{};
    if (ACAPI_Database('GWIN', &remembered) != NoError)
        return false;
    // The order in which settings are applied; they go back in the reverse order.
    Setting settings[] = {
        {'GW3D', 'CW3D', -1, window, sizeof(API_3DWindowInfo), {}},
        {'GP3D', 'CP3D', -1, projection, sizeof(API_3DProjectionInfo), {}},
        {'GREN', 'CREN', APIRendSet_Image, image, sizeof(API_RendImage), {}},
        {'GREN', 'CREN', APIRendSet_Effects, effects, sizeof(API_RendEffects), {}},
        {'GD3S', 'CD3S', -1, style, sizeof(API_3DStyle), {}},
    };
    constexpr int kCount = 5;
    static_assert(sizeof(API_3DProjectionInfo) <= sizeof(Setting::kept));
    // All given settings are read before the first is changed, so a failure here can return with
    // nothing to undo.
    for (Setting& s : settings)
        if (s.given != nullptr && s.Keep() != NoError)
            return false;

    if (!ChangeWindow(API_WindowType_3D))
        return false;
    for (int i = 0; i < kCount; ++i) {
        if (settings[i].given != nullptr && settings[i].Apply() != NoError) {
            // Passing i leaves out the setting that failed: if index 2 fails, 1 and 0 are put back
            // in that order.
            PutBack(settings, i);
            ChangeWindow(API_WindowType_None, &remembered);
            return false;
        }
    }

    bool result = false;
    bool made = false;
    // From here on failures do not return early but fall through, so that settings and window are
    // restored below.
    if (ChangeWindow(API_WindowType_FloorPlan) && ACAPI_Automate('SS3D') == NoError) {
        std::int32_t rebuild[4] = {1, 0, 0, 0};
        ACAPI_Automate('RBLD', rebuild);
        API_FileSavePars pars;
        std::memset(&pars, 0, sizeof pars);
        pars.fileTypeID = type;
        // A named local, because `pars` holds just its address and it must live until the render
        // call is done.
        IO::Location target = static_cast<IO::Location>(file);
        pars.file = &target;
        API_SavePars_Picture picturePars{};
        picturePars.colorDepth = 8;
        if (ACAPI_Automate('REND', &pars, &picturePars) != NoError) {
            VF_File::Delete(file);
        } else {
            // Cleared first, so that a non-null handle after the read is known to come from it and
            // may be released on failure.
            picture.pictHdl = nullptr;
            made = true;
            result = VF_Image::ReadFromFile(file, picture, false) && (!addMime || VF_Image::AddMIMEOld(picture));
            if (!result && picture.pictHdl != nullptr) {
                BMKillHandle(picture.pictHdl);
                picture.pictHdl = nullptr;
            }
            // The picture now lives in memory, so the temporary file goes whether or not reading
            // it succeeded.
            VF_File::Delete(file);
        }
        if (ACAPI_Automate('SA3D') != NoError)
            result = false;
    }
    // Restoring runs in the reverse of the setup: settings first, then the window. A failure in
    // either turns the result false even if the picture was read.
    if (!PutBack(settings, kCount))
        result = false;
    if (!ChangeWindow(API_WindowType_None, &remembered))
        result = false;
    // The handle is null if it was already released above, so it is not released twice.
    if (!result && made && picture.pictHdl != nullptr) {
        // A picture read before a later step failed is not handed out half-done.
        BMKillHandle(picture.pictHdl);
        picture.pictHdl = nullptr;
    }
    return result;
}
