// A simulated host with the add-on's resources and its own library as the
// built-in library, so that the shipped preferences part "ZR_PREFS" is found
// by name, and helpers to read and change one of its parameters in a block.
#pragma once

#include <cstring>
#include <string>

#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/api/ApiLibPart.hpp"
#include "tests/addon/AddonFixture.hpp"

class PrefsFixture : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        ASSERT_EQ(ACAPI_Register_BuiltInLibrary(), NoError);
        SetTextToolFont(2);  // "Serif" among a new project's fonts
        VF_Fonts::Load();
    }
    void TearDown() override
    {
        ACAPI_DisposeAddParHdl(&params_);
        AddonFixture::TearDown();
    }

    static void SetTextToolFont(std::int32_t font)
    {
        API_Element text, mask;
        std::memset(&text, 0, sizeof text);
        text.header.typeID = API_ElemType_Text;
        ASSERT_EQ(ACAPI_Element_GetDefaults(&text, nullptr), NoError);
        text.text.font = font;
        API_ELEM_MASK_CLEAR(mask);
        API_ELEM_MASK_SET(mask, text, font);
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(ACAPI_Element_ChangeDefaults(&text, &memo, &mask), NoError);
    }

    // The shipped part's parameter block, read once per test.
    API_AddParType** Params()
    {
        if (params_ == nullptr) {
            const long index = VF_LibPart::Index("ZR_PREFS", API_LibTypeObject);
            EXPECT_GT(index, 0) << "ZR_PREFS is not in the add-on's library";
            double a = 0, b = 0;
            long count = 0;
            EXPECT_TRUE(VF_LibPart::Params(index, &params_, &a, &b, &count));
        }
        return params_;
    }

    API_AddParType* Find(const char* name)
    {
        API_AddParType** h = Params();
        const long n = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(h)) / sizeof(API_AddParType));
        for (long i = 0; i < n; ++i)
            if (std::strcmp((*h)[i].name, name) == 0)
                return &(*h)[i];
        return nullptr;
    }
    double Real(const char* name)
    {
        const API_AddParType* p = Find(name);
        return p != nullptr ? p->value.real : -12345.0;
    }
    std::string Text(const char* name)
    {
        const API_AddParType* p = Find(name);
        return p != nullptr ? GS::UniString(p->value.uStr).ToCStr(GS::CC_UTF8) : std::string("<none>");
    }
    void SetReal(const char* name, double v)
    {
        API_AddParType* p = Find(name);
        ASSERT_NE(p, nullptr) << name;
        p->value.real = v;
    }
    void SetText(const char* name, const char* utf8)
    {
        API_AddParType* p = Find(name);
        ASSERT_NE(p, nullptr) << name;
        const GS::UniString u(utf8, GS::CC_UTF8);
        std::memset(p->value.uStr, 0, sizeof p->value.uStr);
        for (unsigned k = 0; k < u.GetLength() && k < 255; ++k)
            p->value.uStr[k] = u[k];
    }
    // The part without that parameter, as an older or a damaged part is.
    void Rename(const char* name, const char* to)
    {
        API_AddParType* p = Find(name);
        ASSERT_NE(p, nullptr) << name;
        std::memset(p->name, 0, sizeof p->name);
        std::strncpy(p->name, to, sizeof p->name - 1);
    }

    API_AddParType** params_ = nullptr;
};
