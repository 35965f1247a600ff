/*
 * Defines the one shared slot table, its slots null before dynamic initialization.
 */
#include "addon/1_vocabulary/Readout.hpp"

ReadoutSlots gReadout;
