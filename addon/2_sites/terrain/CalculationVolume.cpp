/*
 * Keeps one object's volumes with the terrain's identifier, held as a fixed byte array that
 * SetTerrainId fills and TerrainId reads back.
 */
#include "addon/2_sites/terrain/CalculationVolume.hpp"

#include <cstring>

#include "host/gsroot/UniString.hpp"

CalculationVolume::CalculationVolume() : cutVolume(0.0), fillVolume(0.0), netVolume(0.0), objectName()
{
    std::memset(terrainId, 0, sizeof terrainId);
}

void CalculationVolume::SetTerrainId(VF_String const& text)
{
    // Zeroed first, so a null conversion leaves an empty identifier.
    std::memset(terrainId, 0, sizeof terrainId);
    const VF_CString bytes = text.ToCStr(VF_String::EncPlatform);
    if (bytes.Get() != nullptr)
        CHTruncate(bytes.Get(), terrainId, sizeof terrainId);
}

VF_String CalculationVolume::TerrainId() const
{
    return VF_String(terrainId, static_cast<unsigned int>(strnlen(terrainId, sizeof terrainId)), VF_String::EncPlatform);
}
