// The host's element store under an add-on's bulk reads and undoable creation.
// - Reading every survey point of a large site: the type's list, then the
//   element and its user data per point (a handle the reader frees), beside a
//   plain array of the same records copied out the same way: the floor of
//   what the reads must move.
// - Creating one mesh of many level points in an undoable step, beside one
//   plain copy of its level points: the host must keep one copy of them; the
//   undo step needs no second one.
// - Creating many survey points in one undoable step as an import does (each
//   point created, observed and given its record; the new-element events
//   delivered), beside plain copies of the points' parts and records: the
//   host's cost per element created (ours_B_per_point: the heap's growth per
//   point, the project's records, the undo step, the events and the call log
//   included).
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "SideBySide.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/CallLog.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Project.hpp"
#include "host/script/SimHost.hpp"

namespace {

constexpr std::size_t kRecord = 750;  // the add-on's user-data record

struct PlainRec {
    API_Element elem{};
    std::vector<char> bytes;
};

void BM_ReadPointsWithUserData(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    SimHost host;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<char> bytes(kRecord, 'x');
    std::vector<PlainRec> plain(n);
    for (std::size_t i = 0; i < n; ++i) {
        const API_Guid g = host.AddHotspot(u(rng), u(rng));
        bytes[0] = static_cast<char>(i);
        host.SetUserData(g, bytes);
        plain[i].elem = HostModel::ElemOf(*HostModel::TheProject().Find(g));
        plain[i].bytes = bytes;
    }
    double sum = 0;
    SideBySide::Compare(
        state, "plain",
        [&] {
            GS::Array<API_Guid> guids;
            ACAPI_Element_GetElemList(API_ElemType_Hotspot, &guids);
            for (const API_Guid& g : guids) {
                API_Element e;
                std::memset(&e, 0, sizeof e);
                e.header.guid = g;
                if (ACAPI_Element_Get(&e) != NoError)
                    continue;
                API_UserData ud{};
                if (ACAPI_Element_GetUserData(&e.header, &ud) == NoError)
                    sum += e.hotspot.pos.x + (*ud.dataHdl)[0];
                BMKillHandle(ud.dataHdl);
            }
            return guids.GetSize();
        },
        [&] {
            std::size_t count = 0;
            for (const PlainRec& r : plain) {
                API_Element e;
                std::memcpy(&e, &r.elem, sizeof e);
                char* copy = static_cast<char*>(std::malloc(r.bytes.size()));
                std::memcpy(copy, r.bytes.data(), r.bytes.size());
                sum += e.hotspot.pos.x + copy[0];
                std::free(copy);
                ++count;
            }
            return count;
        },
        false);
    benchmark::DoNotOptimize(sum);
    HostCalls::ClearLog();
}

BENCHMARK(BM_ReadPointsWithUserData)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

template <typename T>
T** HandleOf(const std::vector<T>& v)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(v.size() * sizeof(T)), ALLCLEAR, 0);
    std::memcpy(*h, v.data(), v.size() * sizeof(T));
    return reinterpret_cast<T**>(h);
}

// The created mesh is deleted after the clock stops.
struct Created {
    API_Guid guid = APINULLGuid;
    ~Created()
    {
        if (guid != APINULLGuid) {
            GS::Array<API_Guid> list;
            list.Push(guid);
            ACAPI_CallUndoableCommand("clean", [&] { return ACAPI_Element_Delete(list); });
        }
    }
};

