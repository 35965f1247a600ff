// The framework's picture toolbox: static operations over pictures held in host
// memory handles. Formats and their MIME texts, conversion through the host,
// format detection, picture files, library-part previews and picture items.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/ui/VF_DialogDraw.hpp"
#include "host/dg/Pictures.hpp"

enum VF_Image_Format : int {
    VF_Image_None = 0,
    VF_Image_BMP = 1,
    VF_Image_GIF = 2,
    VF_Image_TIFF = 3,
    VF_Image_JPEG = 4,
    VF_Image_PICT = 5,
    VF_Image_SGI = 6,
    VF_Image_Photoshop = 7,
    VF_Image_PNG = 8,
    VF_Image_MacPaint = 9,
    VF_Image_Targa = 10,
    VF_Image_QuickTime = 11,
    VF_Image_MPO = 12,
};

// A picture file is read whole into one handle; 256 MB is far beyond any
// preview or rendering and keeps a file over 2 GB from overflowing the size.
constexpr unsigned long long kVF_ImageMaxFileSize = 256ull * 1024 * 1024;
// The PICT file header that precedes the bare picture.
constexpr long kVF_ImagePictHeader = 512;

class VF_Image {
public:
    static void PictFormatToStrDef(API_PictureFormat format, char* text);
    static void PictFormatToStrDefOldForm(API_PictureFormat format, char* text);
    // Sets the record's input (flag true) or output (flag false) MIME text.
    static void ImageFormatToStrDef(VF_Image_Format format, API_MimePicture& mime, bool input);
    static VF_Image_Format ExtensionToImageFormat(VF_String const& extension);

    static bool AddMIME(API_PictureHandle& picture);
    static bool AddMIMEOld(API_PictureHandle& picture);
    static void SetMIME(API_MimePicture& mime, char** handle, API_PictureFormat from, API_PictureFormat to, bool flag);
    static void SetMIME(API_MimePicture& mime, char** handle, VF_Image_Format from, VF_Image_Format to, bool flag);

    static bool ToBMP(API_PictureFormat format, char** picture, char**& result);
    static bool ToPICT(API_PictureFormat format, char** picture, char**& result);
    static bool Convert(API_PictureHandle& input, API_PictureHandle& output);
    static bool Convert(VF_Image_Format from, char** picture, VF_Image_Format to, char**& result);

    static VF_Image_Format GetFormat(VF_Location const& path, char** picture);
    static bool ReadFromFile(VF_Location const& path, API_PictureHandle& picture, bool asPict);
    static bool WriteToFile(VF_Location const& path, char** picture, bool pictHeader);
    static bool ReadFromLibPart(long libIndex, API_PictureHandle& picture);

    // Draws a picture scaled into a rectangle of a user item, list-box cell or
    // list-view item, given the item's update argument (a DG::ItemUpdateEventArg);
    // always true. A picture the host cannot read draws nothing.
    static bool DlgPreview(void* update, VF_Rect& rect, API_PictureHandle& picture, VF_Dialog_ItemType kind);
    // Draws a picture over a list-view item's image.
    static bool DlgPreview(DG::ListViewUpdateEventArg* arg, API_PictureHandle& picture);
    // Makes a picture the image of a dialog picture item; the handle stays the caller's.
    static bool DlgPreview(short dialId, short item, API_PictureHandle& picture);
    // Draws the preview picture of the library part at `libIndex` (with
    // `fromFile`: the part's own picture file) into a user item or a list-view
    // item; false when there is nothing to draw.
    static bool DlgPreview(DG::UserItemUpdateEventArg* arg, long const& libIndex, bool fromFile);
    static bool DlgPreview(DG::ListViewUpdateEventArg* arg, long const& libIndex, bool fromFile);
};
