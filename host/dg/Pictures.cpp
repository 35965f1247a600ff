// 'CPIC' and 'CMPI', GX::Image, picture-item images and the record of pictures
// drawn into dialog items.
#include "host/dg/Pictures.hpp"

#include <cstring>
#include <map>
#include <utility>

#include "host/dg/DialogManager.hpp"
#include "host/dg/PictureCodecs.hpp"
#include "host/gsroot/Violations.hpp"

namespace HostPictures {

namespace {

// The host formats as picture kinds; PICT has no decoder and only converts to itself.
enum class Form { None, Bmp, Gif, Tiff, Jpeg, Pict, Png };

// No host format maps to Png, so the PNG branches of Convert are reached through ConvertMime only.
// The default format and unknown numbers become None, which Convert answers with APIERR_BADPARS.
Form FromHostFormat(API_PictureFormat f)
{
    switch (f) {
    case APIPictForm_Bitmap: return Form::Bmp;
    case APIPictForm_GIF: return Form::Gif;
    case APIPictForm_TIFF: return Form::Tiff;
    case APIPictForm_JPEG: return Form::Jpeg;
    case APIPictForm_PICT: return Form::Pict;
    default: return Form::None;
    }
}

// The match is exact, including case, and several texts lead to the same form: "image/bmp" and
// "vnd/BMP" are both Bmp, while "IMAGE/BMP" is None.
Form FromMime(const std::string& m)
{
    static const std::pair<const char*, Form> kTable[] = {
        {"image/x-bmp", Form::Bmp}, {"vnd/BMP", Form::Bmp},  {"image/bmp", Form::Bmp},   {"image/gif", Form::Gif},
        {"vnd/GIF", Form::Gif},     {"image/tiff", Form::Tiff}, {"vnd/TIFF", Form::Tiff}, {"image/jpeg", Form::Jpeg},
        {"vnd/JPG", Form::Jpeg},    {"image/pict", Form::Pict}, {"vnd/PICH", Form::Pict}, {"image/png", Form::Png},
    };
    for (const auto& [text, form] : kTable)
        if (m == text)
            return form;
    return Form::None;
}

// All the state of this file: registered results, the drawing log and the item images. Reset
// replaces it as a whole, so a new field added here is cleared along with the rest.
struct Registry {
    std::map<std::pair<int, int>, std::vector<unsigned char>> byFormat;
    std::map<std::pair<std::string, std::string>, std::vector<unsigned char>> byMime;
    std::vector<HostDrawnImage> drawn;
    struct ItemImage {
        const HostDialogs::Dialog* dialog = nullptr;  // tells a reopened dialog from the old one
        std::vector<unsigned char> bytes;
    };
    // Keyed by dialog and item number. An entry may be older than the dialog now open under that
    // number, so readers compare the stored pointer with HostDialogs::Find before using the bytes.
    std::map<std::pair<short, short>, ItemImage> items;
};

// The registry is built on the first call, so it is ready even when another file's static
// initialiser gets here first.
Registry& Reg()
{
    static Registry r;
    return r;
}

// The converted bytes in a new handle, or an error code. The registered
// results are looked up only for pairs the host does not convert itself.
GSErrCode Convert(const unsigned char* data, std::size_t size, Form from, Form to, const std::vector<unsigned char>* registered,
                  GSHandle& out)
{
    // Cleared first, so every error return leaves the caller with a null handle.
    out = nullptr;
    // Comes before the registered results: a result registered for a type that maps to None is
    // never used.
    if (from == Form::None || to == Form::None)
        return APIERR_BADPARS;
    // A plain copy without decoding, so a damaged picture passes through unchanged.
    if (from == to) {
        out = HandleOf(std::vector<unsigned char>(data, data + size));
    } else if (from == Form::Png && to == Form::Bmp) {
        out = PngToBmpHandle(data, size);
        // A null here may mean a bad picture or no memory; both are reported as APIERR_GENERAL.
        if (out == nullptr)
            return APIERR_GENERAL;
    } else if (from == Form::Bmp && to == Form::Png) {
        Raster r;
        std::vector<unsigned char> png;
        if (!DecodeBmp(data, size, r) || !EncodePng(r, png))
            return APIERR_GENERAL;
        out = HandleOf(png);
    } else if (registered != nullptr) {
        out = HandleOf(*registered);
    } else {
        return APIERR_NOTSUPPORTED;
    }
    // Only HandleOf can leave a null handle at this point, since the PNG branch has already
    // returned on failure.
    return out != nullptr ? NoError : APIERR_MEMFULL;
}

}  // namespace

GSErrCode ConvertPicture(void* p1, void* p2, void*)
{
    const auto* in = static_cast<const API_PictureHandle*>(p1);
    auto* out = static_cast<API_PictureHandle*>(p2);
    if (in == nullptr || out == nullptr || in->pictHdl == nullptr)
        return APIERR_BADPARS;
    out->pictHdl = nullptr;
    // The key holds the raw format numbers, not the Form values, to match what RegisterConversion
    // stores.
    const auto key = std::make_pair(static_cast<int>(in->storageFormat), static_cast<int>(out->storageFormat));
    auto it = Reg().byFormat.find(key);
    return Convert(reinterpret_cast<const unsigned char*>(*in->pictHdl),
                   static_cast<std::size_t>(BMGetHandleSize(in->pictHdl)), FromHostFormat(in->storageFormat),
                   FromHostFormat(out->storageFormat), it != Reg().byFormat.end() ? &it->second : nullptr,
                   out->pictHdl);
}

namespace {

// A MIME text of a fixed-size record field, which need not hold a NUL.
std::string FieldText(const char* field, std::size_t cap) { return std::string(field, strnlen(field, cap)); }

}  // namespace

GSErrCode ConvertMime(void* p1, void*, void*)
{
    auto* rec = static_cast<API_MimePicture*>(p1);
    if (rec == nullptr || rec->inputHandle == nullptr)
        return APIERR_BADPARS;
    rec->outputHandle = nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(*rec->inputHandle);
    std::size_t size = static_cast<std::size_t>(BMGetHandleSize(rec->inputHandle));
    std::string from = FieldText(rec->mimeTypeIn, sizeof rec->mimeTypeIn);
    // A type given in the record wins: the flag then has no effect and the input is taken as
    // picture bytes from its first byte.
    if (rec->mimePrefixed && from.empty()) {
        // The type is the text in front of the picture, bounded by the handle.
        const void* nul = std::memchr(data, 0, size);
        if (nul == nullptr)
            return APIERR_BADPARS;
        // For "image/png" n is 9, so the picture starts at byte 10 and size shrinks by 10, the NUL
        // included.
        const std::size_t n = static_cast<const unsigned char*>(nul) - data;
        from.assign(reinterpret_cast<const char*>(data), n);
        data += n + 1;
        size -= n + 1;
    }
    const std::string to = FieldText(rec->mimeTypeOut, sizeof rec->mimeTypeOut);
    // Looked up by the texts themselves, so a result registered for "image/gif" does not answer a
    // request that says "vnd/GIF".
    auto it = Reg().byMime.find({from, to});
    return Convert(data, size, FromMime(from), FromMime(to), it != Reg().byMime.end() ? &it->second : nullptr,
                   rec->outputHandle);
}

namespace {

// Guards both item calls below. A missing item or one of the wrong kind is logged under the
// caller's name, and the caller then returns without touching the registry.
bool ImageItem(const char* call, short dialId, short item)
{
    const HostDialogs::Item* it = HostDialogs::FindItem(dialId, item);
    if (it == nullptr) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " has no item " + std::to_string(item));
        return false;
    }
    if (it->kind != DGItemKind::Picture && it->kind != DGItemKind::Icon && it->kind != DGItemKind::Button) {
        HostLog::RecordViolation(call, std::string("item ") + std::to_string(item) + " is a " +
                                           DGItemKindName(it->kind) + ", which shows no image");
        return false;
    }
    return true;
}

}  // namespace

