// The root of the parameter adapters: each adapter names the GDL parameters of
// one library part by a small index, and every typed access goes through the
// view on the caller's parameter handle. Derived classes add a name table and
// hand every index they do not know to their base.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_String.hpp"

class BaseLP {
public:
    BaseLP() = default;
    explicit BaseLP(API_AddParType** handle) : params(handle) {}

    // Index to name: 0 "A", 1 "B", 2 "ZZYZX", anything else "???", a name no
    // library part has, so that every access through it fails.
    virtual const char* ParamName(long index);

    // Scalars: mode 1 writes, every other mode reads.
    virtual bool ShrtPar(short& value, long index, short mode);
    virtual bool AttributeIndexPar(int& value, long index, short mode);
    virtual bool LngPar(long& value, long index, short mode);
    virtual bool LngPar(int& value, long index, short mode);
    virtual bool DblPar(double& value, long index, short mode);
    virtual bool DblParName(double& value, VF_String& name, short mode);
    virtual bool StrPar(VF_String& value, long index, short mode);
    virtual bool StrParName(VF_String& value, VF_String& name, short mode);

    // Matrices given row by row: mode 1 writes, mode 0 appends what it reads,
    // any other mode does nothing and fails.
    virtual bool ShrtMatrixPar(VF_List<short>& values, long& rows, long& cols, long index, short mode);
    virtual bool ShrtMatrixPar(VF_List<int>& values, long& rows, long& cols, long index, short mode);
    virtual bool LngMatrixPar(VF_List<long>& values, long& rows, long& cols, long index, short mode);
    virtual bool DblMatrixPar(VF_List<double>& values, long& rows, long& cols, long index, short mode);
    virtual bool DblMatrixParName(VF_List<double>& values, long& rows, long& cols, VF_String& name, short mode);
    virtual bool StrMatrixPar(VF_List<VF_String>& values, long& rows, long& cols, long index, short mode);
    virtual bool StrMatrixParName(VF_List<VF_String>& values, long& rows, long& cols, VF_String& name,
                                  short mode);

    VF_Params params;

protected:
    VF_String Name(long index);
};
