// The settings of a procedural tree and the change flags of its dialog. Field
// ids number the fields as the dialog's flags and the edit of several trees
// address them; several counts and pens are held twice (the dialog's two
// controls of one value), both written from the first.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "framework/core/VF_String.hpp"

#include <cstdint>

class VF_Params;

struct TreeData {
    std::int64_t branches = 0;       // 0  enne_rami
    std::int64_t branches2 = 0;      // 1
    std::int64_t levels = 0;         // 2  enne_cicli
    std::int64_t levels2 = 0;        // 3
    std::int64_t material = 0;       // 4  mat
    std::int64_t leafMaterial = 0;   // 5  mat_foglie
    std::int64_t doubled = 0;        // 6  doppio
    std::int64_t layer = 0;          // 7  the element's layer
    std::int64_t symbolType = 0;     // 8  tipo_simbolo
    std::int64_t pens[4] = {};       // 9-12 penna_chioma, penna_bordo, penna_ombra, penna_ombra_2
    std::int64_t pens2[4] = {};      // 13-16
    std::int64_t sun = 0;            // 17 sole
    std::int64_t d = 0;              // 18 D
    std::int64_t textPen = 0;        // 19 penna_font
    std::int64_t textPen2 = 0;       // 20
    std::int64_t resolution = 0;     // 21 risoluzione
    std::int16_t style = 0;          // 22 stile, 1 to 4
    std::int16_t leafType = 0;       // 23 tipo_foglia, 0 to 3, -1 a custom leaf part
    double height = 0;               // 24 ZZYZX
    double angle = 0;                // 25 angolo, degrees
    double trunk = 0;                // 26 tronco
    double shadowDirection = 0;      // 27 verso_ombra, degrees
    double f = 0;                    // 28 F
    VF_String name;                  // 29 nome
    VF_String font;                  // 30 E
    VF_String customTrunk;           // 31 ramo_custom
    VF_String customLeaf;            // 32 foglia_custom
};

constexpr int kTreeFields = 33;
using TreeDataChg = ChangeFlags<kTreeFields>;

// The ranges a record must keep before it picks dialog items and pictures:
// trunk styles 1-4, leaf types -1-3 and plan symbols 1-7.
constexpr std::int16_t kTreeStyleFirst = 1, kTreeStyleLast = 4;
constexpr std::int16_t kTreeLeafFirst = -1, kTreeLeafLast = 3;
constexpr std::int64_t kTreeSymbolFirst = 1, kTreeSymbolLast = 7;

namespace TreeParams {

// The record from a tree part's parameters: each field from its parameter
// (a parameter the part lacks reads as 0 or an empty text), the angles in
// degrees, the counts truncated; fields 1, 3 and 7 are left as they are.
// Values outside their ranges are brought into them (a part read from a
// library is outside input).
void Read(VF_Params& params, TreeData& record);
// The scalar parameters from the record, the angles in radians; the copies
// 1, 3, 13-16 and 20 and the layer are not written, nor is a parameter the
// part lacks. With `flags`, only the parameters whose flag is set (either
// flag of a doubled field).
void Write(const TreeData& record, VF_Params& params, const TreeDataChg* flags = nullptr);
// Brings style, leaf type and symbol type into their ranges.
void Clamp(TreeData& record);

}  // namespace TreeParams
