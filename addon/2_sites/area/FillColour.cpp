/*
 * Gives callers the fill colouring of AreaDlg without its header.
 */
#include "addon/2_sites/area/FillColour.hpp"

#include "addon/2_sites/area/AreaDlg.hpp"

void SetFillColour(short dialId, short item, short which, std::int16_t pen) { AreaDlg::FillColour(dialId, item, which, pen); }
