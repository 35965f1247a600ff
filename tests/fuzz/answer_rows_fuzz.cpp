// Session-script answer rows are outside input: any bytes, line by line,
// must give an answer or an error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/answers/Answers.hpp"
#include "host/script/SessionAnswers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HostScript::Reset();
    HostScript::AnswerParser parser;
    std::string line;
    std::string error;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            parser.Line(line, &error);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    parser.Finish(&error);
    HostScript::Reset();
    return 0;
}
