// Layout checks of the element, attribute and database records: the add-on
// moves them as raw bytes, so they must stay trivially copyable.
#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/api/ApiUndo.hpp"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<API_Elem_Head>);
static_assert(std::is_trivially_copyable_v<API_Neig>);
static_assert(std::is_trivially_copyable_v<API_Attribute>);
static_assert(std::is_trivially_copyable_v<API_WindowInfo>);
static_assert(std::is_trivially_copyable_v<API_DatabaseInfo>);
static_assert(std::is_trivially_copyable_v<API_StoryType>);
static_assert(std::is_trivially_copyable_v<API_NotifyElementType>);
static_assert(std::is_trivially_copyable_v<API_ObjectSettingsPars>);
static_assert(std::is_trivially_copyable_v<API_UserData>);
