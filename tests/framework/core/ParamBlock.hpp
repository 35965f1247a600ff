// Builds host parameter handles for tests: numbers, texts and packed arrays,
// and frees them with every handle their records own.
#pragma once

#include "host/types/ApiParams.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace TestParams {

struct ParamDef {
    std::string name;
    API_AddParID type = APIParT_RealNum;
    int dim1 = 0;
    int dim2 = 0;
    std::vector<double> numbers;      // one value for a scalar
    std::vector<std::u16string> texts;  // one text for a scalar
};

ParamDef Number(const std::string& name, double value, API_AddParID type = APIParT_RealNum);
ParamDef Text(const std::string& name, const std::u16string& value);
ParamDef Numbers(const std::string& name, int dim1, int dim2, std::vector<double> values);
ParamDef Texts(const std::string& name, int dim1, int dim2, std::vector<std::u16string> values);

API_AddParType** Make(std::initializer_list<ParamDef> defs);
API_AddParType** Make(const std::vector<ParamDef>& defs);
void Free(API_AddParType** handle);

// The strings of a packed text array record, in flat order.
std::vector<std::u16string> Strings(const API_AddParType& rec);
std::vector<double> Values(const API_AddParType& rec);
// The raw units of a text array handle.
std::u16string RawUnits(const API_AddParType& rec);

}  // namespace TestParams
