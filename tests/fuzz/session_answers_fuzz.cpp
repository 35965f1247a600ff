// The answer lines of session scripts, line by line as the runner reads them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/answers/Answers.hpp"
#include "host/script/SessionAnswers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    HostScript::AnswerParser parser;
    std::string line, error;
    while (std::getline(in, line))
        if (!parser.Line(line, &error))
            break;
    parser.Finish(&error);
    HostScript::Reset();
    return 0;
}
