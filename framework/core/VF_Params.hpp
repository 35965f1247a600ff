// A view over a host parameter handle (the GDL parameters of a library part, a
// placed object or the object settings): lookup by name, scalar, array and
// matrix access, dimension changes, copies and the merge of changed values.
// The view never owns the handle.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiParams.hpp"

class VF_Params {
public:
    // Error codes kept in `error` (0: none).
    enum {
        kErrNoName = 1,
        kErrArrayIndex = 3,
        kErrKind = 4,
        kErrNullText = 5,
        kErrMemory = 6,
        kErrIndex = 7,
        kErrDimension = 8,
        kErrEmpty = 9,
    };

    // A reset view: no handle, nothing found, names compared without case.
    VF_Params();
    explicit VF_Params(API_AddParType** handle);

    // Points the view at another handle (or none), as construction does.
    void SetHandle(API_AddParType** handle);
    API_AddParType** GetHandle() const { return handle; }

    // Lookup and kind.
    long GetParIndex(VF_String const& name);
    long GetParamIndex(char const* name);
    long SetActParam(char const* name);
    VF_String GetParamName(long index);
    long GetParamType(long index, bool& isArray, bool& isText);
    bool IsArrayParam(VF_String const& name);
    bool IsTextParam(VF_String const& name);
    long GetArrayParamDim1(VF_String const& name);
    long GetArrayParamDim2(VF_String const& name);
    long GetArrayParamDims(VF_String const& name, long* dim1, long* dim2);
    bool CheckArrayIndexes(long i, long j, API_AddParType* rec, long* flat);

    // Scalars.
    double GetRealParam(char const* name);
    long SetRealParam(char const* name, double value);
    VF_String GetTextParam(VF_String const& name);
    long SetTextParam(VF_String const& name, VF_String const& text);
    bool GetSetDoubleParam(double& value, VF_String const& name, short mode);
    bool GetSetLongParam(long& value, VF_String const& name, short mode);
    bool GetSetLongParam(int& value, VF_String const& name, short mode);
    bool GetSetShortParam(short& value, VF_String const& name, short mode);
    bool GetSetAttributeIndexParam(int& value, VF_String const& name, short mode);
    bool GetSetStringParam(VF_String& value, VF_String const& name, short mode);

    // Arrays (j < 0: i is the flat index).
    long SetRealArrayParam(VF_String const& name, long i, long j, double value);
    long SetRealArrayParam(char const* name, long i, long j, double value);
    double GetRealArrayParam(VF_String const& name, long i, long j);
    VF_String GetTextArrayParam(VF_String const& name, long i, long j);
    long SetTextArrayParam(VF_String const& name, long i, long j, VF_String const& text);
    long SetTextArrayParam(char const* name, long i, VF_String const& text);
    bool SetTextArrayParam_FromParam(API_AddParType* rec, long i, long j, VF_String const& text);
    long SetTextFullArrayParam(VF_String const& name, VF_List<VF_String>& texts);
    long SetLongTextParam(VF_String const& name, long lineLength, VF_String const& text, bool wrap);
    VF_String GetLongTextParam(VF_String const& name, bool lineFeeds);
    long ReDimArrayParam(VF_String const& name, long dim1, long dim2, bool fresh);
    bool ReDimArrayParam_FromParam(API_AddParType* rec, long dim1, long dim2, bool fresh);

    // Matrices: mode 1 writes the list row by row, mode 0 appends the values to it.
    bool GetSetMatrixShortParam(VF_List<short>& values, long& dim1, long& dim2, char* name, short mode);
    bool GetSetMatrixShortParam(VF_List<int>& values, long& dim1, long& dim2, char* name, short mode);
    bool GetSetMatrixUShortParam(VF_List<unsigned short>& values, long& dim1, long& dim2, char* name, short mode);
    bool GetSetMatrixLongParam(VF_List<long>& values, long& dim1, long& dim2, char* name, short mode);
    bool GetSetMatrixDoubleParam(VF_List<double>& values, long& dim1, long& dim2, VF_String const& name, short mode);
    bool GetSetMatrixStringParam(VF_List<VF_String>& values, long& dim1, long& dim2, VF_String const& name,
                                 short mode);

    // Copies.
    bool CopyParamTo(VF_Params& target, VF_String const& sourceName, VF_String const& targetName, bool sameDims,
                     bool keepTargetDims);
    API_AddParType** CopyParams();
    static bool SetElementParams(API_AddParType** before, API_AddParType** after, API_AddParType** target,
                                 bool wholeArrays);

    API_AddParType** handle;
    long count;
    long active;
    bool caseSensitive;
    int error;
    bool clearOnSuccess;

private:
    API_AddParType* Rec(long index) const { return *handle + index; }
    void Succeeded()
    {
        if (clearOnSuccess)
            error = 0;
    }
    // The record of a name for an operation of a given kind; null (with the
    // error set) when absent or of another kind.
    API_AddParType* FindScalar(VF_String const& name, bool text, long& index);
    API_AddParType* FindArray(VF_String const& name, bool text, long& index);
    bool ReadMatrixDims(VF_String const& name, long& dim1, long& dim2);
    template <typename T>
    bool GetSetIntMatrix(VF_List<T>& values, long& dim1, long& dim2, char* name, short mode);
    // The one matrix accessor the number and text forms share: `read(name, i,
    // j)` gives a value, `write(name, i, j, value)` answers < 0 on failure.
    template <typename T, typename Read, typename Write>
    bool GetSetMatrix(VF_List<T>& values, long& dim1, long& dim2, VF_String const& name, short mode, Read read,
                      Write write);
    template <typename T>
    bool GetSetInteger(T& value, VF_String const& name, short mode);
    bool WriteMatrixEmpty(VF_String const& name);
};
