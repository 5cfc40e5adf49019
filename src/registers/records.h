// The two record layouts of the registers, stored as they stand in their
// data files (little-endian, packed, Windows-1252 texts):
//
//   TEtikettRec, 248 bytes, one address label in the file "Etikett"
//   | offset | width | field        | meaning                                        |
//   |      0 |     4 | DataStatus   | Int32, 0 in a live record                      |
//   |      4 |   241 | Etk          | length byte + up to 240 characters; lines      |
//   |        |       |              | separated by CR LF                             |
//   |    245 |     3 | -            | not used, 0                                    |
//
//   TGiroRec, 1708 bytes, one filled-in giro form in "giroP" or "giroB"
//   | offset | width | field        | meaning                                        |
//   |      0 |     4 | DataStatus   | Int32, 0 in a live record                      |
//   |      4 |  1186 | gtxt         | message, zero-terminated, lines CR LF          |
//   |   1190 |   317 | gadrtxt      | payee address, zero-terminated, lines CR LF    |
//   |   1507 |    31 | TillG        | string[30]: the giro number paid to            |
//   |   1538 |    31 | EgetKonto    | string[30]: the payer's own giro/bank account  |
//   |   1569 |    31 | AttBetala    | string[30]: whole kronor as digits, "" for 0   |
//   |   1600 |    31 | Mottagare    | string[30]: the payee's name                   |
//   |   1631 |    31 | Referens     | string[30]: reference (postgiro forms only)    |
//   |   1662 |     3 | Lnr          | string[2]: the littera                         |
//   |   1665 |    43 | reserv       | reserved, 0                                    |
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/shortstring.h"

namespace registers {

constexpr std::size_t LabelTextCapacity = 240;
constexpr std::size_t GiroMessageCapacity = 1185;
constexpr std::size_t GiroAddressCapacity = 316;
constexpr std::size_t GiroFieldCapacity = 30;
constexpr std::size_t LitteraCapacity = 2;

#pragma pack(push, 1)

struct TEtikettRec {
    std::int32_t DataStatus;
    text::ShortString<LabelTextCapacity> Etk;
    std::uint8_t unused[3];
};

struct TGiroRec {
    std::int32_t DataStatus;
    text::CharArray<GiroMessageCapacity + 1> gtxt;
    text::CharArray<GiroAddressCapacity + 1> gadrtxt;
    text::ShortString<GiroFieldCapacity> TillG;
    text::ShortString<GiroFieldCapacity> EgetKonto;
    text::ShortString<GiroFieldCapacity> AttBetala;
    text::ShortString<GiroFieldCapacity> Mottagare;
    text::ShortString<GiroFieldCapacity> Referens;
    text::ShortString<LitteraCapacity> Lnr;
    std::uint8_t reserv[43];
};

#pragma pack(pop)

constexpr std::int32_t LabelRecLen = 248;
constexpr std::int32_t GiroRecLen = 1708;

static_assert(sizeof(TEtikettRec) == LabelRecLen);
static_assert(offsetof(TEtikettRec, Etk) == 4);
static_assert(offsetof(TEtikettRec, unused) == 245);

static_assert(sizeof(TGiroRec) == GiroRecLen);
static_assert(offsetof(TGiroRec, gtxt) == 4);
static_assert(offsetof(TGiroRec, gadrtxt) == 1190);
static_assert(offsetof(TGiroRec, TillG) == 1507);
static_assert(offsetof(TGiroRec, EgetKonto) == 1538);
static_assert(offsetof(TGiroRec, AttBetala) == 1569);
static_assert(offsetof(TGiroRec, Mottagare) == 1600);
static_assert(offsetof(TGiroRec, Referens) == 1631);
static_assert(offsetof(TGiroRec, Lnr) == 1662);
static_assert(offsetof(TGiroRec, reserv) == 1665);

// The kinds of giro forms, in their stored order. The program keeps
// registers and dialogs of plusgiro, postgiro and bankgiro; postgiro1 and
// bankgiro1 only name the file they would share.
enum Tgirotyp : int { plusgiro = 0, postgiro = 1, postgiro1 = 2, bankgiro = 3, bankgiro1 = 4 };

}  // namespace registers
