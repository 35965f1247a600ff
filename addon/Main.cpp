// The single settings store, built when the add-on is loaded.
#include "addon/Main.hpp"

Main gMain;

Main::Main() = default;
Main::~Main() = default;
