// lantova-host: runs one session of the add-on in the simulated host and
// writes what it made (the project file, the plan drawing, the report).
#include "host/app/Runner.hpp"

int main(int argc, char** argv) { return LantovaRunner::Main(argc, argv); }
