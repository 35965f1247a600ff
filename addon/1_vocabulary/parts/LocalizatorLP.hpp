// The localizator library part: it holds the interface language plus one.
#pragma once

#include "addon/1_vocabulary/parts/BaseLP.hpp"

class LocalizatorLP : public BaseLP {
public:
    enum { kLanguage = 3 };

    LocalizatorLP() = default;
    explicit LocalizatorLP(API_AddParType** handle) : BaseLP(handle) {}

    const char* ParamName(long index) override { return index == kLanguage ? "language" : BaseLP::ParamName(index); }
};
