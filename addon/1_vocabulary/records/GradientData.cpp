/*
 * Gives a new gradient arrow non-zero colours and font size, all else zero or empty.
 */
#include "addon/1_vocabulary/records/GradientData.hpp"

GradientData::GradientData()
    : layer(0), id(), textColour(5), bold(0), italic(0), underline(0), kept(0), fontSize(3), lineColour(5), unit(0),
      directionX(0), directionY(0), slope(0)
{
}
