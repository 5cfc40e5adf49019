// Texts of the main window.
#include "app/infotext.h"

#include <array>

#include "bookkeeping/records.h"
#include "config/glodefs.h"
#include "config/programinfo.h"
#include "text/codepage.h"
#include "text/textutil.h"

namespace frame {

namespace {

constexpr int NumberWidth = 3;
// Four further fixed sizes of the program family that the info message
// reports beside the record sizes, as the sibling programs report them.
constexpr int FamilySize5 = 909;
constexpr int FamilySize6 = 808;
constexpr int FamilySize7 = 16004;
constexpr int FamilySize8 = 48012;

}  // namespace

std::string InfoNumbersText() {
    const std::array<int, 9> numbers = {bf::InfoRecLen, bf::KontoRecLen, bf::GruppRecLen,
                                        bf::VerRecLen,  FamilySize5,     FamilySize6,
                                        FamilySize7,    FamilySize8,     ThisProgramIndex};
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += ' ';
        out += std::to_string(i + 1) + "=" + text::IntStr(numbers[i], NumberWidth);
    }
    return out;
}

std::string MainCaption() { return std::string(ProgramIdText) + settings::ProgramVersion + settings::BuildDate; }

std::string BuildStampText() {
    return text::Utf8ToAnsi(std::string("bokföringstulo") + settings::BuildDate + ", byggd " + __DATE__ + " " +
                            __TIME__);
}

}  // namespace frame
