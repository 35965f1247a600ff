// The parameter-block builder of the framework tests, for the adapter tests.
#include "tests/framework/core/ParamBlock_support.cpp"
