/*
 * Builds ranking rows; the name arrives by value and is moved into place.
 */
#include "model/LeagueInfo.hpp"

#include <utility>

LeagueInfo::LeagueInfo() = default;

LeagueInfo::LeagueInfo(std::string name, int rank, int score) : strName(std::move(name)), nRank(rank), nScore(score)
{
}

LeagueInfo::~LeagueInfo() = default;
