// Deleting attributes, one or several at once, as this host version does it.
#include "framework/core/quendra.hpp"

namespace quendra {

GSErrCode Attribute_Delete(API_Attr_Head const& head) { return ACAPI_Attribute_Delete(head); }

GSErrCode Attribute_DeleteMore(API_Attr_Head const& head, int* indexBlock)
{
    return ACAPI_Attribute_DeleteMore(head, reinterpret_cast<const std::int32_t*>(indexBlock));
}

}  // namespace quendra
