// The definition of a sum group as the base-information dialog builds it
// from the accounts the user picked: their numbers separated by ",", at most
// 64 characters (13 accounts of four digits); further picks are dropped.
#pragma once

#include <string>
#include <vector>

namespace bf {

constexpr std::size_t GroupDefinitionLimit = 65;  // a number is added while length + 5 stays below
constexpr std::size_t GroupEntryRoom = 5;          // a separator and four digits

std::string BuildGroupDefinition(const std::vector<std::string>& bets);

}  // namespace bf
