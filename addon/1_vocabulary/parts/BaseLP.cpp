/*
 * Passes typed reads and writes of parameters, single values and matrices alike, to the shared
 * params member, with the mode argument choosing the direction. Callers name a parameter either by
 * a small index, which is turned into its text name here, or by handing in the name itself. The
 * result of the params call is returned unchanged; matrix accesses can also fail earlier, on their
 * mode.
 */
#include "addon/1_vocabulary/parts/BaseLP.hpp"

#include <cstring>
#include <string>

namespace {

// Only the matrix methods ask this; the single-value ones hand any mode on to params.
bool MatrixMode(short mode) { return mode == 0 || mode == 1; }

}  // namespace

const char* BaseLP::ParamName(long index)
{
    switch (index) {
    case 0:
        return "A";
    case 1:
        return "B";
    case 2:
        return "ZZYZX";
    default:
        return "???";
    }
}

VF_String BaseLP::Name(long index) { return VF_String(ParamName(index), VF_String::EncASCII); }

bool BaseLP::ShrtPar(short& value, long index, short mode)
{
    return params.GetSetShortParam(value, Name(index), mode);
}

bool BaseLP::AttributeIndexPar(int& value, long index, short mode)
{
    return params.GetSetAttributeIndexParam(value, Name(index), mode);
}

bool BaseLP::LngPar(long& value, long index, short mode) { return params.GetSetLongParam(value, Name(index), mode); }

bool BaseLP::LngPar(int& value, long index, short mode) { return params.GetSetLongParam(value, Name(index), mode); }

bool BaseLP::DblPar(double& value, long index, short mode)
{
    return params.GetSetDoubleParam(value, Name(index), mode);
}

// The caller's name goes to params as it is, so parameters outside the index table can be reached
// too.
bool BaseLP::DblParName(double& value, VF_String& name, short mode)
{
    return params.GetSetDoubleParam(value, name, mode);
}

bool BaseLP::StrPar(VF_String& value, long index, short mode)
{
    return params.GetSetStringParam(value, Name(index), mode);
}

bool BaseLP::StrParName(VF_String& value, VF_String& name, short mode)
{
    return params.GetSetStringParam(value, name, mode);
}

// The integer matrix accesses of the view take a writable name.
bool BaseLP::ShrtMatrixPar(VF_List<short>& values, long& rows, long& cols, long index, short mode)
{
    // Any other mode, 2 for instance, returns false before params is called, leaving values, rows
    // and cols as they were.
    if (!MatrixMode(mode))
        return false;
    // A local copy gives the call a buffer it may write to, which the literal is not; it lasts
    // only until the return.
    std::string name = ParamName(index);
    return params.GetSetMatrixShortParam(values, rows, cols, name.data(), mode);
}

// Elements are int here, yet the access still goes through the short matrix call, not the long
// one.
bool BaseLP::ShrtMatrixPar(VF_List<int>& values, long& rows, long& cols, long index, short mode)
{
    if (!MatrixMode(mode))
        return false;
    std::string name = ParamName(index);
    return params.GetSetMatrixShortParam(values, rows, cols, name.data(), mode);
}

bool BaseLP::LngMatrixPar(VF_List<long>& values, long& rows, long& cols, long index, short mode)
{
    if (!MatrixMode(mode))
        return false;
    std::string name = ParamName(index);
    return params.GetSetMatrixLongParam(values, rows, cols, name.data(), mode);
}

bool BaseLP::DblMatrixPar(VF_List<double>& values, long& rows, long& cols, long index, short mode)
{
    if (!MatrixMode(mode))
        return false;
    return params.GetSetMatrixDoubleParam(values, rows, cols, Name(index), mode);
}

bool BaseLP::DblMatrixParName(VF_List<double>& values, long& rows, long& cols, VF_String& name, short mode)
{
    if (!MatrixMode(mode))
        return false;
    return params.GetSetMatrixDoubleParam(values, rows, cols, name, mode);
}

bool BaseLP::StrMatrixPar(VF_List<VF_String>& values, long& rows, long& cols, long index, short mode)
{
    if (!MatrixMode(mode))
        return false;
    return params.GetSetMatrixStringParam(values, rows, cols, Name(index), mode);
}

bool BaseLP::StrMatrixParName(VF_List<VF_String>& values, long& rows, long& cols, VF_String& name,
                              short mode)
{
    if (!MatrixMode(mode))
        return false;
    return params.GetSetMatrixStringParam(values, rows, cols, name, mode);
}