// A reference to the live log, not a snapshot: later drawing calls extend it and ClearDrawnImages
// or Reset empties it, so copy what must last.
const std::vector<HostDrawnImage>& DrawnImages() { return Reg().drawn; }
void ClearDrawnImages() { Reg().drawn.clear(); }

// Unlike DGGetItemImage, this logs no violation for a wrong item; it just returns no bytes.
std::vector<unsigned char> ItemImage(short dialId, short item)
{
    auto it = Reg().items.find({dialId, item});
    if (it == Reg().items.end() || it->second.dialog != HostDialogs::Find(dialId))
        return {};
    return it->second.bytes;
}

// Replaces an earlier result for the same pair. Convert does not consult it when both formats are
// equal or when it converts the pair itself.
void RegisterConversion(API_PictureFormat from, API_PictureFormat to, const std::vector<unsigned char>& result)
{
    Reg().byFormat[{static_cast<int>(from), static_cast<int>(to)}] = result;
}

void RegisterMimeConversion(const std::string& from, const std::string& to, const std::vector<unsigned char>& result)
{
    Reg().byMime[{from, to}] = result;
}

void Reset() { Reg() = Registry{}; }

// 'CPIC' and 'CMPI' as the interface registers them.
GSErrCode ConvertPictureSelector(void* p1, void* p2, void* p3) { return ConvertPicture(p1, p2, p3); }
GSErrCode ConvertMimeSelector(void* p1, void* p2, void* p3) { return ConvertMime(p1, p2, p3); }

}  // namespace HostPictures

namespace GX {

Image::Image(GSHandle data, std::int32_t)
{
    if (data == nullptr)
        return;
    // The size is read into locals because a reader may fill them and still fail: a GIF 20000
    // pixels wide sets w before SizeAllowed refuses it. The members then stay 0 × 0.
    std::uint32_t w = 0, h = 0;
    if (HostPictures::PictureSize(reinterpret_cast<const unsigned char*>(*data),
                                  static_cast<std::size_t>(BMGetHandleSize(data)), w, h))
        width_ = w, height_ = h;
}

// Both arguments are ignored; the result carries the pixel size alone.
NewDisplay::NativeImage Image::ToNativeImage(double, bool) const { return {width_, height_}; }

}  // namespace GX

namespace NewDisplay {

void RecordDrawImage(const HostDrawnImage& drawn) { HostPictures::Reg().drawn.push_back(drawn); }

}  // namespace NewDisplay

void DGSetItemImage(short dialId, short item, const DG::Image& image)
{
    if (!HostPictures::ImageItem("DGSetItemImage", dialId, item))
        return;
    auto& slot = HostPictures::Reg().items[{dialId, item}];
    // Stored again on each call, so setting an image in a reopened dialog makes an old entry
    // current.
    slot.dialog = HostDialogs::Find(dialId);
    // Cleared before the null test, so setting an empty image removes the earlier bytes.
    slot.bytes.clear();
    if (GSHandle h = image.GetData())
        slot.bytes.assign(*h, *h + BMGetHandleSize(h));
}

DG::Image DGGetItemImage(short dialId, short item)
{
    if (!HostPictures::ImageItem("DGGetItemImage", dialId, item))
        return {};
    auto it = HostPictures::Reg().items.find({dialId, item});
    // An image left from an earlier dialog with the same number counts as none.
    if (it == HostPictures::Reg().items.end() || it->second.dialog != HostDialogs::Find(dialId))
        return {};
    return DG::Image(HostPictures::HandleOf(it->second.bytes));
}
