// A fresh simulated host per test (a new project, recorders reset) with a few
// builders and window helpers. Tear-down fails on anything the run left
// behind: a violation, a live handle, an open undo step.
#pragma once

#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/script/SimHost.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<SimHost>();
        // Placed objects may name any library index: the tests here place
        // parts without loading a library.
        host_->PlaceObjectsWithoutLibrary();
        SimHost::ClearCallFailures();
        SimHost::ClearCallLog();
    }
    void TearDown() override
    {
        SimHost::ClearCallFailures();
        for (const std::string& problem : host_->TearDownProblems())
            ADD_FAILURE() << problem;
        host_.reset();
    }

    SimHost& Host() { return *host_; }

    static API_Element Blank(API_ElemTypeID type)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.typeID = type;
        e.header.layer = 1;
        return e;
    }

    // The stored record of an element.
    static API_Element Read(const API_Guid& guid)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }

    API_Element Hotspot(double x, double y) { return Read(Host().AddHotspot(x, y)); }
    API_Element Line(double x1, double y1, double x2, double y2) { return Read(Host().AddLine({x1, y1}, {x2, y2})); }
    API_Element Object(std::int32_t libInd, API_ElemTypeID type = API_ElemType_Object)
    {
        if (type == API_ElemType_Object)
            return Read(Host().AddObject(libInd, 0, 0));
        API_Element e = Blank(type);
        e.object.libInd = libInd;
        e.object.xRatio = e.object.yRatio = 1;
        return Read(Host().AddElement(e));
    }

    // A section database and a section element in it showing a model element.
    API_Guid SectionDatabase() { return Host().AddSectionDatabase().databaseUnId; }
    API_Element SectionElementOf(const API_Guid& database, const API_Element& shown)
    {
        const SimHost::DatabaseKey db{API_WindowType_Section, database};
        const API_Guid guid = Host().AddSectElem(db, shown.header.guid);
        API_Element e = Blank(API_ElemType_SectElem);
        e.header.guid = guid;
        e.sectElem.parentGuid = shown.header.guid;
        e.sectElem.parentType = shown.header.typeID;
        return e;
    }

    void ShowWindow(API_WindowTypeID kind, API_Guid database = APINULLGuid) { Host().SetWindow(kind, database); }

    static API_WindowTypeID CurrentDatabase()
    {
        API_WindowInfo info;
        std::memset(&info, 0, sizeof info);
        ACAPI_Database('GDAT', &info);
        return info.typeID;
    }

    static GSErrCode InUndoStep(const std::function<GSErrCode()>& body)
    {
        return ACAPI_CallUndoableCommand(GS::UniString("test"), body);
    }

    void Select(std::initializer_list<API_Elem_Head> heads)
    {
        std::vector<API_Guid> guids;
        for (const API_Elem_Head& h : heads)
            guids.push_back(h.guid);
        Host().Select(guids);
    }

    static std::size_t SelectedCount()
    {
        API_SelectionInfo info;
        std::memset(&info, 0, sizeof info);
        GS::Array<API_Neig> neigs;
        ACAPI_Selection_Get(&info, &neigs, false, true, 0);
        if (info.marquee != nullptr)
            BMKillHandle(info.marquee);
        return neigs.GetSize();
    }

private:
    std::unique_ptr<SimHost> host_;
};
