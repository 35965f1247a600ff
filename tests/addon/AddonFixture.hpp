// A fresh simulated host per test with the add-on's own resources and
// library, the add-on loaded through its entry points when a test asks, and
// FreeData at the end. Tear-down fails on anything the run left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/2_sites/terrain/Constraint.hpp"
#include "addon/4_front/Entry.hpp"
#include "addon/4_front/PalettePictures.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/answers/Answers.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/Hooks.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/library/Library.hpp"
#include "host/os/Hooks.hpp"
#include "host/os/Launch.hpp"
#include "host/script/SimHost.hpp"
#include "host/script/UserActions.hpp"
#include "host/script/UserInterface.hpp"
#include "host/types/CallLog.hpp"

class AddonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<SimHost>();
        HostCalls::ClearInjections();
        HostCalls::ClearLog();
        HostLog::ClearViolations();
        HostLaunch::Clear();
        ASSERT_TRUE(HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources"));
        HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/library"));
        gVF_Language = 1;
        ForgetPalettePictures();
    }
    void TearDown() override
    {
        HostCalls::ClearInjections();
        FreeData();
        HostUserInterface::CheckClean("end of test");
        VF_AddonSettings_Free();
        for (const std::string& problem : host_->TearDownProblems())
            ADD_FAILURE() << problem;
        HostLog::ClearViolations();
        HostUserInterface::Reset();
        host_.reset();
        HostResources::Clear();
        VF_AddonSettings_Free();
        gVF_Language = 1;
    }

    SimHost& Host() { return *host_; }

    // The host loads the add-on: the three entry points in order.
    void Load()
    {
        API_EnvirParams envir;
        envir.serverInfo = {};
        envir.serverInfo.serverApplication = 1;
        ASSERT_EQ(CheckEnvironment(&envir), APIAddon_Preload);
        ASSERT_EQ(RegisterInterface(), NoError);
        ASSERT_EQ(Initialize(), NoError);
        HostCalls::ClearLog();
    }
    // Runs the break lines' crossing check in a step of its own, as in the
    // batch of the add-on's own new elements when `creating`, and ends the
    // action.
    void CheckCrossings(bool creating)
    {
        gIsCreating = creating;
        ACAPI_CallUndoableCommand("check", [] {
            ConstraintNotifyCls().Intersects();
            return NoError;
        });
        gIsCreating = false;
        Host().EndAction();
    }
    // Menu item 1 of the interface language's menu opens the palette.
    void OpenPalette()
    {
        HostUser::ChooseMenu(static_cast<short>(kMenuBase + gVF_Language), 1);
        ASSERT_NE(gCToolsPlt.dialId, 0);
    }
    static std::string TakeViolationText()
    {
        std::string text;
        for (const auto& v : HostLog::TakeViolations())
            text += v.call + ": " + v.reason + "\n";
        return text;
    }
    static bool Visible(short id)
    {
        const HostDialogs::Dialog* d = HostDialogs::Find(id);
        return d != nullptr && d->visible;
    }
    static bool ItemEnabled(short id, short item)
    {
        const HostDialogs::Item* it = HostDialogs::FindItem(id, item);
        return it != nullptr && it->enabled;
    }
    static std::string ItemText(short id, short item)
    {
        const HostDialogs::Item* it = HostDialogs::FindItem(id, item);
        return it != nullptr ? it->text.ToCStr(GS::CC_UTF8) : std::string("<no item>");
    }
    // The picture the user sees on a button after the dialog manager redraws it.
    static std::string Picture(short id, short item)
    {
        HostDialogs::Redraw(id, item);
        return DrawnPalettePicture(id, item);
    }

private:
    std::unique_ptr<SimHost> host_;
};
