// The library parts a site command writes, kept as they were so that a
// command that fails leaves the library as it found it. The host's undo takes
// back elements, links and records, never part files: a part written before
// something that still failed would stay written while the command answered
// an error and the step was rolled back.
#pragma once

#include "framework/core/VF_Location.hpp"

#include <cstddef>

namespace SiteSteps {

// While a guard is open, every part the add-on is about to write is recorded
// first (WillWritePart): its former content, or that it did not exist. A
// guard closed without Keep() puts each part its life recorded back as it was
// (a part that did not exist is deleted from the disk) and has the host read
// its libraries again, so that a new part is no longer found and a rewritten
// one reads as before. Guards nest: what an inner one keeps is put back by an
// outer one that fails.
class PartWrites {
public:
    PartWrites();
    ~PartWrites();
    PartWrites(const PartWrites&) = delete;
    PartWrites& operator=(const PartWrites&) = delete;
    // The step succeeded: its parts stay as written (unless an outer guard
    // fails).
    void Keep() { kept_ = true; }

private:
    std::size_t from_;
    bool kept_ = false;
};

// Records the part file about to be written (a ".gsm" path) with the open
// guards; nothing when none is open.
void WillWritePart(const VF_Location& file);

}  // namespace SiteSteps