void BM_UndoableMeshCreate(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    SimHost host;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(1, 999);
    std::vector<API_MeshLevelCoord> levels(n);
    std::vector<std::int32_t> ends(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        levels[i].c = {u(rng), u(rng), 10.0};
        ends[i + 1] = static_cast<std::int32_t>(i + 1);
    }
    API_Element mesh{};
    mesh.header.typeID = API_ElemType_Mesh;
    mesh.mesh.poly = {5, 1, 0, 0};
    mesh.mesh.levelLines = {static_cast<std::int32_t>(n), static_cast<std::int32_t>(n), {0, 0}};
    mesh.mesh.skirtLevel = 1.0;
    API_ElementMemo memo{};
    memo.coords = HandleOf<API_Coord>({{0, 0}, {0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    memo.pends = HandleOf<std::int32_t>({0, 5});
    memo.meshPolyZ = HandleOf<double>({0, 0, 0, 0, 0, 0});
    memo.meshLevelCoords = HandleOf(levels);
    memo.meshLevelEnds = HandleOf(ends);
    SideBySide::Compare(
        state, "onecopy",
        [&] {
            auto created = std::make_unique<Created>();
            API_Element e = mesh;
            if (ACAPI_CallUndoableCommand("mesh", [&] { return ACAPI_Element_Create(&e, &memo); }) == NoError)
                created->guid = e.header.guid;
            return created;
        },
        [&] {
            auto copy = std::make_unique<std::pair<std::vector<API_MeshLevelCoord>, std::vector<std::int32_t>>>();
            copy->first.assign(*memo.meshLevelCoords, *memo.meshLevelCoords + n);
            copy->second.assign(*memo.meshLevelEnds, *memo.meshLevelEnds + n + 1);
            return copy;
        },
        true);
    ACAPI_DisposeElemMemoHdls(&memo);
    HostCalls::ClearLog();
}

BENCHMARK(BM_UndoableMeshCreate)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// The project made afresh after the clock stops.
struct Made {
    std::size_t points = 0;
    ~Made()
    {
        HostModel::NewProject();
        HostCalls::ClearLog();
        HostModel::Notify::ClearDeliveryLog();
    }
};

std::size_t gArrived = 0;
GSErrCode CountArrivals(const API_NotifyElementType*)
{
    ++gArrived;
    return NoError;
}

void BM_UndoableImportCreate(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    SimHost host;
    HostModel::Notify::CatchNewElement(API_ElemType_Hotspot, CountArrivals);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<API_Coord> at(n);
    for (API_Coord& c : at)
        c = {u(rng), u(rng)};
    // A survey point's record: a code near the front and a comment near the end.
    std::vector<char> record(kRecord, 0);
    std::memcpy(record.data() + 1, "PT 1234 12.345", 14);
    std::memcpy(record.data() + kRecord - 40, "levelled", 8);
    API_Element point{};
    point.header.typeID = API_ElemType_Hotspot;
    point.header.layer = 1;
    struct Plain {
        API_HotspotType part;
        std::vector<char> record;
    };
    SideBySide::Compare(
        state, "plain",
        [&] {
            auto made = std::make_unique<Made>();
            ACAPI_CallUndoableCommand("import", [&] {
                for (std::size_t i = 0; i < n; ++i) {
                    API_Element e = point;
                    e.hotspot.pos = at[i];
                    if (ACAPI_Element_Create(&e, nullptr) != NoError)
                        return APIERR_GENERAL;
                    ACAPI_Element_AttachObserver(e.header.guid, 0);
                    std::memcpy(record.data() + 4, &i, sizeof i);
                    API_UserData data{};
                    data.dataVersion = 2;
                    data.dataHdl = BMAllocateHandle(static_cast<GSSize>(record.size()), 0, 0);
                    std::memcpy(*data.dataHdl, record.data(), record.size());
                    ACAPI_Element_SetUserData(&e.header, &data);
                    BMKillHandle(data.dataHdl);
                    ++made->points;
                }
                return NoError;
            });
            HostModel::Notify::Deliver();
            return made;
        },
        [&] {
            auto plain = std::make_unique<std::vector<Plain>>();
            for (std::size_t i = 0; i < n; ++i) {
                Plain& p = plain->emplace_back();
                p.part = point.hotspot;
                p.part.pos = at[i];
                std::memcpy(record.data() + 4, &i, sizeof i);
                p.record = record;
            }
            return plain;
        },
        true);
    state.counters["ours_B_per_point"] = state.counters["ours_MiB"] * (1 << 20) / static_cast<double>(n);
    if (gArrived == 0)
        std::abort();  // the events were not delivered
    HostModel::Notify::CatchNewElement(API_ElemType_Hotspot, nullptr);
}

BENCHMARK(BM_UndoableImportCreate)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace
