/*
 * Reads, recognises, converts, writes and previews pictures held in memory handles. Files and
 * library parts are loaded into a handle, the format is taken from the first bytes or else from
 * the file extension, and conversions go through the host, either between picture handles or by a
 * record naming two MIME types. Conversions leave the input handle to the caller and return a new
 * one that the caller must free; on failure they free what the host left and answer null. The
 * previews of library parts load a picture, draw it and free it within one call.
 */
#include "framework/ui/VF_Image.hpp"

#include <cstdlib>
#include <cstring>

#include "framework/core/VF_File.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "host/api/Selectors.hpp"

namespace {

// Both tables are indexed by the host's picture format, 1 to 5, with an empty text at 0. The order
// matches the first rows of kFormats, which is what lets ReadFromFile cast one format type to the
// other.
const char* const kMimeCurrent[] = {"", "image/x-bmp", "image/gif", "image/tiff", "image/jpeg", "image/pict"};
const char* const kMimeOld[] = {"", "vnd/BMP", "vnd/GIF", "vnd/TIFF", "vnd/JPG", "vnd/PICH"};

const char* HostMime(API_PictureFormat format, bool old)
{
    // Formats outside the tables get an empty text instead of an index past their end.
    if (format < 1 || format > 5)
        return "";
    return old ? kMimeOld[format] : kMimeCurrent[format];
}

// Unused extension places are null, and the search in ExtensionToImageFormat skips them. A new row
// must stand at the position of its enumeration value.
struct FormatRow {
    const char* mime;
    const char* extensions[4];
};

// Indexed by VF_Image_Format.
const FormatRow kFormats[] = {
    {"", {}},
    {"image/x-bmp", {"bmp", "dib"}},
    {"image/gif", {"gif"}},
    {"image/tiff", {"tif", "tiff"}},
    {"image/jpeg", {"jpg", "jpeg"}},
    {"image/pict", {"pic", "pict", "pct"}},
    {"image/x-sgi", {"sgi", "rgb"}},
    {"image/x-photoshop", {"psd"}},
    {"image/png", {"png"}},
    {"image/x-macpaint", {"pnt", "pntg", "mac"}},
    {"image/x-targa", {"tga", "targa"}},
    {"image/x-quicktime", {"qti", "qtif"}},
    {"", {"mpo"}},
};

void CopyText(char* field, std::size_t cap, const char* text)
{
    // strncpy adds no NUL when the text fills the space, so the last byte is set by hand; a longer
    // text is cut at cap - 1 characters.
    std::strncpy(field, text, cap - 1);
    field[cap - 1] = 0;
}

// Puts the text and its NUL before the picture bytes in the same handle: image/gif has 9
// characters, so the picture moves up by 10 bytes. With skipEmpty an empty text changes nothing
// and counts as success; without it, a lone NUL is put in front.
bool PutInFront(API_PictureHandle& picture, const char* text, bool skipEmpty)
{
    const std::size_t n = std::strlen(text);
    if (skipEmpty && n == 0)
        return true;
    GSHandle h = picture.pictHdl;
    if (h == nullptr)
        return false;
    const GSSize old = BMGetHandleSize(h);
    // The first test keeps the new size within a signed 32-bit range before the sum is formed.
    if (old > 0x7fffffff - static_cast<GSSize>(n + 1) || BMReallocHandle(h, old + static_cast<GSSize>(n + 1), 0, 0) == nullptr)
        return false;
    // The handle is dereferenced only after growing, as the block may have moved. The old and new
    // ranges overlap, so memmove is needed.
    std::memmove(*h + n + 1, *h, static_cast<std::size_t>(old));
    std::memcpy(*h, text, n + 1);
    return true;
}

// The bytes after the PICT file header in a new handle.
bool StripPictHeader(char** picture, char**& result)
{
    result = nullptr;
    const GSSize size = picture != nullptr ? BMGetHandleSize(picture) : 0;
    // A null handle counts as size 0 and is refused here. Data of exactly the header's length
    // passes and gives an empty result.
    if (size < kVF_ImagePictHeader)
        return false;
    result = BMAllocateHandle(size - kVF_ImagePictHeader, ALLCLEAR, 0);
    if (result == nullptr)
        return false;
    std::memcpy(*result, *picture + kVF_ImagePictHeader, static_cast<std::size_t>(size - kVF_ImagePictHeader));
    return true;
}

bool Matches(const unsigned char* bytes, GSSize size, GSSize at, const char* sig)
{
    const GSSize n = static_cast<GSSize>(std::strlen(sig));
    // The length is tested before the bytes are compared, so short data is never read past its
    // end: JFIF at offset 6 needs at least 10 bytes.
    return size >= at + n && std::memcmp(bytes + at, sig, static_cast<std::size_t>(n)) == 0;
}

bool CallMime(API_MimePicture& mime, char**& output)
{
    output = nullptr;
    const GSErrCode err = ACAPI_Goodies('CMPI', &mime);
    output = mime.outputHandle;
    // The host may leave an output handle even when it reports an error; it is freed here, so
    // callers have nothing to clean up after false. Success without a handle also answers false.
    if (err != NoError) {
        if (output != nullptr)
            BMKillHandle(output);
        output = nullptr;
        return false;
    }
    return output != nullptr;
}

}  // namespace

