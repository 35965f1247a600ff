// A stand-in module as a library folder holds one: it links no host and finds
// the host's calls in the program that loads it. One source, built as the
// variants the module tests need (TEST_MODULE_<variant>).
#include <stdexcept>

#include "host/library/StandIn.hpp"

namespace {

// A box of A x B x ZZYZX standing on the origin.
[[maybe_unused]] void Box3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    sink.Prism({{{0, 0}, {ctx.A(), 0}, {ctx.A(), ctx.B()}, {0, ctx.B()}}}, 0, ctx.ZZYZX());
}

}  // namespace

#if !defined(TEST_MODULE_NoFunction)
extern "C" __attribute__((visibility("default"))) void LantovaRegisterStandIns()
{
#if defined(TEST_MODULE_Box)
    HostStandIn::Register(GS::UniString("ModuleBox"), nullptr, Box3D);
#elif defined(TEST_MODULE_Throwing)
    HostStandIn::Register(GS::UniString("ModuleBox"), nullptr, Box3D);
    throw std::runtime_error("the module is broken");
#endif
}
#else
extern "C" __attribute__((visibility("default"))) void SomethingElse() {}
#endif
