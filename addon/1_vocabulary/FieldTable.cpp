#include "addon/1_vocabulary/FieldTable.hpp"

namespace Fields {

const VF_String& EmptyText()
{
    static const VF_String empty("", VF_String::EncASCII);
    return empty;
}

bool SameText(const VF_String& a, const VF_String& b)
{
    // The null and the empty text are the same setting.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    return VF_String::Compare(a, 0, b, 0, 0) == 0;
}

}  // namespace Fields