// The buffer must hold the longest text of the table with its NUL: image/x-bmp needs 12 bytes.
void VF_Image::PictFormatToStrDef(API_PictureFormat format, char* text) { std::strcpy(text, HostMime(format, false)); }

void VF_Image::PictFormatToStrDefOldForm(API_PictureFormat format, char* text)
{
    std::strcpy(text, HostMime(format, true));
}

void VF_Image::ImageFormatToStrDef(VF_Image_Format format, API_MimePicture& mime, bool input)
{
    // A value outside the table gives an empty text, and so does VF_Image_MPO, which has an
    // extension but no MIME type.
    const char* text = (format >= 0 && format <= VF_Image_MPO) ? kFormats[format].mime : "";
    if (input)
        CopyText(mime.mimeTypeIn, sizeof mime.mimeTypeIn, text);
    else
        CopyText(mime.mimeTypeOut, sizeof mime.mimeTypeOut, text);
}

// Expects the extension without its dot and ignores case: TIFF matches the second extension of row
// 3 and answers VF_Image_TIFF. An empty or unknown extension answers VF_Image_None.
VF_Image_Format VF_Image::ExtensionToImageFormat(VF_String const& extension)
{
    const VF_CString c = extension.ToCStr(VF_String::EncUTF8);
    if (c.Get() == nullptr || c.Get()[0] == 0)
        return VF_Image_None;
    for (int f = 1; f <= VF_Image_MPO; ++f)
        for (const char* ext : kFormats[f].extensions)
            if (ext != nullptr && VF_String::EqualsIgnoreCase(c.Get(), ext))
                return static_cast<VF_Image_Format>(f);
    return VF_Image_None;
}

bool VF_Image::AddMIME(API_PictureHandle& picture)
{
    return PutInFront(picture, HostMime(picture.storageFormat, false), false);
}

// Uses the older type names and, unlike AddMIME, leaves a picture of unknown format untouched and
// answers true.
bool VF_Image::AddMIMEOld(API_PictureHandle& picture)
{
    return PutInFront(picture, HostMime(picture.storageFormat, true), true);
}

// This overload takes host formats and writes the older type names, while the one for
// VF_Image_Format writes the names of kFormats. The record only borrows the input handle.
void VF_Image::SetMIME(API_MimePicture& mime, char** handle, API_PictureFormat from, API_PictureFormat to, bool flag)
{
    std::memset(&mime, 0, sizeof mime);
    CopyText(mime.mimeTypeIn, sizeof mime.mimeTypeIn, HostMime(from, true));
    mime.inputHandle = handle;
    CopyText(mime.mimeTypeOut, sizeof mime.mimeTypeOut, HostMime(to, true));
    mime.mimePrefixed = flag;
    mime.reserved1 = -1;
}

void VF_Image::SetMIME(API_MimePicture& mime, char** handle, VF_Image_Format from, VF_Image_Format to, bool flag)
{
    // The record is zeroed before the types are written; the other way round would wipe them.
    std::memset(&mime, 0, sizeof mime);
    ImageFormatToStrDef(from, mime, true);
    mime.inputHandle = handle;
    ImageFormatToStrDef(to, mime, false);
    mime.mimePrefixed = flag;
    mime.reserved1 = -1;
}

// The format set in the output record tells the host what to convert to. On success the caller
// owns the result; the input handle is not freed.
bool VF_Image::ToBMP(API_PictureFormat format, char** picture, char**& result)
{
    API_PictureHandle in{format, 0, picture};
    API_PictureHandle out{APIPictForm_Bitmap, 0, nullptr};
    result = nullptr;
    if (ACAPI_Goodies('CPIC', &in, &out) == NoError && out.pictHdl != nullptr) {
        result = out.pictHdl;
        return true;
    }
    if (out.pictHdl != nullptr)
        BMKillHandle(out.pictHdl);
    return false;
}

bool VF_Image::ToPICT(API_PictureFormat format, char** picture, char**& result)
{
    result = nullptr;
    // A PICT needs no conversion, only the removal of its file header, so the input must still
    // carry that header.
    if (format == APIPictForm_PICT)
        return StripPictHeader(picture, result);
    API_MimePicture mime;
    SetMIME(mime, picture, format, APIPictForm_PICT, false);
    return CallMime(mime, result);
}

// The caller sets output.storageFormat beforehand to choose the target. The old output handle is
// overwritten, not freed, so it must not own anything on entry.
bool VF_Image::Convert(API_PictureHandle& input, API_PictureHandle& output)
{
    output.pictHdl = nullptr;
    if (output.storageFormat == APIPictForm_GIF) {
        // To GIF by way of a bitmap: the host turns a bitmap into a GIF.
        API_MimePicture mime;
        SetMIME(mime, input.pictHdl, input.storageFormat, APIPictForm_Bitmap, false);
        char** bmp = nullptr;
        if (!CallMime(mime, bmp))
            return false;
        API_PictureHandle viaBmp{APIPictForm_Bitmap, 0, bmp};
        const GSErrCode err = ACAPI_Goodies('CPIC', &viaBmp, &output);
        // The bitmap in between is freed whatever the second step gave; a failed step then falls
        // through to the shared clean-up below.
        BMKillHandle(bmp);
        if (err == NoError && output.pictHdl != nullptr)
            return true;
    } else if (ACAPI_Goodies('CPIC', &input, &output) == NoError && output.pictHdl != nullptr) {
        return true;
    }
    if (output.pictHdl != nullptr)
        BMKillHandle(output.pictHdl);
    output.pictHdl = nullptr;
    return false;
}

bool VF_Image::Convert(VF_Image_Format from, char** picture, VF_Image_Format to, char**& result)
{
    result = nullptr;
    if (picture == nullptr)
        return false;
    API_MimePicture mime;
    SetMIME(mime, picture, from, to, false);
    return CallMime(mime, result);
}

VF_Image_Format VF_Image::GetFormat(VF_Location const& path, char** picture)
{
    // The content comes before the name, so a GIF saved as photo.bmp is still recognised as a GIF.
    // Bytes that match none of the signatures, as with PNG, which has no test here, are judged by
    // the extension.
    if (picture != nullptr && BMGetHandleSize(picture) > 0) {
        const auto* b = reinterpret_cast<const unsigned char*>(*picture);
        const GSSize n = BMGetHandleSize(picture);
        if (Matches(b, n, 0, "BM"))
            return VF_Image_BMP;
        if (Matches(b, n, 0, "GIF"))
            return VF_Image_GIF;
        if (Matches(b, n, 6, "JFIF"))
            return VF_Image_JPEG;
        if (Matches(b, n, 0, "II") || Matches(b, n, 0, "MM"))
            return VF_Image_TIFF;
        if (Matches(b, n, 0, "8BPS"))
            return VF_Image_Photoshop;
        if (Matches(b, n, 4, "idat"))
            return VF_Image_QuickTime;
    }
    if (path.IsEmpty())
        return VF_Image_None;
    const int dot = path.LastIndexOf('.');
    const int slash = path.LastIndexOf('/');
    // A dot before the last slash belongs to a folder, and a dot at the very end has no extension
    // after it. In /a.b/pic the dot is at 2 and the slash at 4, so the answer is VF_Image_None.
    if (dot < 0 || dot < slash || dot + 1 >= static_cast<int>(path.GetLength()))
        return VF_Image_None;
    return ExtensionToImageFormat(path.Substring(static_cast<unsigned int>(dot + 1)));
}

bool VF_Image::ReadFromFile(VF_Location const& path, API_PictureHandle& picture, bool asPict)
{
    picture.storageFormat = APIPictForm_Default;
    picture.pictHdl = nullptr;
    unsigned long long length = 0;
    bool exists = false;
    // Missing and oversized files are refused before any memory is allocated, which also keeps the
    // later narrowing of the length in range.
    if (VF_File::DataLength(path, length, &exists) != 0 || !exists || length > kVF_ImageMaxFileSize)
        return false;
    char** bytes = BMAllocateHandle(static_cast<GSSize>(length), ALLCLEAR, 0);
    if (bytes == nullptr)
        return false;
    unsigned long count = static_cast<unsigned long>(length);
    // An empty file skips the read and goes on with an empty handle. A read that returns fewer
    // bytes than the file's length counts as a failure.
    if (length > 0 && (VF_File::ReadBin(path, *bytes, &count, &exists, 0) != 0 || !exists || count != length)) {
        BMKillHandle(bytes);
        return false;
    }
    VF_Image_Format format = GetFormat(path, bytes);
    // The host format tables end at PICT, so PNG is turned into a bitmap at once and the original
    // bytes are freed. Other formats beyond PICT keep their bytes but are reported as
    // VF_Image_None.
    if (format == VF_Image_PNG) {
        char** bmp = nullptr;
        if (!Convert(VF_Image_PNG, bytes, VF_Image_BMP, bmp)) {
            BMKillHandle(bytes);
            return false;
        }
        BMKillHandle(bytes);
        bytes = bmp;
        format = VF_Image_BMP;
    } else if (format > VF_Image_PICT) {
        format = VF_Image_None;
    }
    // Here the file's bytes pass to the caller, who must free them. With asPict they are only the
    // source: a new handle is made and the bytes are freed on success and failure alike.
    if (!asPict) {
        picture.storageFormat = static_cast<API_PictureFormat>(format);
        picture.pictHdl = bytes;
        return true;
    }
    picture.storageFormat = APIPictForm_PICT;
    char** pict = nullptr;
    const bool ok = format == VF_Image_PICT ? StripPictHeader(bytes, pict)
                                            : ToPICT(static_cast<API_PictureFormat>(format), bytes, pict);
    BMKillHandle(bytes);
    picture.pictHdl = ok ? pict : nullptr;
    return ok;
}

bool VF_Image::WriteToFile(VF_Location const& path, char** picture, bool pictHeader)
{
    // Written into an emptied file, so an older, longer file leaves no tail; a
    // failed write removes the file rather than leave half a picture.
    VF_File file;
    if (file.Open(path, 4) != 0)
        return false;
    IO::File* f = file.GetHostFile();
    bool ok = true;
    // The zero bytes stand where StripPictHeader later cuts, so a PICT written with the header can
    // be read back by ReadFromFile.
    if (pictHeader) {
        static const char kZeros[kVF_ImagePictHeader] = {};
        ok = f->WriteBin(kZeros, kVF_ImagePictHeader) == NoError;
    }
    const GSSize size = picture != nullptr ? BMGetHandleSize(picture) : 0;
    if (ok && size > 0)
        ok = f->WriteBin(*picture, static_cast<std::uint32_t>(size)) == NoError;
    // Close stands first in the condition so that it runs even after a failed write; the file must
    // be closed before it is deleted. An error on closing counts as a failed write too.
    ok = f->Close() == NoError && ok;
    if (!ok)
        VF_File::Delete(path);
    return ok;
}

bool VF_Image::ReadFromLibPart(long libIndex, API_PictureHandle& picture)
{
    picture.pictHdl = nullptr;
    if (libIndex == 0)
        return false;
    VF_LibPartSection section;
    // A PICT section is preferred and handed out as a copy without conversion; only when there is
    // none is the GIFF section tried.
    if (VF_LibPart::Section(libIndex, 'PICT', section, nullptr, nullptr)) {
        picture.pictHdl = section.GetDataCopy();
        return picture.pictHdl != nullptr;
    }
    if (!VF_LibPart::Section(libIndex, 'GIFF', section, nullptr, nullptr))
        return false;
    char** copy = section.GetDataCopy();
    if (copy == nullptr)
        return false;
    // The section starts with its MIME text; the host reads it within the
    // section's bytes, so a text without its NUL is refused, not overrun.
    API_MimePicture mime;
    std::memset(&mime, 0, sizeof mime);
    mime.inputHandle = copy;
    const GSSize size = BMGetHandleSize(copy);
    const void* nul = std::memchr(*copy, 0, static_cast<std::size_t>(size));
    // The text must also fit the record's field with its NUL, since CopyText would otherwise cut
    // it silently.
    if (nul == nullptr || static_cast<const char*>(nul) - *copy >= static_cast<long>(sizeof mime.mimeTypeOut)) {
        BMKillHandle(copy);
        return false;
    }
    CopyText(mime.mimeTypeOut, sizeof mime.mimeTypeOut, *copy);
    mime.mimePrefixed = true;
    mime.reserved1 = -1;
    char** out = nullptr;
    const bool ok = CallMime(mime, out);
    // The copy is only the source of the conversion and is freed whether or not that worked.
    BMKillHandle(copy);
    if (!ok)
        return false;
    picture.storageFormat = APIPictForm_PICT;
    picture.pictHdl = out;
    return true;
}

namespace {

// The one drawing call of the previews: a picture scaled to a target size at a
// position, in the native context of the item kind.
void DrawScaled(const DG::ItemUpdateEventArg& arg, VF_Dialog_ItemType kind, const NewDisplay::NativeImage& image,
                double width, double height, double x, double y)
{
    // An image without a size has nothing to scale by: nothing is drawn.
    if (image.IsEmpty())
        return;
    // Each direction has its own factor, so the picture fills the target and its proportions may
    // change: 200 by 100 drawn into 50 by 50 gives 0.25 and 0.5.
    const double sx = width / image.GetWidth(), sy = height / image.GetHeight();
    switch (kind) {
    case VF_Dialog_UserItem: NewDisplay::UserItemUpdateNativeContext(arg).DrawImage(image, sx, sy, 0, x, y, false, 1.0, 1); break;
    case VF_Dialog_ListBox: NewDisplay::ListBoxUpdateEventContext(arg).DrawImage(image, sx, sy, 0, x, y, false, 1.0, 1); break;
    case VF_Dialog_ListView: NewDisplay::ListViewUpdateEventContext(arg).DrawImage(image, sx, sy, 0, x, y, false, 1.0, 1); break;
    default: break;
    }
}

}  // namespace

bool VF_Image::DlgPreview(void* update, VF_Rect& rect, API_PictureHandle& picture, VF_Dialog_ItemType kind)
{
    // Nothing to draw counts as success. The picture is only borrowed here, and the caller still
    // frees it.
    if (update == nullptr || picture.pictHdl == nullptr)
        return true;
    const NewDisplay::NativeImage image = GX::Image(picture.pictHdl).ToNativeImage(1.0, false);
    DrawScaled(*static_cast<const DG::ItemUpdateEventArg*>(update), kind, image, std::abs(rect.right - rect.left),
               std::abs(rect.top - rect.bottom), rect.left, rect.top);
    return true;
}

bool VF_Image::DlgPreview(DG::ListViewUpdateEventArg* arg, API_PictureHandle& picture)
{
    if (arg == nullptr || picture.pictHdl == nullptr)
        return true;
    const NewDisplay::NativeImage image = GX::Image(picture.pictHdl).ToNativeImage(1.0, false);
    DrawScaled(*arg, VF_Dialog_ListView, image, arg->GetWidth(), arg->GetHeight(), 0, 0);
    return true;
}

bool VF_Image::DlgPreview(short dialId, short item, API_PictureHandle& picture)
{
    // The data of the image the item still shows is freed before the new image takes its place, so
    // repeated previews do not pile up old pictures.
    DG::Image old = DGGetItemImage(dialId, item);
    if (old.GetData() != nullptr)
        BMKillHandle(old.GetData());
    DGSetItemImage(dialId, item, DG::Image(picture.pictHdl));
    return true;
}

namespace {

// The picture of a library part: its preview, or with `fromFile` the part's
// own file read as a picture.
bool PartPicture(long libIndex, bool fromFile, API_PictureHandle& picture)
{
    // The record is cleared first, so a refused index leaves no stale handle behind. On success
    // the caller owns the handle and must free it.
    picture = API_PictureHandle{};
    if (libIndex < 1)
        return false;
    if (!fromFile)
        return VF_Image::ReadFromLibPart(libIndex, picture);
    VF_Location file;
    return VF_LibPart::Location(libIndex, file) && VF_Image::ReadFromFile(file, picture, false);
}

}  // namespace

bool VF_Image::DlgPreview(DG::UserItemUpdateEventArg* arg, long const& libIndex, bool fromFile)
{
    API_PictureHandle picture;
    // The argument is tested before the picture is loaded, so the early return has no handle to
    // free.
    if (arg == nullptr || !PartPicture(libIndex, fromFile, picture))
        return false;
    const DGRect& r = arg->GetRect();
    // The fields are given in the order top, left, bottom, right, and the far edges are pulled in
    // by one: an item from 0 to 100 is drawn 99 wide.
    VF_Rect rect{r.top, r.left, static_cast<short>(r.bottom - 1), static_cast<short>(r.right - 1)};
    DlgPreview(arg, rect, picture, VF_Dialog_UserItem);
    BMKillHandle(picture.pictHdl);
    return true;
}

bool VF_Image::DlgPreview(DG::ListViewUpdateEventArg* arg, long const& libIndex, bool fromFile)
{
    API_PictureHandle picture;
    if (arg == nullptr || !PartPicture(libIndex, fromFile, picture))
        return false;
    // Draws over the whole area of the event from its origin; the picture was loaded for this one
    // update and is freed right after.
    DlgPreview(arg, picture);
    BMKillHandle(picture.pictHdl);
    return true;
}
